/*
 * Keeps a control bar over an ordinary frame window: both constructors put the base bar into
 * windowed mode, create() makes its popup, and followFrame() hands a non-empty frame rectangle to
 * the base's placement.
 */
#include "main/view/CMainWindowControlBar.h"

#include <algorithm>
#include <utility>

namespace main {
namespace view {

CMainWindowControlBar::CMainWindowControlBar(Listener* listener, float heightRatio)
    : CMainControlBar(listener, heightRatio) {
  setWindowed();
}

CMainWindowControlBar::CMainWindowControlBar(Listener* listener, float heightRatio,
                                             std::unique_ptr<quillora::view::controlbar::BarServices> services)
    : CMainControlBar(listener, heightRatio, std::move(services)) {
  setWindowed();
}

BOOL CMainWindowControlBar::create(CWnd* owner) {
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr);
  // Without WS_EX_TOPMOST; the 1 x 1 rectangle is a placeholder until followFrame() supplies the
  // real one.
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, windowClass, L"", WS_POPUP | WS_VISIBLE,
                  CRect(0, 0, 1, 1), owner, 0);
}

void CMainWindowControlBar::followFrame(int32_t x, int32_t y, int32_t width, int32_t height, float scale) {
  if (width <= 0 || height <= 0) return;
  // The cast drops the fraction: 1000 x 600 at scale 0.1 gives 60 rows.
  place(x, y, width, height, static_cast<int32_t>(static_cast<float>(std::min(width, height)) * scale));
}

}  // namespace view
}  // namespace main
