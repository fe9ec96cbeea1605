/*
 * Runs a row of buttons that slides in from above the top edge and turns clicks into action codes
 * for the group. setBounds() resets the slide and places the bar; until the slide-in notice
 * reaches handleMessage(), draw() and menuDown() refuse to work. From then on slideY() gives the
 * row's offset to both drawing and pointer code, so that hits match what is on screen. A press
 * accepted by menuDown() sets held_, which menuMove() and menuUp() need before they pass anything
 * to the active button.
 */
#include "main/view/CMenuBar.h"

#include <algorithm>
#include <utility>

#include "main/view/BarMouse.h"
#include "os/TickCount.h"
#include "platform_windows/layered/LayeredWindowServices.h"

namespace main {
namespace view {

namespace cb = quillora::view::controlbar;

CMenuBar::CMenuBar(Listener* listener, float heightRatio, int32_t paneCount)
    : CMenuBar(listener, heightRatio, paneCount, std::make_unique<platform_windows::LayeredWindowServices>(this)) {}

// The base receives the address of frameListener_ before that member is constructed, so nothing
// may be called through it until the base constructor has returned.
CMenuBar::CMenuBar(Listener* listener, float heightRatio, int32_t paneCount, std::unique_ptr<cb::BarServices> services)
    : ControlBar(&frameListener_, heightRatio, std::move(services)),
      frameListener_(this, listener),
      heightRatio_(heightRatio),
      paneCount_(paneCount) {}

CMenuBar::~CMenuBar() {
  // The window goes while this object is still a complete CMenuBar, so that WM_DESTROY reaches the
  // WindowProc below and the group is told. The active item is then cleared before the buttons it
  // may point to are freed.
  if (GetSafeHwnd()) DestroyWindow();
  setActive(nullptr);
}

BOOL CMenuBar::create(CWnd* owner) {
  const CString className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW), nullptr);
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, className, L"",
                  WS_POPUP | WS_VISIBLE, CRect(0, 0, 1, 1), owner, 0);
}

void CMenuBar::setBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  slideStarted_ = false;
  slideSpeed_ = 0.0f;
  // For example, a ratio of 0.078125 and a height of 1080 give 101.25, cut to 101 pixels.
  place(left, top, width, height, static_cast<int32_t>(heightRatio_ * static_cast<float>(height) * 1.2f));
}

void CMenuBar::handleMessage(Message* message) {
  auto* notify = dynamic_cast<NotifyObject*>(message);
  // Other messages go on to ControlBar untouched; the slide-in notice is owned here and freed on
  // return.
  if (!notify || notify->code != kSlideInCode) {
    ControlBar::handleMessage(message);
    return;
  }
  std::unique_ptr<Message> owned(message);
  // The buttons come down from above the top edge.
  slideStarted_ = true;
  slideEnd_ = now() + kSlideMs;
  // Negative on purpose: slideY() multiplies it by the time still to go, which is negative too,
  // and negates the product. A non-zero speed also marks the slide as running.
  slideSpeed_ = -static_cast<float>(barHeight()) / static_cast<float>(kSlideMs);
  redraw();
}

int32_t CMenuBar::slideY(uint32_t now) {
  // The tick difference rises from -kSlideMs to 0, so a 101-pixel row starts about 101 above its
  // place and is at -50 half way. Clearing the speed at the end keeps the offset at 0 from then
  // on.
  if (slideSpeed_ != 0.0f && quillora::os::tickDifference(now, slideEnd_) >= 0) slideSpeed_ = 0.0f;
  if (slideSpeed_ == 0.0f) return 0;
  return -static_cast<int32_t>(slideSpeed_ * static_cast<float>(quillora::os::tickDifference(now, slideEnd_)));
}

bool CMenuBar::draw(quillora::Canvas& canvas) {
  if (!slideStarted_) return false;
  const uint32_t now = this->now();
  const int32_t y0 = slideY(now);
  // Asks for another frame while the row moves. slideY() has to run first, because it clears the
  // speed on the last frame and so ends the chain.
  if (slideSpeed_ != 0.0f) invalidate(0);
  canvas.setOrigin(0, y0);
  return drawContent(canvas, now);
}

