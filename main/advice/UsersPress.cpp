/*
 * Accepts a message only if no other thread sent it and the left button is down.
 */
#include "main/advice/UsersPress.h"

#include <windows.h>

namespace main {

bool isUsersPress() { return !InSendMessage() && (GetKeyState(VK_LBUTTON) & 0x8000) != 0; }

}  // namespace main
