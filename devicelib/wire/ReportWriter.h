#pragma once
// Fragmenting an outgoing packet into 64-byte output reports: report id 1, a last-fragment
// flag, the payload length (1..61) and the payload. Bytes behind the payload are zero, so
// no stale bytes of an earlier report leave the process.
#include <cstddef>
#include <cstdint>

namespace qm8_hid_library {

constexpr size_t kReportBytes = 64;
constexpr size_t kReportPayloadBytes = 61;

class ReportSink {
 public:
  // Writes one report; false stops the packet.
  virtual bool WriteReport(const uint8_t (&report)[kReportBytes]) = 0;

 protected:
  ~ReportSink() = default;
};

// Writes the packet as (length - 1) / 61 full reports with flag 0 and a last report with
// flag 1. False when the packet is empty or a write failed (no further report is written).
bool WritePacket(const uint8_t* packet, size_t length, ReportSink& sink);

}  // namespace qm8_hid_library
