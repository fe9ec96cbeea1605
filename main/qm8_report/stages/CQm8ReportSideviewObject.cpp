/*
 * Asks the cameras one after another for a side-view picture, saves each one and records which
 * cameras are absent. The walk moves on when a picture arrives, when the current camera reports
 * "no cam", or when the wait runs out. finish() returns the cameras to detection, trims the unit
 * list that the later stages rely on, and writes placeholders for absent cameras.
 */
#include "main/qm8_report/stages/CQm8ReportSideviewObject.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "main/qm8_report/stages/SensorNames.h"

namespace main::qm8_report {

namespace {
constexpr int kPictureWaitMs = 5000;
// A side view is a few hundred pixels each way; larger sizes are not pictures of ours.
constexpr int32_t kPictureSideLimit = 4096;

// Reads the text as hexadecimal, the form in which the version phase stores it: "3000" gives
// 0x3000. Empty or unreadable text gives 0, which start() treats as a two-camera model.
int modelNumber(const CString& model) {
  const std::string text = model.toUtf8();
  return static_cast<int>(strtol(text.c_str(), nullptr, 16));
}
}  // namespace

int CQm8ReportSideviewObject::start() {
  if (started) return 0;
  started = 1;
  const int model = modelNumber(data->model);
  cameraCount = (model == 0 || model == 0x3000 || model == 0x3100) ? 2 : 4;
  current = 0;
  // The view report first: a picture that comes before it is on is lost.
  device->SetReportView(true);
  send("cam1/mode=sideview", kPictureWaitMs);
  return 1;
}

void CQm8ReportSideviewObject::askCamera(int i) {
  current = i;
  send(unitPrefix(i) + "mode=sideview", kPictureWaitMs);
}

// No endWait is needed before this: send() replaces the pending command and restarts the timer,
// and finish() ends the wait itself.
void CQm8ReportSideviewObject::askAfter(int i) {
  if (i + 1 < cameraCount) {
    askCamera(i + 1);
  } else {
    finish();
  }
}

CString CQm8ReportSideviewObject::picturePath(int unit) const {
  // The mixed separator is kept: Windows takes both.
  return folder + CString::fromUtf8("/" + cameraStem(unit) + ".png");
}

void CQm8ReportSideviewObject::OnPRV(const qm8::Qm8DeviceInfo*, uint16_t, const char* name, int32_t width,
                                     int32_t height, int32_t bitsPerPixel, const uint32_t* pixels) {
  const int i = unitIndexOfName(name);
  if (i < 0) return;
  // These limits also bound the copy below. At no more than 32 bits per pixel it cannot exceed the
  // buffer of one 32-bit word per pixel: 200 x 100 at 32 bits is 80000 bytes, exactly 20000 words.
  if (pixels && width > 0 && height > 0 && width <= kPictureSideLimit && height <= kPictureSideLimit &&
      bitsPerPixel > 0 && bitsPerPixel <= 32) {
    if (picture.empty() || width != pictureWidth || height != pictureHeight) {
      picture.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0u);
      pictureWidth = width;
      pictureHeight = height;
    }
    // The incoming rows go in from the lowest address, so they are taken bottom-up.
    const size_t bytes =
        static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bitsPerPixel) / 8;
    std::memcpy(picture.data(), pixels, bytes);
    pictures_->savePicture(picturePath(i), width, height, picture.data());
  }
  // Any picture from a named camera proves it present, even one that failed the checks above and
  // was not saved.
  unitRecord(i).absent = 0;
  CString line;
  line.Format(L"SideView %d ... OK\r\n", i + 1);
  notify->appendLog(line);
  askAfter(i);
}

void CQm8ReportSideviewObject::OnRSP(const qm8::Qm8DeviceInfo*, uint16_t, const char* name, int32_t id, int32_t,
                                     const char* text) {
  if (pendingId < 0 || id != pendingId) return;
  const int i = unitIndexOfName(name);
  // Other replies to the command are ignored, and the wait for the picture goes on.
  if (i < 0 || !nameHolds(name, "RSE") || !startsWith(text, "no cam")) return;
  if (i != current) return;
  _CMSensorDataGroup& unit = unitRecord(i);
  unit.index = i;
  unit.absent = 1;
  askAfter(i);
}

void CQm8ReportSideviewObject::onWaitOver() {
  // A silent camera is passed over without being marked absent; only a "no cam" reply does that.
  current += 1;
  if (current < cameraCount) {
    askCamera(current);
  } else {
    finish();
  }
}

void CQm8ReportSideviewObject::finish() {
  endWait();
  sendOnly("cam1/mode=detection");
  sendOnly("cam2/mode=detection");
  sendOnly("cam1/sub/mode=detection");
  sendOnly("cam2/sub/mode=detection");
  device->SetReportView(false);
  auto& units = data->units;
  // Dropping both absent sub-cameras here keeps the detection stage from starting its sub round,
  // which needs at least three units. It comes before the loop, so the dropped units get no
  // placeholder.
  if (units.size() == 4 && units[2]->absent && units[3]->absent) units.resize(2);
  for (const auto& unit : units) {
    if (unit->absent) pictures_->saveNoImage(picturePath(unit->index));
  }
  notify->appendLog(CString(L"SIDEVIEW OK.\r\n"));
  notify->nextStage(0);
}

}  // namespace main::qm8_report
