// A mode whose window is not built yet (the cast client, the remote server): a small
// window over the board that says so, handed to the host as the mode's window. The mode
// runs until the user closes it from its caption, or the host closes it.
#pragma once

#include <cstdint>

namespace main {

enum class NoticeMode : int32_t { kCastClient, kRemoteServer };

// 1 after the window ran, 0 when it could not be made.
int32_t runNoticeMode(NoticeMode mode);

}  // namespace main
