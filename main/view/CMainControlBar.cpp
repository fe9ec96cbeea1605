#include "main/view/CMainControlBar.h"

#include <algorithm>
#include <utility>

#include "classlib/CProfile.h"
#include "main/view/CInstantModeControlBar.h"
#include "main/view/MainWndServices.h"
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

namespace cb = quillora::view::controlbar;
using quillora::Bytes;
using quillora::view::ToolsInfo;

namespace {

constexpr int32_t kUndoPicture = 1004;
constexpr int32_t kRedoPicture = 1003;
constexpr int32_t kClosePicture = 1014;
constexpr int32_t kUndoAction = 101;
constexpr int32_t kRedoAction = 102;
constexpr int32_t kCloseAction = 12;
constexpr int32_t kPrintAction = 41;

// The pen button of an entry's kind, built from the entry; null for kinds that make none.
template <typename Button, typename Item>
std::unique_ptr<cb::PenToolButton> penOf(cb::ControlBar* bar, int32_t index, ToolsInfo::ToolItem* item) {
  return std::make_unique<Button>(bar, index, dynamic_cast<Item*>(item));
}

std::unique_ptr<cb::PenToolButton> makePenButton(cb::ControlBar* bar, int32_t index, ToolsInfo::ToolItem* item) {
  switch (item->kind) {
    case ToolsInfo::kIndicator: return penOf<cb::IndicatorToolButton, ToolsInfo::IndicatorItem>(bar, index, item);
    case ToolsInfo::kNoAction: return std::make_unique<cb::NullToolButton>(bar, index);
    case ToolsInfo::kPlainPen: return penOf<cb::UnknownPenToolButton, ToolsInfo::UnknownPenItem>(bar, index, item);
    case ToolsInfo::kChalk: return penOf<cb::ChalkToolButton, ToolsInfo::ChalkItem>(bar, index, item);
    case ToolsInfo::kMarkerPen: return penOf<cb::MarkerPenToolButton, ToolsInfo::MarkerPenItem>(bar, index, item);
    case ToolsInfo::kHighlighter:
      return penOf<cb::HighlighterToolButton, ToolsInfo::HighlighterItem>(bar, index, item);
    case ToolsInfo::kCrayon: return penOf<cb::CrayonToolButton, ToolsInfo::CrayonItem>(bar, index, item);
    case ToolsInfo::kAirbrush: return penOf<cb::AirbrushToolButton, ToolsInfo::AirbrushItem>(bar, index, item);
    case ToolsInfo::kOutlinePen: return penOf<cb::OutlinePenToolButton, ToolsInfo::OutlinePenItem>(bar, index, item);
    case ToolsInfo::kWatercolorBrush:
      return penOf<cb::WatercolorBrushToolButton, ToolsInfo::WatercolorBrushItem>(bar, index, item);
    default: return nullptr;
  }
}

std::unique_ptr<cb::PenToolButton> defaultPen(cb::ControlBar* bar) {
  return std::make_unique<cb::MarkerPenToolButton>(bar, 0, nullptr);
}

}  // namespace

float CMainControlBar::barScale(const RECT& rect) {
  const int32_t m = std::min(rect.right - rect.left, rect.bottom - rect.top);
  return m > 720 ? static_cast<float>(1012.5 / static_cast<double>(m)) : 1.40625f;
}

CMainControlBar::CMainControlBar(Listener* listener, float heightRatio)
    : CMainControlBar(listener, heightRatio, nullptr) {}

CMainControlBar::CMainControlBar(Listener* listener, float heightRatio, std::unique_ptr<cb::BarServices> services)
    : ControlBar(listener, heightRatio,
                 services ? std::move(services) : std::make_unique<platform_windows::LayeredWindowServices>(this)) {
  setShowDelay(0);
}

CMainControlBar::~CMainControlBar() {
  // While this is still a bar: its WM_DESTROY tells the listener.
  if (m_hWnd) DestroyWindow();
  setActive(nullptr);
  // Pen buttons may hold popups that call back into the bar: gone before the frame.
  for (auto& pen : penSlots_) pen.reset();
  eraserButton_.reset();
  selectButton_.reset();
}

