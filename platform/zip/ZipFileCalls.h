// minizip's file calls on the file layer, shared by the archive writers and readers.
#pragma once

#include <minizip/ioapi.h>

#include "os/FileSystem.h"

namespace quillora::zip {

// The opaque pointer of the calls is a Context, the "file name" a Utf16String. A failed
// write is noted in the context and otherwise taken as done: minizip leaks memory on
// some of its own failure paths, so it is never shown one and the caller looks at the
// context instead.
struct Context {
  os::FileSystem* files;  // not owned
  bool writeFailed = false;
};

zlib_filefunc64_def callsOn(Context& context);

}  // namespace quillora::zip
