/*
 * Passes the report's device calls on to the board's binding and converts between bool and BOOL.
 * The device may be null: commands and version queries then give -1, flags read as false, setters
 * do nothing and head() is null.
 */
#include "main/qm8_report/window/ReportDeviceDll.h"

namespace main::qm8_report {

int32_t ReportDeviceDll::SendCommand(const char* text, bool async, int32_t timeoutMs) {
  return device_ ? device_->SendCommand(text, async ? TRUE : FALSE, timeoutMs) : -1;
}
int32_t ReportDeviceDll::QueryFirmwareVersion(int32_t part) {
  return device_ ? device_->QueryFirmwareVersion(part) : -1;
}
bool ReportDeviceDll::GetReportCommand() { return device_ && device_->GetReportCommand(); }
void ReportDeviceDll::SetReportCommand(bool on) {
  if (device_) device_->SetReportCommand(on ? TRUE : FALSE);
}
bool ReportDeviceDll::GetReportView() { return device_ && device_->GetReportView(); }
void ReportDeviceDll::SetReportView(bool on) {
  if (device_) device_->SetReportView(on ? TRUE : FALSE);
}
bool ReportDeviceDll::GetReportDevice() { return device_ && device_->GetReportDevice(); }
void ReportDeviceDll::SetReportDevice(bool on) {
  if (device_) device_->SetReportDevice(on ? TRUE : FALSE);
}
qm8::IQm80Notify* ReportDeviceDll::head() { return device_ ? device_->headSink : nullptr; }
void ReportDeviceDll::setHead(qm8::IQm80Notify* sink) {
  // Replaces the sink without keeping the old one, so a caller reads head() first if it is to be
  // restored.
  if (device_) device_->headSink = sink;
}

}  // namespace main::qm8_report
