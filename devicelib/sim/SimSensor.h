#pragma once
// The firmware model behind one simulated interface. It reads the host's output reports
// as the wire describes them (report id 1, last-fragment flag, length 1..61), checks each
// packet's CRC and answers text commands from its script with the same packet id.
#include <cstdint>
#include <string>
#include <vector>

#include "devicelib/sim/SimScript.h"
#include "devicelib/sim/SimWireLog.h"

namespace qm8_hid_library {

using SimReport = std::vector<uint8_t>;  // one 64-byte input report

class SimSensor {
 public:
  static constexpr size_t kReportBytes = 64;

  // The log, if any, outlives the sensor.
  SimSensor(SimScript script, SimWireLog* log);

  // One output report from the host, at a time since the device was opened; returns the
  // input reports of any answer.
  std::vector<SimReport> OnOutputReport(const uint8_t* report, size_t length, uint64_t elapsedMs = 0);
  // The timed reports whose time has come, and the streams instant mode asks for.
  std::vector<SimReport> Due(uint64_t elapsedMs);
  uint32_t InstantMask() const { return instantMask_; }

  const SimScript& Script() const { return script_; }
  // A line of the simulated device's own in the log (an unplug, a replug).
  void Note(const std::string& line) {
    if (log_) log_->Line(line);
  }

  // A packet cut into short input fragments: kind 0, the last one kind 1; long
  // fragments are kinds 0x80 and 0x81.
  static std::vector<SimReport> Fragment(const std::vector<uint8_t>& packet, bool longPacket = false);

  // With "stamp_ticks" in the script, the clock whose low 16 bits each streamed packet
  // carries in its tick word when it leaves; a program reading the same clock sees how
  // long the packet took to reach it.
  using StampClock = uint16_t (*)();
  void SetStampClock(StampClock clock) { stampClock_ = clock; }
  // How long a reader may wait between looks, so that streams leave on time.
  uint32_t NapMs() const { return napMs_; }

 private:
  void OnPacket(std::vector<SimReport>& out, uint64_t elapsedMs);
  void OnInstantMode(const std::string& settings, uint64_t elapsedMs);
  std::vector<SimReport> Send(const std::vector<uint8_t>& packet, bool longPacket = false);

  SimScript script_;
  SimWireLog* log_;  // not owned
  std::vector<uint8_t> incoming_;
  size_t nextTimed_ = 0;
  // Instant mode: the kinds asked for, until the time runs out unless renewed.
  uint32_t instantMask_ = 0;
  uint64_t instantUntilMs_ = 0;
  std::vector<uint64_t> nextStreamMs_;
  StampClock stampClock_ = nullptr;
  uint32_t napMs_ = 10;
};

}  // namespace qm8_hid_library
