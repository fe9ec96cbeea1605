#include "reader/view/CAnnotationControlBar.h"

#include <algorithm>

#include "classlib/CProfile.h"
#include "platform/Log.h"
#include "platform_windows/layered/LayeredWindowServices.h"

namespace reader {

using quillora::Bytes;
using quillora::Canvas;
using quillora::view::ToolsInfo;
namespace cb = quillora::view::controlbar;

BEGIN_MESSAGE_MAP(CAnnotationControlBar, CWnd)
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

// The third tool slot is for select, which the reader never makes: crop items then take
// the tool slots' "Don't use Crop-Tool" road.
CAnnotationControlBar::CAnnotationControlBar(Listener* listener, float slideRatio)
    : ModeBarToolSlots(listener, slideRatio, std::make_unique<platform_windows::LayeredWindowServices>(this),
                       ToolsInfo::kSelect) {
  setShowDelay(0);
}

CAnnotationControlBar::CAnnotationControlBar(Listener* listener, float slideRatio, quillora::gui::AnimationClock& clock)
    : ModeBarToolSlots(listener, slideRatio, std::make_unique<platform_windows::LayeredWindowServices>(this, clock),
                       ToolsInfo::kSelect) {
  setShowDelay(0);
}

CAnnotationControlBar::~CAnnotationControlBar() {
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

BOOL CAnnotationControlBar::create(CWnd* owner) {
  static const CString className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW));
  const RECT cell = {0, 0, 1, 1};
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, className, L"", WS_POPUP | WS_VISIBLE, cell,
                  owner, 0);
}

void CAnnotationControlBar::setEraserColor(int32_t argb) {
  eraserColor_ = argb;
  if (EraserToolButton* eraser = eraserButton()) {
    eraser->updateBitmap();
    invalidate(0);
  }
}

// Window messages.

void CAnnotationControlBar::OnDestroy() {
  if (Listener* view = listener()) view->setControlBar(nullptr);
  hideBand();
  CWnd::OnDestroy();
}

CPoint CAnnotationControlBar::toScreen(CPoint point) const {
  POINT p = {point.x, point.y};
  ClientToScreen(&p);
  return CPoint(p.x, p.y);
}

void CAnnotationControlBar::OnLButtonDown(UINT flags, CPoint point) {
  const CPoint at = toScreen(point);
  onDown(static_cast<float>(at.x), static_cast<float>(at.y));
  CWnd::OnLButtonDown(flags, point);
}

void CAnnotationControlBar::OnLButtonUp(UINT flags, CPoint point) {
  const CPoint at = toScreen(point);
  onUp(static_cast<float>(at.x), static_cast<float>(at.y));
  CWnd::OnLButtonUp(flags, point);
}

void CAnnotationControlBar::OnMouseMove(UINT flags, CPoint point) {
  const CPoint at = toScreen(point);
  onMove(static_cast<float>(at.x), static_cast<float>(at.y));
  CWnd::OnMouseMove(flags, point);
}

// Placement and layout.

void CAnnotationControlBar::setBounds(int32_t left, int32_t top, int32_t w, int32_t h) {
  moveOnly_ = contentLength_ > 0 && w == width() && h == height();
  ModeBarToolSlots::setBounds(left, top, w, h);
  moveOnly_ = false;
}

