#pragma once
// The seam under the HID transport: exactly the HID, SetupAPI and overlapped-I/O calls the
// adaptor makes. HidPortWin makes them on Windows; a simulated port answers them from
// simulated sensors, so everything above runs unchanged on both.
#include <cstdint>
#include <string>
#include <vector>

namespace qm8_hid_library {

// The functions the port takes from hid.dll; a missing one is reported by Provides.
enum class HidFunction : int {
  GetCaps,
  GetAttributes,
  GetHidGuid,
  GetPreparsedData,
  FreePreparsedData,
  GetFeature,
  SetFeature,
  GetInputReport,
  SetOutputReport,
  SetNumInputBuffers,
  GetNumInputBuffers,
  GetSerialNumberString,
  FlushQueue,
  kCount
};

struct HidCapabilities {
  uint16_t usage;
  uint16_t usagePage;
  uint16_t inputReportLength;
  uint16_t outputReportLength;
  uint16_t featureReportLength;
};

struct HidAttributes {
  uint32_t size;
  uint16_t vendorId;
  uint16_t productId;
  uint16_t versionNumber;
};

using HidHandle = uintptr_t;
constexpr HidHandle kNoHidHandle = ~HidHandle(0);

// Win32 error codes the adaptor tells apart.
constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorOperationAborted = 995;
constexpr uint32_t kErrorDeviceNotConnected = 1167;

struct HidIo {
  enum Status { kDone, kPending, kTimeout, kFailed };
  Status status;
  uint32_t bytes;  // kDone
  uint32_t error;  // kFailed
};

class HidPort {
 public:
  virtual ~HidPort() = default;

  virtual bool Provides(HidFunction function) const = 0;

  // The present HID interfaces in enumeration order. An entry whose path could not be
  // read is empty (skipped by the caller). False when the enumeration failed as a whole.
  virtual bool ListInterfaces(std::vector<std::string>& paths) = 0;

  // Access 0, shared read and write: for attributes, capabilities and feature reports.
  virtual HidHandle OpenQuery(const std::string& path) = 0;
  // Overlapped reading or writing; exclusive refuses sharing.
  virtual HidHandle OpenIo(const std::string& path, bool write, bool exclusive) = 0;
  virtual void Close(HidHandle handle) = 0;

  // Preparsed data, attributes and capabilities of an open query handle.
  virtual bool Describe(HidHandle query, HidAttributes& attributes, HidCapabilities& caps) = 0;
  virtual uint32_t GetNumInputBuffers(HidHandle handle) = 0;
  virtual bool SetNumInputBuffers(HidHandle handle, uint32_t count) = 0;
  virtual bool FlushQueue(HidHandle handle) = 0;

  // One overlapped read per handle at a time: start it, wait for it in slices, cancel it
  // from any thread, and after a cancel wait for its end before the buffer goes.
  virtual HidIo StartRead(HidHandle handle, uint8_t* buffer, uint32_t length) = 0;
  virtual HidIo WaitRead(HidHandle handle, uint32_t ms) = 0;  // kDone, kTimeout or kFailed
  virtual void CancelRead(HidHandle handle) = 0;
  virtual void FinishRead(HidHandle handle) = 0;

  // One overlapped write per handle at a time (the adaptor's write lock keeps it so).
  virtual HidIo StartWrite(HidHandle handle, const uint8_t* report, uint32_t length) = 0;
  virtual HidIo PollWrite(HidHandle handle) = 0;  // kDone, kPending or kFailed
  virtual void CancelWrite(HidHandle handle) = 0;

  virtual bool GetFeature(HidHandle query, uint8_t* buffer, uint32_t length) = 0;
  virtual bool SetFeature(HidHandle query, const uint8_t* buffer, uint32_t length) = 0;
};

}  // namespace qm8_hid_library
