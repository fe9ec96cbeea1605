/*
 * Takes the process ids from the numeric entry names in /proc, while the foreground id is simply
 * the value last stored, 0 at the start.
 */
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "devicelib/sys/Qm8Processes.h"

namespace qm8_hid_library {

namespace {
std::atomic<uint32_t> foreground{0};
}

uint32_t Qm8CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

bool Qm8RunningProcessIds(std::vector<uint32_t>& ids) {
  ids.clear();
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    unsigned long id = std::strtoul(entry->d_name, &end, 10);
    // The whole name must be a number: "1234" is kept, "self" is not.
    if (end != entry->d_name && *end == '\0') ids.push_back(static_cast<uint32_t>(id));
  }
  closedir(proc);
  return !ids.empty();
}

uint32_t Qm8ForegroundProcessId() { return foreground.load(); }
void Qm8SetForegroundProcessId(uint32_t id) { foreground.store(id); }

}  // namespace qm8_hid_library
