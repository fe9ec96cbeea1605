// The presenter's answer on the board's confirm box about a new phone: the box posts its
// Yes and its going away to the board's main window, which passes them on to the remote
// server's window (a process of its own, found by its class).
#pragma once

#include <windows.h>

namespace main {

constexpr UINT kAllowPhone = 32880;
constexpr UINT kDenyPhone = 32881;

// Whether id was one of the answers; it is then passed on.
bool relayPhoneApproval(UINT id);

}  // namespace main
