// The presenter's answer on the board's confirm box about a new phone: the box posts its
// Yes and its going away to the board's main window as host::kQuestionYes and
// host::kQuestionClosed, each with the phone's address and the question's number, and the
// main window passes them on unchanged to the remote server's window (a process of its
// own, found by its class).
#pragma once

#include <windows.h>

namespace main {

// Whether message was one of the answers; it is then passed on.
bool relayPhoneApproval(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace main
