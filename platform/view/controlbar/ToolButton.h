// A bar button that stands for one entry of the bar's tool list (its index) and can be
// the active tool: a tap makes it active; it then rises out of the band by two thirds of
// its size, crossfades to its active picture and fades its panel in. Base of the pen,
// eraser, crop and select buttons. UI thread of the bar.
#pragma once

#include <cstdint>

#include "platform/RectF.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform/view/controlbar/LinearAnimation.h"

namespace quillora {
namespace view {
namespace controlbar {

class ToolButton : public ControlBar::Touchable {
 public:
  enum State : int32_t { kIdle = 0, kPressed = 1, kMovedOff = 2, kActive = 3 };
  // The durations of activate and deactivate.
  static constexpr int32_t kRaiseMs = 200;
  static constexpr int32_t kPanelMs = 300;

  // bar: not owned.
  ToolButton(ControlBar* bar, int32_t index);
  ~ToolButton() override = default;

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float x, float y, uint32_t now) override;
  bool up(float x, float y, uint32_t now) override;
  // Sets the button's and the panel's place, has the subclass render and lay out its
  // pictures (layoutPictures), then activates an active button again and refreshes it,
  // once, over what was just laid out.
  void layout(float centreX, float panelLeft, float panelWidth, int32_t size);
  virtual void refresh() = 0;
  virtual void onChanged(int32_t change) = 0;
  // When index is the button's: copies its settings into item and answers true.
  virtual bool toItem(int32_t index, ToolsInfo::ToolItem* item) = 0;
  // Makes the button the active tool; subclasses also hand their tool to the bar.
  virtual void applyTool(uint32_t now, int32_t quiet);
  virtual bool selectWidth(int32_t widthIndex) = 0;

  void activate(uint32_t now);
  void deactivate(uint32_t now);

  int32_t index() const { return index_; }
  int32_t state() const { return state_; }
  bool isActive() const { return state_ == kActive; }
  int32_t size() const { return size_; }
  const RectF& bounds() const { return bounds_; }
  const RectF& panel() const { return panel_; }
  float imageHeight() const { return imageHeight_; }
  float raiseAt(uint32_t now) const { return raise_.value(now); }
  int32_t highlightAt(uint32_t now) const { return highlight_.value(now); }
  int32_t panelAlphaAt(uint32_t now) const { return panelAlpha_.value(now); }
  const bitmap::wBitmap32* scaled() const { return scaled_.get(); }
  const bitmap::wBitmap32* activeScaled() const { return activeScaled_.get(); }

 protected:
  ControlBar* bar() const { return bar_; }
  // The view's zoom as the bar's listener gives it (thousandths), 0 without a listener.
  float viewZoom() const;
  // layout's part: the button's pictures (renderPictures) and its panel's, for the place
  // just set (bounds, panel, size).
  virtual void layoutPictures(float panelLeft, float panelWidth, int32_t size) = 0;
  // The idle and the active picture, rendered at width size and height size x their
  // height / width (integer).
  void renderPictures(int32_t idleId, int32_t activeId, int32_t size);
  // Advances the raise and the crossfade and draws the picture; pens tint it with their
  // two colours. true while one of them runs, and the bar's next frame is then asked for.
  bool drawPicture(Canvas& canvas, uint32_t now, bool pen, DWORD colour1, DWORD colour2);
  // The panel's opacity at now; stops its animation once ended. *animating set while it
  // runs, and the bar's next frame is then asked for.
  int32_t advancePanelAlpha(uint32_t now, bool* animating);

 private:
  Ptr<bitmap::wBitmap32> scaled_;
  Ptr<bitmap::wBitmap32> activeScaled_;
  RectF bounds_{0, 0, 0, 0};
  RectF panel_{0, 0, 0, 0};
  float imageHeight_ = 0;
  int32_t state_ = kIdle;
  LinearAnimation<int32_t> highlight_;
  LinearAnimation<float> raise_;
  LinearAnimation<int32_t> panelAlpha_;
  int32_t size_ = 0;
  ControlBar* bar_;  // not owned
  const int32_t index_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
