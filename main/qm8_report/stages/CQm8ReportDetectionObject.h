// Stage 1: each camera's detection data (its IRD and ITD blocks), kept as hexadecimal
// text. Sub-cameras are switched to detection once both main cameras have answered.
#pragma once

#include <cstdint>
#include <vector>

#include "main/qm8_report/stages/CQm8ReportObject.h"

namespace main::qm8_report {

class CQm8ReportDetectionObject : public CQm8ReportObject {
 public:
  struct _DetectionData {
    std::vector<uint8_t> ird, itd;
    bool hasIrd = false, hasItd = false;
    int length = 0;  // of the block received last
  };

  using CQm8ReportObject::CQm8ReportObject;

  int start() override;
  void onWaitOver() override;
  void OnIRD(const qm8::Qm8DeviceInfo* dev, uint16_t tick, const char* name, int32_t camera, int16_t length,
             const uint8_t* block) override;
  void OnITD(const qm8::Qm8DeviceInfo* dev, uint16_t tick, const char* name, int32_t camera, int16_t length,
             const uint8_t* block) override;

 private:
  void keepBlock(const char* name, int16_t length, const uint8_t* block, bool ird);
  bool unitDone(size_t i) const;  // missing, absent, or both blocks in hand
  void finish();

  int subPhase = 0;
  int secondChance = 0;
  std::vector<_DetectionData> records;
};

}  // namespace main::qm8_report
