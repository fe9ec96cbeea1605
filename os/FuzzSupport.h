// What the fuzz targets share: a property check that names what failed before the
// fuzzer stops, and the memory folders an input file is read from. Fuzz code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"

// Stops the fuzzer with the failed property and its line; checked in every build, not
// only with assertions on.
#define check(condition)                                                             \
  do {                                                                               \
    if (!(condition)) {                                                              \
      std::fprintf(stderr, "property failed: %s (line %d)\n", #condition, __LINE__); \
      std::abort();                                                                  \
    }                                                                                \
  } while (0)

namespace quillora::os::testsupport {

// Makes the folders (parents first) and puts the input's bytes as the file at path.
inline void putFuzzInput(MemoryFileSystem& files, std::initializer_list<const char*> folders, const std::string& path,
                         const uint8_t* data, size_t size) {
  for (const char* folder : folders) files.putFolder(folder);
  files.put(path, std::vector<uint8_t>(data, data + size));
}

}  // namespace quillora::os::testsupport
