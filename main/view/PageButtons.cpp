/*
 * Sizes, draws and hit-tests the side buttons and carries out page turns and page inserts on one
 * shared slide. Both follow the same order: refuse while a slide runs, send the arriving page from
 * its start box to its resting place, take the old page's picture and slide it out to a sliver,
 * and only then have the host change or insert the page. The page buttons read their size and
 * glyphs back from here.
 */
#include "main/view/PageButtons.h"

#include <utility>

#include "platform/view/ToolsInfo.h"

namespace main {
namespace view {

using quillora::Ptr;
using quillora::bitmap::wBitmap32;

namespace {

Ptr<wBitmap32> mirrored(const Ptr<wBitmap32>& source) {
  if (!source) return nullptr;
  Ptr<wBitmap32> out = wBitmap32::create(source->width(), source->height());
  if (!out) return nullptr;
  for (int32_t y = 0; y < source->height(); ++y) {
    const uint32_t* from = source->row(y);
    uint32_t* to = out->row(y);
    for (int32_t x = 0; x < source->width(); ++x) to[x] = from[source->width() - 1 - x];
  }
  return out;
}

}  // namespace

PageButtons::PageButtons(PageButtonHost* host, quillora::view::controlbar::BarPictures* pictures)
    : host_(host), pictures_(pictures) {}

PageTouchable* PageButtons::hitTestButtons(float x, float y, uint32_t tick) {
  PageTouchable* order[] = {&leftPageButtonL_, &rightPageButtonL_, &rightPageButtonR_,
                            &leftPageButtonR_, &leftAddButton_,    &rightAddButton_};
  for (PageTouchable* button : order) {
    // down acts as well as tests: the button that takes the point starts its press, so the loop
    // must stop there. Where boxes overlap the earlier button wins; at height 1400 the two page
    // buttons of an edge start 100 apart, so a side above 100 overlaps.
    if (button->down(x, y, tick)) return button;
  }
  return nullptr;
}

void PageButtons::updateSideButtonResource(int32_t side) {
  if (side == side_) return;
  side_ = side;
  prevGlyph_ = pictures_ && side > 0 ? pictures_->render(kPreviousGlyph, side, side) : nullptr;
  nextGlyph_ = mirrored(prevGlyph_);
  addGlyph_ = pictures_ && side > 0 ? pictures_->render(kAddGlyph, side, side) : nullptr;
  PageTouchable* all[] = {&leftPageButtonL_, &rightPageButtonL_, &rightPageButtonR_,
                          &leftPageButtonR_, &leftAddButton_,    &rightAddButton_};
  for (PageTouchable* button : all) button->layout();
}

void PageButtons::draw(wBitmap32* target, int32_t depth, uint32_t tick) {
  PageTouchable* order[] = {&leftPageButtonL_, &rightPageButtonL_, &rightPageButtonR_,
                            &leftPageButtonR_, &leftAddButton_,    &rightAddButton_};
  for (PageTouchable* button : order) button->Draw(target, depth, tick);
}

bool PageButtons::possible(PageButton::Direction direction) {
  // A position of -1, without a document, allows neither direction; of 3 pages, index 0 allows
  // only next and index 2 only previous.
  const int32_t index = host_->pageIndex();
  if (direction == PageButton::kPrevious) return index > 0;
  return index >= 0 && index < host_->pageCount() - 1;
}

PageBox PageButtons::pageBox() {
  const PageButtonHost::Geometry g = host_->geometry();
  return PageBox{g.pageLeft, g.pageTop, g.pageLeft + g.pageWidth, g.pageTop + g.pageHeight};
}

void PageButtons::startLeaving(bool toRight, uint32_t now) {
  const PageButtonHost::Geometry g = host_->geometry();
  const int32_t sliver = static_cast<int32_t>(static_cast<float>(side_) * 0.15f);
  slide_.setLeaving(host_->takePagePicture());
  // The target is an offset from the page's resting place. With width 1000, pageLeft 100,
  // pageWidth 800 and a sliver of 15, going right gives 885, so its left edge ends at 985; going
  // left gives -885, so its right edge ends at 15.
  slide_.slideTo(now, toRight ? g.width - sliver - g.pageLeft : sliver - g.pageLeft - g.pageWidth, kTurnMs);
}

void PageButtons::turn(PageButton::Direction direction, uint32_t now, const PageBox& start) {
  if (!possible(direction) || slide_.turning()) return;
  slide_.flyFrom(now, start, pageBox(), kTurnMs);
  // The old page ends as the sliver on the far side: the next page's for Page Up.
  startLeaving(direction == PageButton::kPrevious, now);
  host_->requestRecompose();
  const int32_t index = host_->pageIndex();
  host_->gotoPage(direction == PageButton::kPrevious ? index - 1 : index + 1);
  host_->requestRecompose();
}

void PageButtons::onPageUp(uint32_t now) {
  const PageButtonHost::Geometry g = host_->geometry();
  turn(PageButton::kPrevious, now, PageBox{-g.pageWidth, g.pageTop, 0, g.pageTop + g.pageHeight});
}

void PageButtons::onPageDown(uint32_t now) {
  const PageButtonHost::Geometry g = host_->geometry();
  turn(PageButton::kNext, now, PageBox{g.width, g.pageTop, g.width + g.pageWidth, g.pageTop + g.pageHeight});
}

void PageButtons::onAddRightPage(uint32_t now) {
  if (host_->rightToLeft()) {
    insertPageBefore(now);
  } else {
    insertPageAfter(now);
  }
}

BOOL PageButtons::insertPage(BOOL after, uint32_t now) {
  if (slide_.turning()) return FALSE;
  const PageButtonHost::Geometry g = host_->geometry();
  const int32_t y = 9 * g.height / 14 + side_ / 2;
  // The start box has no size, so the page grows out of a point near the edge: width 1000, side
  // 100 and inset 7 put x at 968 for after and 32 for before.
  const int32_t x = after ? g.width - side_ / 4 - inset() : inset() + side_ / 4;
  slide_.flyFrom(now, PageBox{x, y, x, y}, pageBox(), kTurnMs);
  startLeaving(!after, now);
  if (!host_->insertBlankPage(after)) {
    // No page or no document: nothing was inserted, so no turn either.
    Ptr<wBitmap32> leaving = slide_.leaving();
    slide_.cancel();
    // Needed because startLeaving had the host swap in cleared pictures; leaving was held before
    // cancel so that the old picture is still at hand here.
    host_->restorePagePicture(std::move(leaving));
    host_->requestRecompose();
    return FALSE;
  }
  if (quillora::view::controlbar::ControlBar* bar = host_->bar()) {
    // A copy: the archive's blob stays whole for the next reader.
    quillora::Bytes header = host_->cachedToolsBlob();
    if (quillora::view::ToolsInfo::truncateToHeader(header)) bar->applyToolsInfo(header);
  }
  host_->requestRecompose();
  return TRUE;
}

}  // namespace view
}  // namespace main
