/*
 * Cuts a packet into 61-byte slices and hands each to the sink in order, until the last slice or
 * the first refused write.
 */
#include "devicelib/wire/ReportWriter.h"

#include <cstring>

namespace qm8_hid_library {

bool WritePacket(const uint8_t* packet, size_t length, ReportSink& sink) {
  if (packet == nullptr || length == 0) return false;
  uint8_t report[kReportBytes];
  size_t at = 0;
  while (true) {
    const size_t rest = length - at;
    // Equality counts as last: 61 bytes make one report, 62 make two.
    const bool last = rest <= kReportPayloadBytes;
    const size_t take = last ? rest : kReportPayloadBytes;
    std::memset(report, 0, sizeof report);
    report[0] = 1;
    report[1] = last ? 1 : 0;
    report[2] = static_cast<uint8_t>(take);
    std::memcpy(report + 3, packet + at, take);
    if (!sink.WriteReport(report)) return false;
    at += take;
    if (last) return true;
  }
}

}  // namespace qm8_hid_library
