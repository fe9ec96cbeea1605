#include "main/view/CPageEditWindow.h"

#include <cstdint>

namespace main {
namespace view {

LRESULT CPageEditWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_SIZE) return CPageEdit::WindowProc(message, wParam, lParam);
  const int32_t cx = static_cast<int16_t>(LOWORD(lParam)), cy = static_cast<int16_t>(HIWORD(lParam));
  // A minimised frame keeps its page and bitmaps for the restore.
  if (cx <= 0 || cy <= 0) return CWnd::WindowProc(message, wParam, lParam);
  const LRESULT result = CPageEdit::WindowProc(message, wParam, lParam);
  road().relayout();
  return result;
}

}  // namespace view
}  // namespace main
