// The page view's menu commands that ask the user through the frame's dialogs.
#include "reader/bars/PageColor.h"
#include "reader/pageview/CReaderPageView.h"

namespace reader {

void CReaderPageView::OnFirstPageNumber() {
  int chosen = 0;
  if (!askFirstPageNumber || !askFirstPageNumber(firstPageNumber, &chosen)) return;
  firstPageNumber = chosen;
  buildRows();
  Invalidate(TRUE);
}

void CReaderPageView::OnBackgroundColor() {
  COLORREF chosen = 0;
  if (!askBackgroundColor || !askBackgroundColor(&chosen)) return;
  // The picker speaks 0x00BBGGRR, the view 0x00RRGGBB.
  uint32_t rgb = (GetRValue(chosen) << 16) | (GetGValue(chosen) << 8) | GetBValue(chosen);
  // Inverted, the display shows the chosen colour itself.
  if (invertBrightness) rgb = invertPageColor(rgb, invertColor != 0) & 0xFFFFFF;
  backgroundColor = static_cast<int32_t>(rgb);
  Invalidate(TRUE);
}

}  // namespace reader
