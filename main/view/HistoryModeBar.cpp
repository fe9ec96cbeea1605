/*
 * Runs a bar window with close, undo and redo at both ends and the pens and eraser between them.
 * Mouse messages are turned into screen points and handed to the inherited press, move and release
 * handling, which hitTest serves by offering the press to the buttons. Drawing and hit testing
 * walk one shared ordered list, so they agree on the items. The buttons must be made before the
 * layout runs, since it uses the end buttons and the eraser unchecked. Document changes reach the
 * undo and redo buttons by asking the listener.
 */
#include "main/view/HistoryModeBar.h"

#include <algorithm>

#include "classlib/CProfile.h"
#include "platform/Log.h"
#include "platform_windows/layered/LayeredWindowServices.h"

namespace main {
namespace view {

using quillora::Bytes;
using quillora::Canvas;
namespace cb = quillora::view::controlbar;

BEGIN_MESSAGE_MAP(HistoryModeBar, CWnd)
ON_WM_DESTROY()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

HistoryModeBar::HistoryModeBar(Listener* listener, float heightRatio, uint8_t thirdKind)
    : ModeBarToolSlots(listener, heightRatio, std::make_unique<platform_windows::LayeredWindowServices>(this), thirdKind) {
  setShowDelay(0);
}

HistoryModeBar::HistoryModeBar(Listener* listener, float heightRatio, uint8_t thirdKind,
                               quillora::gui::AnimationClock& clock)
    : ModeBarToolSlots(listener, heightRatio, std::make_unique<platform_windows::LayeredWindowServices>(this, clock),
                       thirdKind) {
  setShowDelay(0);
}

HistoryModeBar::~HistoryModeBar() {
  // WM_DESTROY reaches the bar part, which must still be whole.
  if (GetSafeHwnd()) DestroyWindow();
  // The active item may be one of the buttons deleted below, so it is let go first.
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

// Window messages.

void HistoryModeBar::OnDestroy() {
  // The view forgets the bar before the band is hidden and the window ends; the listener may
  // already be null here.
  if (Listener* view = listener()) view->setControlBar(nullptr);
  hideBand();
  CWnd::OnDestroy();
}

CPoint HistoryModeBar::toScreen(CPoint point) const {
  POINT p = {point.x, point.y};
  ClientToScreen(&p);
  return CPoint(p.x, p.y);
}

void HistoryModeBar::OnLButtonDown(UINT flags, CPoint point) {
  const CPoint at = toScreen(point);
  onDown(static_cast<float>(at.x), static_cast<float>(at.y));
  CWnd::OnLButtonDown(flags, point);
}

void HistoryModeBar::OnLButtonUp(UINT flags, CPoint point) {
  const CPoint at = toScreen(point);
  onUp(static_cast<float>(at.x), static_cast<float>(at.y));
  CWnd::OnLButtonUp(flags, point);
}

void HistoryModeBar::OnMouseMove(UINT flags, CPoint point) {
  const CPoint at = toScreen(point);
  onMove(static_cast<float>(at.x), static_cast<float>(at.y));
  CWnd::OnMouseMove(flags, point);
}

// Buttons and layout.

void HistoryModeBar::makeButtons(BOOL touchCrop) {
  // Both ends share picture and action, so either one does the same. A repeated call keeps the
  // buttons already there.
  if (!closeLeft_) closeLeft_ = std::make_unique<PushButton>(this, kClosePicture, kCloseAction);
  if (!closeRight_) closeRight_ = std::make_unique<PushButton>(this, kClosePicture, kCloseAction);
  if (!undoLeft_) undoLeft_ = std::make_unique<PushButton>(this, kUndoPicture, kUndoAction);
  if (!undoRight_) undoRight_ = std::make_unique<PushButton>(this, kUndoPicture, kUndoAction);
  if (!redoLeft_) redoLeft_ = std::make_unique<PushButton>(this, kRedoPicture, kRedoAction);
  if (!redoRight_) redoRight_ = std::make_unique<PushButton>(this, kRedoPicture, kRedoAction);
  makeDefaultToolButtons();
  // A missing setting reads as 0 and makes no button. Once made, the button stays even if a later
  // call would find the setting off.
  if (!touchMode_ && AfxGetProfile().GetProfileInt(L"PalmSize", L"Use", 0) != 0) {
    touchMode_ = std::make_unique<TouchModeButton>(touchCrop, this, this);
  }
}

HistoryModeBar::MiddleLayout HistoryModeBar::layoutEndsAndTools() {
  const int32_t b = barHeight();
  const int32_t w = width();
  // With w = 1920, b = 60 and three pens, c = 180 and the spare length is 900, so g = 330: left
  // buttons at 330, 390, 450, right ones at 1470, 1530, 1590.
  const int32_t c = filledPenSlots() * b;
  // The end pairs sit a third of the spare length in from the edges.
  const int32_t g = std::max(0, w - 14 * b - c) / 3 + b / 2;
  closeLeft_->layout(static_cast<float>(g), b);
  undoLeft_->layout(static_cast<float>(g + b), b);
  redoLeft_->layout(static_cast<float>(g + 2 * b), b);
  undoRight_->layout(static_cast<float>(w - g - 2 * b), b);
  redoRight_->layout(static_cast<float>(w - g - b), b);
  closeRight_->layout(static_cast<float>(w - g), b);
  // The middle block is c + 8b long and centred. In the same example d = 630, the pens go to 660,
  // 720 and 780, the eraser to 840, and the panel spans 870 to 1230.
  const int32_t d = (w - c - 8 * b) / 2;
  const MiddleLayout middle = {d + b / 2 + c, static_cast<float>(d + c + b), static_cast<float>(6 * b)};
  int32_t x = d + b / 2;
  for (int32_t i = 0; i < kPenSlots; ++i) {
    // An empty slot takes no room, which matches c counting filled slots only.
    if (!penSlot(i)) continue;
    penSlot(i)->layout(static_cast<float>(x), middle.panelLeft, middle.panelWidth, b);
    x += b;
  }
  eraserButton()->layout(static_cast<float>(middle.eraserLeft), middle.panelLeft, middle.panelWidth, b);
  return middle;
}

// Absent buttons stay in the list as null, so callers must check each entry.
void HistoryModeBar::orderedItems(Touchable* items[kItems]) const {
  Touchable* ordered[kItems] = {closeLeft_.get(), undoLeft_.get(),  redoLeft_.get(),  closeRight_.get(), undoRight_.get(),
                                redoRight_.get(), touchMode_.get(), penSlot(0),       penSlot(1),        penSlot(2),
                                penSlot(3),       eraserButton(),   thirdTool()};
  std::copy(ordered, ordered + kItems, items);
}

bool HistoryModeBar::drawContent(Canvas& canvas, uint32_t now) {
  Touchable* items[kItems];
  orderedItems(items);
  bool animating = false;
  for (Touchable* item : items) {
    // The draw call stands left of the ||, so an item already animating never stops later ones
    // from being drawn.
    if (item) animating = item->draw(canvas, now) || animating;
  }
  return animating;
}

cb::ControlBar::Touchable* HistoryModeBar::hitTest(float x, float y, uint32_t now) {
  Touchable* items[kItems];
  orderedItems(items);
  for (Touchable* item : items) {
    // down() is the press itself as well as the test: the first item to accept it wins and later
    // ones are not asked. The active item is skipped.
    if (item && item != active() && item->down(x, y, 0, 0, now)) return item;
  }
  return nullptr;
}

// The tool list and the document.

void HistoryModeBar::reloadTools() {
  const Bytes blob = tools().serialize();
  if (Listener* view = listener()) view->saveToolsInfo(blob);
  ControlBar::applyToolsInfo(blob);
  rebuildToolButtons();
  // The rebuilt tool buttons need the current document state, so this follows the rebuild.
  onDocumentChanged(1);
  delayShow(0);
}

void HistoryModeBar::setTouchMode(uint8_t mode) {
  if (touchMode_) touchMode_->setTouchMode(mode);
}

void HistoryModeBar::setTouchSizes(float palmSize, float defaultPalmSize) {
  if (touchMode_) touchMode_->setTouchSizes(palmSize, defaultPalmSize);
}

void HistoryModeBar::onDocumentChanged(int32_t change) {
  PushButton* history[] = {undoLeft_.get(), undoRight_.get(), redoLeft_.get(), redoRight_.get()};
  // Change 0 turns undo and redo off without asking the view, and the tool buttons are not told.
  if (change == 0) {
    for (PushButton* button : history) {
      if (button) button->setEnabled(false);
    }
    invalidate(0);
    return;
  }
  // An unknown change is only logged, then handled like 1 or 2.
  if (change < 1 || change > 2) {
    quillora::logError(QX_HERE, "QX", "InstantModeControlBar::onDocumentChanged Unknown changed %d", change);
  }
  Listener* view = listener();
  const bool canUndo = view && view->query(1) != 0;
  const bool canRedo = view && view->query(2) != 0;
  for (int32_t i = 0; i < 4; ++i) {
    // The first two entries are the undo pair, the last two the redo pair. Without a listener all
    // four are disabled.
    if (history[i]) history[i]->setEnabled(i < 2 ? canUndo : canRedo);
  }
  invalidate(0);
  forEachToolButton([&](ToolButton* button) { button->onChanged(change); });
}

}  // namespace view
}  // namespace main
