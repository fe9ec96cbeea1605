/*
 * Tracks the one command a stage is waiting on and turns timer expiries into re-sends or
 * onWaitOver. A non-empty pendingCommand marks a reply as awaited: send() sets it and endWait()
 * clears it. With none set, an expiry just ends a plain wait.
 */
#include "main/qm8_report/stages/CQm8ReportObject.h"

namespace main::qm8_report {

namespace {
constexpr int32_t kCommandTimeoutMs = 1000;
constexpr int kResendWaitMs = 1000;
constexpr int kSendsPerLife = 3;  // the first send and two re-sends
}  // namespace

void CQm8ReportObject::onTimer() {
  if (pendingCommand.empty()) {
    endWait();
    onWaitOver();
    return;
  }
  // The count is not reset between commands: expiries 1 and 2 re-send, the third gives up, and so
  // does each later one.
  retries += 1;
  if (retries < kSendsPerLife) {
    // The new id replaces the old one, so a late reply to an earlier send no longer matches.
    pendingId = device->SendCommand(pendingCommand.c_str(), true, kCommandTimeoutMs);
    notify->startWait(kResendWaitMs);
    return;
  }
  endWait();
  onWaitOver();
}

void CQm8ReportObject::send(const std::string& text, int ms) {
  pendingCommand = text;
  pendingId = device->SendCommand(text.c_str(), true, kCommandTimeoutMs);
  notify->startWait(ms);
}

void CQm8ReportObject::sendOnly(const char* text) { device->SendCommand(text, true, kCommandTimeoutMs); }

void CQm8ReportObject::endWait() {
  pendingCommand.clear();
  pendingId = -1;
  notify->stopWait();
}

// Needs i >= 0. An empty list asked for index 2 gains records 0, 1 and 2.
_CMSensorDataGroup& CQm8ReportObject::unitRecord(int i) {
  while (static_cast<int>(data->units.size()) <= i) {
    auto unit = std::make_unique<_CMSensorDataGroup>();
    unit->index = static_cast<int>(data->units.size());
    data->units.push_back(std::move(unit));
  }
  return *data->units[static_cast<size_t>(i)];
}

}  // namespace main::qm8_report
