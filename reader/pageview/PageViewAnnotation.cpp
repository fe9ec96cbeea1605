// The page view's annotation: the in-memory note document of the open file (a note page
// per PDF page), the board's drawing road on the note page the user works on, annotation
// mode with its bar, the bar's listener calls, and the annotations of the pages in view
// drawn over the painted pages.
#include <windows.h>

#include <algorithm>
#include <cmath>

#include "classlib/CProfile.h"
#include "main/view/CMainControlBar.h"
#include "platform/Handler.h"
#include "platform/Log.h"
#include "platform/document/PageMatrix.h"
#include "platform/stroke/engine/Stroke.h"
#include "platform_windows/gdi/VkBitmapTransfer.h"
#include "platform_windows/host/SharedInterface.h"
#include "platform_windows/input/TouchRegistration.h"
#include "reader/pageview/CReaderPageView.h"
#include "reader/view/CAnnotationControlBar.h"

namespace reader {

using quillora::IRect;
using quillora::Ptr;
using quillora::bitmap::wBitmap32;

namespace {

constexpr float kNoteWidth = 1920.0f;  // the meta document's factor makes the first page this wide
// Stands in when the monitor cannot be asked or the computed ratio is not above zero.
constexpr float kDefaultSlideRatio = 0.0625f;

// Null when the bitmap cannot be created, so users of the layers test them first, as
// drawAnnotations does.
Ptr<wBitmap32> clearedLayer(int w, int h) {
  Ptr<wBitmap32> layer = wBitmap32::create(w, h);
  if (layer) layer->Clear();
  return layer;
}

}  // namespace

// Replaces the note document when a file is opened. Annotation mode is left while the old road
// still exists, because toggleAnnotationMode releases strokes through it.
void CReaderPageView::setupAnnotationDocument(int32_t startPage) {
  m_bModified = 0;
  if (pageSizes.empty()) return;
  const float w = pageSizes[0].width, h = pageSizes[0].height;
  // The previous file's note goes first: its bar, its strokes, its workers, its archive.
  if (m_AnnotationMode) toggleAnnotationMode();
  if (road_) {
    freeWorkers();
    road_.reset();
    // The road let the window's touch registration go with it.
    if (m_hWnd && entryPoints_) {
      // GetVersion keeps the major version in the low byte of its low word and the minor in the
      // high byte: 0x0106 gives 6 and 1. A version_ other than zero takes its place.
      const DWORD version = version_ ? version_ : GetVersion();
      platform_windows::registerForTouch(*entryPoints_, m_hWnd, LOBYTE(LOWORD(version)), HIBYTE(LOWORD(version)));
    }
  }
  // Let go in the reverse order of their making: the archive was built on the channel, the channel
  // on the storage.
  m_NoteArchive = nullptr;
  m_NoteChannel = nullptr;
  m_NoteStorage = nullptr;
  m_MappedPageRect = model::Rect{};
  // A first page without area cannot carry a note page: the file is not annotated.
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return;
  // At least one page keeps the upper bound of the clamp from falling below 0, where std::clamp is
  // undefined. With 5 pages, a startPage of 7 becomes 4.
  const int32_t pages = std::max<int32_t>(1, pageCount());
  const int32_t start = std::clamp<int32_t>(startPage, 0, pages - 1);
  // The profile's user is made once and serves later files too; user_ only points at what
  // profileUser_ owns.
  if (!user_) {
    profileUser_ = std::make_unique<main::ProfileUserInfo>(AfxGetProfile());
    user_ = profileUser_.get();
  }
  // The factor brings the first page to kNoteWidth: for a page 612 wide it is 1920 / 612, about
  // 3.14. Its width and height are the only ones handed over, whatever the other pages measure.
  m_NoteStorage = new quillora::dataspace::StorageMemory(user_, w, h, kNoteWidth / w, 0, 0, 0, 0, pages, start);
  m_NoteChannel = new quillora::dataspace::DirectBinaryIO(m_NoteStorage);
  m_NoteArchive = new quillora::document::QuilloraArchive(m_NoteChannel);
}

// Puts the road off to a message of its own, so that the page can be shown before the workers
// start. roadPosted_ keeps a second message from being queued while one is under way.
void CReaderPageView::postMakeRoad() {
  if (road_ || roadPosted_ || !m_NoteArchive || !m_hWnd) return;
  roadPosted_ = ::PostMessageW(m_hWnd, kMakeRoadMessage, 0, 0) != FALSE;
  // A message that cannot be posted: the road now rather than never.
  if (!roadPosted_) makeRoad();
}

// The conditions are tested again because entering annotation mode may have made the road since
// the message was posted, or the note document may be gone.
LRESULT CReaderPageView::OnMakeRoad(WPARAM, LPARAM) {
  roadPosted_ = false;
  if (road_ || !m_NoteArchive) return 0;
  makeRoad();
  Invalidate(FALSE);
  return 0;
}

// Does nothing when a road exists, so the posted message and toggleAnnotationMode can both call
// it. The archive and the window must be there first, as onCreate takes both.
void CReaderPageView::makeRoad() {
  if (road_ || !m_NoteArchive || !m_hWnd) return;
  const BOOL palmUse = AfxGetProfile().GetProfileInt(L"PalmSize", L"Use", 0) != 0 ? TRUE : FALSE;
  main::view::DrawingViewRoad::Owner* owner = this;
  road_ = std::make_unique<main::view::DrawingViewRoad>(
      owner, palmUse, entryPoints_ ? *entryPoints_ : platform_windows::touchEntryPoints());
  road_->onCreate(m_hWnd, m_NoteArchive, m_NoteChannel);
  road_->onSize();
  prepareAnnotationSurface();
}

// Brings both layers to the client's size, then lets the road lay itself out again. The layers are
// replaced together, so the size of m_PageLayer speaks for both; an empty client leaves everything
// as it was.
void CReaderPageView::prepareAnnotationSurface() {
  if (!road_ || !m_hWnd) return;
  RECT client;
  GetClientRect(&client);
  const int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  if (!m_PageLayer || m_PageLayer->width() != w || m_PageLayer->height() != h) {
    m_PageLayer = clearedLayer(w, h);
    m_AnnotationLayer = clearedLayer(w, h);
  }
  road_->relayout();
}

// ---- Where the note page lies ----

bool CReaderPageView::notePageRect(model::Rect* rect) const {
  if (!m_NoteArchive) return false;
  const int32_t p = m_NoteArchive->getPageIndex();
  for (const VisiblePage& e : m_VisiblePages) {
    // A page number has a fraction when the right half of a page shows, so 3.5 still belongs to
    // note page 3.
    if (static_cast<int32_t>(std::floor(e.info.page)) != p) continue;
    *rect = e.info.rect;
    return true;
  }
  return false;
}

// Right and bottom edges are outside, so a point on an edge two pages share belongs to one of
// them. A point on no page gives -1.
int32_t CReaderPageView::pageAt(int32_t x, int32_t y) const {
  for (const VisiblePage& e : m_VisiblePages) {
    const model::Rect& r = e.info.rect;
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return static_cast<int32_t>(std::floor(e.info.page));
  }
  return -1;
}

// Tells the road where the note page lies: the whole page's edges, which may reach beyond the
// client, then the origin and size of the part that shows.
main::view::DrawingViewRoad::Owner::Fit CReaderPageView::placePage(int32_t clientW, int32_t clientH, float, float,
                                                                    PagePlace* place) {
  model::Rect r;
  // Until the pages are laid out the note page covers the client less the gap.
  if (!notePageRect(&r)) r = model::Rect{pageGap, pageGap, clientW - pageGap, clientH - pageGap};
  // A page from -100 to 500 in a client 400 wide shows from 0 with width 400. One lying wholly
  // outside would get a negative size, which becomes 0 below.
  const int32_t left = std::max(r.left, 0), top = std::max(r.top, 0);
  const int32_t right = std::min(r.right, clientW), bottom = std::min(r.bottom, clientH);
  *place = PagePlace{r.left, r.top, r.right, r.bottom, left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
  m_MappedPageRect = r;
  return main::view::DrawingViewRoad::Owner::Fit::kPlaced;
}

// True when the note is on page p afterwards. The tests for drawing contacts and a live stroke
// come before the index moves, so a refusal there leaves the note on its page.
bool CReaderPageView::switchNotePage(int32_t p) {
  if (!m_NoteArchive || !m_NoteStorage || !road_) return false;
  if (p == m_NoteArchive->getPageIndex()) return true;
  // A contact still drawing keeps its page.
  if (!drawingContacts_.empty() || holdsCapture()) return false;
  if (road_->liveStroke()) {
    // A finished stroke inside its release delay lands on its own page first.
    if (quillora::stroke::StrokeWorker* pen = road_->penWorker()) pen->ReleaseStroke(TRUE);
    // Delivers the road's waiting notices now instead of at the next turn of the message loop, so
    // that the released stroke can be finished before liveStroke() is asked again.
    if (quillora::Handler::HandlerDispatcher* dispatcher = quillora::Handler::HandlerDispatcher::current()) {
      dispatcher->dispatch(road_.get());
    }
    if (road_->liveStroke()) return false;
  }
  Ptr<quillora::document::QuilloraDocument> document = m_NoteArchive->getEditDocument(false);
  if (!document) return false;
  // The index that setPageIndex returns, not p itself, picks the record. The layout is renewed
  // after loading because the new page lies elsewhere in the client.
  const int32_t index = document->setPageIndex(p);
  const quillora::Bytes record = m_NoteStorage->openPageAt(index);
  if (record.empty()) return false;
  m_NoteArchive->loadPageBin(record);
  road_->relayout();
  return true;
}

// Takes the note to the page of the current row. The answer is dropped: while a contact draws, the
// note stays where it is.
void CReaderPageView::syncNotePage() {
  if (rowList.empty()) return;
  switchNotePage(static_cast<int32_t>(rowList[static_cast<size_t>(currentRowIndex())].page));
}

// ---- The annotations over the painted pages ----

void CReaderPageView::drawAnnotations(const model::Rect& client) {
  if (!m_NoteStorage || !m_PageLayer || !m_AnnotationLayer) return;
  // After the client has grown the old layers are too small to copy into, so nothing is drawn
  // until prepareAnnotationSurface replaces them. Larger layers will do.
  if (m_PageLayer->width() < client.right || m_PageLayer->height() < client.bottom) return;
  if (!m_ScreenBuffer.bits() || m_ScreenBuffer.bitsPerPixel() != 32) return;
  const bool drawing = m_AnnotationMode && road_;
  // The page the road works on is left out of the loop below; -1 matches no page when the road is
  // not drawing.
  const int32_t roadPage = drawing ? m_NoteArchive->getPageIndex() : -1;
  const float noteW = pageSizes.empty() ? 0.0f : pageSizes[0].width;
  const float noteH = pageSizes.empty() ? 0.0f : pageSizes[0].height;
  bool cleared = false;
  for (auto it = m_VisiblePages.rbegin(); it != m_VisiblePages.rend(); ++it) {
    const PageInfo& e = it->info;
    const int32_t p = static_cast<int32_t>(std::floor(e.page));
    if (p == roadPage) continue;
    Ptr<quillora::document::QuilloraPage> page = m_NoteStorage->getPageCopy(p);
    if (!page || page->count() == 0) continue;
    // The layer is cleared only once a page with objects turns up, so a view without annotations
    // costs no clearing. The flag also decides below whether there is anything to blend.
    if (!cleared) {
      m_AnnotationLayer->Clear();
      cleared = true;
    }
    const bool half = currentLayout() == model::kHalfPage;
    // The whole page, also when only a half of it shows.
    const int32_t w = half ? 2 * e.rect.width() : e.rect.width();
    // With originX at -400 and a half 400 wide, the whole page runs from -400 to 400.
    const model::Rect t{e.originX, e.originY, e.originX + w, e.originY + e.rect.height()};
    quillora::Matrix23 matrix;
    // The bottom edge goes in before the right one. rotation counts quarter turns, so 3 becomes
    // 270 degrees, and the note size is the first page's for every page.
    quillora::document::makePageMatrix(t.bottom, t.right, matrix, noteW, noteH, t.left, t.top,
                                       static_cast<float>(rotation) * 90.0f);
    IRect area(std::max(t.left, client.left), std::max(t.top, client.top), std::min(t.right, client.right),
               std::min(t.bottom, client.bottom));
    if (area.isEmpty()) continue;
    page->Draw(m_AnnotationLayer.get(), 0, quillora::stroke::Stroke::kInkLayer, 0, matrix, area, nullptr);
    if (half) {
      // Nothing of the other half's annotations shows.
      const bool rightHalf = e.page - std::floor(e.page) > 0;
      const int32_t h = m_AnnotationLayer->height();
      if (rightHalf) {
        if (e.rect.left > 0) m_AnnotationLayer->FillRect(0, 0, e.rect.left, h, 0);
      } else if (e.rect.right < m_AnnotationLayer->width()) {
        m_AnnotationLayer->FillRect(e.rect.right, 0, m_AnnotationLayer->width() - e.rect.right, h, 0);
      }
    }
  }
  // In annotation mode the copy below is made even without any ink, so that m_PageLayer follows
  // the painted pages.
  if (!cleared && !drawing) return;
  // The stride is in bytes and the copy counts pixels: 3600 bytes are 900 pixels of 32 bits.
  const int pitch = m_ScreenBuffer.stride() / 4;
  const auto* pixels = reinterpret_cast<const uint32_t*>(m_ScreenBuffer.bits());
  m_PageLayer->copyPixelsFlipped(client.bottom, pitch, client.right, pixels, TRUE);
  if (cleared) {
    // Blends the ink over the copy of the painted pages just taken and writes the result to the
    // screen buffer.
    platform_windows::drawToVkBitmapWithBackground(*m_AnnotationLayer, 0, 0, client.right, client.bottom,
                                                   m_ScreenBuffer, 0, 0, m_PageLayer.get());
    // Taken a second time after the blend, so that the page layer holds the other pages' ink as
    // well.
    if (drawing) m_PageLayer->copyPixelsFlipped(client.bottom, pitch, client.right, pixels, TRUE);
  }
}

// ---- Annotation mode ----

void CReaderPageView::toggleAnnotationMode() {
  // The flag turns before the work, so whatever is called from here already sees the new mode.
  m_AnnotationMode = m_AnnotationMode == 1 ? 0 : 1;
  // Contacts that lift in the other mode are never seen lifting here.
  drawingContacts_.clear();
  mousePenDown_ = false;
  if (m_AnnotationMode) {
    // The road may still be waiting for its message; if so it is made now, and the late message
    // finds it and does not make another.
    makeRoad();
    if (m_pAnnotationBar) {
      if (m_pAnnotationBar->GetSafeHwnd()) m_pAnnotationBar->DestroyWindow();
      m_pAnnotationBar.reset();
    }
    float ratio = 0.0f;
    MONITORINFO info = {sizeof info};
    if (m_hWnd && GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info)) {
      // A bar scale of 1.25 with scale 1 gives 0.0625, the same as the default.
      ratio = main::view::CMainControlBar::barScale(info.rcMonitor) * 0.05f * scale;
    }
    if (!(ratio > 0)) ratio = kDefaultSlideRatio;
    m_pAnnotationBar = std::make_unique<CAnnotationControlBar>(&barListener_, ratio);
    if (m_hWnd && m_pAnnotationBar->create(this)) {
      placeAnnotationBar();
      raiseAnnotationBar();
    } else {
      // The mode stays on with a bar object that has no window, which is why the bar's window
      // handle is tested before each use of it.
      quillora::logError(QX_HERE, "CReaderPageView", "no annotation bar window");
    }
    if (m_pControlBar) m_pControlBar->onDocumentChanged(2);
    // Sets the top byte and keeps the colour: 0x00FFFFFF becomes 0xFFFFFFFF.
    m_pAnnotationBar->setEraserColor(static_cast<int32_t>(static_cast<uint32_t>(backgroundColor) | 0xFF000000u));
    prepareAnnotationSurface();
    if (host_) host_->notify(kNotifyAnnotation, 0);
  } else {
    if (m_pAnnotationBar) {
      if (m_pAnnotationBar->GetSafeHwnd()) m_pAnnotationBar->DestroyWindow();
      m_pAnnotationBar.reset();
    }
    // The bar is gone by now, so this pointer and the road's are cleared before the road finishes
    // its strokes and could call it.
    m_pControlBar = nullptr;
    if (road_) {
      road_->setListenerBar(nullptr);
      // A selection is committed, the live stroke finished.
      if (road_->toolKind() == main::view::DrawingViewRoad::kSelectTool && road_->liveStroke() &&
          road_->liveStroke()->control(2, nullptr) != 0) {
        road_->selectionOperation(201);
      }
      road_->releaseStrokes();
    }
    m_MappedPageRect = model::Rect{};
    if (host_) host_->notify(kNotifyAnnotation, 1);
  }
  if (m_hWnd) Invalidate(FALSE);
}

void CReaderPageView::placeAnnotationBar() {
  // The rectangle handed on is the view's own, in screen coordinates.
  if (!m_pAnnotationBar || !m_pAnnotationBar->GetSafeHwnd() || !m_hWnd) return;
  RECT window;
  GetWindowRect(&window);
  const int32_t w = window.right - window.left, h = window.bottom - window.top;
  if (w <= 0 || h <= 0) return;
  m_pAnnotationBar->setBounds(window.left, window.top, w, h);
}

void CReaderPageView::raiseAnnotationBar() {
  // Wine stacks a clicked owner above the windows it owns, some time after the click, and
  // puts a bar that changed its size below it; Windows keeps them above.
  if (!m_pAnnotationBar || !m_pAnnotationBar->GetSafeHwnd()) return;
  // A callback, when set, takes over the raising. Otherwise the bar goes to the top without being
  // activated, moved or resized.
  if (keepBarAbove) {
    keepBarAbove();
  } else {
    ::SetWindowPos(m_pAnnotationBar->GetSafeHwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  }
}

// The bar is a window of its own and is hidden and shown along with the view; it comes back only
// while annotation mode is on.
void CReaderPageView::OnShowWindow(BOOL show, UINT status) {
  CView::OnShowWindow(show, status);
  if (!m_pAnnotationBar || !m_pAnnotationBar->GetSafeHwnd()) return;
  if (show && m_AnnotationMode) m_pAnnotationBar->ShowWindow(SW_SHOW);
  if (!show) m_pAnnotationBar->ShowWindow(SW_HIDE);
}

// ---- The bar's listener ----

void CReaderPageView::setControlBar(quillora::view::controlbar::ControlBar* bar) {
  // The pointer is borrowed; leaving annotation mode clears it here and in the road.
  if (!m_NoteArchive) return;
  m_pControlBar = bar;
  if (road_) road_->setListenerBar(bar);
}

// Closing is posted, not sent: ending the mode destroys the bar, whose own call may still be
// running here. Codes outside those handled are ignored.
void CReaderPageView::action(int32_t code) {
  switch (code) {
    case 1:
      // The frame ends annotation mode.
      if (const HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr) ::PostMessageW(parent, kBarMessage, kBarClose, 0);
      return;
    case 101:
      if (road_) road_->undo();
      return;
    case 102:
      if (road_) road_->redo();
      return;
    case 111:
      // Clearing is meant for the page of the current row, which need not be the one last drawn
      // on.
      syncNotePage();
      if (road_) road_->clearPage();
      return;
    default:
      if (code >= 200 && code <= 210 && road_) road_->selectionOperation(code);
      return;
  }
}

// An empty value leaves that setting as it is; when both come, the line info is set before the
// tool.
void CReaderPageView::toolChanged(const quillora::Bytes& toolId, const quillora::Bytes& lineInfo) {
  if (!road_) return;
  if (lineInfo.size() > 0) road_->setLineInfo(lineInfo);
  if (toolId.size() > 0) road_->setTool(toolId);
}

void CReaderPageView::saveToolsInfo(const quillora::Bytes& header) {
  // Needs only the note document, so the tools can be stored before there is a road.
  if (m_NoteArchive) m_NoteArchive->setToolsInfo(header);
}

void CReaderPageView::setInputMode(int32_t mode, BOOL apply) {
  // Only the log cuts the mode to its low byte; the road gets the whole value.
  quillora::logInfo(QX_HERE, "InputDisposer", "mode=%x", mode & 0xFF);
  if (road_) road_->setInputMode(mode, apply);
}

void CReaderPageView::setPalmSize(float palmSize) {
  if (road_) road_->setScale(palmSize);
}

// Without a road, or when its answer is negative, the result is 0. Only the selection flags, asked
// for with 4, pass through unchanged.
int32_t CReaderPageView::query(int32_t what) {
  if (!road_) return 0;
  if (what == 4) return road_->selectionFlags();
  const int32_t answer = road_->query(what);
  return answer < 0 ? 0 : answer;
}

}  // namespace reader
