/*
 * Shows a borderless topmost window and paints it in equal vertical bars, giving screen capture
 * known colours to read. The constructor makes the window, ties it to the object through its user
 * data, and pumps messages for about half a second so that it is on the screen on return. Painting
 * happens in the window procedure, on the thread that made the window and dispatches its messages.
 */
#include "platform_windows/avirecord/TestBars.h"

namespace quillora::record::fake {

BarsWindow::BarsWindow(RECT rect, std::vector<COLORREF> colours) : colours_(std::move(colours)) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = &BarsWindow::proc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QuilloraTestBars";
  RegisterClassW(&windowClass);  // a second window finds it registered
  hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"QuilloraTestBars", L"", WS_POPUP | WS_VISIBLE,
                          rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                          windowClass.hInstance, this);
  // Messages sent during creation find no object in the user data and paint no bars, so the window
  // is invalidated and painted again once the pointer is set.
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  InvalidateRect(hwnd_, nullptr, TRUE);
  UpdateWindow(hwnd_);
  // Let the X server show it before anything reads the screen.
  const DWORD until = GetTickCount() + 500;
  MSG message;
  while (GetTickCount() < until) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(10);
  }
}

BarsWindow::~BarsWindow() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
}

LRESULT CALLBACK BarsWindow::proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Claiming the background as erased avoids a fill before the bars, which cover the whole client
  // area.
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PAINT) {
    auto* self = reinterpret_cast<BarsWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    if (self != nullptr && !self->colours_.empty()) {
      const LONG count = static_cast<LONG>(self->colours_.size());
      for (LONG i = 0; i < count; ++i) {
        // Neighbouring bars share the same computed edge, so rounding leaves no gap: three bars
        // over 100 pixels span 0 to 33, 33 to 66 and 66 to 100.
        RECT bar = {client.right * i / count, 0, client.right * (i + 1) / count, client.bottom};
        HBRUSH brush = CreateSolidBrush(self->colours_[static_cast<size_t>(i)]);
        FillRect(dc, &bar, brush);
        DeleteObject(brush);
      }
    }
    EndPaint(hwnd, &paint);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace quillora::record::fake
