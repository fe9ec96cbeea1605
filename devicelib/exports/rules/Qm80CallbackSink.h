#pragma once
// What the device reports, turned into the caller's callbacks: range arrays, whole image
// lines, the whole preview picture, touch points with their contact state, gesture and
// version records, in screen coordinates of the target monitor when asked.
#include <cstdint>
#include <vector>

#include "devicelib/client/rules/ITPDPNotify.h"
#include "devicelib/client/rules/LineAssembler.h"
#include "devicelib/client/rules/ScreenArea.h"
#include "devicelib/client/rules/TouchTracker.h"
#include "devicelib/exports/rules/PreviewAssembler.h"
#include "devicelib/exports/rules/Qm80Flat.h"

namespace qm8_hid_library {

class Qm80CallbackSink : public ITPDPNotify {
 public:
  // The table is copied: the caller's may change or go. A null table calls nothing.
  Qm80CallbackSink(const Qm80DeviceCallbacks* table, IPreviewPixels& pixels);

  void OnOpen(const Qm8DeviceInfo* info) override;
  void OnClose(const Qm8DeviceInfo* info) override;
  void OnFirmwareDownload(const Qm8DeviceInfo* info, int state) override;
  void OnMSG(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const char* text) override;
  void OnOBJ(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int camera, const float* start,
             const float* end, int count) override;
  void OnOBC(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int camera, const float* start,
             const float* end, int count) override;
  void OnDTC(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int camera, const int32_t* start,
             const int32_t* end, int count) override;
  void OnIRD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t lineLength, int16_t offset,
             const uint8_t* data, int16_t dataLength) override;
  void OnITD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t lineLength, int16_t offset,
             const uint8_t* data, int16_t dataLength) override;
  void OnPRV(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t height, int16_t row,
             const uint8_t* pixels, int16_t width) override;
  void OnCMD(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int packetId, const char* text) override;
  void OnRSP(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int packetId, uint8_t final,
             const char* text) override;
  void OnTPT(const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t count, int16_t guessObjCount,
             const uint8_t* points) override;
  void OnGST(const Qm8DeviceInfo* info, uint16_t tick, const char* name, uint8_t groupId, uint8_t type,
             uint16_t feasibleGestureMask, uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint32_t zoomBits,
             const char* message) override;
  void OnVER(const Qm8DeviceInfo* info, uint16_t tick, const char* name, const uint8_t* version27) override;

  const Qm80DeviceCallbacks& Callbacks() const { return table_; }
  // The camera (numbered as the side-view commands number them) whose rows make the
  // preview; choosing one drops the rows that came so far.
  void SetPreviewCamera(int camera);
  int PreviewCamera() const { return previewCamera_; }
  void DropPreviewRows() { preview_.DropRows(); }
  void SetCoordinate(TouchCoordinate mode) { coordinate_ = mode; }
  TouchCoordinate Coordinate() const { return coordinate_; }
  // Pictures refused for their size (traced by the device).
  uint32_t RefusedPictures() const { return refusedPictures_; }

 protected:
  // The target monitor's rectangle; the device asks its monitor list.
  virtual ScreenArea TargetArea() const { return ScreenArea{}; }
  virtual void OnPictureRefused(int32_t /*width*/, int32_t /*height*/) {}

 private:
  void Line(bool itd, const Qm8DeviceInfo* info, uint16_t tick, const char* name, int16_t lineLength, int16_t offset,
            const uint8_t* data, int16_t dataLength);

  Qm80DeviceCallbacks table_{};
  TouchCoordinate coordinate_ = ScreenCoordinate;
  int previewCamera_ = 0;
  PreviewAssembler preview_;
  uint32_t refusedPictures_ = 0;
  LineAssembler lines_[2][2];  // [IRD, ITD][camera]
  TouchTracker touch_;         // a contact that comes up keeps the size it was sent with
  std::vector<TouchContact> contacts_;
  std::vector<Qm80TouchPoint> points_;
  std::vector<Qm80RangeF> objRanges_, obcRanges_;
  std::vector<Qm80RangeI> dtcRanges_;
};

}  // namespace qm8_hid_library