void CMenuBar::buildButtons() {
  const int32_t a = barHeight();
  const int32_t w = width();
  auto make = [this](std::unique_ptr<MenuButton>& button, int32_t picture, int32_t action) {
    // An existing button is kept and just laid out again, so pointers to it, such as the active
    // item, survive a new placement.
    if (!button) button = std::make_unique<MenuButton>(this, picture, action);
  };
  make(closeLeft_, kClosePicture, kCloseAction);
  make(closeRight_, kClosePicture, kCloseAction);
  make(twoLeft_, kTwoPicture, kTwoAction);
  make(twoRight_, kTwoPicture, kTwoAction);
  if (paneCount_ > 2) {
    make(threeLeft_, kThreePicture, kThreeAction);
    make(threeRight_, kThreePicture, kThreeAction);
  }
  if (paneCount_ > 3) {
    make(fourLeft_, kFourPicture, kFourAction);
    make(fourRight_, kFourPicture, kFourAction);
  }
  closeLeft_->layout(static_cast<float>(a), a);
  twoLeft_->layout(static_cast<float>(3 * a), a);
  closeRight_->layout(static_cast<float>(w - a), a);
  // r is the centre of the innermost position used so far on the right; the one at w - 2a stays
  // empty, as 2a does on the left. With w = 1920, a = 101 and four panes, the centres are 1617 for
  // four, 1516 for three and 1415 for two.
  int32_t r = w - 2 * a;
  if (paneCount_ > 3) {
    fourLeft_->layout(static_cast<float>(5 * a), a);
    fourRight_->layout(static_cast<float>(w - 3 * a), a);
    r = w - 3 * a;
  }
  if (paneCount_ > 2) {
    threeLeft_->layout(static_cast<float>(4 * a), a);
    r -= a;
    threeRight_->layout(static_cast<float>(r), a);
  }
  twoRight_->layout(static_cast<float>(r - a), a);
}

void CMenuBar::orderedItems(Touchable* items[8]) const {
  Touchable* ordered[8] = {closeLeft_.get(),  twoLeft_.get(),  threeLeft_.get(),  fourLeft_.get(),
                           closeRight_.get(), twoRight_.get(), threeRight_.get(), fourRight_.get()};
  std::copy(ordered, ordered + 8, items);
}

bool CMenuBar::drawContent(quillora::Canvas& canvas, uint32_t now) {
  Touchable* items[8];
  orderedItems(items);
  bool animating = false;
  for (Touchable* item : items) {
    // draw() stands before the || so that a button is still drawn after an earlier one has
    // reported an animation.
    if (item) animating = item->draw(canvas, now) || animating;
  }
  return animating;
}

cb::ControlBar::Touchable* CMenuBar::hitTest(float x, float y, uint32_t now) {
  Touchable* items[8];
  orderedItems(items);
  for (Touchable* item : items) {
    // The active item is skipped because menuDown() has already offered it the press.
    if (item && item != active() && item->down(x, y, 0, 0, now)) return item;
  }
  return nullptr;
}

bool CMenuBar::menuDown(float x, float y) {
  if (!slideStarted_) return false;
  const uint32_t now = this->now();
  // Screen to row coordinates, with the slide taken out: at offset -50 and top 0, y = 90 becomes
  // row 140, which is below a 101-pixel row.
  const float bx = x - static_cast<float>(left()), by = y - static_cast<float>(top()) - static_cast<float>(slideY(now));
  Touchable* old = active();
  held_ = false;
  // Only the buttons' rows are drawn; the transparent rest of the window is the panes'.
  if (by < 0.0f || by >= static_cast<float>(barHeight())) {
    setActive(nullptr);
    return false;
  }
  // The active item has first claim on the press, before the others are searched.
  if (old && old->down(bx, by, 0, 0, now)) return held_ = true;
  if (Touchable* hit = hitTest(bx, by, now)) {
    if (old) old->down(bx, by, 1, 1, now);
    setActive(hit);
    return held_ = true;
  }
  // Neither a button nor the old item wants it: nothing stays active.
  if (!old || !old->down(bx, by, 1, 0, now)) setActive(nullptr);
  return false;
}

void CMenuBar::menuMove(float x, float y) {
  if (!held_ || !active()) return;
  const uint32_t now = this->now();
  active()->move(x - static_cast<float>(left()), y - static_cast<float>(top()) - static_cast<float>(slideY(now)), now);
}

bool CMenuBar::menuUp(float x, float y) {
  if (!held_) return false;
  // Cleared before up(), since no member may be touched once the click has been sent.
  held_ = false;
  Touchable* item = active();
  if (!item) return false;
  const uint32_t now = this->now();
  // A click makes the button send its action itself; the group may go with it.
  item->up(x - static_cast<float>(left()), y - static_cast<float>(top()) - static_cast<float>(slideY(now)), now);
  return true;
}

LRESULT CMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // Reaches the group as setMenuBar(nullptr). Resetting the slide afterwards makes draw() and
      // menuDown() refuse again.
      frameListener_.setControlBar(nullptr);
      hideBand();
      slideStarted_ = false;
      slideSpeed_ = 0.0f;
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      // The results of menuDown() and menuUp() are dropped: CWnd gets the message whether or not a
      // button took it.
      toBarMouse(
          *this, message, lParam, [this](float x, float y) { menuDown(x, y); },
          [this](float x, float y) { menuUp(x, y); }, [this](float x, float y) { menuMove(x, y); });
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace view
}  // namespace main
