// The report's device: the board's binding to the device library.
#pragma once

#include "main/qm8/CQm80DeviceCtrlDll.h"
#include "main/qm8_report/stages/ReportDevice.h"

namespace main::qm8_report {

class ReportDeviceDll : public ReportDevice {
 public:
  explicit ReportDeviceDll(qm8::CQm80DeviceCtrlDll* device) : device_(device) {}
  int32_t SendCommand(const char* text, bool async, int32_t timeoutMs) override;
  int32_t QueryFirmwareVersion(int32_t part) override;
  bool GetReportCommand() override;
  void SetReportCommand(bool on) override;
  bool GetReportView() override;
  void SetReportView(bool on) override;
  bool GetReportDevice() override;
  void SetReportDevice(bool on) override;
  qm8::IQm80Notify* head() override;
  void setHead(qm8::IQm80Notify* sink) override;

 private:
  qm8::CQm80DeviceCtrlDll* device_;  // not owned: the main window's
};

}  // namespace main::qm8_report
