// Whether the button message a window handles now is the user's own press of the left
// button (a mouse, or a pen or touch the system turns into one): the system marks the
// button down for the thread as it hands such input over. A message another program
// posts or sends the window is no press: the button state stays up, or it arrives as a
// send. Only inside the handler of that message.
#pragma once

namespace main {

bool isUsersPress();

}  // namespace main
