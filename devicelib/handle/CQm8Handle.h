#pragma once
// One opened sensor inside one process: it registers in the client table shared by every
// process that uses the sensor, sends text commands with the shared packet ids and waits
// for their answers, sends raw queries, keeps the sensor in instant mode, watches the
// firmware-download flag and passes the decoded packets its clients asked for to its
// notify. Three threads meet here: the caller's, the reader's and the timer's.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devicelib/handle/CQm8ClientTable.h"
#include "devicelib/handle/CQm8InstantModeTimer.h"
#include "devicelib/hid/CHIDAdaptor.h"
#include "devicelib/sys/Qm8Event.h"
#include "devicelib/wire/CMmPkt.h"

namespace qm8_hid_library {

class CQm8Handle;

struct Qm8DeviceContext {
  char devicePath[520];
  uint16_t vid;
  uint16_t pid;
  uint16_t interfaceNumber;
  int32_t index;
  CQm8Handle* owner;
};

class CQm8Handle : public CMmPkt::IMmPktNotify, public CQm8InstantModeTimer::ITimer {
 public:
  class IQm8HandleNotify {
   public:
    virtual ~IQm8HandleNotify() = default;
    virtual void OnWait(const Qm8DeviceContext&) {}
    virtual void OnRemoved(const Qm8DeviceContext&) {}
    virtual bool OnRawReport(const Qm8DeviceContext&, const uint8_t*, uint32_t) { return false; }
    virtual void OnFirmwareDownload(const Qm8DeviceContext&, bool) {}
    virtual void OnPacket(const Qm8DeviceContext&, const MmPacket&, bool) {}
  };

  static constexpr int32_t kWaitForever = -1;
  static constexpr uint32_t kWaitSliceMs = 10;
  static constexpr uint32_t kDownloadCheckTicks = 10;
  static constexpr uint32_t kSweepTicks = 20;

  // The port outlives the handle.
  explicit CQm8Handle(HidPort& port);
  ~CQm8Handle() override;
  CQm8Handle(const CQm8Handle&) = delete;
  CQm8Handle& operator=(const CQm8Handle&) = delete;

  bool Open(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index);
  void Close();
  bool IsOpen() const { return open_.load() && !closing_.load(); }

  // A packet id (async), 1 (answered) or 0 / -1 (failed, error set).
  int SendCommand(const char* text, bool async, int32_t timeoutMs);
  bool SendRaw(const uint8_t* report, uint32_t length, bool noWait, int32_t timeoutMs);
  bool QueryFirmwareVersion(uint16_t partCode, uint16_t* kind, bool async, int32_t timeoutMs);
  int SetInstantMode(int32_t mask, int32_t timeMs, int32_t extra);
  bool UseTopMostApplication(bool flag);

  // Replaces (and deletes) the notify; null leaves none.
  void SetNotify(std::unique_ptr<IQm8HandleNotify> notify);
  const Qm8DeviceContext& Context() const { return context_; }
  const Qm8DeviceInfo* OpenedInfo() const { return adaptor_.IsOpen() ? &adaptor_.Info() : nullptr; }
  int ClientSlot();
  // What the timer renews: its period in ticks (0 while stopped).
  int32_t PeriodTicks() const { return period_.load(); }

  // The letters of a mask, bit 0 first (bit 3 has none).
  static std::string MaskLetters(uint32_t mask);
  // Reads "instant_mode=" settings: letters, then optionally ",time[,extra hex]"; false
  // for "?" or another command.
  static bool ParseInstantMode(const char* text, int32_t& mask, int32_t& timeMs, int32_t& extra);

  // The codec's notify (reader thread).
  bool IsAwaited(uint8_t packetId) override;
  void OnAnswered(uint8_t packetId) override;
  void OnPacketWord(uint16_t packetWord) override;
  void OnPacket(const MmPacket& record, bool awaited) override;
  void OnFirmwareKind(uint16_t partBits, uint16_t value) override;

  // The timer's tick.
  void OnTimer() override;

 private:
  static void RemovalThunk(void* user);
  static void DataThunk(const uint8_t* data, uint32_t length, void* user);
  void OnRemoval();
  void OnData(const uint8_t* data, uint32_t length);

  std::shared_ptr<IQm8HandleNotify> Notify();
  bool RegisterClient(const std::string& path);
  void UnregisterClient();
  int SendText(const char* text, bool async, int32_t timeoutMs);
  // Builds and writes one CMD packet; false with the error set.
  bool WriteCommand(const char* text, uint8_t packetId);
  bool WriteReport(const uint8_t* report, uint32_t length);
  bool WaitForAnswer(uint8_t packetId, int32_t timeoutMs);
  // Waits one slice, letting the notify pace the wait as well.
  void WaitSlice();
  // False while a firmware download blocks sending.
  bool DownloadCheck();
  void RestartTimer(int32_t timeMs);
  void Resend();
  void SetError(int32_t error);

  HidPort& port_;
  CHIDAdaptor adaptor_;
  CMmPkt codec_;
  CQm8InstantModeTimer timer_;
  CQm8DownloadFlag download_;
  Qm8DeviceContext context_{};
  std::thread::id openingThread_;

  std::atomic<bool> open_{false};
  std::atomic<bool> closing_{false};
  Qm8Event changed_;  // an answer, a cleared raw word or closing

  std::mutex idLock_;
  std::vector<uint8_t> pending_;
  std::vector<uint8_t> answered_;

  std::mutex rawLock_;
  uint16_t rawWord_ = 0xFFFF;
  std::atomic<uint16_t> firmwareKind_{0};

  std::mutex sendLock_;  // the codec's build area and the fragments of one packet
  std::mutex tableLock_;  // the table is closed by whichever of close and removal comes
  CQm8ClientTable table_;

  // The instant-mode request.
  std::mutex modeLock_;
  int32_t mask_ = 0;
  int32_t extra_ = -1;
  int32_t time_ = 5000;
  bool force_ = false;
  bool useTopMost_ = false;
  bool requested_ = false;
  std::atomic<int32_t> period_{0};
  std::atomic<uint32_t> periodTicks_{0};
  std::atomic<uint32_t> downloadTicks_{0};
  std::atomic<uint32_t> sweepTicks_{0};

  std::mutex downloadLock_;
  bool downloading_ = false;

  std::mutex notifyLock_;
  std::shared_ptr<IQm8HandleNotify> notify_;
};

}  // namespace qm8_hid_library
