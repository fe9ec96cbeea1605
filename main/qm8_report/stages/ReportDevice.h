// What the sensor report asks of the device: its commands, its report switches and its
// head sink. The board's binding is one; tests script another.
#pragma once

#include <cstdint>

#include "classlib/CString.h"
#include "main/qm8/Qm80Notify.h"

namespace main::qm8_report {

class ReportDevice {
 public:
  virtual ~ReportDevice() = default;
  // Asynchronous: the packet id the reply will carry (negative when nothing was sent).
  virtual int32_t SendCommand(const char* text, bool async, int32_t timeoutMs) = 0;
  virtual int32_t QueryFirmwareVersion(int32_t part) = 0;
  virtual bool GetReportCommand() = 0;
  virtual void SetReportCommand(bool on) = 0;
  virtual bool GetReportView() = 0;
  virtual void SetReportView(bool on) = 0;
  virtual bool GetReportDevice() = 0;
  virtual void SetReportDevice(bool on) = 0;
  virtual qm8::IQm80Notify* head() = 0;
  virtual void setHead(qm8::IQm80Notify* sink) = 0;
};

// Where the side view's pictures go: PNG files, written as well as the platform can.
class ReportPictures {
 public:
  virtual ~ReportPictures() = default;
  // A 32-bit picture whose first row in memory is its bottom row. A file that cannot be
  // written is skipped.
  virtual void savePicture(const CString& path, int32_t width, int32_t height, const uint32_t* bottomUp) = 0;
  // The 199 x 49 "No Image" placeholder of an absent camera.
  virtual void saveNoImage(const CString& path) = 0;
};

}  // namespace main::qm8_report
