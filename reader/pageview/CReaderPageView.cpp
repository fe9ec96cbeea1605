/*
 * Runs the life of the document window: creation with touch registration, sizing, the opening of a
 * document, and destruction. Substituted touch entry points and version must be set before
 * creation, since OnCreate reads them. A new size and a new document end alike: the client area is
 * set, the rows are settled vertically and the annotation surface is prepared. The destruction
 * handler lets go of the bar, the timer, the touch registration, the pending renders and the
 * stroke workers, in that order. The message map also routes command ids to handlers defined
 * elsewhere.
 */
#include "reader/pageview/CReaderPageView.h"

#include <algorithm>
#include <cstdlib>

#include "classlib/wnd/CCmdUI.h"
#include "classlib/wnd/CRect.h"
#include "platform/Log.h"
#include "platform_windows/input/TouchRegistration.h"
#include "reader/view/CAnnotationControlBar.h"

namespace reader {

namespace {

model::Rect modelRect(const RECT& r) { return model::Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

BEGIN_MESSAGE_MAP(CReaderPageView, CView)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEWHEEL()
ON_WM_SHOWWINDOW()
ON_MESSAGE(WM_TOUCH, &CReaderPageView::OnTouch)
ON_MESSAGE(CReaderPageView::kMakeRoadMessage, &CReaderPageView::OnMakeRoad)
ON_COMMAND(kFirstPageNumberCommand, &CReaderPageView::OnFirstPageNumber)
ON_COMMAND(kBackgroundColorCommand, &CReaderPageView::OnBackgroundColor)
ON_COMMAND(32807, &CReaderPageView::OnFitWidth)
ON_UPDATE_COMMAND_UI(32807, &CReaderPageView::OnUpdateFitWidth)
ON_COMMAND(32806, &CReaderPageView::OnFitPage)
ON_UPDATE_COMMAND_UI(32806, &CReaderPageView::OnUpdateFitPage)
ON_COMMAND_RANGE(32808, 32810, &CReaderPageView::OnLayout)
ON_UPDATE_COMMAND_UI_RANGE(32808, 32810, &CReaderPageView::OnUpdateLayout)
ON_COMMAND_RANGE(32811, 32812, &CReaderPageView::OnRotate)
ON_UPDATE_COMMAND_UI_RANGE(32811, 32812, &CReaderPageView::OnUpdateRotate)
ON_COMMAND(32813, &CReaderPageView::OnGaps)
ON_UPDATE_COMMAND_UI(32813, &CReaderPageView::OnUpdateGaps)
ON_COMMAND(32814, &CReaderPageView::OnFirstPageAlone)
ON_UPDATE_COMMAND_UI(32814, &CReaderPageView::OnUpdateFirstPageAlone)
ON_COMMAND_RANGE(32821, 32831, &CReaderPageView::OnRows)
ON_UPDATE_COMMAND_UI_RANGE(32821, 32831, &CReaderPageView::OnUpdateRows)
ON_COMMAND(32837, &CReaderPageView::OnInvertBrightness)
ON_UPDATE_COMMAND_UI(32837, &CReaderPageView::OnUpdateInvertBrightness)
ON_COMMAND(32838, &CReaderPageView::OnInvertColor)
ON_UPDATE_COMMAND_UI(32838, &CReaderPageView::OnUpdateInvertColor)
ON_UPDATE_COMMAND_UI(kAnnotationCommand, &CReaderPageView::OnUpdateAnnotation)
END_MESSAGE_MAP()

CReaderPageView::CReaderPageView() : model::PageMotion(static_cast<model::RowModel&>(*this)) {
  // The motion model reads time through this replaceable function, so that fades and flings can be
  // driven with chosen ticks.
  clock = [] { return static_cast<uint32_t>(GetTickCount()); };
}

CReaderPageView::~CReaderPageView() {
  // The window (and with it the workers) goes while the members it uses are whole.
  DestroyWindow();
  m_PageBuffer.release();
  m_ScreenBuffer.release();
}

BOOL CReaderPageView::CreatePane(CWnd* parent, UINT id) {
  // Starts with an empty rectangle: OnSize ignores a size of 0 x 0, so the back buffers wait until
  // the view is given an area.
  return Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), parent, id);
}

void CReaderPageView::setSystem(const platform_windows::TouchEntryPoints* entryPoints, DWORD version) {
  entryPoints_ = entryPoints;
  version_ = version;
}

int CReaderPageView::OnCreate(LPCREATESTRUCTW cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  if (!entryPoints_) entryPoints_ = &platform_windows::touchEntryPoints();
  const DWORD version = version_ ? version_ : GetVersion();
  // The low word holds the major version in its low byte and the minor in the next: 0x0106 is
  // passed on as 6 and 1.
  platform_windows::registerForTouch(*entryPoints_, m_hWnd, LOBYTE(LOWORD(version)), HIBYTE(LOWORD(version)));
  return 0;
}

void CReaderPageView::OnDestroy() {
  // The bar (owned by this window) goes first and stops calling the view.
  if (m_pAnnotationBar) {
    if (m_pAnnotationBar->GetSafeHwnd()) m_pAnnotationBar->DestroyWindow();
    m_pAnnotationBar.reset();
  }
  // This pointer owns nothing, so it is cleared together with the bar.
  m_pControlBar = nullptr;
  CView::OnDestroy();
  if (m_RedrawTimer) KillTimer(m_RedrawTimer);
  m_RedrawTimer = 0;
  if (entryPoints_) entryPoints_->unregisterTouchWindow(m_hWnd);
  if (cancelRenders) cancelRenders(m_hWnd);
  // Before the window goes: no worker thread may report to a destroyed view.
  freeWorkers();
}

void CReaderPageView::freeWorkers() {
  if (!road_) return;
  for (quillora::stroke::StrokeWorker* worker : {strokeWorker(), eraserWorker(), selectWorker()}) {
    if (!worker) continue;
    // A bound stroke holds its worker: left bound, neither would ever go.
    if (quillora::JObject::Ptr<quillora::stroke::Stroke> bound = worker->boundStroke()) worker->Unbind(bound.get());
  }
  road_->onDestroy();
}

BOOL CReaderPageView::OnEraseBkgnd(CDC*) {
  // The paint covers the whole client area.
  return TRUE;
}

void CReaderPageView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // Minimised: the buffers of the last size stay for the restore.
  if (!m_hWnd || cx <= 0 || cy <= 0) return;
  // A buffer that cannot be made stays empty; the paint then draws straight on the window.
  m_PageBuffer.create(32, cx, cy);
  m_ScreenBuffer.create(32, cx, cy);
  setClient(model::Rect{0, 0, cx, cy});
  // Needs the client set just above; the annotation surface is prepared after it, when the anchor
  // is final.
  settleVertically();
  if (road_) road_->onSize();
  prepareAnnotationSurface();
  placeAnnotationBar();
}

