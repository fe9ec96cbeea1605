// Messages from the host to the board's windows, sent with a bound: a board that hangs
// must not hang every later launch with it.
#pragma once

#include <windows.h>

namespace host {

constexpr UINT kSendPatienceMs = 5000;

// SendMessageW to a window that still exists, given up (0, traced) when its thread is
// hung or has not answered within kSendPatienceMs.
LRESULT sendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace host
