// Messages whose wParam or lParam point into this process. Any process can send or post
// one of our windows such a message with values of its choosing, and nothing in a sent
// message names the sender's process; what this process's own threads are sending right
// now is known only here. So such a message goes out through sendInProcess, and its
// handler reads the pointers only when sentInProcess finds that very send under way.
#pragma once

#include <windows.h>

namespace main {

// SendMessageW, the send noted for its handler while it is under way.
LRESULT sendInProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Inside the handler of window: whether this message with these values is a send of
// sendInProcess under way, from this very thread or sent (not posted) from another
// thread of this process.
bool sentInProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace main
