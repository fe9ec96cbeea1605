/*
 * Switches the cameras to detection, waits fixed spans for their IRD and ITD blocks, and files
 * them as hex text in the unit records. The device's callbacks only store blocks in records; no
 * arrival shortens a wait. When a wait expires, onWaitOver chooses between the sub-camera round,
 * one extra wait and the end. finish() then writes the texts and asks for the next stage.
 */
#include "main/qm8_report/stages/CQm8ReportDetectionObject.h"

#include "main/qm8_report/stages/SensorNames.h"

namespace main::qm8_report {

namespace {
constexpr int kDetectionWaitMs = 4000;
constexpr int kSecondChanceMs = 3000;

// Gives two lowercase digits per byte, high half first and leading zeros kept: the bytes 0x0a,
// 0xf3 become "0af3".
CString hexText(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return CString::fromUtf8(text);
}
}  // namespace

int CQm8ReportDetectionObject::start() {
  if (started) return 0;
  started = 1;
  subPhase = 0;
  records.assign(data->units.size(), _DetectionData{});
  for (auto& unit : data->units) {
    unit->detection.Empty();
    unit->threshold.Empty();
  }
  // The view report first: lines that come before it is on are lost.
  device->SetReportView(true);
  sendOnly("cam1/mode=detection");
  sendOnly("cam2/mode=detection");
  secondChance = 0;
  notify->startWait(kDetectionWaitMs);
  return 1;
}

// An empty block still counts as an answer, since the flag is set whatever the length, and a
// repeated block replaces the earlier one. Names outside the records sized in start() are dropped.
void CQm8ReportDetectionObject::keepBlock(const char* name, int16_t length, const uint8_t* block, bool ird) {
  const int i = unitIndexOfName(name);
  if (i < 0 || static_cast<size_t>(i) >= records.size() || length < 0 || (length > 0 && !block)) return;
  _DetectionData& record = records[static_cast<size_t>(i)];
  std::vector<uint8_t>& target = ird ? record.ird : record.itd;
  target.assign(block, block + length);
  (ird ? record.hasIrd : record.hasItd) = true;
  record.length = length;
}

void CQm8ReportDetectionObject::OnIRD(const qm8::Qm8DeviceInfo*, uint16_t, const char* name, int32_t, int16_t length,
                                      const uint8_t* block) {
  keepBlock(name, length, block, true);
}

void CQm8ReportDetectionObject::OnITD(const qm8::Qm8DeviceInfo*, uint16_t, const char* name, int32_t, int16_t length,
                                      const uint8_t* block) {
  keepBlock(name, length, block, false);
}

bool CQm8ReportDetectionObject::unitDone(size_t i) const {
  if (i >= data->units.size() || data->units[i]->absent) return true;
  return i < records.size() && records[i].hasIrd && records[i].hasItd;
}

void CQm8ReportDetectionObject::onWaitOver() {
  // Main cameras that answer only during the second chance still get their sub round. That chance
  // is given once for both rounds, so the longest stage is 4000 + 3000 + 4000 ms.
  if (data->units.size() >= 3 && subPhase == 0 && unitDone(0) && unitDone(1)) {
    subPhase = 1;
    sendOnly("cam1/sub/mode=detection");
    sendOnly("cam2/sub/mode=detection");
    notify->appendLog(CString(L"Check Sub Detection ...\r\n"));
    notify->startWait(kDetectionWaitMs);
    return;
  }
  bool complete = true;
  for (size_t i = 0; i < records.size(); ++i) complete = complete && unitDone(i);
  if (!complete && secondChance == 0) {
    secondChance = 1;
    notify->startWait(kSecondChanceMs);
    return;
  }
  finish();
}

void CQm8ReportDetectionObject::finish() {
  endWait();
  sendOnly("cam1/mode=detection");
  sendOnly("cam2/mode=detection");
  device->SetReportView(false);
  notify->appendLog(CString(L"Detection ... OK\r\n"));
  for (size_t i = 0; i < records.size() && i < data->units.size(); ++i) {
    _CMSensorDataGroup& unit = *data->units[i];
    // Without a block the text stays empty, as start() left it.
    if (records[i].hasIrd) unit.detection = hexText(records[i].ird);
    if (records[i].hasItd) unit.threshold = hexText(records[i].itd);
  }
  notify->nextStage(1);
}

}  // namespace main::qm8_report
