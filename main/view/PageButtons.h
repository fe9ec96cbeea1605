// The six side buttons of the page views and the page turns they start: at each screen
// edge a button for the previous page, one for the next page and one that adds a page.
// A press animates the button; a release that stays on it slides the current page away
// as a sliver at the screen edge while the arriving page glides into place. The view
// paints the buttons, drives the slide (slide()) and hands them its pointer. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "main/view/AddButton.h"
#include "main/view/PageButton.h"
#include "main/view/PageButtonHost.h"
#include "main/view/PageSlide.h"
#include "main/view/PageTouchable.h"
#include "platform/view/controlbar/BarPictures.h"

namespace main {
namespace view {

class PageButtons {
 public:
  static constexpr int32_t kPreviousGlyph = 1033;  // a left-pointing chevron
  static constexpr int32_t kAddGlyph = 1032;       // a plus sign
  static constexpr int32_t kTurnMs = 500;

  // host, pictures: not owned, outlive the buttons.
  PageButtons(PageButtonHost* host, quillora::view::controlbar::BarPictures* pictures);

  // The side button that takes a down at (x, y), or null.
  PageTouchable* hitTestButtons(float x, float y, uint32_t tick);
  // The pictures for a button size of side (client height x the side factor); nothing
  // when the size is unchanged.
  void updateSideButtonResource(int32_t side);
  // All six, in the order of hitTestButtons.
  void draw(quillora::bitmap::wBitmap32* target, int32_t depth, uint32_t tick);

  // A turn to the previous or next page; nothing when there is none or a turn runs.
  void onPageUp(uint32_t now);
  void onPageDown(uint32_t now);
  // A new page after the current one (before it in a right-to-left language).
  void onAddRightPage(uint32_t now);
  BOOL insertPageBefore(uint32_t now) { return insertPage(FALSE, now); }
  BOOL insertPageAfter(uint32_t now) { return insertPage(TRUE, now); }

  // The turn the view paints.
  PageSlide& slide() { return slide_; }
  bool possible(PageButton::Direction direction);
  // A turn with the arriving page starting at start.
  void turn(PageButton::Direction direction, uint32_t now, const PageBox& start);

  PageButtonHost* host() const { return host_; }
  int32_t side() const { return side_; }
  int32_t inset() const { return (static_cast<int32_t>(static_cast<float>(side_) * 0.15f)) / 2; }
  const quillora::Ptr<quillora::bitmap::wBitmap32>& prevGlyph() const { return prevGlyph_; }
  const quillora::Ptr<quillora::bitmap::wBitmap32>& nextGlyph() const { return nextGlyph_; }
  const quillora::Ptr<quillora::bitmap::wBitmap32>& addGlyph() const { return addGlyph_; }

  PageButton& leftPageButtonL() { return leftPageButtonL_; }
  PageButton& rightPageButtonL() { return rightPageButtonL_; }
  PageButton& rightPageButtonR() { return rightPageButtonR_; }
  PageButton& leftPageButtonR() { return leftPageButtonR_; }
  AddButton& leftAddButton() { return leftAddButton_; }
  AddButton& rightAddButton() { return rightAddButton_; }

 private:
  BOOL insertPage(BOOL after, uint32_t now);
  // The leaving slide towards the sliver at the edge of direction's far side.
  void startLeaving(bool toRight, uint32_t now);
  PageBox pageBox();

  PageButtonHost* host_;                                // not owned
  quillora::view::controlbar::BarPictures* pictures_;   // not owned
  int32_t side_ = 0;
  quillora::Ptr<quillora::bitmap::wBitmap32> prevGlyph_, nextGlyph_, addGlyph_;
  PageSlide slide_;
  PageButton leftPageButtonL_{this, PageButton::kPrevious, PageButton::kLeftEdge};
  PageButton rightPageButtonL_{this, PageButton::kNext, PageButton::kLeftEdge};
  PageButton rightPageButtonR_{this, PageButton::kNext, PageButton::kRightEdge};
  PageButton leftPageButtonR_{this, PageButton::kPrevious, PageButton::kRightEdge};
  AddButton leftAddButton_{this, PageButton::kLeftEdge};
  AddButton rightAddButton_{this, PageButton::kRightEdge};
};

}  // namespace view
}  // namespace main
