#pragma once
// The simulated sensor's script: one rule per line (see README.md in this folder).
#include <cstdint>
#include <string>
#include <vector>

namespace qm8_hid_library {

// Answer packet types.
constexpr uint16_t kSimRsp = 0x008;
constexpr uint16_t kSimRsc = 0x009;
constexpr uint16_t kSimRse = 0x00A;
constexpr size_t kSimTextMax = 499;

struct SimAnswer {
  uint16_t type;      // kSimRsp, kSimRsc or kSimRse
  uint16_t partCode;  // bits 12..15 of the packet word: 0x1 main, 0x2 cam1, 0x4 cam2, 0xA cam1-1, 0xC cam2-1
  std::string text;
};

struct SimTimedReport {
  uint64_t atMs;                // from the opening of the device
  std::vector<uint8_t> report;  // one whole input report (raw), or
  std::vector<uint8_t> packet;  // a packet the sensor fragments itself
  std::vector<uint8_t> data;    // the data block behind a long data packet (IRD, ITD, PRV)
  bool longPacket = false;
};

struct SimRule {
  std::string command;
  std::vector<SimAnswer> answers;    // in script order
  std::vector<SimTimedReport> data;  // long data packets sent after the answers, in order
};

// A packet sent again and again while instant mode asks for its kind.
struct SimStream {
  uint64_t everyMs;
  uint32_t maskBit;  // the instant-mode letter's bit: M 0x01, O 0x10, T 0x20
  std::vector<uint8_t> packet;
};

// A display monitor the library sees in place of the system's (the test DLL only).
struct SimMonitor {
  int32_t left, top, right, bottom;
  bool primary;
};

struct SimScript {
  std::vector<SimRule> rules;
  std::vector<SimStream> streams;
  std::vector<SimTimedReport> timed;  // sorted by time
  int64_t unplugAtMs = -1;
  int64_t replugAfterMs = -1;  // after the unplug; the device is then new, once
  // The unplug and the replug when the run asks for them (SimHidPort::SetRequestCheck).
  bool unplugOnRequest = false;
  bool replugOnRequest = false;
  bool stallWrites = false;
  uint32_t failWrites = 0;
  uint32_t failReads = 0;
  uint8_t feature10 = 1;
  // The answers to the three queries.
  uint16_t firmwareKind = 1;
  uint16_t model = 1;
  uint16_t nvVersion = 1;
  uint16_t minor = 0;
  uint16_t major = 1;
  std::string date = "Jan 01 2026";  // 11 characters on the wire
  std::string time = "00:00:00";     // 8
  std::vector<SimMonitor> monitors;  // empty: the system's
  // Streamed packets carry their send time in the tick word (SimSensor::SetStampClock).
  bool stampTicks = false;
};

struct SimTouchPoint {
  uint16_t x, y, width, height, status;
};
constexpr size_t kSimTouchPointsMax = 50;  // what one short packet holds

// False with "line N: why" in error for a line that is not a rule; nothing half-read is kept.
bool ParseSimScript(const std::string& text, SimScript& script, std::string& error);
bool LoadSimScript(const std::string& file, SimScript& script, std::string& error);

// The sensor's own packet building, from the wire description.
uint16_t SimCrc(const uint8_t* bytes, size_t length);
std::vector<uint8_t> SimAnswerPacket(const SimAnswer& answer, uint8_t packetId);
std::vector<uint8_t> SimMessagePacket(uint16_t partCode, const std::string& tag, const std::string& text);
std::vector<uint8_t> SimTouchPacket(uint16_t guessObjects, const std::vector<SimTouchPoint>& points);
struct SimGesture {
  uint8_t groupId, type;
  uint16_t feasibleGestureMask, x, y, width, height;
  float zoom;
  std::string message;
};
std::vector<uint8_t> SimGesturePacket(const SimGesture& gesture);
// The head of a long data packet: an image line's chunk (IRD, or ITD for the threshold
// line) or a picture row (PRV).
// The data block follows it as a fragment run of its own.
std::vector<uint8_t> SimLineHead(uint16_t partCode, uint16_t dataLength, uint16_t lineLength, uint16_t offset,
                                 bool thresholdLine = false);
std::vector<uint8_t> SimPictureRowHead(uint16_t partCode, uint16_t width, uint16_t height, int16_t row);
// A short packet's tick word set, and its CRC made again.
void SimSetTick(std::vector<uint8_t>& packet, uint16_t tick);
// The answer to a firmware-kind (0x104), short-version (0x105) or version (0x000) query
// of the given part; empty for any other type.
std::vector<uint8_t> SimQueryAnswer(const SimScript& script, uint16_t type, uint16_t partCode);

}  // namespace qm8_hid_library
