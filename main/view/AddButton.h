// A side button of the page views that adds a page. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "main/view/PageButton.h"
#include "main/view/PageTouchable.h"

namespace main {
namespace view {

class PageButtons;

// A button that inserts a page before (left edge) or after (right edge) the current one.
class AddButton : public PageTouchable {
 public:
  AddButton(PageButtons* owner, PageButton::Edge edge) : owner_(owner), edge_(edge) {}

  void layout() override {}
  BOOL down(float x, float y, uint32_t tick) override;
  void move(float x, float y, uint32_t tick) override;
  void up(float x, float y, uint32_t tick) override;
  void Draw(quillora::bitmap::wBitmap32* target, int32_t depth, uint32_t tick) override;

  POINT boxAt() const;
  int32_t state() const { return state_; }
  int32_t growAt(uint32_t now) const { return grow_.at(now); }

 private:
  bool inside(float x, float y) const;

  PageButtons* owner_;  // not owned
  const PageButton::Edge edge_;
  int32_t state_ = 0;
  LinearValue grow_;
};

}  // namespace view
}  // namespace main