BOOL CMainControlBar::create(CWnd* owner) {
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr);
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, windowClass, L"",
                  WS_POPUP | WS_VISIBLE, CRect(0, 0, 1, 1), owner, 0);
}

template <typename F>
void CMainControlBar::forEachToolButton(F f) {
  for (auto& pen : penSlots_) {
    if (pen) f(pen.get());
  }
  if (eraserButton_) f(eraserButton_.get());
  if (selectButton_) f(selectButton_.get());
}

int32_t CMainControlBar::filledPenSlots() const {
  int32_t n = 0;
  for (const auto& pen : penSlots_) n += pen ? 1 : 0;
  return n;
}

void CMainControlBar::buildButtons() {
  const uint32_t now = this->now();
  if (!mainMenuButton_) mainMenuButton_ = std::make_unique<QuilloraButton>(this, this);
  if (!recordButton_) {
    recordButton_ = std::make_unique<RecordButton>(this);
    if (MainWndServices* main = mainWnd()) recordingState_ = main->getRecordingState();
    recordButton_->setRecordingState(recordingHere_, now, recordingState_);
  }
  if (!undoLeft_) undoLeft_ = std::make_unique<cb::PushButton>(this, kUndoPicture, kUndoAction);
  if (!redoLeft_) redoLeft_ = std::make_unique<cb::PushButton>(this, kRedoPicture, kRedoAction);
  if (!undoRight_) undoRight_ = std::make_unique<cb::PushButton>(this, kUndoPicture, kUndoAction);
  if (!redoRight_) redoRight_ = std::make_unique<cb::PushButton>(this, kRedoPicture, kRedoAction);
  if (!penSlots_[0]) penSlots_[0] = defaultPen(this);
  if (!eraserButton_) eraserButton_ = std::make_unique<cb::EraserToolButton>(this, 1, nullptr);
  if (!selectButton_) selectButton_ = std::make_unique<cb::SelectToolButton>(this, 2);
  if (!touchModeButton_) {
    const int32_t use = palmSizeUse_ >= 0
                            ? palmSizeUse_
                            : static_cast<int32_t>(AfxGetProfile().GetProfileInt(CString(L"PalmSize"), CString(L"Use"), 0));
    if (use != 0) touchModeButton_ = std::make_unique<TouchModeButton>(0, this, this);
  }
  if (!closeButton_) closeButton_ = std::make_unique<cb::PushButton>(this, kClosePicture, kCloseAction);
  layoutButtons();
}

void CMainControlBar::layoutButtons() {
  const int32_t b = barHeight();
  const int32_t W = width();
  const int32_t e = b / 2;
  const int32_t c = b * filledPenSlots();
  const int32_t d = (W - c - 8 * b) / 2;
  const int32_t g = std::max(0, W - 14 * b - c) / 3 + e;
  const auto at = [](int32_t x) { return static_cast<float>(x); };
  mainMenuButton_->layout(at(e), b);
  recordButton_->layout(at(b + e), b);
  undoLeft_->layout(at(g + b), b);
  redoLeft_->layout(at(g + 2 * b), b);
  undoRight_->layout(at(W - 2 * b - g), b);
  redoRight_->layout(at(W - b - g), b);
  if (touchModeButton_) touchModeButton_->layout(at(W - b - e), b);
  closeButton_->layout(at(W - e), b);
  const float panelLeft = at(d + c + b);
  const float panelWidth = at(6 * b);
  int32_t x = d + e;
  for (auto& pen : penSlots_) {
    if (!pen) continue;
    pen->layout(at(x), panelLeft, panelWidth, b);
    x += b;
  }
  eraserButton_->layout(at(x), panelLeft, panelWidth, b);
  selectButton_->layout(at(x + 7 * b), panelLeft, panelWidth, b);
}

