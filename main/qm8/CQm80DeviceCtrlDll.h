// The main library's binding to the device library's flat interface: one object per user
// (the board's main window embeds one), all forwarding to the process's one device handle.
// Events reach one sink at a time, the head sink, which borrowers of the device (the
// calibration window, the sensor report) save, replace and give back.
// UI thread only: the device calls back on the thread that opened it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "main/qm8/Qm80FlatTypes.h"
#include "main/qm8/Qm80Notify.h"

namespace qm8 {

class CQm80DeviceCtrlDll {
 public:
  // What the device reports (portable, so the report's stages build natively).
  using IQm80Notify = qm8::IQm80Notify;

  CQm80DeviceCtrlDll() = default;
  CQm80DeviceCtrlDll(const CQm80DeviceCtrlDll&) = delete;
  CQm80DeviceCtrlDll& operator=(const CQm80DeviceCtrlDll&) = delete;
  // The library stays loaded and the device stays as it is.
  virtual ~CQm80DeviceCtrlDll() = default;

  // Makes the sink the head and creates the process's device (loading the library the
  // first time): 1, or 0 when there is no usable library or no device. A second call
  // only returns 1.
  virtual int32_t Create(IQm80Notify* sink);
  virtual int32_t Destroy();
  virtual int32_t IsOpen();
  // Opens the first sensor found, in the order of the known sensor ids.
  virtual int32_t OpenFirstDevice();
  virtual int32_t OpenWithDevPath(const char* path);
  virtual int32_t Open(uint16_t vid, uint16_t pid);
  virtual int32_t Close(BOOL notify);
  virtual int32_t GetLastError();
  virtual int32_t GetVersion();
  virtual void SetDeviceData(int32_t id, int32_t extra);
  virtual int32_t QueryFirmwareVersion(int32_t part);
  virtual int32_t SendCommand(const char* text, BOOL async, int32_t timeoutMs);
  virtual int32_t EnableTouch(BOOL enable, BOOL async, int32_t timeoutMs);
  virtual int32_t EnableMouse(BOOL enable, BOOL async, int32_t timeoutMs);
  virtual int32_t SetCamMode(CameraMode mode, BOOL async, int32_t timeoutMs);
  virtual int32_t UseTopMostApplication(BOOL use);
  virtual int32_t GetFeasibleGestureMask();
  virtual int32_t SetFeasibleGestureMask(int32_t mask);
  virtual int32_t GetTargetMonitor();
  virtual int32_t SetTargetMonitor(int32_t index);
  virtual BOOL GetReportMessage();
  virtual int32_t SetReportMessage(BOOL on);
  virtual BOOL GetReportCommand();
  virtual int32_t SetReportCommand(BOOL on);
  virtual BOOL GetReportView();
  virtual int32_t SetReportView(BOOL on);
  virtual BOOL GetReportObject();
  virtual int32_t SetReportObject(BOOL on);
  virtual BOOL GetReportTouchPoint();
  virtual int32_t SetReportTouchPoint(BOOL on);
  virtual BOOL GetReportGesture();
  virtual int32_t SetReportGesture(BOOL on);
  virtual BOOL GetReportDevice();
  virtual int32_t SetReportDevice(BOOL on);
  virtual uint16_t GetExpirationTime();
  virtual int32_t SetExpirationTime(uint16_t ms);
  virtual int32_t SetTouchReportCoordinate(int32_t mode);

  // The head sink, read and replaced directly by the device's borrowers.
  IQm80Notify* headSink = nullptr;

 private:
  bool created_ = false;
};

}  // namespace qm8
