// Feeds arbitrary bytes to the branding-file reader and applies what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "launchers/args/LauncherIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const launcher::LauncherIni ini = launcher::parseLauncherIni(data, size);
  for (size_t i = 0; i < ini.aliases.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      if (ini.aliases[i].first == ini.aliases[j].first) std::abort();  // one entry per key
    }
  }
  launcher::applyAliases(ini.homePage, ini);
  return 0;
}
