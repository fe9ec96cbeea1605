#pragma once
// The HID transport: finds the sensor among the machine's HID interfaces, opens one for
// overlapped reading and writing, runs the reader thread and writes output reports with
// a time limit. Everything it does to the system goes through a HidPort.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "devicelib/hid/HidPort.h"
#include "devicelib/hid/Qm8DeviceInfo.h"
#include "devicelib/sys/CQm8Thread.h"
#include "devicelib/sys/Qm8Clock.h"

namespace qm8_hid_library {

// The last error of the HID layer, for the flat interface above.
constexpr int32_t kQm80ErrorNone = 0;
constexpr int32_t kQm80ErrorNoDevice = -1;
constexpr int32_t kQm80ErrorSendFail = -8;

// One HID interface; all empty while it holds none.
struct HidDeviceRecord {
  std::string path;
  HidHandle query = kNoHidHandle;
  HidHandle read = kNoHidHandle;
  HidHandle write = kNoHidHandle;
  HidCapabilities caps{};
  HidAttributes attributes{};
};

class CHIDAdaptor : public CQm8Thread {
 public:
  using RemovalCallback = void (*)(void* user);
  using DataCallback = void (*)(const uint8_t* data, uint32_t length, void* user);

  static constexpr uint32_t kReportsPerRead = 10;
  static constexpr uint32_t kInputBuffers = 512;
  static constexpr uint32_t kReadSliceMs = 100;
  static constexpr uint32_t kWriteLimitMs = 1000;

  // The port and the clock outlive the adaptor.
  explicit CHIDAdaptor(HidPort& port, Qm8Clock& clock = SystemClock());
  ~CHIDAdaptor() override;

  int Count(uint16_t vid, uint16_t pid, int32_t interfaceNumber);
  const Qm8DeviceInfo* FindPath(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index);
  int Open(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index);
  // Stops the reader (cancelling its read, waiting for it without limit) and closes the
  // record. Called on the reader thread itself (from a callback) it only asks the
  // reader to end; the next Close or the destructor collects it.
  void Close();
  // One output report of at most the output report length, zero-padded to it.
  int Write(const uint8_t* buffer, uint32_t length);
  int GetFeature(uint8_t* buffer, uint32_t length);
  int SetFeature(const uint8_t* buffer, uint32_t length);
  bool IsOpen() const;
  // All three, or all three null; set while closed.
  void SetCallbacks(void* user, RemovalCallback removal, DataCallback data);

  // True while the reader thread's body runs.
  bool ReaderRunning() const { return readerRunning_.load(); }
  int32_t LastError() const { return lastError_.load(); }
  const Qm8DeviceInfo& Info() const { return info_; }
  const HidCapabilities& Capabilities() const { return record_.caps; }

  // The filter test: ids equal, and the two digits after the first "MI_" of the
  // upper-cased path (at most 511 characters) equal the interface number (0 without one).
  static bool MatchesFilter(const std::string& path, const HidAttributes& attributes, uint16_t vid, uint16_t pid,
                            int32_t interfaceNumber);

 protected:
  void ThreadBody() override;

 private:
  bool RequiredFunctions() const;
  // Every listed interface that could be opened and described, in enumeration order.
  bool Enumerate(std::vector<HidDeviceRecord>& records);
  void CloseRecord(HidDeviceRecord& record);
  // Fills info_ from the index-th match; the full path goes to fullPath.
  bool FindMatch(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index, std::string* fullPath);
  bool FillRecord(const std::string& path);
  void ReportRemoval();
  void ReaderLoop();

  HidPort& port_;
  Qm8Clock& clock_;
  void* user_ = nullptr;
  RemovalCallback removal_ = nullptr;
  DataCallback data_ = nullptr;
  HidDeviceRecord record_;
  Qm8DeviceInfo info_{};
  std::mutex closeLock_;  // Open and Close
  std::mutex writeLock_;
  std::atomic<int32_t> lastError_{kQm80ErrorNone};
  std::atomic<bool> open_{false};
  std::atomic<bool> closing_{false};
  std::atomic<bool> readerRunning_{false};
};

}  // namespace qm8_hid_library
