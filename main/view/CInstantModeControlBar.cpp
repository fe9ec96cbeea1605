#include "main/view/CInstantModeControlBar.h"

#include <algorithm>
#include <utility>

#include "classlib/CProfile.h"
#include "platform/Log.h"
#include "platform/view/controlbar/AirbrushToolButton.h"
#include "platform/view/controlbar/ChalkToolButton.h"
#include "platform/view/controlbar/CrayonToolButton.h"
#include "platform/view/controlbar/HighlighterToolButton.h"
#include "platform/view/controlbar/IndicatorToolButton.h"
#include "platform/view/controlbar/MarkerPenToolButton.h"
#include "platform/view/controlbar/NullToolButton.h"
#include "platform/view/controlbar/OutlinePenToolButton.h"
#include "platform/view/controlbar/UnknownPenToolButton.h"
#include "platform/view/controlbar/WatercolorBrushToolButton.h"
#include "platform_windows/layered/LayeredWindowServices.h"

namespace main {
namespace view {

using quillora::Bytes;
using quillora::Canvas;
using quillora::view::ToolsInfo;
namespace cb = quillora::view::controlbar;

IMPLEMENT_DYNAMIC(CInstantModeControlBar, CWnd)

BEGIN_MESSAGE_MAP(CInstantModeControlBar, CWnd)
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CInstantModeControlBar::CInstantModeControlBar(Listener* listener, float heightRatio, BOOL cropMode)
    : ControlBar(listener, heightRatio, std::make_unique<platform_windows::LayeredWindowServices>(this)),
      cropMode_(cropMode) {
  setShowDelay(0);
}

CInstantModeControlBar::CInstantModeControlBar(Listener* listener, float heightRatio, BOOL cropMode,
                                               quillora::gui::AnimationClock& clock)
    : ControlBar(listener, heightRatio, std::make_unique<platform_windows::LayeredWindowServices>(this, clock)),
      cropMode_(cropMode) {
  setShowDelay(0);
}

CInstantModeControlBar::~CInstantModeControlBar() {
  // WM_DESTROY reaches the bar part, which must still be whole.
  if (GetSafeHwnd()) DestroyWindow();
  setActive(nullptr);
  closeLeft_.reset();
  closeRight_.reset();
  undoLeft_.reset();
  undoRight_.reset();
  redoLeft_.reset();
  redoRight_.reset();
  touchMode_.reset();
  for (auto& slot : penSlots_) slot.reset();
  eraser_.reset();
  crop_.reset();
}

BOOL CInstantModeControlBar::create(CWnd* owner, const RECT& rect) {
  static const CString className = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
  return CreateEx(WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className, L"",
                  WS_POPUP | WS_VISIBLE, rect, owner, 0);
}

BOOL CInstantModeControlBar::raiseAboveOwner() {
  if (!GetSafeHwnd()) return FALSE;
  return SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

// Window messages.

void CInstantModeControlBar::OnDestroy() {
  if (Listener* view = listener()) view->setControlBar(nullptr);
  hideBand();
  CWnd::OnDestroy();
}

CPoint CInstantModeControlBar::toScreen(CPoint point) const {
  POINT p = {point.x, point.y};
  ClientToScreen(&p);
  return CPoint(p.x, p.y);
}

void CInstantModeControlBar::OnLButtonDown(UINT flags, CPoint point) {
  const CPoint at = toScreen(point);
  onDown(static_cast<float>(at.x), static_cast<float>(at.y));
  CWnd::OnLButtonDown(flags, point);
}

void CInstantModeControlBar::OnLButtonUp(UINT flags, CPoint point) {
  const CPoint at = toScreen(point);
  onUp(static_cast<float>(at.x), static_cast<float>(at.y));
  CWnd::OnLButtonUp(flags, point);
}

void CInstantModeControlBar::OnMouseMove(UINT flags, CPoint point) {
  const CPoint at = toScreen(point);
  onMove(static_cast<float>(at.x), static_cast<float>(at.y));
  CWnd::OnMouseMove(flags, point);
}

// Buttons and layout.

void CInstantModeControlBar::buildButtons() {
  if (!closeLeft_) closeLeft_ = std::make_unique<PushButton>(this, kClosePicture, kCloseAction);
  if (!closeRight_) closeRight_ = std::make_unique<PushButton>(this, kClosePicture, kCloseAction);
  if (!undoLeft_) undoLeft_ = std::make_unique<PushButton>(this, kUndoPicture, kUndoAction);
  if (!undoRight_) undoRight_ = std::make_unique<PushButton>(this, kUndoPicture, kUndoAction);
  if (!redoLeft_) redoLeft_ = std::make_unique<PushButton>(this, kRedoPicture, kRedoAction);
  if (!redoRight_) redoRight_ = std::make_unique<PushButton>(this, kRedoPicture, kRedoAction);
  if (!penSlots_[0]) penSlots_[0] = std::make_unique<cb::MarkerPenToolButton>(this, 0, nullptr);
  if (!eraser_) eraser_ = std::make_unique<EraserToolButton>(this, 1, nullptr);
  if (!crop_) crop_ = std::make_unique<CropToolButton>(this, 2, nullptr);
  if (!touchMode_ && AfxGetProfile().GetProfileInt(L"PalmSize", L"Use", 0) != 0) {
    touchMode_ = std::make_unique<TouchModeButton>(cropMode_, this, this);
  }

  const int32_t b = barHeight();
  const int32_t w = width();
  const int32_t h = b / 2;
  int32_t n = 0;
  for (const auto& slot : penSlots_) n += slot ? 1 : 0;
  const int32_t c = n * b;
  const int32_t g = std::max(0, w - 14 * b - c) / 3 + h;
  closeLeft_->layout(static_cast<float>(g), b);
  undoLeft_->layout(static_cast<float>(g + b), b);
  redoLeft_->layout(static_cast<float>(g + 2 * b), b);
  undoRight_->layout(static_cast<float>(w - g - 2 * b), b);
  redoRight_->layout(static_cast<float>(w - g - b), b);
  closeRight_->layout(static_cast<float>(w - g), b);
  if (touchMode_) touchMode_->layout(static_cast<float>(w - h - b), b);
  const int32_t d = (w - c - 8 * b) / 2;
  const float panelLeft = static_cast<float>(d + c + b);
  const float panelWidth = static_cast<float>(6 * b);
  int32_t x = d + h;
  for (const auto& slot : penSlots_) {
    if (!slot) continue;
    slot->layout(static_cast<float>(x), panelLeft, panelWidth, b);
    x += b;
  }
  eraser_->layout(static_cast<float>(x), panelLeft, panelWidth, b);
  crop_->layout(static_cast<float>(x + 7 * b), panelLeft, panelWidth, b);
}

void CInstantModeControlBar::orderedItems(Touchable* items[13]) const {
  Touchable* ordered[13] = {closeLeft_.get(),   undoLeft_.get(),    redoLeft_.get(),    closeRight_.get(),
                            undoRight_.get(),   redoRight_.get(),   touchMode_.get(),   penSlots_[0].get(),
                            penSlots_[1].get(), penSlots_[2].get(), penSlots_[3].get(), eraser_.get(),
                            crop_.get()};
  std::copy(ordered, ordered + 13, items);
}

bool CInstantModeControlBar::drawContent(Canvas& canvas, uint32_t now) {
  Touchable* items[13];
  orderedItems(items);
  bool animating = false;
  for (Touchable* item : items) {
    if (item) animating = item->draw(canvas, now) || animating;
  }
  return animating;
}

cb::ControlBar::Touchable* CInstantModeControlBar::hitTest(float x, float y, uint32_t now) {
  Touchable* items[13];
  orderedItems(items);
  for (Touchable* item : items) {
    if (item && item != active() && item->down(x, y, 0, 0, now)) return item;
  }
  return nullptr;
}

void CInstantModeControlBar::deactivateToolsBut(Touchable* keep, uint32_t now) {
  for (auto& slot : penSlots_) {
    if (slot && slot.get() != keep) slot->deactivate(now);
  }
  if (eraser_ && eraser_.get() != keep) eraser_->deactivate(now);
  if (crop_ && crop_.get() != keep) crop_->deactivate(now);
}

void CInstantModeControlBar::onClick(Touchable* item, uint32_t now) {
  if (!item) return;
  int32_t state = -1;
  for (const auto& slot : penSlots_) {
    if (slot && slot.get() == item) state = TouchModeButton::kPenTool;
  }
  if (eraser_ && item == eraser_.get()) state = TouchModeButton::kEraserTool;
  if (crop_ && item == crop_.get()) state = TouchModeButton::kCropTool;
  if (state < 0) return;
  deactivateToolsBut(item, now);
  if (touchMode_) touchMode_->setToolState(state);
}

// The tool list.

void CInstantModeControlBar::selectTool(const Bytes& toolId, const Bytes& lineInfo, int index) {
  if (!listener()) return;
  ControlBar::selectTool(toolId, lineInfo, index);
  if (index < 0 || index >= tools().count()) return;
  tools().setSelected(index);
  ToolsInfo::ToolItem* entry = tools().getItem(index);
  cb::ToolButton* asked[] = {eraser_.get(),      crop_.get(),        penSlots_[0].get(),
                             penSlots_[1].get(), penSlots_[2].get(), penSlots_[3].get()};
  for (cb::ToolButton* button : asked) {
    if (button && button->toItem(index, entry)) {
      listener()->saveToolsInfo(tools().serialize());
      return;
    }
  }
}

void CInstantModeControlBar::applyToolsInfo(const Bytes& blob) {
  ControlBar::applyToolsInfo(blob);
  if (blob.empty()) return;
  const int32_t headerLength = 2 * blob.data()[0] + 2;
  if (blob.size() < headerLength) return;
  if (blob.size() > headerLength) {
    // A new full list stands in for the old one: added to it, a second blob would double
    // the list that is saved with the note and in the profile.
    tools() = ToolsInfo();
    tools().deserialize(blob);
    rebuildToolButtons();
    invalidate(0);
    return;
  }
  const uint32_t now = this->now();
  const int32_t selected = blob.data()[1];
  for (auto& slot : penSlots_) {
    if (slot && slot->index() == selected) {
      setActive(slot.get());
      slot->applyTool(now, 0);
    }
  }
  onClick(active(), now);
}

void CInstantModeControlBar::rebuildToolButtons() {
  int32_t noted = 0;
  for (int32_t i = 0; i < kPenSlots; ++i) {
    if (penSlots_[i] && active() == penSlots_[i].get()) noted = i + 1;
  }
  if (eraser_ && active() == eraser_.get()) noted = kEraserSlot;
  setActive(nullptr);
  for (auto& slot : penSlots_) slot.reset();
  penSlots_[0] = std::make_unique<cb::MarkerPenToolButton>(this, 0, nullptr);
  eraser_ = std::make_unique<EraserToolButton>(this, 1, nullptr);
  crop_ = std::make_unique<CropToolButton>(this, 2, nullptr);
  int32_t next = 0;
  for (int32_t walk = 0; walk < 5; ++walk) {
    std::unique_ptr<PenToolButton> pen;
    next = createNextToolButton(next, &pen);
    // The fifth pen has no slot: made and dropped, and nothing after it is read.
    if (walk < kPenSlots && pen) penSlots_[walk] = std::move(pen);
  }
  if (noted >= 1 && noted <= kPenSlots) setActive(penSlots_[noted - 1].get());
  if (noted == kEraserSlot) setActive(eraser_.get());
  buildButtons();
}

std::unique_ptr<cb::PenToolButton> CInstantModeControlBar::makePenButton(const ToolsInfo::ToolItem* entry,
                                                                         int32_t index) {
  // The item's class is checked: a wrong one gives the pen's defaults, never a bad cast.
  auto* item = const_cast<ToolsInfo::ToolItem*>(entry);
  switch (entry->kind) {
    case ToolsInfo::kIndicator:
      return std::make_unique<cb::IndicatorToolButton>(this, index, dynamic_cast<ToolsInfo::IndicatorItem*>(item));
    case ToolsInfo::kNoAction:
      return std::make_unique<cb::NullToolButton>(this, index);
    case ToolsInfo::kPlainPen:
      return std::make_unique<cb::UnknownPenToolButton>(this, index, dynamic_cast<ToolsInfo::UnknownPenItem*>(item));
    case ToolsInfo::kChalk:
      return std::make_unique<cb::ChalkToolButton>(this, index, dynamic_cast<ToolsInfo::ChalkItem*>(item));
    case ToolsInfo::kMarkerPen:
      return std::make_unique<cb::MarkerPenToolButton>(this, index, dynamic_cast<ToolsInfo::MarkerPenItem*>(item));
    case ToolsInfo::kHighlighter:
      return std::make_unique<cb::HighlighterToolButton>(this, index, dynamic_cast<ToolsInfo::HighlighterItem*>(item));
    case ToolsInfo::kCrayon:
      return std::make_unique<cb::CrayonToolButton>(this, index, dynamic_cast<ToolsInfo::CrayonItem*>(item));
    case ToolsInfo::kAirbrush:
      return std::make_unique<cb::AirbrushToolButton>(this, index, dynamic_cast<ToolsInfo::AirbrushItem*>(item));
    case ToolsInfo::kOutlinePen:
      return std::make_unique<cb::OutlinePenToolButton>(this, index, dynamic_cast<ToolsInfo::OutlinePenItem*>(item));
    case ToolsInfo::kWatercolorBrush:
      return std::make_unique<cb::WatercolorBrushToolButton>(this, index,
                                                             dynamic_cast<ToolsInfo::WatercolorBrushItem*>(item));
    default:
      return nullptr;
  }
}

int32_t CInstantModeControlBar::createNextToolButton(int32_t start, std::unique_ptr<PenToolButton>* pen) {
  for (int32_t i = start;; ++i) {
    if (i < 0 || i >= tools().count()) return i;
    ToolsInfo::ToolItem* entry = tools().getItem(i);
    if (!entry) return i;
    const bool selected = i == tools().selected();
    switch (entry->kind) {
      case ToolsInfo::kEraser:
        eraser_ = std::make_unique<EraserToolButton>(this, i, dynamic_cast<ToolsInfo::EraserItem*>(entry));
        if (!cropMode_ && selected) eraser_->applyTool(now(), 0);
        continue;
      case ToolsInfo::kSelect:
        quillora::logInfo(QX_HERE, "QX", "Don't use Select-Tool");
        continue;
      case ToolsInfo::kCrop:
        crop_ = std::make_unique<CropToolButton>(this, i, dynamic_cast<ToolsInfo::CropItem*>(entry));
        if (cropMode_) crop_->applyTool(now(), 0);
        continue;
      default:
        break;
    }
    *pen = makePenButton(entry, i);
    if (!*pen) {
      quillora::logError(QX_HERE, "QX", "Unkown ToolInfo %d", entry->kind);
      continue;
    }
    if (!cropMode_ && selected) (*pen)->applyTool(now(), 0);
    return i + 1;
  }
}

void CInstantModeControlBar::reloadTools() {
  cropMode_ = FALSE;
  const Bytes blob = tools().serialize();
  if (Listener* view = listener()) view->saveToolsInfo(blob);
  ControlBar::applyToolsInfo(blob);
  rebuildToolButtons();
  onDocumentChanged(1);
  delayShow(0);
}

void CInstantModeControlBar::setTouchMode(uint8_t mode) {
  if (touchMode_) touchMode_->setTouchMode(mode);
}

void CInstantModeControlBar::setTouchSizes(float palmSize, float defaultPalmSize) {
  if (touchMode_) touchMode_->setTouchSizes(palmSize, defaultPalmSize);
}

void CInstantModeControlBar::onDocumentChanged(int32_t change) {
  PushButton* history[] = {undoLeft_.get(), undoRight_.get(), redoLeft_.get(), redoRight_.get()};
  if (change == 0) {
    for (PushButton* button : history) {
      if (!button) continue;
      button->setEnabled(false);
      invalidate(0);
    }
    return;
  }
  if (change < 1 || change > 2) {
    quillora::logError(QX_HERE, "QX", "InstantModeControlBar::onDocumentChanged Unknown changed %d", change);
  }
  Listener* view = listener();
  const bool canUndo = view && view->query(1) != 0;
  const bool canRedo = view && view->query(2) != 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (!history[i]) continue;
    history[i]->setEnabled(i < 2 ? canUndo : canRedo);
    invalidate(0);
  }
  for (auto& slot : penSlots_) {
    if (slot) slot->onChanged(change);
  }
  if (eraser_) eraser_->onChanged(change);
  if (crop_) crop_->onChanged(change);
}

void CInstantModeControlBar::updateViewStyle() {
  for (auto& slot : penSlots_) {
    if (slot) slot->refresh();
  }
  if (eraser_) eraser_->refresh();
  if (crop_) crop_->refresh();
}

// Slots.

void CInstantModeControlBar::selectToolSlot(int32_t slot) {
  const uint32_t now = this->now();
  if (slot == 0) {
    const Bytes header = toolsHeader();
    applyToolsInfo(header);
    onClick(active(), now);
    return;
  }
  cb::ToolButton* button = nullptr;
  if (slot >= 1 && slot <= kPenSlots)
    button = penSlots_[slot - 1].get();
  else if (slot == kEraserSlot)
    button = eraser_.get();
  else if (slot == kCropSlot)
    button = crop_.get();
  else
    quillora::logError(QX_HERE, "QX", "InstantModeControlBar::selectToolSlot %d !!", slot);
  if (!button) return;
  setActive(button);
  button->applyTool(now, 0);
  onClick(active(), now);
}

int32_t CInstantModeControlBar::activeToolSlot() const {
  Touchable* current = active();
  if (!current) return kNoSlot;
  for (int32_t i = 0; i < kPenSlots; ++i) {
    if (penSlots_[i] && current == penSlots_[i].get()) return i + 1;
  }
  if (eraser_ && current == eraser_.get()) return kEraserSlot;
  if (crop_ && current == crop_.get()) return kCropSlot;
  return kNoSlot;
}

// The remote app's pen.

ToolsInfo::ToolItem* CInstantModeControlBar::penEntryFrom(int32_t index) {
  for (int32_t i = std::max(index, 0); i < tools().count(); ++i) {
    ToolsInfo::ToolItem* entry = tools().getItem(i);
    if (entry && entry->kind >= 5) return entry;
  }
  return nullptr;
}

CInstantModeControlBar::Position CInstantModeControlBar::currentPosition() {
  const int32_t slot = activeToolSlot();
  if (slot >= 1 && slot <= kPenSlots) {
    const ToolsInfo::ToolItem* entry = penEntryFrom(slot - 1);
    return {slot - 1, entry ? entry->kind : -1};
  }
  if (slot == kEraserSlot) return {4, ToolsInfo::kEraser};
  if (slot == kCropSlot) return {-1, ToolsInfo::kCrop};
  int32_t p = 0;
  if (!toolsHeader().empty()) {
    const int32_t selected = toolsHeader().data()[1];
    for (int32_t i = 0; i < kPenSlots; ++i) {
      if (penSlots_[i] && penSlots_[i]->index() == selected) {
        p = i;
        break;
      }
    }
  }
  const ToolsInfo::ToolItem* entry = tools().getItem(p);
  return {p, entry ? entry->kind : -1};
}

int32_t CInstantModeControlBar::setRemotePen(int32_t kind, int32_t colour, int32_t level) {
  // Before any tool list there is nothing to change.
  if (tools().count() == 0) return 0;
  // A second turn only after returning to the header's pen: when that leaves the eraser
  // or the crop tool current, the request is refused rather than retried for ever.
  for (int32_t turn = 0; turn < 2; ++turn) {
    const Position at = currentPosition();
    if (kind < 0 || kind == at.k || kind == ToolsInfo::kPlainPen) return remoteOnCurrent(at, kind, colour, level);
    std::unique_ptr<ToolsInfo::ToolItem> item;
    switch (kind) {
      case ToolsInfo::kEraser:
        if (level > 0 && eraser_) eraser_->selectWidth(level - 1);
        selectToolSlot(kEraserSlot);
        return 1;
      case ToolsInfo::kSelect:
        quillora::logInfo(QX_HERE, "Remote", "Don't use Select-Tool");
        return 0;
      case ToolsInfo::kCrop:
        quillora::logInfo(QX_HERE, "Remote", "Don't use Crop-Tool");
        return 0;
      case ToolsInfo::kIndicator:
      case ToolsInfo::kNoAction:
      case ToolsInfo::kChalk:
      case ToolsInfo::kMarkerPen:
      case ToolsInfo::kHighlighter:
      case ToolsInfo::kCrayon:
      case ToolsInfo::kAirbrush:
      case ToolsInfo::kOutlinePen:
      case ToolsInfo::kWatercolorBrush:
        item = ToolsInfo::createDefaultItem(static_cast<uint8_t>(kind));
        break;
      default:
        return 0;
    }
    if (at.k == ToolsInfo::kEraser || at.k == ToolsInfo::kSelect || at.k == ToolsInfo::kCrop) {
      selectToolSlot(0);
      continue;
    }
    if (colour != 0) {
      if (auto* pen = dynamic_cast<ToolsInfo::PenItem*>(item.get())) pen->colors[0] = static_cast<uint32_t>(colour);
      if (auto* indicator = dynamic_cast<ToolsInfo::IndicatorItem*>(item.get())) {
        indicator->colors[0] = static_cast<uint32_t>(colour);
      }
    }
    tools().removeItem(at.p);
    tools().insertItem(std::move(item), at.p);
    reloadTools();
    return 1;
  }
  return 0;
}

int32_t CInstantModeControlBar::remoteOnCurrent(const Position& at, int32_t kind, int32_t colour, int32_t level) {
  if (at.p >= 0 && at.p < kPenSlots) {
    PenToolButton* pen = penSlots_[at.p].get();
    if (!pen) return 0;
    if (colour != 0) pen->setSelectedColor(static_cast<DWORD>(colour));
    if (level > 0) {
      pen->selectWidth(level - 1);
      invalidate(0);
      pen->updateBitmap();
    }
    return 1;
  }
  if (at.p == 4) {
    if (level > 0 && kind == ToolsInfo::kEraser && eraser_) {
      eraser_->selectWidth(level - 1);
      eraser_->updateBitmap();
    }
    return 1;
  }
  return 0;
}

int32_t CInstantModeControlBar::toolItemColor(const ToolsInfo::ToolItem* entry) {
  if (!entry) return 0;
  const int32_t slot = entry->state[0];
  int32_t slots = 0;
  switch (entry->kind) {
    case ToolsInfo::kIndicator:
      slots = 2;
      break;
    case ToolsInfo::kChalk:
    case ToolsInfo::kMarkerPen:
    case ToolsInfo::kHighlighter:
    case ToolsInfo::kCrayon:
    case ToolsInfo::kWatercolorBrush:
      slots = 4;
      break;
    case ToolsInfo::kAirbrush:
      slots = 3;
      break;
    default:
      return 0;
  }
  if (slot >= slots) return 0;
  if (auto* indicator = dynamic_cast<const ToolsInfo::IndicatorItem*>(entry)) {
    return static_cast<int32_t>(indicator->colors[slot]);
  }
  if (auto* pen = dynamic_cast<const ToolsInfo::PenItem*>(entry)) return static_cast<int32_t>(pen->colors[slot]);
  return 0;
}

int32_t CInstantModeControlBar::getRemotePen() {
  if (!remoteReport_ || tools().count() == 0) return 0;
  const int32_t slot = activeToolSlot();
  if (slot == kEraserSlot) return remoteReport_(kRemotePenReport, ToolsInfo::kEraser, 0, -1);
  if (slot == kCropSlot) return remoteReport_(kRemotePenReport, ToolsInfo::kCrop, 0, -1);
  const ToolsInfo::ToolItem* entry =
      slot >= 1 && slot <= kPenSlots ? penEntryFrom(slot - 1) : tools().getItem(currentPosition().p);
  if (!entry) return 0;
  return remoteReport_(kRemotePenReport, entry->kind, toolItemColor(entry), entry->state[1]);
}

}  // namespace view
}  // namespace main
