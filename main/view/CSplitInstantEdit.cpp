/*
 * Runs one pane with a note held in memory. create builds the store, channel and archive and then
 * the window, whose WM_CREATE hands them to the road and makes the bar. Input and painting go to
 * the road, which calls back through placePage and composeScreen for the page's place and the
 * finished picture. Bar calls go to the road, the archive or the parent listener. On WM_DESTROY
 * the bar goes before the road is shut down.
 */
#include "main/view/CSplitInstantEdit.h"

#include <algorithm>

#include "classlib/CProfile.h"
#include "platform/Log.h"

namespace main {
namespace view {

using quillora::Bytes;
using quillora::bitmap::wBitmap32;

CSplitInstantEdit::CSplitInstantEdit(float scale, const platform_windows::TouchEntryPoints& entryPoints)
    : scale_(scale),
      m_pageMarginFactor(scale * 0.16f),
      road_(this, AfxGetProfile().GetProfileInt(L"PalmSize", L"Use", 0) != 0 ? TRUE : FALSE, entryPoints) {}

CSplitInstantEdit::~CSplitInstantEdit() {
  // Destroyed here, while WindowProc is still this class's own, so that WM_DESTROY takes down the
  // bar and the road.
  if (GetSafeHwnd()) DestroyWindow();
  destroyBar();
}

BOOL CSplitInstantEdit::create(CWnd* group, quillora::dataspace::UserInfo* user, float scale, int32_t left, int32_t top,
                               int32_t right, int32_t bottom,
                               quillora::view::controlbar::ControlBar::Listener* parentListener) {
  scale_ = scale;
  parentListener_ = parentListener;
  // The note must exist before CreateEx, which sends WM_CREATE before it returns. A pane of 960 by
  // 1080 pixels gets a page of 96 by 108 mm.
  storage_ = new quillora::dataspace::StorageMemory(user, static_cast<float>(right - left) * 0.1f,
                                                    static_cast<float>(bottom - top) * 0.1f, 1.0f, 0, 0, 0, 0, 1, 0);
  channel_ = new quillora::dataspace::DirectBinaryIO(storage_);
  archive_ = new quillora::document::QuilloraArchive(channel_);
  const RECT area = {left, top, right, bottom};
  const CString className = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                                static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  return CreateEx(0, className, L"", WS_CHILD | WS_VISIBLE, area, group, 0);
}

LRESULT CSplitInstantEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // Returning -1 makes window creation fail, and neither road nor bar is started.
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      road_.onCreate(GetSafeHwnd(), archive_, channel_);
      createBar();
      return 0;
    case WM_DESTROY:
      CWnd::WindowProc(message, wParam, lParam);
      // Owned windows go before their owner, and the bar stops calling the pane first.
      destroyBar();
      road_.onDestroy();
      return 0;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      OnSize(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      return result;
    }
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_ERASEBKGND:
      // Claims the erase as done, so the white class brush does not flash; composeScreen fills the
      // whole screen itself.
      return TRUE;
    case WM_TOUCH:
      return road_.onTouch(wParam, lParam);
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
      return road_.onPointer(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      road_.onMouse(message, lParam);
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_SETCURSOR:
      SetCursor(road_.cursor());
      return TRUE;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

void CSplitInstantEdit::OnSize(int cx, int cy) {
  // A pane whose size changed after its page arrived needs its layers at the new size.
  if (cx > 0 && cy > 0) {
    wBitmap32* screen = road_.screenLayer();
    if (screen && (screen->width() != cx || screen->height() != cy)) road_.relayout();
  }
  if (!m_controlBar || !m_controlBar->GetSafeHwnd()) return;
  // The bar is a popup and is placed in screen coordinates, unlike the pane, which is a child of
  // the group.
  RECT window;
  GetWindowRect(&window);
  m_controlBar->setBounds(window.left, window.top, cx, cy);
}

void CSplitInstantEdit::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(GetSafeHwnd(), &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(&client);
  road_.paint(dc, client);
  EndPaint(GetSafeHwnd(), &paint);
}

void CSplitInstantEdit::createBar() {
  m_controlBar = std::make_unique<CSplitInstantControlBar>(this, scale_);
  if (!m_controlBar->create(this)) {
    quillora::logError(QX_HERE, "QX", "CSplitInstantEdit - no bar window");
    // The pane goes on without a bar, so users of m_controlBar must allow for null.
    m_controlBar.reset();
  }
}

void CSplitInstantEdit::destroyBar() {
  if (!m_controlBar) return;
  if (m_controlBar->GetSafeHwnd()) m_controlBar->DestroyWindow();
  // A bar with a window has already done this through its WM_DESTROY; this covers one without.
  road_.setListenerBar(nullptr);
  m_controlBar.reset();
}

// ---- Page and screen ----

DrawingViewRoad::Owner::Fit CSplitInstantEdit::placePage(int32_t clientW, int32_t clientH, float pageW, float pageH,
                                                         PagePlace* place) {
  (void)pageW, (void)pageH;
  // The page takes the full height and the width less two margins, whatever its own size. With a
  // factor of 0.0125 and a client of 960 by 1080, b is 13 (13.5 cut down) and the page is 934
  // wide, from 13 to 947. A client 26 wide leaves nothing and gives kEmpty.
  const int32_t b = pageMarginFor(clientH);
  if (clientW - 2 * b <= 0) return Fit::kEmpty;
  *place = PagePlace{b, 0, clientW - b, clientH, b, 0, clientW - 2 * b, clientH};
  return Fit::kPlaced;
}

bool CSplitInstantEdit::composeScreen(wBitmap32* screen, wBitmap32* pageLayer, int32_t* offset, bool* again) {
  (void)again;
  *offset = 0;
  const PagePlaceView place = road_.pagePlace();
  const int32_t w = screen->width();
  // Painted from back to front: desk, shadow, frame, paper, then the drawn layer.
  screen->FillRect(0, 0, w, screen->height(), kDeskColour);
  const int32_t x = place.left, y = place.top;
  drawShadow(screen, x, y, place.width, place.height, w / 700);
  // The frame: dark on the right and bottom, light on the left and top.
  screen->FillRect(x + place.width, y, 1, place.height, 0xFF555555u);
  screen->FillRect(x + 1, y + place.height, place.width, 1, 0xFF555555u);
  screen->FillRect(x - 1, y, 1, place.height, 0xFFAAAAAAu);
  screen->FillRect(x, y - 1, place.width, 1, 0xFFAAAAAAu);
  screen->FillRect(x, y, place.width, place.height, kPageColour);
  // Everything under the layer is opaque: the clear rows of the layer are not composited.
  if (pageLayer) wBitmap32::drawOverOpaque(pageLayer, screen, x, y, pageLayer->width(), pageLayer->height(), 0, 0);
  return true;
}

void CSplitInstantEdit::drawShadow(wBitmap32* target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t depth) {
  if (!target || w <= 0 || h <= 0) return;
  const int32_t d = std::max(depth, 0);
  const int32_t r = std::max(target->width() / 300, 1);
  constexpr uint32_t kInside = 0x40000000u;  // black at alpha 64, the darkest shadow
  target->blendRect(kInside, x + w, y + d, d, h);
  // Stops at x + w, where the right strip begins, so the corner is not blended twice.
  target->blendRect(kInside, x + d, y + h, w - d, d);
  for (int32_t i = 0; i < r; ++i) {
    // Rings fade outwards: for a target 960 wide, r is 3 and the alphas are 48, 32 and 16, all
    // below the 64 inside.
    const uint32_t colour = static_cast<uint32_t>(64 * (r - i) / (r + 1)) << 24;
    target->blendRect(colour, x + w + d + i, y + d - i, 1, h + 2 * i);
    // The extra pixel of width gives the ring's corner to this row; the column above ends one
    // pixel short of it.
    target->blendRect(colour, x + d - i, y + h + d + i, w + 2 * i + 1, 1);
  }
}

// ---- ControlBar::Listener ----

void CSplitInstantEdit::setControlBar(quillora::view::controlbar::ControlBar* bar) { road_.setListenerBar(bar); }

void CSplitInstantEdit::action(int32_t code) {
  if (code == 111) {
    road_.clearPage();
    return;
  }
  if (parentListener_) parentListener_->action(code);
}

void CSplitInstantEdit::toolChanged(const Bytes& toolId, const Bytes& lineInfo) {
  // An empty argument leaves that setting of the road as it is; the parent still gets both as they
  // came.
  if (lineInfo.size() > 0) road_.setLineInfo(lineInfo);
  if (toolId.size() > 0) road_.setTool(toolId);
  if (parentListener_) parentListener_->toolChanged(toolId, lineInfo);
}

void CSplitInstantEdit::saveToolsInfo(const Bytes& blob) {
  if (archive_) archive_->setToolsInfo(blob);
}

void CSplitInstantEdit::setInputMode(int32_t mode, BOOL apply) { road_.setInputMode(mode, apply); }

void CSplitInstantEdit::setScale(float palmSize) { road_.setScale(palmSize); }

int32_t CSplitInstantEdit::query(int32_t what) {
  const int32_t answer = road_.query(what);
  // A negative answer means the road has none, so the parent is asked; zero counts as an answer.
  if (answer >= 0) return answer;
  return parentListener_ ? parentListener_->query(what) : 0;
}

}  // namespace view
}  // namespace main
