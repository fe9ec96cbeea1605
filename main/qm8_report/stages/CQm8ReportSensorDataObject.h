// Stage 2: every stored value of every camera and of the main part, read item by item with
// "get_nv=": the admin items counting down from -1, then the ordinary ones up from 0.
// Every unit ends, whatever the sensor does: an absent or silent unit, or one that never
// ends its list, hands over to the next.
#pragma once

#include <cstdint>

#include "main/qm8_report/stages/CQm8ReportObject.h"

namespace main::qm8_report {

class CQm8ReportSensorDataObject : public CQm8ReportObject {
 public:
  // Items read of one unit in one phase before the walk moves on.
  static constexpr int kItemLimit = 4096;

  using CQm8ReportObject::CQm8ReportObject;

  int start() override;
  void onWaitOver() override;
  void OnRSP(const qm8::Qm8DeviceInfo* dev, uint16_t tick, const char* name, int32_t id, int32_t final,
             const char* text) override;

 private:
  void askAdmin(int u);
  void askNext();
  void endReply(const char* name, int i, const char* text);
  void endOfList();
  void nextUnit();
  void storePair(int i, const char* text, const std::string& key, const std::string& value);

  int nvIndex = -1;
  uint8_t adminPhase = 0;
  int unit = 4;
  int items = 0;  // asked in this unit and phase
  bool done = false;
};

}  // namespace main::qm8_report