bool CMainControlBar::drawContent(quillora::Canvas& canvas, uint32_t now) {
  bool animating = false;
  const auto drawIt = [&](cb::ControlBar::Touchable* item) {
    if (item) animating = item->draw(canvas, now) || animating;
  };
  drawIt(mainMenuButton_.get());
  if (recordingShown()) drawIt(recordButton_.get());
  drawIt(undoLeft_.get());
  drawIt(redoLeft_.get());
  drawIt(undoRight_.get());
  drawIt(redoRight_.get());
  drawIt(touchModeButton_.get());
  drawIt(closeButton_.get());
  forEachToolButton(drawIt);
  return animating;
}

cb::ControlBar::Touchable* CMainControlBar::hitTest(float x, float y, uint32_t now) {
  cb::ControlBar::Touchable* items[] = {mainMenuButton_.get(),
                                        recordingShown() ? recordButton_.get() : nullptr,
                                        undoLeft_.get(),
                                        redoLeft_.get(),
                                        undoRight_.get(),
                                        redoRight_.get(),
                                        touchModeButton_.get(),
                                        closeButton_.get(),
                                        penSlots_[0].get(),
                                        penSlots_[1].get(),
                                        penSlots_[2].get(),
                                        penSlots_[3].get(),
                                        eraserButton_.get(),
                                        selectButton_.get()};
  for (cb::ControlBar::Touchable* item : items) {
    if (item && item != active() && item->down(x, y, 0, 0, now)) return item;
  }
  return nullptr;
}

void CMainControlBar::onClick(cb::ControlBar::Touchable* item, uint32_t now) {
  int32_t toolState = -1;
  for (auto& pen : penSlots_) {
    if (pen && pen.get() == item) toolState = 0;
  }
  if (item && item == eraserButton_.get()) toolState = 1;
  if (item && item == selectButton_.get()) toolState = 2;
  if (toolState < 0) return;
  forEachToolButton([&](ToolButton* button) {
    if (button != item) button->deactivate(now);
  });
  if (touchModeButton_) touchModeButton_->setToolState(toolState);
}

void CMainControlBar::selectTool(const Bytes& toolId, const Bytes& lineInfo, int index) {
  if (!listener()) return;
  ControlBar::selectTool(toolId, lineInfo, index);
  ToolsInfo& list = tools();
  if (index < 0 || index >= list.count()) return;
  list.setSelected(index);
  ToolsInfo::ToolItem* entry = list.getItem(index);
  bool changed = false;
  ToolButton* asked[] = {eraserButton_.get(), selectButton_.get(), penSlots_[0].get(), penSlots_[1].get(),
                         penSlots_[2].get(), penSlots_[3].get()};
  for (ToolButton* button : asked) {
    if (button && button->toItem(index, entry)) {
      changed = true;
      break;
    }
  }
  if (changed) listener()->saveToolsInfo(list.serialize());
}

std::unique_ptr<cb::PenToolButton> CMainControlBar::createNextToolButton(int32_t* next, uint32_t now) {
  ToolsInfo& list = tools();
  for (; *next < list.count(); ++*next) {
    const int32_t index = *next;
    ToolsInfo::ToolItem* entry = list.getItem(index);
    if (!entry) return nullptr;  // stays on the null entry: the later walks stop here too
    const bool selected = index == list.selected();
    switch (entry->kind) {
      case ToolsInfo::kEraser:
        eraserButton_ = std::make_unique<cb::EraserToolButton>(this, index, dynamic_cast<ToolsInfo::EraserItem*>(entry));
        if (selected) eraserButton_->applyTool(now, 0);
        continue;
      case ToolsInfo::kSelect:
        selectButton_ = std::make_unique<cb::SelectToolButton>(this, index);
        if (selected) selectButton_->applyTool(now, 0);
        continue;
      case ToolsInfo::kCrop:
        quillora::logInfo(QX_HERE, "QX", "Don't use Crop-Tool");
        continue;
      default:
        break;
    }
    std::unique_ptr<cb::PenToolButton> pen = makePenButton(this, index, entry);
    if (!pen) {
      quillora::logError(QX_HERE, "QX", "Unkown ToolInfo %d", entry->kind);
      continue;
    }
    ++*next;
    if (selected) pen->applyTool(now, 0);
    return pen;
  }
  return nullptr;
}

