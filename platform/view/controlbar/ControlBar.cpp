/*
 * Runs a bar in a layered window: it paints into its own picture, copies the part drawn on to the
 * window's surface and presents that. Placing the bar hides the band and queues a slide-in; from
 * there draw works out the position from the clock and queues the next frame until the slide ends.
 * Delayed work comes back through handleMessage, which owns the messages it is handed. Touches go
 * to the active item before the others, and tool choices go to the listener and into a small
 * header of tool states.
 */
#include "platform/view/controlbar/ControlBar.h"

#include <algorithm>
#include <utility>

#include "os/TickCount.h"
#include "platform/IRect.h"
#include "platform/Log.h"

namespace quillora {
namespace view {
namespace controlbar {

namespace {

// The tools header's length when blob holds at least that much, else 0.
int32_t headerLength(const Bytes& blob) {
  if (blob.empty()) return 0;
  // Byte 0 is the tool count, byte 1 the selected index, then come two state bytes per tool: 3
  // tools need 2 x 3 + 2 = 8 bytes.
  const int32_t length = 2 * blob.data()[0] + 2;
  return blob.size() >= length ? length : 0;
}

// Tools whose choice the header keeps as the selected one: "No action", the indicator
// and the pens. The eraser, select and crop leave the last pen selected.
bool selectsInHeader(const Bytes& toolId) { return !toolId.empty() && toolId.data()[0] > 5; }

}  // namespace

ControlBar::ControlBar(Listener* listener, float heightRatio, std::unique_ptr<BarServices> services)
    : heightRatio_(heightRatio),
      services_(std::move(services)),
      layered_(services_->createSurface()),
      listener_(listener) {}

ControlBar::~ControlBar() {
  layered_->release();
  windowOnBar_.set(nullptr);
}

void ControlBar::handleMessage(Message* message) {
  std::unique_ptr<Message> owned(message);
  auto* notify = dynamic_cast<NotifyObject*>(message);
  if (!notify) return;
  if (notify->code == kSlideInCode) {
    slideEnd_ = services_->now() + kSlideMs;
    // The offset set below is where the slide ends; the speed is negative so that draw starts one
    // band height lower. With a picture of 200 rows and a band of 50, the top goes from 200
    // through 175 half-way to 150.
    slideSpeed_ = -static_cast<float>(barHeight_) / static_cast<float>(kSlideMs);
    slideOffset_ = (layered_->pixels().bits ? bitmap_->height() : 0) - barHeight_;
    redraw();
  } else if (notify->code == kRedrawCode) {
    // Forgotten before drawing, since draw may call invalidate(0), which would otherwise take this
    // message as still pending and queue nothing, ending the animation.
    if (notify == pendingRedraw_) pendingRedraw_ = nullptr;
    redraw();
  } else if (notify->code == kReloadToolsCode) {
    reloadTools();
  }
}

void ControlBar::selectTool(const Bytes& toolId, const Bytes& lineInfo, int index) {
  if (!listener_) return;
  listener_->toolChanged(toolId, lineInfo);
  if (!toolsHeader_.empty() && index >= 0 && index < toolsHeader_.data()[0] && selectsInHeader(toolId)) {
    toolsHeader_.data()[1] = static_cast<uint8_t>(index);
  }
}

void ControlBar::updateTool(const Bytes& toolId, const Bytes& lineInfo, int index, uint8_t state0, uint8_t state1) {
  if (!listener_) return;
  listener_->toolChanged(toolId, lineInfo);
  if (toolsHeader_.empty() || index < 0 || index >= toolsHeader_.data()[0]) return;
  uint8_t* header = toolsHeader_.data();
  if (selectsInHeader(toolId)) header[1] = static_cast<uint8_t>(index);
  // Index 2 uses bytes 6 and 7, inside the 8 bytes of a 3-tool header thanks to the check against
  // byte 0.
  header[2 + 2 * index] = state0;
  header[3 + 2 * index] = state1;
  listener_->saveToolsInfo(toolsHeader_);
}

void ControlBar::action(int32_t code) {
  if (!listener_ || code == 0) return;
  listener_->action(code);
  if (code == kClearPageAction) {
    // A copy: a subclass's applyToolsInfo replaces the header it is handed.
    const Bytes header = toolsHeader_;
    applyToolsInfo(header);
  }
}

void ControlBar::applyToolsInfo(const Bytes& blob) {
  const int32_t length = headerLength(blob);
  // A blob that is empty or too short leaves the current header in place; bytes after the header
  // are not kept.
  if (length == 0) return;
  toolsHeader_ = Bytes(blob.data(), length);
}

bool ControlBar::postReloadTools() {
  auto* message = new NotifyObject(kReloadToolsCode);
  // Once posted, the message belongs to the dispatcher; if refused, it is still ours to delete.
  if (post(message)) return true;
  delete message;
  logError(QX_HERE, "QX", "reloadTools not posted !!");
  return false;
}

void ControlBar::delayShow(int32_t ms) {
  auto* message = new NotifyObject(kSlideInCode);
  if (!postDelayed(message, ms)) delete message;
}

void ControlBar::invalidate(int32_t ms) {
  // A pending redraw with the same or a shorter delay covers this request: with one pending at 50
  // ms, a call for 100 is dropped and a call for 0 replaces it.
  if (pendingRedraw_ && ms >= pendingRedrawDelay_) return;
  // Deleted only when taken back: one the dispatcher no longer holds was delivered, or
  // deleted by the dispatcher when its turn ended.
  if (pendingRedraw_ && removeDelayed(pendingRedraw_)) delete pendingRedraw_;
  pendingRedraw_ = nullptr;
  auto* message = new NotifyObject(kRedrawCode);
  if (!postDelayed(message, ms)) {
    delete message;
    return;
  }
  pendingRedraw_ = message;
  pendingRedrawDelay_ = ms;
}

void ControlBar::redraw() {
  if (!bitmap_ || !layered_->pixels().bits) return;
  bitmap_->Clear();
  Canvas canvas(bitmap_.get(), services_->fonts());
  draw(canvas);
  const IRect& drawn = canvas.dirty();
  // Clamped because the band runs past the bottom while sliding: half-way, rows 175 to 225 of a
  // 200-row picture become 175 to 200. At kHiddenOffset the band lies wholly below and adds
  // nothing to present.
  const int32_t l = std::max(drawn.left, 0);
  const int32_t t = std::max(drawn.top, 0);
  const int32_t r = std::min(drawn.right, bitmap_->width());
  const int32_t b = std::min(drawn.bottom, bitmap_->height());
  if (l >= r || t >= b) return;
  bitmap_->drawToVkBitmap(l, t, r, b, layered_->pixels(), l, t, 0);
  present({left_ + l, top_ + t}, {r - l, b - t}, *layered_, {l, t});
}

void ControlBar::present(const BarPoint& dst, const BarSize& size, LayeredSurface& surface, const BarPoint& src) {
  if (!surface.present(dst, size, src)) {
    logError(QX_HERE, "QX", "ControlBar::present - %dx%d at %d,%d refused !!", size.cx, size.cy, dst.x, dst.y);
  }
}

bool ControlBar::draw(Canvas& canvas) {
  const uint32_t now = services_->now();
  const int32_t w = layered_->pixels().bits && bitmap_ ? bitmap_->width() : 0;
  if (slideSpeed_ != 0.0f && os::tickDifference(now, slideEnd_) >= 0) slideSpeed_ = 0.0f;
  int32_t y0 = slideOffset_;
  if (slideSpeed_ != 0.0f) {
    y0 += static_cast<int32_t>(slideSpeed_ * static_cast<float>(os::tickDifference(now, slideEnd_)));
    invalidate(0);
  }
  canvas.setOrigin(0, y0);
  // A band of one row takes the first row's colour.
  canvas.fillGradatedRect(0, 0, w, barHeight_, kBandTopColour, kBandBottomColour);
  canvas.drawRect(0.0f, 0.0f, static_cast<float>(w), 1.0f, kTopLineColour);
  return drawContent(canvas, now);
}

void ControlBar::setBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  place(left, top, width, height, static_cast<int32_t>(heightRatio_ * static_cast<float>(height)));
}

void ControlBar::place(int32_t left, int32_t top, int32_t width, int32_t height, int32_t barHeight) {
  if (!listener_) {
    logError(QX_HERE, "QX", "ControlBar::setBounds - no listener !!");
    return;
  }
  left_ = left;
  top_ = top;
  // A mere move keeps both the picture and the surface. If either cannot be made, both are
  // dropped, and redraw then returns at once.
  if (!bitmap_ || bitmap_->width() != width || bitmap_->height() != height) {
    bitmap_ = bitmap::wBitmap32::create(width, height);
    layered_->release();
    if (!bitmap_ || !layered_->create(width, height)) {
      logError(QX_HERE, "QX", "ControlBar::setBounds - no picture of %dx%d !!", width, height);
      bitmap_ = nullptr;
      layered_->release();
    }
  }
  width_ = width;
  height_ = height;
  barHeight_ = barHeight;
  buildButtons();
  slideSpeed_ = 0.0f;
  slideEnd_ = 0;
  slideOffset_ = kHiddenOffset;
  delayShow(showDelay_);
  listener_->setControlBar(this);
}

void ControlBar::hideBand() {
  slideSpeed_ = 0.0f;
  slideEnd_ = 0;
  slideOffset_ = kHiddenOffset;
}

bool ControlBar::onDown(float x, float y) {
  const uint32_t now = services_->now();
  const float bx = x - static_cast<float>(left_);
  // Measured from the band's resting top, even while it slides; what lies above the band has
  // negative y.
  const float by = y - static_cast<float>(top_) - static_cast<float>(slideOffset_);
  if (active_ && active_->down(bx, by, 0, 0, now)) {
    captureState_ = 0;
    return true;
  }
  if (Touchable* hit = hitTest(bx, by, now)) {
    // The item losing the touch is told so with (1, 1) before it is replaced; a touch that hits no
    // item reaches it as (1, 0) below.
    if (active_) active_->down(bx, by, 1, 1, now);
    active_ = hit;
    captureState_ = 0;
    return true;
  }
  if (active_ && active_->down(bx, by, 1, 0, now)) {
    captureState_ = 0;
    return true;
  }
  // The band's empty background takes the point; above it the view has it, as it has
  // every point before the slide starts (y is then about -16.7 million).
  captureState_ = by >= 0.0f ? 0 : -1;
  return captureState_ == 0;
}

void ControlBar::onMove(float x, float y) {
  if (!active_ || captureState_ != 0) return;
  active_->move(x - static_cast<float>(left_), y - static_cast<float>(top_) - static_cast<float>(slideOffset_),
                services_->now());
}

bool ControlBar::onUp(float x, float y) {
  if (captureState_ != 0) return false;
  // Cleared before the item is called, so the gesture is over even when up refuses it, and a
  // second release is ignored.
  captureState_ = -1;
  const uint32_t now = services_->now();
  if (!active_ ||
      !active_->up(x - static_cast<float>(left_), y - static_cast<float>(top_) - static_cast<float>(slideOffset_), now)) {
    return false;
  }
  onClick(active_, now);
  return true;
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
