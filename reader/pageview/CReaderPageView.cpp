#include "reader/pageview/CReaderPageView.h"

#include <algorithm>
#include <cstdlib>

#include "classlib/wnd/CRect.h"
#include "platform/Log.h"
#include "platform_windows/input/TouchRegistration.h"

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
ON_MESSAGE(WM_TOUCH, &CReaderPageView::OnTouch)
ON_COMMAND(kFirstPageNumberCommand, &CReaderPageView::OnFirstPageNumber)
ON_COMMAND(kBackgroundColorCommand, &CReaderPageView::OnBackgroundColor)
END_MESSAGE_MAP()

CReaderPageView::CReaderPageView() : model::PageMotion(static_cast<model::RowModel&>(*this)) {
  clock = [] { return static_cast<uint32_t>(GetTickCount()); };
}

CReaderPageView::~CReaderPageView() {
  // The window (and with it the workers) goes while the members it uses are whole.
  DestroyWindow();
  m_PageBuffer.release();
  m_ScreenBuffer.release();
}

BOOL CReaderPageView::CreatePane(CWnd* parent, UINT id) {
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
  platform_windows::registerForTouch(*entryPoints_, m_hWnd, LOBYTE(LOWORD(version)), HIBYTE(LOWORD(version)));
  notify_ = std::make_unique<PageStrokeNotify>(m_hWnd);
  return 0;
}

void CReaderPageView::OnDestroy() {
  CView::OnDestroy();
  if (m_RedrawTimer) KillTimer(m_RedrawTimer);
  m_RedrawTimer = 0;
  if (entryPoints_) entryPoints_->unregisterTouchWindow(m_hWnd);
  if (cancelRenders) cancelRenders(m_hWnd);
  // Before the window goes: no worker thread may report to a destroyed view.
  freeWorkers();
}

void CReaderPageView::freeWorkers() {
  struct Named {
    WorkerPtr* worker;
    const char* text;
  };
  for (const Named& named : {Named{&m_StrokeWorker, "Free m_StrokeWorker"}, Named{&m_EraserWorker, "Free m_EraserWorker"},
                             Named{&m_SelectWorker, "Free m_SelectWorker"}}) {
    if (!*named.worker) continue;
    quillora::logInfo(QX_HERE, "QX", "%s", named.text);
    quillora::stroke::StrokeWorker* worker = named.worker->get();
    worker->detachNotify();
    // A bound stroke holds its worker: left bound, neither would ever go.
    if (quillora::JObject::Ptr<quillora::stroke::Stroke> bound = worker->boundStroke()) worker->Unbind(bound.get());
    *named.worker = nullptr;
  }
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
  settleVertically();
  prepareAnnotationSurface();
}

void CReaderPageView::settleVertically() {
  const model::Rect area = client();
  if (rowList.empty() || zoom < 0 || area.empty()) return;
  const float z = computeZoom(&area, nullptr);
  if (!(z > 0)) return;
  const int32_t yOff = area.height() / 2 - static_cast<int32_t>(anchorY * z);
  const model::DocumentExtent extent = documentExtent(yOff, z);
  int32_t shift = 0;
  if (extent.bottom - extent.top < area.height()) {
    shift = extent.top - (area.top + (area.height() - (extent.bottom - extent.top)) / 2);  // centred
  } else if (extent.top > area.top) {
    shift = extent.top - area.top;
  } else if (extent.bottom < area.bottom) {
    shift = extent.bottom - area.bottom;
  }
  if (shift == 0) return;
  anchorY += static_cast<float>(shift) / z;
  int32_t row = currentRowIndex();
  normalizeRowOffset(row, anchorY, z);
  currentRow = row;
}

void CReaderPageView::prepareAnnotationSurface() {
  if (!hasDocument() || !m_hWnd || !notify_) return;
  using quillora::stroke::StrokeWorker;
  if (!m_StrokeWorker) m_StrokeWorker = new StrokeWorker(notify_.get(), StrokeWorker::kPenWorker);
  if (!m_EraserWorker) m_EraserWorker = new StrokeWorker(notify_.get(), StrokeWorker::kEraserWorker);
  if (!m_SelectWorker) m_SelectWorker = new StrokeWorker(notify_.get(), StrokeWorker::kSelectWorker);
}

int32_t CReaderPageView::showDocument(const std::vector<model::PageSize>& pages, const model::ReaderViewState& state) {
  pageSizes = pages;
  currentRow = 0;
  const int32_t page = model::applyViewState(*this, state);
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
  if (!(s > 0)) return;
  PageLayout::setScale(s);
  if (m_hWnd) Invalidate(TRUE);
}

}  // namespace reader
