#pragma once
// The firmware model behind one simulated interface. It reads the host's output reports
// as the wire describes them (report id 1, last-fragment flag, length 1..61), checks each
// packet's CRC and answers text commands from its script with the same packet id.
#include <cstdint>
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

  // One output report from the host; returns the input reports of any answer.
  std::vector<SimReport> OnOutputReport(const uint8_t* report, size_t length);
  // The timed reports whose time has come since the device was opened.
  std::vector<SimReport> Due(uint64_t elapsedMs);

  const SimScript& Script() const { return script_; }

  // A packet cut into short input fragments: kind 0, the last one kind 1.
  static std::vector<SimReport> Fragment(const std::vector<uint8_t>& packet);

 private:
  void OnPacket(std::vector<SimReport>& out);
  std::vector<SimReport> Send(const std::vector<uint8_t>& packet);

  SimScript script_;
  SimWireLog* log_;  // not owned
  std::vector<uint8_t> incoming_;
  size_t nextTimed_ = 0;
};

}  // namespace qm8_hid_library
