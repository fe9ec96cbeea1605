#pragma once
// A HidPort of simulated HID interfaces, for tests natively and under Wine. Each interface
// may carry a SimSensor whose answers to the written reports come back as input reports.
// A read returns as many whole queued reports as fit (at most the buffer's), or waits.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "devicelib/hid/HidPort.h"
#include "devicelib/sim/SimSensor.h"

namespace qm8_hid_library {

struct SimDeviceConfig {
  std::string path = "\\\\?\\hid#vid_2200&pid_3100&mi_01#7&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
  uint16_t vid = 0x2200;
  uint16_t pid = 0x3100;
  uint16_t version = 1;
  HidCapabilities caps{1, 0xFF00, 64, 64, 2};
  bool openable = true;
};

class SimHidPort : public HidPort {
 public:
  SimHidPort();
  ~SimHidPort() override;

  // Adds an interface behind the ones already present; returns its number. The sensor,
  // if any, answers what is written to it.
  int AddDevice(const SimDeviceConfig& config, std::unique_ptr<SimSensor> sensor = nullptr);
  // Takes a hid.dll function away, as a system without it would.
  void Withhold(HidFunction function);

  // What a test does to the device.
  void QueueInput(int device, const uint8_t* report, size_t length);
  void Unplug(int device);
  // The device is back, new to whoever opens it (its queue empty).
  void Replug(int device);
  void SetStallWrites(int device, bool stall);
  void SetFailWrites(int device, uint32_t error);  // 0: writes succeed
  void SetFailReads(int device, uint32_t error);
  // The second byte of feature report 10, as the firmware would change it.
  void SetFeature10(int device, uint8_t value);
  // Whether the run has asked for an event its script leaves to it ("unplug" for
  // "unplug on request", "replug" for "replug on request"); asked while the host uses the
  // device, with the port's lock held.
  using RequestCheck = std::function<bool(const std::string& event)>;
  void SetRequestCheck(RequestCheck asked);

  // What a test looks at.
  int OpenHandles() const;
  bool ReadPending(int device) const;
  std::vector<std::vector<uint8_t>> Written(int device) const;
  std::vector<std::vector<uint8_t>> Features(int device) const;  // set feature reports

  bool Provides(HidFunction function) const override;
  bool ListInterfaces(std::vector<std::string>& paths) override;
  HidHandle OpenQuery(const std::string& path) override;
  HidHandle OpenIo(const std::string& path, bool write, bool exclusive) override;
  void Close(HidHandle handle) override;
  bool Describe(HidHandle query, HidAttributes& attributes, HidCapabilities& caps) override;
  uint32_t GetNumInputBuffers(HidHandle handle) override;
  bool SetNumInputBuffers(HidHandle handle, uint32_t count) override;
  bool FlushQueue(HidHandle handle) override;
  HidIo StartRead(HidHandle handle, uint8_t* buffer, uint32_t length) override;
  HidIo WaitRead(HidHandle handle, uint32_t ms) override;
  void CancelRead(HidHandle handle) override;
  void FinishRead(HidHandle handle) override;
  HidIo StartWrite(HidHandle handle, const uint8_t* report, uint32_t length) override;
  HidIo PollWrite(HidHandle handle) override;
  void CancelWrite(HidHandle handle) override;
  bool GetFeature(HidHandle query, uint8_t* buffer, uint32_t length) override;
  bool SetFeature(HidHandle query, const uint8_t* buffer, uint32_t length) override;

 private:
  struct Device;
  struct Handle {
    int device;
    bool readPending = false;
    bool cancelled = false;
    bool writePending = false;
    bool stale = false;  // opened before an unplug: never works again, as on a real system
    uint8_t* buffer = nullptr;  // the pending read's, not owned
    uint32_t length = 0;
  };
  HidHandle OpenLocked(const std::string& path);
  Handle* Find(HidHandle handle);
  void Answer(Device& device, std::vector<SimReport> reports);
  void ReplugIfDue(int device);
  bool Asked(const char* event) const;
  // Whether the handle's device is gone for it; the first refused read of an unplug is
  // written to the sensor's log.
  bool Gone(Device& device, const Handle& handle);
  uint64_t RunClock(Device& device);  // returns the time since the opening

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Device>> devices_;
  std::map<HidHandle, Handle> handles_;
  RequestCheck asked_;
  HidHandle nextHandle_ = 0x100;
  uint32_t withheld_ = 0;
};

}  // namespace qm8_hid_library
