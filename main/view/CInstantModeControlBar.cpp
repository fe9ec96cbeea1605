#include "main/view/CInstantModeControlBar.h"

#include <algorithm>
#include <utility>

#include "classlib/CProfile.h"
#include "main/view/ViewHotkeys.h"
#include "platform/Log.h"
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
    : ModeBarToolSlots(listener, heightRatio, std::make_unique<platform_windows::LayeredWindowServices>(this), ToolsInfo::kCrop),
      cropMode_(cropMode) {
  setShowDelay(0);
}

CInstantModeControlBar::CInstantModeControlBar(Listener* listener, float heightRatio, BOOL cropMode,
                                               quillora::gui::AnimationClock& clock)
    : ModeBarToolSlots(listener, heightRatio, std::make_unique<platform_windows::LayeredWindowServices>(this, clock),
                       ToolsInfo::kCrop),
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
  dropToolButtons();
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

BOOL CInstantModeControlBar::handleCommand(uint32_t id) {
  if (id == hotkey::kSelectCrop) {
    selectToolSlot(kCropSlot);
    return TRUE;
  }
  return handleToolCommand(id, kCloseAction);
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
  makeDefaultToolButtons();
  if (!touchMode_ && AfxGetProfile().GetProfileInt(L"PalmSize", L"Use", 0) != 0) {
    touchMode_ = std::make_unique<TouchModeButton>(cropMode_, this, this);
  }

  const int32_t b = barHeight();
  const int32_t w = width();
  const int32_t h = b / 2;
  const int32_t c = filledPenSlots() * b;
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
  for (int32_t i = 0; i < kPenSlots; ++i) {
    if (!penSlot(i)) continue;
    penSlot(i)->layout(static_cast<float>(x), panelLeft, panelWidth, b);
    x += b;
  }
  eraserButton()->layout(static_cast<float>(x), panelLeft, panelWidth, b);
  cropButton()->layout(static_cast<float>(x + 7 * b), panelLeft, panelWidth, b);
}

void CInstantModeControlBar::orderedItems(Touchable* items[13]) const {
  Touchable* ordered[13] = {closeLeft_.get(),   undoLeft_.get(),    redoLeft_.get(),    closeRight_.get(),
                            undoRight_.get(),   redoRight_.get(),   touchMode_.get(),   penSlot(0),
                            penSlot(1),         penSlot(2),         penSlot(3),         eraserButton(),
                            cropButton()};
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

// The tool list.

std::unique_ptr<cb::ToolButton> CInstantModeControlBar::makeThirdTool(int32_t index, ToolsInfo::ToolItem* entry) {
  return std::make_unique<CropToolButton>(this, index, dynamic_cast<ToolsInfo::CropItem*>(entry));
}

bool CInstantModeControlBar::startsApplied(int32_t kind, bool selected) const {
  return kind == ToolsInfo::kCrop ? cropMode_ != FALSE : !cropMode_ && selected;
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
  forEachToolButton([&](ToolButton* button) { button->onChanged(change); });
}

}  // namespace view
}  // namespace main
