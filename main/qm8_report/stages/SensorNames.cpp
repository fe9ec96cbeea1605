/*
 * Reads unit numbers out of record names by fixed character positions, and builds command prefixes
 * and picture stems from a unit number, where parity picks camera 1 or 2 and 2 or more means a
 * sub-camera.
 */
#include "main/qm8_report/stages/SensorNames.h"

#include <cstring>

namespace main::qm8_report {

namespace {
// Names are a tag of three letters and at most "1-1": anything longer is not looked at.
constexpr size_t kNameLimit = 16;
}  // namespace

int unitIndexOfName(const char* name) {
  if (!name) return -1;
  // Bounded, so a name without a terminator is read for 16 characters at most.
  const size_t length = strnlen(name, kNameLimit);
  if (length < 4) return -1;
  const int c = name[3] - '0';
  if (c != 1 && c != 2) return -1;
  if (length == 4) return c - 1;
  // "RSE2-1" gives 2 + 1 = 3, where "RSE2" gave 2 - 1 = 1.
  if (length == 6 && name[4] == '-' && name[5] == '1') return c + 1;
  return -1;
}

std::string unitPrefix(int unit) {
  if (unit < 0 || unit >= kUnitCount) return "";
  std::string prefix = unit % 2 == 0 ? "cam1/" : "cam2/";
  if (unit >= 2) prefix += "sub/";
  return prefix;
}

std::string cameraStem(int unit) {
  std::string stem = unit % 2 == 0 ? "cam1" : "cam2";
  if (unit == 2 || unit == 3) stem += "-1";
  return stem;
}

bool nameHolds(const char* name, const char* tag) {
  if (!name) return false;
  // The search runs on a bounded copy, since find needs a known length.
  const std::string bounded(name, strnlen(name, kNameLimit));
  return bounded.find(tag) != std::string::npos;
}

bool startsWith(const char* text, const char* prefix) { return text && strncmp(text, prefix, strlen(prefix)) == 0; }

}  // namespace main::qm8_report