void CMainControlBar::rebuildToolButtons() {
  const uint32_t now = this->now();
  // The slot of the active button, to make its successor active again.
  int32_t noted = 0;
  for (int32_t i = 0; i < kPenSlots; ++i) {
    if (penSlots_[i] && active() == penSlots_[i].get()) noted = i + 1;
  }
  if (eraserButton_ && active() == eraserButton_.get()) noted = 5;
  setActive(nullptr);

  for (auto& pen : penSlots_) pen.reset();
  penSlots_[0] = defaultPen(this);
  eraserButton_ = std::make_unique<cb::EraserToolButton>(this, 1, nullptr);
  selectButton_ = std::make_unique<cb::SelectToolButton>(this, 2);
  int32_t next = 0;
  for (int32_t walk = 0; walk < 5; ++walk) {
    std::unique_ptr<cb::PenToolButton> pen = createNextToolButton(&next, now);
    // A fifth pen is made and dropped: the bar has four slots.
    if (walk < kPenSlots && pen) penSlots_[walk] = std::move(pen);
  }
  if (!windowed_ && noted >= 1 && noted <= kPenSlots) setActive(penSlots_[noted - 1].get());
  if (!windowed_ && noted == 5) setActive(eraserButton_.get());
  buildButtons();
}

void CMainControlBar::applyToolsInfo(const Bytes& blob) {
  const Bytes copy = blob;  // blob may be the header this replaces
  ControlBar::applyToolsInfo(copy);
  if (copy.empty()) return;
  const int32_t header = 2 * copy.data()[0] + 2;
  if (copy.size() < header) return;
  if (copy.size() > header) {
    // A full blob is the whole list: it replaces the one held (reading appends).
    ToolsInfo list;
    if (!list.deserialize(copy)) return;
    setActive(nullptr);
    for (auto& pen : penSlots_) pen.reset();
    eraserButton_.reset();
    selectButton_.reset();
    tools() = std::move(list);
    rebuildToolButtons();
    invalidate(0);
    return;
  }
  const uint32_t now = this->now();
  for (auto& pen : penSlots_) {
    if (pen && pen->index() == copy.data()[1]) {
      pen->applyTool(now, 0);
      setActive(pen.get());
    }
  }
  onClick(active(), now);
}

void CMainControlBar::reloadTools() {
  // The full-screen bar traces each step for the remote app's diagnosis.
  const auto step = [this](const char* text) {
    if (!windowed_) quillora::logDebug(QX_HERE, "Remote", "%s", text);
  };
  step("toolsinfo serialize");
  const Bytes blob = tools().serialize();
  if (listener()) listener()->saveToolsInfo(blob);
  step("controlbar savetoolsinfo");
  ControlBar::applyToolsInfo(blob);
  step("controlbar applytoolsinfo");
  step("toolsinfo2Object");
  rebuildToolButtons();
  step("documentchange_clientside");
  onDocumentChanged(1);
  step("delayshow controlbar");
  delayShow(0);
}

void CMainControlBar::setTouchMode(uint8_t mode) {
  if (touchModeButton_) touchModeButton_->setTouchMode(mode);
}

void CMainControlBar::setTouchSizes(float palmSize, float defaultPalmSize) {
  if (touchModeButton_) touchModeButton_->setTouchSizes(palmSize, defaultPalmSize);
}

