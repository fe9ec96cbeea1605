// The page view's input: mouse drags and double clicks, the wheel and Ctrl+wheel, and
// touch (one finger pans, two pan or pinch), all through the motion model.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "reader/pageview/CReaderPageView.h"
#include "reader/view/CAnnotationControlBar.h"

namespace reader {

namespace {

// Windows marks the mouse messages it makes from touch and pen in their extra info.
constexpr LPARAM kSignatureMask = static_cast<LPARAM>(0xFFFFFF80);
constexpr LPARAM kTouchSignature = static_cast<LPARAM>(0xFF515780);
constexpr UINT kMaxContacts = 256;

}  // namespace

bool CReaderPageView::synthesisedFromTouch() {
  return (GetMessageExtraInfo() & kSignatureMask) == kTouchSignature;
}

void CReaderPageView::invalidate() {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CReaderPageView::captureInput() {
  if (m_hWnd) ::SetCapture(m_hWnd);
}

void CReaderPageView::releaseInput() {
  if (m_hWnd && ::GetCapture() == m_hWnd) ReleaseCapture();
}

bool CReaderPageView::holdsCapture() const { return m_hWnd && ::GetCapture() == m_hWnd; }

bool CReaderPageView::annotationInputActive() const {
  const CAnnotationControlBar* bar = m_pAnnotationBar.get();
  if (!m_AnnotationMode || !bar || !bar->GetSafeHwnd() || !::IsWindowVisible(bar->GetSafeHwnd())) return false;
  // A release the view never saw (outside it) does not keep the frame fixed.
  return !drawingContacts_.empty() || (mousePenDown_ && (::GetKeyState(VK_LBUTTON) & 0x8000) != 0);
}

int CReaderPageView::annotationBarWidth() const {
  const CAnnotationControlBar* bar = m_pAnnotationBar.get();
  RECT r{};
  if (!bar || !bar->GetSafeHwnd() || !::GetWindowRect(bar->GetSafeHwnd(), &r)) return 0;
  return r.right - r.left;
}

bool CReaderPageView::drawsWithPointer() const { return m_AnnotationMode && road_; }

void CReaderPageView::OnLButtonDown(UINT, CPoint point) {
  if (synthesisedFromTouch()) return;
  if (drawsWithPointer()) {
    // The pen lands on the page under the press.
    const int32_t page = pageAt(point.x, point.y);
    if (page >= 0) switchNotePage(page);
    // The stroke keeps to the note page it draws on, whatever page lies under the press.
    mouseStrokePage_ = page >= 0 && m_NoteArchive && page == m_NoteArchive->getPageIndex() ? page : -1;
    lastInPage_ = point;
    road_->onMouse(WM_LBUTTONDOWN, MAKELPARAM(point.x, point.y));
    mousePenDown_ = true;
    raiseAnnotationBar();
  } else if (!m_AnnotationMode && hasDocument()) {
    beginDrag(point.x, point.y);
  }
  Default();
}

void CReaderPageView::OnMouseMove(UINT, CPoint point) {
  if (synthesisedFromTouch()) return;
  if (drawsWithPointer()) {
    // Off its page a stroke stops; it goes on where the pointer comes back to the page.
    if (mousePenDown_ && mouseStrokePage_ >= 0) {
      if (pageAt(point.x, point.y) != mouseStrokePage_) {
        Default();
        return;
      }
      lastInPage_ = point;
    }
    road_->onMouse(WM_MOUSEMOVE, MAKELPARAM(point.x, point.y));
  } else if (!m_AnnotationMode) {
    dragTo(point.x, point.y);
  }
  Default();
}

void CReaderPageView::OnLButtonUp(UINT, CPoint point) {
  if (synthesisedFromTouch()) return;
  if (drawsWithPointer()) {
    // Lifted off its page, the stroke ends at its last point on the page.
    if (mousePenDown_ && mouseStrokePage_ >= 0 && pageAt(point.x, point.y) != mouseStrokePage_) point = lastInPage_;
    road_->onMouse(WM_LBUTTONUP, MAKELPARAM(point.x, point.y));
    mousePenDown_ = false;
    mouseStrokePage_ = -1;
    raiseAnnotationBar();
    // Released at once: the next press may be on another page.
    if (quillora::stroke::StrokeWorker* pen = road_->penWorker()) pen->ReleaseStroke(FALSE);
  } else if (!m_AnnotationMode && holdsCapture()) {
    endDrag();
  }
  Default();
}

void CReaderPageView::OnLButtonDblClk(UINT, CPoint point) {
  if (!m_AnnotationMode && hasDocument()) toggleFit(point.x, point.y);
  Default();
}

BOOL CReaderPageView::OnMouseWheel(UINT keys, short delta, CPoint screenPoint) {
  if (delta != 0 && hasDocument()) {
    if (keys == MK_CONTROL) {
      POINT p{screenPoint.x, screenPoint.y};
      ::ScreenToClient(m_hWnd, &p);
      motionState = kIdle;
      zoomAt(static_cast<float>(std::pow(1.1, delta / 120.0)), p.x, p.y);
      Invalidate(TRUE);
    } else {
      scrollStep(static_cast<float>(delta / 120.0));
    }
  }
  return static_cast<BOOL>(Default());
}

LRESULT CReaderPageView::OnTouch(WPARAM wParam, LPARAM lParam) {
  const platform_windows::TouchEntryPoints& touch =
      entryPoints_ ? *entryPoints_ : platform_windows::touchEntryPoints();
  const HTOUCHINPUT handle = reinterpret_cast<HTOUCHINPUT>(lParam);
  const UINT count = std::min<UINT>(LOWORD(wParam), kMaxContacts);
  std::vector<TOUCHINPUT> inputs(std::max<UINT>(count, 1));
  if (!touch.getTouchInputInfo(handle, count, inputs.data(), sizeof(TOUCHINPUT))) return 0;
  RECT window;
  GetWindowRect(&window);
  if (drawsWithPointer()) {
    // A first contact on another page takes the pen there; the road reads the contacts
    // itself (the handle stays open for it).
    for (UINT i = 0; i < count; ++i) {
      const TOUCHINPUT& in = inputs[i];
      const auto isDown = [&] {
        return std::find(drawingContacts_.begin(), drawingContacts_.end(), in.dwID) != drawingContacts_.end();
      };
      if ((in.dwFlags & TOUCHEVENTF_DOWN) && !isDown()) {
        const int32_t page = pageAt(in.x / 100 - window.left, in.y / 100 - window.top);
        if (page >= 0) switchNotePage(page);
        // More contacts than a message holds are lifts the view never saw.
        if (drawingContacts_.size() >= kMaxContacts) drawingContacts_.clear();
        drawingContacts_.push_back(in.dwID);
      }
      if (in.dwFlags & TOUCHEVENTF_UP) {
        drawingContacts_.erase(std::remove(drawingContacts_.begin(), drawingContacts_.end(), in.dwID),
                               drawingContacts_.end());
      }
    }
    return road_->onTouch(wParam, lParam);
  }
  for (UINT i = count; i-- > 0;) {
    const TOUCHINPUT& in = inputs[i];
    const float x = in.x / 100.0f - static_cast<float>(window.left);
    const float y = in.y / 100.0f - static_cast<float>(window.top);
    if (in.dwFlags & TOUCHEVENTF_DOWN) touchDown(in.dwID, x, y);
    if (in.dwFlags & TOUCHEVENTF_MOVE) touchMove(in.dwID, x, y);
    if (in.dwFlags & TOUCHEVENTF_UP) touchUp(in.dwID);
  }
  touch.closeTouchInputHandle(handle);
  return 0;
}

}  // namespace reader
