// Which main library a launcher loads. The host publishes a path in its state memory, but
// any process that makes that memory first could publish one: only a library in the
// launcher's own folder is taken.
#pragma once

#include "os/Utf16.h"

namespace launcher {

struct LibraryChoice {
  quillora::os::Utf16String path;
  bool published = false;  // false: the published text was refused or absent
};

constexpr size_t kPublishedPathUnits = 1026;  // the field in the state memory, terminator included

// ownFolder ends with a backslash. published: the text at the field (it may lack a
// terminator; only kPublishedPathUnits units are read), or null. The published path is
// taken when it names a file directly in ownFolder (compared ignoring ASCII case);
// otherwise ownFolder + "Quillora.dll".
LibraryChoice chooseLibraryPath(quillora::os::Utf16View ownFolder, const quillora::os::Utf16Char* published);

}  // namespace launcher
