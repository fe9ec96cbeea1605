// A note page drawn for the annotated save: its objects on a transparent picture, so
// that the saved PDF page shows through everywhere the user drew nothing.
#include <algorithm>

#include "platform/document/PageMatrix.h"
#include "platform/stroke/engine/Stroke.h"
#include "reader/pageview/CReaderPageView.h"

namespace reader {

void CReaderPageView::drawPageForExport(quillora::bitmap::wBitmap32* picture,
                                        const quillora::Ptr<quillora::document::QuilloraPage>& page, int left,
                                        int top, int right, int bottom,
                                        quillora::Ptr<quillora::bitmap::wBitmap32>* scratch) {
  if (!picture || !page || !(page->width() > 0) || !(page->height() > 0)) return;
  const int rw = right - left, rh = bottom - top;
  if (rw <= 0 || rh <= 0) return;
  // The page keeps its aspect inside the box, centred.
  const float pageAspect = page->height() / page->width();
  const float boxAspect = static_cast<float>(rh) / static_cast<float>(rw);
  int x = left, y = top, w = rw, h = rh;
  if (pageAspect > boxAspect) {
    w = static_cast<int>(static_cast<float>(rh) / pageAspect);
    x = (rw - w) / 2 + left;
  } else {
    h = static_cast<int>(static_cast<float>(rw) * pageAspect);
    y = top + (rh - h) / 2;
  }
  if (w <= 0 || h <= 0) return;
  quillora::Ptr<quillora::bitmap::wBitmap32> drawn;
  if (scratch && *scratch && (*scratch)->width() == w && (*scratch)->height() == h) drawn = *scratch;
  if (!drawn) drawn = quillora::bitmap::wBitmap32::create(w, h);
  if (!drawn) return;
  if (scratch) *scratch = drawn;
  drawn->Clear();
  quillora::Matrix23 matrix;
  quillora::document::makePageMatrix(h, w, matrix, page->width(), page->height(), 0, 0, 0.0f);
  quillora::IRect clip(0, 0, w, h);
  page->Draw(drawn.get(), 0, quillora::stroke::Stroke::kInkLayer, 0, matrix, clip, nullptr);
  quillora::bitmap::wBitmap32::drawOver(drawn.get(), picture, x, y, w, h, 0, 0);
}

}  // namespace reader