void CAnnotationControlBar::buildButtons() {
  // Only the placement's own layout is skipped: a tool list the listener applies when
  // the placement announces the bar rebuilds and lays out as always.
  if (moveOnly_) {
    moveOnly_ = false;
    return;
  }
  if (!closeLeft_) closeLeft_ = std::make_unique<PushButton>(this, kClosePicture, kCloseAction);
  if (!closeRight_) closeRight_ = std::make_unique<PushButton>(this, kClosePicture, kCloseAction);
  if (!undoLeft_) undoLeft_ = std::make_unique<PushButton>(this, kUndoPicture, kUndoAction);
  if (!undoRight_) undoRight_ = std::make_unique<PushButton>(this, kUndoPicture, kUndoAction);
  if (!redoLeft_) redoLeft_ = std::make_unique<PushButton>(this, kRedoPicture, kRedoAction);
  if (!redoRight_) redoRight_ = std::make_unique<PushButton>(this, kRedoPicture, kRedoAction);
  makeDefaultToolButtons();
  if (!touchMode_ && AfxGetProfile().GetProfileInt(L"PalmSize", L"Use", 0) != 0) {
    touchMode_ = std::make_unique<TouchModeButton>(FALSE, this, this);
  }

  const int32_t L = width();
  const int32_t b = barHeight();
  const int32_t n = filledPenSlots();
  const int32_t e = b / 2 + std::max(L - 14 * b - n * b, 0) / 3;
  closeLeft_->layout(static_cast<float>(e), b);
  undoLeft_->layout(static_cast<float>(e + b), b);
  redoLeft_->layout(static_cast<float>(e + 2 * b), b);
  undoRight_->layout(static_cast<float>(L - e - 2 * b), b);
  redoRight_->layout(static_cast<float>(L - e - b), b);
  closeRight_->layout(static_cast<float>(L - e), b);
  const int32_t s = (L - 8 * b - n * b) / 2;
  const float popupLeft = static_cast<float>(s + n * b + b);
  const float popupWidth = static_cast<float>(6 * b);
  int32_t x = s + b / 2;
  for (int32_t i = 0; i < kPenSlots; ++i) {
    if (!penSlot(i)) continue;
    penSlot(i)->layout(static_cast<float>(x), popupLeft, popupWidth, b);
    x += b;
  }
  eraserButton()->layout(static_cast<float>(s + n * b + b / 2), popupLeft, popupWidth, b);
  if (touchMode_) touchMode_->layout(static_cast<float>(s + n * b + b / 2 + 7 * b), b);
  contentLength_ = 14 * b + n * b;
  ++layouts_;
}

void CAnnotationControlBar::orderedItems(Touchable* items[kItems]) const {
  Touchable* ordered[kItems] = {closeLeft_.get(), undoLeft_.get(),  redoLeft_.get(), closeRight_.get(),
                                undoRight_.get(), redoRight_.get(), touchMode_.get(), penSlot(0),
                                penSlot(1),       penSlot(2),       penSlot(3),       eraserButton()};
  std::copy(ordered, ordered + kItems, items);
}

bool CAnnotationControlBar::drawContent(Canvas& canvas, uint32_t now) {
  Touchable* items[kItems];
  orderedItems(items);
  bool animating = false;
  for (Touchable* item : items) {
    if (item) animating = item->draw(canvas, now) || animating;
  }
  return animating;
}

cb::ControlBar::Touchable* CAnnotationControlBar::hitTest(float x, float y, uint32_t now) {
  Touchable* items[kItems];
  orderedItems(items);
  for (Touchable* item : items) {
    if (item && item != active() && item->down(x, y, 0, 0, now)) return item;
  }
  return nullptr;
}

// The tool list.

std::unique_ptr<cb::ToolButton> CAnnotationControlBar::makeThirdTool(int32_t, ToolsInfo::ToolItem*) { return nullptr; }

bool CAnnotationControlBar::startsApplied(int32_t kind, bool selected) const {
  return kind != ToolsInfo::kSelect && selected;
}

void CAnnotationControlBar::reloadTools() {
  const Bytes blob = tools().serialize();
  if (Listener* view = listener()) view->saveToolsInfo(blob);
  ControlBar::applyToolsInfo(blob);
  rebuildToolButtons();
  onDocumentChanged(1);
  delayShow(0);
}

void CAnnotationControlBar::setTouchMode(uint8_t mode) {
  if (touchMode_) touchMode_->setTouchMode(mode);
}

void CAnnotationControlBar::setTouchSizes(float palmSize, float defaultPalmSize) {
  if (touchMode_) touchMode_->setTouchSizes(palmSize, defaultPalmSize);
}

void CAnnotationControlBar::onDocumentChanged(int32_t change) {
  PushButton* history[] = {undoLeft_.get(), undoRight_.get(), redoLeft_.get(), redoRight_.get()};
  if (change == 0) {
    for (PushButton* button : history) {
      if (button) button->setEnabled(false);
    }
    invalidate(0);
    return;
  }
  if (change < 1 || change > 2) {
    quillora::logError(QX_HERE, "QX", "InstantModeControlBar::onDocumentChanged Unknown changed %d", change);
  }
  Listener* view = listener();
  const bool canUndo = view && view->query(1) != 0;
  const bool canRedo = view && view->query(2) != 0;
  for (int32_t i = 0; i < 4; ++i) {
    if (history[i]) history[i]->setEnabled(i < 2 ? canUndo : canRedo);
  }
  invalidate(0);
  forEachToolButton([&](ToolButton* button) { button->onChanged(change); });
}

}  // namespace reader