void CMainControlBar::onDocumentChanged(int32_t change) {
  cb::PushButton* undoRedo[] = {undoLeft_.get(), undoRight_.get(), redoLeft_.get(), redoRight_.get()};
  if (change == 0) {
    for (cb::PushButton* button : undoRedo) {
      if (button) button->setEnabled(false);
    }
    invalidate(0);
    return;
  }
  if (change < 1 || change > 2) {
    quillora::logError(QX_HERE, "QX", "InstantModeControlBar::onDocumentChanged Unknown changed %d", change);
  }
  const bool canUndo = listener() && listener()->query(1) != 0;
  const bool canRedo = listener() && listener()->query(2) != 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (undoRedo[i]) undoRedo[i]->setEnabled(i < 2 ? canUndo : canRedo);
  }
  invalidate(0);
  forEachToolButton([&](ToolButton* button) { button->onChanged(change); });
}

void CMainControlBar::setRecordState(int32_t stateWord, int32_t tick, int32_t recordingHere) {
  recordingState_ = static_cast<uint32_t>(stateWord);
  recordingHere_ = recordingHere;
  invalidate(0);
  if (mainMenuButton_ && mainMenuButton_->popupOpen()) mainMenuButton_->closePopup(static_cast<uint32_t>(tick));
  if (recordButton_) recordButton_->setRecordingState(recordingHere, static_cast<uint32_t>(tick), recordingState_);
}

void CMainControlBar::selectToolSlot(int32_t slot) {
  const uint32_t now = this->now();
  if (slot == 0) {
    const Bytes header = toolsHeader();
    applyToolsInfo(header);
    return;  // applyToolsInfo of a header ends with onClick(active)
  }
  ToolButton* button = nullptr;
  if (slot >= 1 && slot <= kPenSlots) button = penSlots_[slot - 1].get();
  if (slot == 5) button = eraserButton_.get();
  if (slot == 6) button = selectButton_.get();
  if (!button) return;
  setActive(button);
  button->applyTool(now, 0);
  onClick(active(), now);
}

int32_t CMainControlBar::activeToolSlot() const {
  const ControlBar::Touchable* item = active();
  if (!item) return 7;
  for (int32_t i = 0; i < kPenSlots; ++i) {
    if (item == penSlots_[i].get()) return i + 1;
  }
  if (item == eraserButton_.get()) return 5;
  if (item == selectButton_.get()) return 6;
  return 7;
}

void CMainControlBar::updateViewStyle() {
  forEachToolButton([](ToolButton* button) { button->refresh(); });
}

ToolsInfo::ToolItem* CMainControlBar::penEntryFrom(int32_t index) {
  for (int32_t i = std::max(index, 0); i < tools().count(); ++i) {
    ToolsInfo::ToolItem* entry = tools().getItem(i);
    if (entry && entry->kind >= 5) return entry;
  }
  return nullptr;
}

