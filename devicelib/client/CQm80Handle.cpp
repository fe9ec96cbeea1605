/*
 * Opens a device handle, sends the client's commands through it and brings its events back as
 * posted window messages. A packet is copied into pending_ and only its key travels in the
 * message; whoever takes the copy first delivers it, either the message handler or the wait of a
 * synchronous call. Calls that may wait raise busy_ and finish with AfterWait, which carries out a
 * close or quit put off meanwhile. The message handlers compare the handle they are given with
 * hid_, so what an earlier handle posted is dropped.
 */
#include "devicelib/client/CQm80Handle.h"

#include <cstdio>
#include <string>
#include <vector>

#include "devicelib/client/DebugTrace.h"
#include "devicelib/client/rules/CameraCommands.h"
#include "devicelib/client/rules/ClientInstantModeText.h"
#include "devicelib/client/rules/PacketDispatch.h"

namespace qm8_hid_library {

namespace {
constexpr uint8_t kFeature10 = 10;
}

CQm80Handle::CQm80Handle() : window_(this) {}

CQm80Handle::~CQm80Handle() { CloseDevice(); }

int CQm80Handle::OpenDevice(ITPDPNotify* notify, uint16_t vid, uint16_t pid, int32_t interfaceNumber,
                            int32_t index) {
  if (hid_) {
    DebugTrace(L"Qm80Handle::Already opened\r\n");
    return 1;
  }
  poll_ = false;
  // WaitPump and AfterWait do nothing on any other thread, so later calls belong on this one.
  openingThread_ = GetCurrentThreadId();
  if (!window_.IsWindow() && !window_.Create()) {
    DebugTrace(L"Cannot create internal polling window");
    CloseDevice();
    return 0;
  }
  // The target and session are in place before the callbacks that read them are installed below.
  target_.store(window_.Hwnd());
  session_.fetch_add(1);
  hid_ = Qm8HidOpen(vid, pid, interfaceNumber, index);
  if (!hid_) {
    DebugTrace(L"OpenDevice Fail\r\n");
    CloseDevice();
    return 0;
  }
  if (vid == kPollVid && pid == kPollPid) {
    HidPort* port = Qm8HidUsedPort();
    uint8_t byte1 = 0;
    if (port) {
      pollAdaptor_ = std::make_unique<CHIDAdaptor>(*port);
      if (pollAdaptor_->Open(kPollVid, kPollPid, 0, 0) != 1 || !ReadFeature10(*pollAdaptor_, byte1)) byte1 = 0;
    }
    // Zero stands for each way this can fail: no port, an adaptor that does not open, an
    // unreadable report, or a sensor that reports 0.
    if (byte1 == 0) {
      CloseDevice();
      return 0;
    }
    poll_ = true;
    SetTimer(window_.Hwnd(), kPollTimer, kPollPeriodMs, nullptr);
  }
  const Qm8HandleCallbacks table{this, &OnWaitThunk, &OnRemovedThunk, nullptr, &OnFirmwareDownloadThunk,
                                 &OnPacketThunk};
  Qm8HidSetNotify(hid_, &table);
  // Set only once the open has succeeded, so a failed open never calls the notify it was given.
  notify_ = notify;
  DebugTrace(L"OpenDevice OK\r\n");
  if (notify_) notify_->OnOpen(Qm8HidGetOpenedInfo(hid_));
  return 1;
}

// Killing the timer needs the window, so this runs before the window is destroyed.
void CQm80Handle::StopPolling() {
  if (window_.IsWindow()) KillTimer(window_.Hwnd(), kPollTimer);
  if (pollAdaptor_) {
    pollAdaptor_->Close();
    pollAdaptor_.reset();
  }
  poll_ = false;
}

// Also cleans up after an open that failed halfway, so each step copes with a part that was never
// made.
void CQm80Handle::CloseDevice() {
  if (busy_ > 0) {
    // Asked from a message handled while a call of this client waits on the handle:
    // the handle goes once that call has returned.
    closeDeferred_ = true;
    return;
  }
  closeDeferred_ = false;
  DebugTrace(L"Final - CloseDevice\r\n");
  StopPolling();
  if (hid_) {
    // The reader and timer only post, so this waits for them without limit.
    Qm8HidClose(hid_);
    hid_ = nullptr;
  }
  // Cleared after Qm8HidClose has waited for the other threads, so no callback can add a copy
  // behind the Clear below.
  target_.store(nullptr);
  // Posted messages still in the queue die with the window; their copies go here.
  window_.Destroy();
  pending_.Clear();
}

bool CQm80Handle::ReadFeature10(CHIDAdaptor& adaptor, uint8_t& value) {
  // The first byte names the report wanted, as HID feature requests expect; the value comes back
  // after it.
  uint8_t report[2] = {kFeature10, 0};
  if (adaptor.GetFeature(report, sizeof(report)) != 1) return false;
  value = report[1];
  return true;
}

// ---- callbacks of the handle ----

void QM8_WINAPI CQm80Handle::OnWaitThunk(CQm8Handle*, void* user) { static_cast<CQm80Handle*>(user)->WaitPump(); }

void QM8_WINAPI CQm80Handle::OnRemovedThunk(CQm8Handle* handle, void* user) {
  auto* self = static_cast<CQm80Handle*>(user);
  // Posted, never sent: the opening thread may be closing and waiting for this thread.
  if (HWND target = self->target_.load())
    PostMessageW(target, CATLMsgWnd::kDisconnectMessage, reinterpret_cast<WPARAM>(handle), self->session_.load());
}

void QM8_WINAPI CQm80Handle::OnFirmwareDownloadThunk(CQm8Handle* handle, int state, void* user) {
  auto* self = static_cast<CQm80Handle*>(user);
  // A null target means the device is closed, and the event is dropped.
  if (HWND target = self->target_.load())
    PostMessageW(target, CATLMsgWnd::kStateMessage, reinterpret_cast<WPARAM>(handle), state);
}

void QM8_WINAPI CQm80Handle::OnPacketThunk(CQm8Handle* handle, const MmPacket* record, int awaited, void* user) {
  auto* self = static_cast<CQm80Handle*>(user);
  HWND target = self->target_.load();
  if (!record || !target) return;
  // An answer the opening thread waits for is handed over by its wait; the message
  // only wakes it, and finds the copy gone.
  const CQm80PendingPackets::Key key = self->pending_.Add(*record, awaited != 0);
  if (key == CQm80PendingPackets::kNoKey) return;
  // Posting can fail, for instance on a full queue. No message then carries the key, so the copy
  // is taken back out instead of staying in pending_.
  if (!PostMessageW(target, CATLMsgWnd::kPacketMessage, reinterpret_cast<WPARAM>(handle), static_cast<LPARAM>(key)))
    self->pending_.Take(key);
}

// ---- the message window (opening thread) ----

void CQm80Handle::Deliver(const MmPacket& record) {
  if (notify_) DispatchPacket(record, Qm8HidGetOpenedInfo(hid_), *notify_);
}

void CQm80Handle::OnPacketMessage(WPARAM wParam, LPARAM lParam) {
  // Taken before the checks, so a message from an earlier handle still removes its copy. The
  // result is empty when a wait has already delivered the packet.
  CQm80PendingPackets::Copy copy = pending_.Take(static_cast<CQm80PendingPackets::Key>(lParam));
  if (!copy || reinterpret_cast<CQm8Handle*>(wParam) != hid_ || !hid_) return;
  Deliver(*copy);
}

void CQm80Handle::OnStateMessage(WPARAM wParam, LPARAM lParam) {
  CQm8Handle* handle = reinterpret_cast<CQm8Handle*>(wParam);
  if (!hid_ || handle != hid_) return;
  if (notify_) notify_->OnFirmwareDownload(Qm8HidGetOpenedInfo(handle), lParam != 0 ? 1 : 0);
}

void CQm80Handle::OnDisconnectMessage(WPARAM wParam, LPARAM lParam) {
  // The session tells a stale removal from a current one even if a new handle got the same address
  // as the old.
  if (!hid_ || reinterpret_cast<CQm8Handle*>(wParam) != hid_ || static_cast<uint32_t>(lParam) != session_.load())
    return;
  // The removed handle is released here, where nothing else uses it; its reader has
  // only posted and ends without waiting for this thread.
  StopPolling();
  Qm8HidClose(hid_);
  // Already null when OnClose runs, so the client may open again from there. The window stays and
  // the next OpenDevice reuses it.
  hid_ = nullptr;
  pending_.Clear();
  if (notify_) notify_->OnClose(nullptr);
}

void CQm80Handle::OnTimerMessage(UINT_PTR timerId, LPARAM) {
  if (timerId != kPollTimer || !poll_ || !pollAdaptor_) return;
  uint8_t byte1 = 1;
  // Only a successful read of 0 closes the device; a failed read changes nothing and the next tick
  // tries again.
  if (!ReadFeature10(*pollAdaptor_, byte1) || byte1 != 0) return;
  // Closed once, and told once: the timer dies with the device.
  Qm8DeviceInfo info{};
  // Copied before CloseDevice, after which there is no handle left to ask.
  const Qm8DeviceInfo* opened = GetDeviceInfo();
  if (opened) info = *opened;
  ITPDPNotify* notify = notify_;
  CloseDevice();
  if (notify) notify->OnClose(opened ? &info : nullptr);
}

// Called repeatedly while a synchronous call waits. Each run delivers the answers that have
// arrived and handles at most one queued message, so the wait can check its own end in between.
void CQm80Handle::WaitPump() {
  if (GetCurrentThreadId() != openingThread_) return;
  DeliverAwaited();
  MSG msg;
  // Messages sent from other threads are delivered during the look.
  if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    // The device's own messages, and its poll timer, wait for the loop: none of them
    // may close the handle under the call that waits.
    const bool ours = msg.hwnd == window_.Hwnd() &&
                      ((msg.message >= CATLMsgWnd::kStateMessage && msg.message <= CATLMsgWnd::kDisconnectMessage) ||
                       msg.message == WM_TIMER);
    if (!ours && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Swallowing WM_QUIT here would leave the client's message loop running, so its code is
        // kept for AfterWait to post again.
        quitSeen_ = true;
        quitCode_ = static_cast<int>(msg.wParam);
      } else {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  }
}

// Each copy leaves pending_ before its delivery, so a notify that sends another command and waits
// cannot deliver it twice.
void CQm80Handle::DeliverAwaited() {
  while (CQm80PendingPackets::Copy copy = pending_.TakeAwaited()) Deliver(*copy);
}

void CQm80Handle::AfterWait() {
  if (GetCurrentThreadId() != openingThread_) return;
  // Before the deferred close, whose Clear would drop these answers.
  DeliverAwaited();
  // Only the outermost call goes on. If a notify sends a command during a wait, busy_ is 2 and
  // falls to 1 when the inner call ends; the outer one still uses the handle.
  if (busy_ > 0) return;
  if (quitSeen_) {
    quitSeen_ = false;
    PostQuitMessage(quitCode_);
  }
  if (closeDeferred_) CloseDevice();
}

// ---- operations ----

int CQm80Handle::SendCommand(const char* text, int async, int timeoutMs) {
  if (!hid_ || closeDeferred_) return async ? -1 : 0;
  ClientInstantMode mode{};
  // A text such as "instant_mode=MC,1000,0x00000000" becomes mask 0x03, time 1000 and extra 0, and
  // goes through SetInstantMode so that the remembered request stays in step with the sensor.
  if (ReadClientInstantMode(text, mode)) {
    const int result = SetInstantMode(mode.mask, mode.timeMs, mode.extra);
    if (result > 0) return result;
  }
  ++busy_;
  const int result = Qm8HidSendCommand(hid_, text, async, static_cast<uint16_t>(timeoutMs));
  --busy_;
  AfterWait();
  return result;
}

int CQm80Handle::SetInstantMode(int32_t mask, int32_t timeMs, int32_t extra) {
  // Remembered even when no device is open, because EnableMouse builds its request from these
  // values.
  mask_ = mask;
  time_ = timeMs;
  extra_ = extra;
  if (!hid_) return 0;
  ++busy_;
  const int result = Qm8HidSetInstantMode(hid_, mask, static_cast<uint16_t>(timeMs), extra);
  --busy_;
  AfterWait();
  return result;
}

int CQm80Handle::SendRaw(const uint8_t* data, uint16_t length, int noWait, uint16_t timeoutMs) {
  if (!hid_) return 0;
  ++busy_;
  const int result = Qm8HidSendRaw(hid_, data, length, noWait, timeoutMs);
  --busy_;
  AfterWait();
  return result;
}

int CQm80Handle::EnableTouch(int enable, int async, int timeoutMs) {
  char text[32];
  std::snprintf(text, sizeof(text), "%s=%d", "touch_enable", enable ? 1 : 0);
  return SendCommand(text, async, timeoutMs) > 0 ? 1 : 0;
}

int CQm80Handle::EnableMouse(int enable) {
  // The bit switches the mouse off, so enabling clears it: mask 0x002 becomes 0x202 when disabled
  // and 0x002 again when enabled.
  const int32_t mask = enable ? (mask_ & ~kMouseOff) : (mask_ | kMouseOff);
  return SetInstantMode(mask, time_, extra_) > 0 ? 1 : 0;
}

int CQm80Handle::SendAll(const std::vector<std::string>& commands, int async, int timeoutMs) {
  if (commands.empty()) return 0;
  // Commands sent before the failing one stay in effect; nothing is rolled back.
  for (const std::string& command : commands)
    if (SendCommand(command.c_str(), async, timeoutMs) < 1) return 0;
  return 1;
}

int CQm80Handle::SetSideView(int camera, int async, int timeoutMs) {
  return SendAll(SideViewCommands(camera), async, timeoutMs);
}

int CQm80Handle::SetDetectionAll(int async, int timeoutMs) { return SendAll(DetectionCommands(), async, timeoutMs); }

int CQm80Handle::QueryFirmwareVersion(uint16_t partCode) {
  if (!hid_) return 0;
  uint16_t kind = 0;
  ++busy_;
  const int result = Qm8HidQueryFirmwareVersion(hid_, partCode, &kind, 0, 300);
  --busy_;
  AfterWait();
  return result == 1 ? 1 : 0;
}

int CQm80Handle::UseTopMostApplication(int flag) { return hid_ ? Qm8HidUseTopMostApplication(hid_, flag) : 0; }

int32_t CQm80Handle::GetLastError() const { return Qm8HidGetLastError(); }

const Qm8DeviceInfo* CQm80Handle::GetDeviceInfo() const { return hid_ ? Qm8HidGetOpenedInfo(hid_) : nullptr; }

int CQm80Handle::EnumDevice(uint16_t vid, uint16_t pid, int32_t interfaceNumber) {
  // Kept because GetDevPath looks its index up under the ids of the last enumeration.
  enumVid_ = vid;
  enumPid_ = pid;
  enumInterface_ = interfaceNumber;
  const int count = Qm8HidEnumDevice(vid, pid, interfaceNumber);
  if (vid != kPollVid || pid != kPollPid) return count;
  HidPort* port = Qm8HidUsedPort();
  if (!port) return 0;
  int ready = 0;
  for (int index = 0; index < count; ++index) {
    CHIDAdaptor adaptor(*port);
    if (adaptor.Open(vid, pid, interfaceNumber, index) != 1) continue;
    uint8_t byte1 = 0;
    // Counts only sensors that open and report a nonzero byte: three found with one reporting 0
    // give 2.
    if (ReadFeature10(adaptor, byte1) && byte1 != 0) ++ready;
    adaptor.Close();
  }
  return ready;
}

const char* CQm80Handle::GetDevPath(int index) const {
  const Qm8DeviceInfo* info = Qm8HidGetDeviceInfo(enumVid_, enumPid_, enumInterface_, index);
  return info ? info->path : nullptr;
}

}  // namespace qm8_hid_library