// anchorY is the offset in the current row that lies at the window's centre. With a client 600
// high, zoom 1 and anchorY 100, the row's top is at 200. If the extent then starts at 190, shift
// is 190 and anchorY becomes 290, which puts the extent's top at 0.
void CReaderPageView::settleVertically() {
  const model::Rect area = client();
  if (rowList.empty() || zoom < 0 || area.empty()) return;
  const float z = computeZoom(&area, nullptr);
  if (!(z > 0)) return;
  const int32_t yOff = area.height() / 2 - static_cast<int32_t>(anchorY * z);
  const model::DocumentExtent extent = documentExtent(yOff, z);
  int32_t shift = 0;
  if (extent.bottom - extent.top < area.height()) {
    // An extent from 100 to 400 in a client of 600 should start at 150: shift is -50, and the
    // smaller anchorY moves the rows down by 50.
    shift = extent.top - (area.top + (area.height() - (extent.bottom - extent.top)) / 2);  // centred
  } else if (extent.top > area.top) {
    shift = extent.top - area.top;
  } else if (extent.bottom < area.bottom) {
    shift = extent.bottom - area.bottom;
  }
  if (shift == 0) return;
  anchorY += static_cast<float>(shift) / z;
  int32_t row = currentRowIndex();
  // The moved anchor may lie in a neighbouring row, so the row index and the offset are corrected
  // together.
  normalizeRowOffset(row, anchorY, z);
  currentRow = row;
}

int32_t CReaderPageView::showDocument(const std::vector<model::PageSize>& pages, const model::ReaderViewState& state) {
  pageSizes = pages;
  // Cleared before the stored view is applied, so that no row index of the previous document meets
  // the new pages.
  currentRow = 0;
  const int32_t page = model::applyViewState(*this, state);
  setupAnnotationDocument(page);
  // Without a window the state alone is set; the first OnSize with an area then does the same
  // settling.
  if (m_hWnd) {
    RECT client;
    GetClientRect(&client);
    if (client.right > 0 && client.bottom > 0) {
      setClient(modelRect(client));
      settleVertically();
      prepareAnnotationSurface();
    }
    Invalidate(FALSE);
  }
  return page;
}

void CReaderPageView::setScale(float s) {
  // Written this way round so that NaN is refused along with zero and negative values.
  if (!(s > 0)) return;
  PageLayout::setScale(s);
  if (m_hWnd) Invalidate(TRUE);
}

}  // namespace reader