CMainControlBar::Position CMainControlBar::currentPosition() {
  const int32_t slot = activeToolSlot();
  if (slot >= 1 && slot <= kPenSlots) {
    const ToolsInfo::ToolItem* entry = penEntryFrom(slot - 1);
    return {slot - 1, entry ? entry->kind : -1};
  }
  if (slot == 5) return {4, ToolsInfo::kEraser};
  if (slot == 6) return {-1, ToolsInfo::kSelect};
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

int32_t CMainControlBar::setRemotePen(int32_t kind, int32_t colour, int32_t level) {
  if (tools().count() == 0) return 0;
  // One return to the header's pen at most: when that leaves the eraser or select
  // current, the request is refused rather than retried for ever.
  for (int32_t turn = 0; turn < 2; ++turn) {
    const Position at = currentPosition();
    if (kind < 0 || kind == at.k || kind == ToolsInfo::kPlainPen) return remoteOnCurrent(at, kind, colour, level);
    std::unique_ptr<ToolsInfo::ToolItem> item;
    switch (kind) {
      case ToolsInfo::kEraser:
        if (level > 0 && eraserButton_) eraserButton_->selectWidth(level - 1);
        selectToolSlot(5);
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
    const bool eraserActive = eraserButton_ && active() == eraserButton_.get();
    if (colour != 0 && !eraserActive) {
      if (auto* pen = dynamic_cast<ToolsInfo::PenItem*>(item.get())) pen->colors[0] = static_cast<uint32_t>(colour);
      if (auto* indicator = dynamic_cast<ToolsInfo::IndicatorItem*>(item.get())) {
        indicator->colors[0] = static_cast<uint32_t>(colour);
      }
    }
    // The buttons hold no entry of the list: the one replaced may go at once.
    tools().removeItem(at.p);
    tools().insertItem(std::move(item), at.p);
    reloadTools();
    return 1;
  }
  return 0;
}

int32_t CMainControlBar::remoteOnCurrent(const Position& at, int32_t kind, int32_t colour, int32_t level) {
  const bool eraserActive = eraserButton_ && active() == eraserButton_.get();
  if (at.p >= 0 && at.p < kPenSlots) {
    cb::PenToolButton* pen = penSlots_[at.p].get();
    if (!pen) return 0;
    if (colour != 0 && !eraserActive) pen->setSelectedColor(static_cast<DWORD>(colour));
    if (level > 0 && !eraserActive) {
      pen->selectWidth(level - 1);
      invalidate(0);
      pen->updateBitmap();
    }
    return 1;
  }
  if (at.p == 4) {
    if (level > 0 && kind == ToolsInfo::kEraser && eraserButton_) {
      eraserButton_->selectWidth(level - 1);
      eraserButton_->updateBitmap();
    }
    return 1;
  }
  return 0;
}

int32_t CMainControlBar::getRemotePen() {
  if (!remoteReport_ || tools().count() == 0) return 0;
  constexpr int32_t kRemotePenReport = 7;
  const int32_t slot = activeToolSlot();
  if (slot == 5) return remoteReport_(kRemotePenReport, ToolsInfo::kEraser, 0, -1);
  if (slot == 6) return remoteReport_(kRemotePenReport, ToolsInfo::kSelect, 0, -1);
  const ToolsInfo::ToolItem* entry =
      slot >= 1 && slot <= kPenSlots ? penEntryFrom(slot - 1) : tools().getItem(currentPosition().p);
  if (!entry) return 0;
  return remoteReport_(kRemotePenReport, entry->kind, CInstantModeControlBar::toolItemColor(entry), entry->state[1]);
}

BOOL CMainControlBar::handleCommand(uint32_t id) {
  switch (id) {
    case kSelectPen:
    case kSelectPen + 1:
    case kSelectPen + 2:
    case kSelectPen + 3:
    case kSelectPen + 4:
      selectToolSlot(static_cast<int32_t>(id - kSelectPen));
      return TRUE;
    case kSelectEraser:
      if (eraserButton_ && active() == eraserButton_.get()) {
        if (listener()) listener()->action(kClearPageAction);
        applyToolsInfo(toolsHeader());
      } else {
        selectToolSlot(5);
      }
      return TRUE;
    case kEraserAll:
      if (listener()) listener()->action(kClearPageAction);
      applyToolsInfo(toolsHeader());
      return TRUE;
    case kUndo:
      if (listener()) listener()->action(kUndoAction);
      return TRUE;
    case kRedo:
      if (listener()) listener()->action(kRedoAction);
      return TRUE;
    case kPrint:
      if (!windowOnBarSlot().get() && listener()) listener()->action(kPrintAction);
      return TRUE;
    case kExit:
      if (quillora::gui::WindowOnBar* window = windowOnBarSlot().get()) {
        windowOnBarSlot().release(window);
        window->close();
      } else if (listener()) {
        listener()->action(kCloseAction);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT CMainControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      if (listener()) listener()->setControlBar(nullptr);
      hideBand();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
      POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ::ClientToScreen(m_hWnd, &point);
      const float x = static_cast<float>(point.x), y = static_cast<float>(point.y);
      if (message == WM_LBUTTONDOWN) onDown(x, y);
      else if (message == WM_LBUTTONUP) onUp(x, y);
      else onMove(x, y);
      break;
    }
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && handleCommand(LOWORD(wParam))) return 0;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace view
}  // namespace main
