// Feeds arbitrary published texts (two bytes a unit, any length, no terminator needed up
// to the field's size) to the library choice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "launchers/args/LibraryPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::os::Utf16String field(launcher::kPublishedPathUnits, 0);
  for (size_t i = 0; i + 1 < size && i / 2 < field.size(); i += 2) {
    field[i / 2] = static_cast<quillora::os::Utf16Char>(data[i] | (data[i + 1] << 8));
  }
  const quillora::os::Utf16String own = quillora::os::utf8ToUtf16("C:\\Q\\");
  const launcher::LibraryChoice choice = launcher::chooseLibraryPath(own, field.data());
  // Whatever was taken lies directly in the own folder (compared ignoring case).
  if (choice.path.find_last_of(static_cast<quillora::os::Utf16Char>(u'\\')) != own.size() - 1) std::abort();
  if (choice.path.size() >= launcher::kPublishedPathUnits) std::abort();
  return 0;
}
