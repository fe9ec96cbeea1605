// The menu entries and launcher modes whose window or mode is not built yet. Choosing one
// shows the notice "<its name> is not available in this version." and changes nothing
// else: the page view stays open. The work that builds one takes its row out of the
// table in NotBuiltYet.cpp and its check out of the caller.
#pragma once

#include <cstdint>

#include "classlib/CString.h"

namespace main {
namespace view {

enum class NotBuilt : int32_t {
  kRecorder,        // the recorder launcher's mode
};

// The entry's row is in the table.
bool isNotBuiltYet(NotBuilt entry);

// The notice of the entry, from the language packs.
CString notBuiltText(NotBuilt entry);

// For an entry not built yet: asks the main window's advice for its notice and returns
// true. Else false, and the caller opens the window.
bool noticeIfNotBuiltYet(NotBuilt entry);

}  // namespace view
}  // namespace main
