#pragma once
// One device created through the plain interface: the client handle it owns, the copy of
// the caller's callbacks, the preview picture and the monitor list of screen coordinates.
// clang-format off
#include <windows.h>
// clang-format on

#include "devicelib/client/CMultimonSupport.h"
#include "devicelib/client/CQm80Handle.h"
#include "devicelib/client/CVkBitmap.h"
#include "devicelib/exports/rules/Qm80CallbackSink.h"

namespace qm8_hid_library {

// The preview picture in the library's own DIB section.
class VkPreviewPixels : public IPreviewPixels {
 public:
  bool Create(int32_t width, int32_t height) override { return bitmap_.Create(width, height, 32) == 1; }
  uint32_t* Bits() override { return reinterpret_cast<uint32_t*>(bitmap_.GetBits()); }

 private:
  CVkBitmap bitmap_;
};

class CQm80DeviceC : public Qm80CallbackSink {
 public:
  CQm80DeviceC(const Qm80DeviceCallbacks* table, CMultimonSupport::IMonitorSource& monitors);
  ~CQm80DeviceC() override;
  CQm80DeviceC(const CQm80DeviceC&) = delete;
  CQm80DeviceC& operator=(const CQm80DeviceC&) = delete;

  CQm80Handle& Handle() { return handle_; }
  CMultimonSupport& Monitors() { return monitors_; }

  // Never called: the device packets have no callback of their own.
  virtual void OnDevicePacket() {}
  virtual HWND GetMsgWnd() const;

 protected:
  ScreenArea TargetArea() const override;
  void OnPictureRefused(int32_t width, int32_t height) override;

 private:
  VkPreviewPixels pixels_;
  CMultimonSupport monitors_;
  CQm80Handle handle_;
};

}  // namespace qm8_hid_library
