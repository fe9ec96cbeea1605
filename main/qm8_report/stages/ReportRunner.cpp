/*
 * Drives a report run from button press to saved archive. It first asks each part for its firmware
 * version, then runs the picture, detection and sensor-data stages as objects that take over the
 * device's head sink, and finally collects system information and saves. Timer ticks go to the
 * version phase or to the current stage. A finished stage calls nextStage, which takes the head
 * back and posts a message, and runStage acts on that message. cleanUp restores the device and the
 * idle state after success or cancellation.
 */
#include "main/qm8_report/stages/ReportRunner.h"

#include <cstdarg>
#include <cstdio>

#include "main/qm8_report/stages/CQm8ReportDetectionObject.h"
#include "main/qm8_report/stages/CQm8ReportSensorDataObject.h"
#include "main/qm8_report/stages/CQm8ReportSideviewObject.h"
#include "main/qm8_report/stages/SensorNames.h"

namespace main::qm8_report {

namespace {
constexpr int kVersionWaitMs = 1000;
constexpr int kAsksPerPart = 3;
constexpr int kLastPart = 4;
constexpr int kLastStage = 4;
constexpr int32_t kCommandTimeoutMs = 1000;

CString formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
CString formatted(const char* format, ...) {
  // Longer text is cut to 63 characters; the date and time below need at most 20.
  char text[64];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return CString::fromAnsi(text);
}
}  // namespace

ReportRunner::~ReportRunner() = default;

void ReportRunner::resetData() { data = std::make_unique<_CMSensorData>(); }

void ReportRunner::ensureCommandReport() {
  if (!device->GetReportCommand()) device->SetReportCommand(true);
}

void ReportRunner::OnSaveSensorState() {
  if (running()) {
    endRun();
  } else {
    start();
  }
}

void ReportRunner::start() {
  resetData();
  workFolder = host->prepareWorkFolder();
  ensureCommandReport();
  host->showRunning();
  logText = CString(L"[Start]\r\n");
  host->showLog(logText);
  versionPhase = 1;
  // The head and versionPhase are set before the first query: OnVER must be reachable, and it
  // ignores versions outside this phase.
  savedNotify = device->head();
  headSaved = true;
  device->setHead(this);
  versionPart = 0;
  device->QueryFirmwareVersion(0);
  startWait(kVersionWaitMs);
}

void ReportRunner::OnVER(const qm8::Qm8DeviceInfo*, uint16_t, const char* name, const qm8::Qm80VersionRecord* version) {
  // Only the version phase takes versions: a late reply must not start the stages again.
  if (versionPhase != 1 || !version) return;
  const int i = unitIndexOfName(name);
  CString *nv, *text, *model, *datetime;
  // The reply's name, not versionPart, decides where the values go; a name without a unit index
  // means the main part.
  if (i < 0) {
    nv = &data->nv, text = &data->version, model = &data->model, datetime = &data->datetime;
  } else {
    while (static_cast<int>(data->units.size()) <= i) {
      auto unit = std::make_unique<_CMSensorDataGroup>();
      unit->index = static_cast<int>(data->units.size());
      data->units.push_back(std::move(unit));
    }
    _CMSensorDataGroup& unit = *data->units[static_cast<size_t>(i)];
    nv = &unit.nv, text = &unit.version, model = &unit.model, datetime = &unit.datetime;
  }
  // The record's fields are signed 16-bit values, widened with their sign.
  *nv = formatted("%d", static_cast<int>(static_cast<int16_t>(version->nvVersion)));
  *text = formatted("%x.%x", static_cast<unsigned>(static_cast<int>(static_cast<int16_t>(version->major))),
                    static_cast<unsigned>(static_cast<int>(static_cast<int16_t>(version->minor))));
  *model = formatted("%x", static_cast<unsigned>(static_cast<int>(static_cast<int16_t>(version->modelNumber))));
  // Date and time carry no terminator: read no further than their fields.
  *datetime = formatted("%.11s %.8s", version->date, version->time);
  if (versionPart < kLastPart) {
    versionPart += 1;
    device->QueryFirmwareVersion(versionPart);
    startWait(kVersionWaitMs);
  } else {
    endVersionPhase();
  }
}

void ReportRunner::endVersionPhase() {
  stopWait();
  versionPhase = 0;
  stage = 0;
  runStage();
}

void ReportRunner::OnTimer() {
  if (versionPhase == 1) {
    // The timer repeats, so a silent part is asked at 0, 1 and 2 seconds and given up at 3.
    // startWait clears ticks for the next part; five silent parts take 15 seconds.
    ticks += 1;
    if (ticks < kAsksPerPart) {
      device->QueryFirmwareVersion(versionPart);
    } else if (versionPart < kLastPart) {
      versionPart += 1;
      device->QueryFirmwareVersion(versionPart);
      startWait(kVersionWaitMs);
    } else {
      endVersionPhase();
    }
    return;
  }
  if (current) {
    current->onTimer();
  } else {
    stopWait();
  }
}

void ReportRunner::runStage() {
  if (stage >= 0 && stage <= 2) {
    static const wchar_t* const kStarts[] = {L"Start SideView...\r\n", L"Start Detection...\r\n",
                                             L"Start Sensor Data...\r\n"};
    appendLog(CString(kStarts[stage]));
    ensureCommandReport();
    // The head is the runner again by now, so the device does not point at the stage destroyed
    // here.
    current.reset();
    if (stage == 0) {
      auto sideview = std::make_unique<CQm8ReportSideviewObject>(this, device, data.get(), pictures);
      sideview->folder = workFolder + CString(L"\\data");
      current = std::move(sideview);
    } else if (stage == 1) {
      current = std::make_unique<CQm8ReportDetectionObject>(this, device, data.get());
    } else {
      current = std::make_unique<CQm8ReportSensorDataObject>(this, device, data.get());
    }
    // The stage must be the head before start() sends its first command, or its replies would go
    // to the runner.
    device->setHead(current.get());
    current->start();
  } else if (stage == 3) {
    current.reset();
    host->collectSystemInfo(*data);
    nextStage(3);
  } else if (stage == kLastStage) {
    appendLog(CString(L"Save...\r\n"));
    if (host->save(*data, workFolder, errorFlag) && errorFlag == 0) {
      // Stage 5 tells endRun that the data files are to stay. After a failed save the stage
      // remains 4, the run still counts as running, and the next button press ends it.
      stage = 5;
      // The idle window keeps the run's log, which ends with where the report went.
      const CString log = logText;
      endRun();
      host->showLog(log);
    }
  }
  // Any other stage: a message that arrived after the run ended.
}

void ReportRunner::endRun() {
  // This test must come before cleanUp, which sets the stage to -1 and would make it true after a
  // successful save as well.
  if (stage <= kLastStage) host->deleteDataFiles(workFolder + CString(L"\\data"));
  cleanUp();
  host->showIdle();
}

void ReportRunner::cleanUp() {
  // A separate flag is needed because the saved head may itself be null. The head goes back before
  // the stage is destroyed, so the device is not left pointing at it. A second call finds the flag
  // off and leaves the head alone.
  if (headSaved) {
    device->setHead(savedNotify);
    headSaved = false;
    savedNotify = nullptr;
  }
  current.reset();
  stopWait();
  stage = -1;
  versionPhase = 0;
  errorFlag = 0;
  device->SendCommand("cam1/mode=detection", true, kCommandTimeoutMs);
  device->SendCommand("cam2/mode=detection", true, kCommandTimeoutMs);
  ensureCommandReport();
  if (device->GetReportView()) device->SetReportView(false);
  if (device->GetReportDevice()) device->SetReportDevice(false);
  // Last, since a stage holds a plain pointer to this data; the current one is already gone.
  resetData();
}

void ReportRunner::appendLog(const CString& text) {
  logText += text;
  host->showLog(logText);
}

void ReportRunner::nextStage(int finished) {
  if (finished > kLastStage) return;
  device->setHead(this);
  // Stages call this from their own methods, so the next stage is posted rather than run here:
  // runStage destroys the current object, which is still executing.
  stage = finished + 1;
  host->postRunStage();
}

void ReportRunner::startWait(int ms) {
  // Ends the previous timer and clears ticks, so the new wait starts with a full count.
  stopWait();
  host->startTimer(ms);
  waiting = true;
}

void ReportRunner::stopWait() {
  if (waiting) host->killTimer();
  waiting = false;
  ticks = 0;
}

}  // namespace main::qm8_report
