/*
 * Turns hex text into reports, runs them through a codec and logs what comes back through the
 * notify. RecordingNotify writes each callback into one ordered event list, so a test can check
 * order as well as content, and it copies records because the codec's own is valid only during the
 * call. A test fills pending with the packet ids it awaits; OnAnswered takes the id out again, so
 * a second answer with that id counts as not awaited.
 */
#pragma once
// Feeding hex report streams to the codec and recording what reaches its notify.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "devicelib/wire/CMmPkt.h"

namespace qm8_hid_library {

// Takes two digits per byte; an odd last digit is dropped.
inline std::vector<uint8_t> fromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

inline std::string toHex(const uint8_t* data, size_t length) {
  std::string hex;
  char two[3];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", data[i]);
    hex += two;
  }
  return hex;
}

// Each hex text is the start of one 64-byte input report (id, kind, count, data); the rest
// of the report is zero.
inline void feedReports(CMmPkt& codec, const std::vector<std::string>& reports) {
  for (const std::string& hex : reports) {
    std::vector<uint8_t> report = fromHex(hex);
    report.resize(64, 0);
    codec.OnReport(report.data(), report.size());
  }
}

struct SeenRecord {
  uint16_t kind;
  uint16_t tick;
  std::string name;
  uint16_t size;
  std::vector<uint8_t> payload;  // size - 14 bytes
  bool awaited;
};

class RecordingNotify : public CMmPkt::IMmPktNotify {
 public:
  bool IsAwaited(uint8_t packetId) override {
    events.push_back("asked " + std::to_string(packetId));
    return pending.count(packetId) != 0;
  }
  void OnAnswered(uint8_t packetId) override {
    events.push_back("answered " + std::to_string(packetId));
    pending.erase(packetId);
  }
  void OnPacketWord(uint16_t packetWord) override {
    char text[16];
    std::snprintf(text, sizeof text, "word %04x", packetWord);
    events.push_back(text);
  }
  void OnPacket(const MmPacket& record, bool awaited) override {
    // A name may fill its whole field without a NUL, so its length is bounded by the field.
    SeenRecord seen{record.kind, record.tick, std::string(record.name, strnlen(record.name, sizeof record.name)),
                    record.size, {},          awaited};
    // Keeps the subtraction from wrapping and the copy inside the record; a size out of range
    // leaves the payload empty.
    if (record.size >= kMmHeadBytes && record.size <= kMmPacketBytes)
      seen.payload.assign(record.payload, record.payload + (record.size - kMmHeadBytes));
    records.push_back(seen);
    events.push_back("record " + seen.name);
  }
  void OnFirmwareKind(uint16_t partBits, uint16_t value) override {
    char text[32];
    std::snprintf(text, sizeof text, "firmware %04x %04x", partBits, value);
    events.push_back(text);
  }

  std::set<uint8_t> pending;
  std::vector<SeenRecord> records;
  std::vector<std::string> events;
};

}  // namespace qm8_hid_library
