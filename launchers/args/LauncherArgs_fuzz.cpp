// Feeds arbitrary UTF-16 command lines (two bytes a unit) to both launchers' parsers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "launchers/args/LauncherArgs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  launcher::Utf16String line;
  for (size_t i = 0; i + 1 < size; i += 2) {
    line.push_back(static_cast<quillora::os::Utf16Char>(data[i] | (data[i + 1] << 8)));
  }
  for (bool recorder : {false, true}) {
    const launcher::LaunchArgs args = launcher::parseArg(line, recorder);
    if (args.modeFlag < 0 || args.modeFlag > (recorder ? 2 : 1)) std::abort();
    if (args.path.size() > line.size()) std::abort();
  }
  return 0;
}
