/*
 * Turns reports into hex text and stores lines under one lock, in memory first and then in the
 * file if one is named.
 */
#include "devicelib/sim/SimWireLog.h"

#include <cstdio>

namespace qm8_hid_library {

void SimWireLog::Report(const char* direction, const uint8_t* bytes, size_t length) {
  std::string line = direction;
  // Room for a space, two hex digits and the terminator: byte 0x0a becomes " 0a".
  char hex[4];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(hex, sizeof hex, " %02x", bytes[i]);
    line += hex;
  }
  Line(line);
}

void SimWireLog::Line(const std::string& line) {
  std::lock_guard<std::mutex> hold(lock_);
  lines_.push_back(line);
  if (file_.empty()) return;
  if (FILE* f = std::fopen(file_.c_str(), "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::vector<std::string> SimWireLog::Lines() const {
  std::lock_guard<std::mutex> hold(lock_);
  return lines_;
}

}  // namespace qm8_hid_library
