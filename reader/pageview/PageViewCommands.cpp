// The page view's menu commands (zoom fit, layout, rotation, gaps, first page alone, the
// panel's rows, the display options) and their menu states, and the commands that ask the
// user through the frame's dialogs.
#include "classlib/wnd/CCmdUI.h"
#include "reader/bars/PageColor.h"
#include "reader/pageview/CReaderPageView.h"
#include "reader/view/CAnnotationControlBar.h"

namespace reader {

namespace {

// An id that layoutOf does not name counts as the single page, and OnRotate takes any id but
// kClockwiseCommand as the turn back, so a new command sent to either needs its own case.
constexpr UINT kSinglePageCommand = 32808;
constexpr UINT kTwoPagesCommand = 32809;
constexpr UINT kHalfPageCommand = 32810;
constexpr UINT kClockwiseCommand = 32811;
constexpr UINT kFirstRowsCommand = 32821;   // "1 row" .. "4 rows"
constexpr UINT kFifthRowsCommand = 32826;   // "5 rows" .. "10 rows"
constexpr UINT kLastRowsCommand = 32831;

int32_t layoutOf(UINT id) {
  switch (id) {
    case kHalfPageCommand:
      return model::kHalfPage;
    case kTwoPagesCommand:
      return model::kTwoPages;
    default:
      return model::kSinglePage;
  }
}

// 1 .. 10, or 0 for an id between the two runs.
int32_t rowsOf(UINT id) {
  // The ids 32821 to 32824 give 1 to 4 rows and 32826 to 32831 give 5 to 10: 32828 is 2 + 5 = 7,
  // while 32825 lies in the gap and gives 0.
  if (id >= kFirstRowsCommand && id < kFirstRowsCommand + 4) return static_cast<int32_t>(id - kFirstRowsCommand) + 1;
  if (id >= kFifthRowsCommand && id <= kLastRowsCommand) return static_cast<int32_t>(id - kFifthRowsCommand) + 5;
  return 0;
}

}  // namespace

// The index panel, when one is attached, draws again with the new rows or display options.
void CReaderPageView::notifyPanel() { requestRedraw(); }

// Runs a change that may regroup the pages and keeps the current page in place. The page is read
// first, since the row index fits only the old rows; buildRows then makes the new rows and the
// page is looked up in them.
void CReaderPageView::keepPage(const std::function<void()>& change) {
  float x = anchorX;
  const float y = anchorY;
  const int32_t page = rowToPage(currentRowIndex(), x, false);
  change();
  buildRows();
  const int32_t row = pageToRow(static_cast<float>(page), x);
  setCurrentRow(row);
  // Written after setCurrentRow, so the saved anchor stands whatever that call leaves in it.
  anchorX = x;
  anchorY = y;
  // Zero start times make drawIndicators skip both scroll indicators.
  hIndicatorStart = hIndicatorEnd = vIndicatorStart = vIndicatorEnd = 0;
  if (m_hWnd) Invalidate(TRUE);
}

// A zoom of 0 stands for fit width and a negative one for fit page. Each mode brings back the
// layout that OnLayout last stored for it.
void CReaderPageView::OnFitWidth() {
  keepPage([this] {
    zoom = 0;
    zoomLayout = fitWidthLayout;
  });
}

void CReaderPageView::OnUpdateFitWidth(CCmdUI* ui) { ui->SetCheck(zoom == 0 ? 1 : 0); }

void CReaderPageView::OnFitPage() {
  keepPage([this] {
    zoom = -1;
    zoomLayout = fitPageLayout;
  });
}

void CReaderPageView::OnUpdateFitPage(CCmdUI* ui) { ui->SetCheck(zoom < 0 ? 1 : 0); }

void CReaderPageView::OnLayout(UINT id) {
  const int32_t layout = layoutOf(id);
  // In annotation mode only the single page stays open to the pens.
  if (m_AnnotationMode && layout != model::kSinglePage) return;
  if (currentLayout() == layout) return;
  keepPage([this, layout] {
    zoomLayout = layout;
    // Two pages chosen in fit page thus return with OnFitPage even after a spell in fit width.
    // With a positive zoom only zoomLayout changes.
    if (zoom < 0) fitPageLayout = layout;
    if (zoom == 0) fitWidthLayout = layout;
  });
  notifyPanel();
}

void CReaderPageView::OnUpdateLayout(CCmdUI* ui) {
  const int32_t layout = layoutOf(ui->m_nID);
  if (layout != model::kSinglePage) ui->Enable(!m_AnnotationMode);
  ui->SetCheck(currentLayout() == layout ? 1 : 0);
}

void CReaderPageView::OnRotate(UINT id) {
  // Annotation keeps its page upright.
  if (m_AnnotationMode) return;
  // Counted in quarter turns. The turn back is 3 and not -1, so the remainder stays within 0 to 3:
  // from 0, (0 + 3) % 4 gives 3.
  const int32_t turn = id == kClockwiseCommand ? 1 : 3;
  keepPage([this, turn] { rotation = (rotation + turn) % 4; });
  notifyPanel();
}

void CReaderPageView::OnUpdateRotate(CCmdUI* ui) { ui->Enable(!m_AnnotationMode); }

void CReaderPageView::OnGaps() {
  // In pixels: a scale of 1.5 gives a gap of 15. The rows need no rebuild, because layoutPages
  // adds the gap while placing them.
  pageGap = pageGap > 0 ? 0 : static_cast<int32_t>(scale * 10);
  if (m_hWnd) Invalidate(TRUE);
}

void CReaderPageView::OnUpdateGaps(CCmdUI* ui) { ui->SetCheck(pageGap > 0 ? 1 : 0); }

void CReaderPageView::OnFirstPageAlone() {
  keepPage([this] { firstPageAlone = firstPageAlone ? 0 : 1; });
  notifyPanel();
}

void CReaderPageView::OnUpdateFirstPageAlone(CCmdUI* ui) { ui->SetCheck(firstPageAlone ? 1 : 0); }

void CReaderPageView::OnRows(UINT id) {
  const int32_t wanted = rowsOf(id);
  if (wanted == 0 || wanted == rows) return;
  rows = wanted;
  notifyPanel();
}

void CReaderPageView::OnUpdateRows(CCmdUI* ui) {
  const int32_t number = rowsOf(ui->m_nID);
  ui->SetCheck(number != 0 && number == rows ? 1 : 0);
}

void CReaderPageView::OnInvertBrightness() {
  // A repaint is enough, since OnDraw applies the inversion to pages already drawn.
  invertBrightness = invertBrightness ? 0 : 1;
  notifyPanel();
  if (m_hWnd) Invalidate(TRUE);
}

void CReaderPageView::OnUpdateInvertBrightness(CCmdUI* ui) { ui->SetCheck(invertBrightness ? 1 : 0); }

void CReaderPageView::OnInvertColor() {
  invertColor = invertColor ? 0 : 1;
  notifyPanel();
  if (m_hWnd) Invalidate(TRUE);
}

void CReaderPageView::OnUpdateInvertColor(CCmdUI* ui) {
  // Greyed without inverted brightness, though the flag keeps its value for the next time.
  ui->Enable(invertBrightness != 0);
  ui->SetCheck(invertColor ? 1 : 0);
}

void CReaderPageView::OnUpdateAnnotation(CCmdUI* ui) {
  // These are the conditions that OnLayout and OnRotate hold fixed while annotation mode is on.
  const bool enabled = hasDocument() && currentLayout() == model::kSinglePage && rotation == 0;
  ui->Enable(enabled);
  ui->SetCheck(enabled && m_AnnotationMode ? 1 : 0);
}

void CReaderPageView::OnFirstPageNumber() {
  int chosen = 0;
  // With no dialog attached, or a dialog that returns false, the old number stays.
  if (!askFirstPageNumber || !askFirstPageNumber(firstPageNumber, &chosen)) return;
  firstPageNumber = chosen;
  notifyPanel();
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
  // Stored in the form OnDraw expects, before its own inversion. Without inversion, a picked red
  // of 0x000000FF is stored as 0xFF0000.
  backgroundColor = static_cast<int32_t>(rgb);
  notifyPanel();
  // The eraser gets the stored paper colour made opaque, so 0xFF0000 becomes 0xFFFF0000.
  if (m_pAnnotationBar) m_pAnnotationBar->setEraserColor(static_cast<int32_t>(rgb | 0xFF000000u));
  Invalidate(TRUE);
}

}  // namespace reader
