// Stage 0: a side-view picture of every camera, saved as a PNG in the data folder; an
// absent camera gets the "No Image" placeholder.
#pragma once

#include <vector>

#include "main/qm8_report/stages/CQm8ReportObject.h"

namespace main::qm8_report {

class CQm8ReportSideviewObject : public CQm8ReportObject {
 public:
  CQm8ReportSideviewObject(INotify* notify, ReportDevice* device, _CMSensorData* data, ReportPictures* pictures)
      : CQm8ReportObject(notify, device, data), pictures_(pictures) {}

  CString folder;  // workFolder\data

  int start() override;
  void onWaitOver() override;
  void OnPRV(const qm8::Qm8DeviceInfo* dev, uint16_t tick, const char* name, int32_t width, int32_t height,
             int32_t bitsPerPixel, const uint32_t* pixels) override;
  void OnRSP(const qm8::Qm8DeviceInfo* dev, uint16_t tick, const char* name, int32_t id, int32_t final,
             const char* text) override;

  int cameraCountForTest() const { return cameraCount; }

 private:
  void askCamera(int i);
  void askAfter(int i);
  void finish();
  CString picturePath(int unit) const;

  ReportPictures* pictures_;  // not owned
  int current = 4;
  int cameraCount = 0;
  // The 32-bit picture, bottom row first; made again when a picture of another size comes.
  std::vector<uint32_t> picture;
  int32_t pictureWidth = 0, pictureHeight = 0;
};

}  // namespace main::qm8_report
