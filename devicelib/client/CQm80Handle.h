#pragma once
// One opened sensor as one client object of the library sees it. Everything the sensor
// reports is carried to the thread that opened the device by a hidden message window and
// handed to the client's notify there; the reader and timer threads only copy and post,
// so closing on the opening thread never waits for a thread that waits for it.
// clang-format off
#include <windows.h>
// clang-format on

#include <atomic>
#include <cstdint>
#include <memory>

#include "devicelib/client/CATLMsgWnd.h"
#include "devicelib/client/rules/CQm80PendingPackets.h"
#include "devicelib/client/rules/ITPDPNotify.h"
#include "devicelib/handle/Qm8Hid.h"

namespace qm8_hid_library {

class CQm80Handle : public CATLMsgWnd::IMsgNotify {
 public:
  using ITPDPNotify = qm8_hid_library::ITPDPNotify;

  // Report switches as bits of the instant-mode mask.
  static constexpr int32_t kReportMessage = 0x01;
  static constexpr int32_t kReportCommand = 0x02;
  static constexpr int32_t kReportView = 0x04;
  static constexpr int32_t kReportObject = 0x10;
  static constexpr int32_t kReportTouchPoint = 0x20;
  static constexpr int32_t kReportGesture = 0x40;
  static constexpr int32_t kReportDevice = 0x80;
  static constexpr int32_t kMouseOff = 0x200;

  static constexpr uint16_t kPollVid = 0x2200;
  static constexpr uint16_t kPollPid = 0xFF02;
  static constexpr UINT_PTR kPollTimer = 10;
  static constexpr UINT kPollPeriodMs = 2000;

  CQm80Handle();
  ~CQm80Handle() override;
  CQm80Handle(const CQm80Handle&) = delete;
  CQm80Handle& operator=(const CQm80Handle&) = delete;

  // 1 when open (also when it already was), 0 on failure. The notify is not owned and
  // is called on this thread, which must run a message loop.
  int OpenDevice(ITPDPNotify* notify, uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index);
  void CloseDevice();
  // No more notifications reach the client (it is going away).
  void DetachNotify() { notify_ = nullptr; }
  // A call of this client waits on the handle (its wait pump runs).
  bool Busy() const { return busy_ > 0; }
  bool IsOpen() const { return hid_ != nullptr && !closeDeferred_; }

  int SendCommand(const char* text, int async, int timeoutMs);
  int SetInstantMode(int32_t mask, int32_t timeMs, int32_t extra);
  int SendRaw(const uint8_t* data, uint16_t length, int noWait, uint16_t timeoutMs);
  int EnableTouch(int enable, int async, int timeoutMs);
  int EnableMouse(int enable);
  int SetSideView(int camera, int async, int timeoutMs);
  int SetDetectionAll(int async, int timeoutMs);
  int QueryFirmwareVersion(uint16_t partCode);
  int UseTopMostApplication(int flag);
  int32_t GetLastError() const;
  const Qm8DeviceInfo* GetDeviceInfo() const;
  int EnumDevice(uint16_t vid, uint16_t pid, int32_t interfaceNumber);
  const char* GetDevPath(int index) const;

  int32_t GetInstantMask() const { return mask_; }
  void SetInstantMask(int32_t mask) { mask_ = mask; }
  int32_t GetExtra() const { return extra_; }
  void SetExtra(int32_t extra) { extra_ = extra; }  // sends nothing
  int32_t GetTime() const { return time_; }
  void SetTime(int32_t timeMs) { time_ = timeMs; }

  // For tests: the copies on their way to this thread, and the message window.
  size_t PendingPackets() const { return pending_.Count(); }
  HWND MessageWindow() const { return window_.Hwnd(); }

  // The message window's operations (opening thread).
  void OnPacketMessage(WPARAM wParam, LPARAM lParam) override;
  void OnStateMessage(WPARAM wParam, LPARAM lParam) override;
  void OnDisconnectMessage(WPARAM wParam, LPARAM lParam) override;
  void OnTimerMessage(UINT_PTR timerId, LPARAM lParam) override;

 private:
  // The handle's callbacks (reader and timer threads; the wait on the opening thread).
  static void QM8_WINAPI OnWaitThunk(CQm8Handle* handle, void* user);
  static void QM8_WINAPI OnRemovedThunk(CQm8Handle* handle, void* user);
  static void QM8_WINAPI OnFirmwareDownloadThunk(CQm8Handle* handle, int state, void* user);
  static void QM8_WINAPI OnPacketThunk(CQm8Handle* handle, const MmPacket* record, int awaited, void* user);

  void WaitPump();
  // Hands over the answers a synchronous command got while it waited, then gives back
  // a quit the wait took out of the queue.
  void AfterWait();
  void DeliverAwaited();
  void Deliver(const MmPacket& record);
  // Second byte of feature report 10 on an open adaptor; false when it cannot be read.
  static bool ReadFeature10(CHIDAdaptor& adaptor, uint8_t& value);
  void StopPolling();
  int SendAll(const std::vector<std::string>& commands, int async, int timeoutMs);

  CATLMsgWnd window_;
  ITPDPNotify* notify_ = nullptr;  // not owned
  CQm8Handle* hid_ = nullptr;      // owned through Qm8HidOpen / Qm8HidClose
  DWORD openingThread_ = 0;
  std::atomic<HWND> target_{nullptr};  // where the callbacks post
  std::atomic<uint32_t> session_{0};   // one per opening: a removal of an earlier one is stale
  CQm80PendingPackets pending_;

  int32_t mask_ = 0;
  int32_t extra_ = 0;
  int32_t time_ = 5000;

  bool poll_ = false;
  std::unique_ptr<CHIDAdaptor> pollAdaptor_;

  // A quit the wait pump took out of the queue.
  bool quitSeen_ = false;
  int quitCode_ = 0;
  // Calls of this client waiting on the handle, and a close asked meanwhile.
  int busy_ = 0;
  bool closeDeferred_ = false;

  uint16_t enumVid_ = 0;
  uint16_t enumPid_ = 0;
  int32_t enumInterface_ = 0;
};

}  // namespace qm8_hid_library
