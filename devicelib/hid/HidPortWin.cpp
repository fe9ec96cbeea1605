/*
 * Carries out the HidPort calls with Win32 files and with hid.dll functions looked up at run time.
 * Each port copies the process-wide function table, optionally with gaps, and a call whose
 * function is absent reports failure, or zero for the buffer count. A HidHandle is the address of
 * a heap OpenFile, which holds the Windows handle and the records for one read and one write. A
 * read goes from StartRead through repeated WaitRead calls, or through CancelRead and FinishRead;
 * a write goes from StartWrite through PollWrite or CancelWrite. The caller's buffer must stay
 * alive until that path has ended.
 */
#include "devicelib/hid/HidPortWin.h"

// clang-format off
#include <windows.h>
#include <setupapi.h>
#include <winternl.h>  // NTSTATUS, which hidpi.h uses without including it
#include <hidsdi.h>
// clang-format on

#include <mutex>

namespace qm8_hid_library {

namespace {

// Indexed by HidFunction; a null entry means the function is not available.
struct HidTable {
  void* entries[static_cast<int>(HidFunction::kCount)] = {};
};

// The order must follow HidFunction, because the index is the only link between a name and its
// enumerator. The assertion below checks the count, so two swapped names would still compile and
// be called through the wrong signature.
const char* const kNames[] = {
    "HidP_GetCaps",           "HidD_GetAttributes",      "HidD_GetHidGuid",         "HidD_GetPreparsedData",
    "HidD_FreePreparsedData", "HidD_GetFeature",         "HidD_SetFeature",         "HidD_GetInputReport",
    "HidD_SetOutputReport",   "HidD_SetNumInputBuffers", "HidD_GetNumInputBuffers", "HidD_GetSerialNumberString",
    "HidD_FlushQueue"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(HidFunction::kCount), "one name per function");

const HidTable& LoadedTable() {
  static HidTable table;
  static std::once_flag once;
  std::call_once(once, [] {
    HMODULE hid = LoadLibraryA("hid.dll");
    // All entries stay null when the library cannot be loaded, and call_once does not try again.
    // The module is never released, which keeps the stored pointers valid for the life of the
    // process.
    if (!hid) return;
    for (int i = 0; i < static_cast<int>(HidFunction::kCount); ++i)
      table.entries[i] = reinterpret_cast<void*>(GetProcAddress(hid, kNames[i]));
  });
  return table;
}

using GetCapsFn = NTSTATUS(WINAPI*)(PHIDP_PREPARSED_DATA, PHIDP_CAPS);
using GetAttributesFn = BOOLEAN(WINAPI*)(HANDLE, PHIDD_ATTRIBUTES);
using GetHidGuidFn = void(WINAPI*)(LPGUID);
using GetPreparsedFn = BOOLEAN(WINAPI*)(HANDLE, PHIDP_PREPARSED_DATA*);
using FreePreparsedFn = BOOLEAN(WINAPI*)(PHIDP_PREPARSED_DATA);
using FeatureFn = BOOLEAN(WINAPI*)(HANDLE, PVOID, ULONG);
using SetNumFn = BOOLEAN(WINAPI*)(HANDLE, ULONG);
using GetNumFn = BOOLEAN(WINAPI*)(HANDLE, PULONG);
using FlushFn = BOOLEAN(WINAPI*)(HANDLE);

// The detail record's fixed part: a DWORD and the first WCHAR, padded to the pointer's
// alignment in 64 bits.
static_assert(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == (sizeof(void*) == 8 ? 8 : 6), "SetupAPI detail record size");

// HidP_GetCaps returns this value on success, not zero, so its result has to be compared with it
// exactly.
constexpr NTSTATUS kHidpSuccess = static_cast<NTSTATUS>(0x00110000);

// One open file with its own overlapped records, one read and one write at a time.
struct OpenFile {
  // Windows writes into the OVERLAPPED records while I/O is pending, so they must not move or be
  // freed before it ends. That is why an OpenFile lives on the heap and is passed around by
  // address.
  HANDLE file = INVALID_HANDLE_VALUE;
  OVERLAPPED readOv{};
  OVERLAPPED writeOv{};
  // Set from a successful StartRead until the result has been collected. It tells Close and
  // FinishRead whether there is a read to wait for.
  bool readPending = false;
};

HidIo Done(DWORD bytes) { return HidIo{HidIo::kDone, bytes, 0}; }
HidIo Failed(DWORD error) { return HidIo{HidIo::kFailed, 0, error}; }

class HidPortWin : public HidPort {
 public:
  // Bit i of the mask blanks entry i in this port's copy only. GetAttributes is enumerator 1, for
  // example, so a mask of 2 removes it and leaves the shared table as it was.
  explicit HidPortWin(uint32_t missing) {
    const HidTable& loaded = LoadedTable();
    for (int i = 0; i < static_cast<int>(HidFunction::kCount); ++i)
      table_.entries[i] = (missing & (1u << i)) ? nullptr : loaded.entries[i];
  }

  bool Provides(HidFunction function) const override { return Entry(function) != nullptr; }

  bool ListInterfaces(std::vector<std::string>& paths) override {
    paths.clear();
    auto getGuid = reinterpret_cast<GetHidGuidFn>(Entry(HidFunction::GetHidGuid));
    if (!getGuid) return false;
    GUID guid;
    getGuid(&guid);
    HDEVINFO set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (DWORD index = 0;; ++index) {
      SP_DEVICE_INTERFACE_DATA data{};
      data.cbSize = sizeof(data);
      if (!SetupDiEnumDeviceInterfaces(set, nullptr, &guid, index, &data)) {
        if (GetLastError() == ERROR_NO_MORE_ITEMS) break;
        // The empty path keeps later entries at their enumeration index, and the caller skips it.
        paths.emplace_back();  // this index is skipped
        continue;
      }
      DWORD size = 0;
      // The first call passes no buffer and is expected to fail; it is made only to learn the size
      // of the record.
      SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &size, nullptr);
      if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
        // A failure here ends the listing with false, but through the break, so the device set is
        // still destroyed below.
        ok = false;
        break;
      }
      std::vector<uint8_t> detailBytes(size);
      auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(detailBytes.data());
      // The size of the record's fixed part, which differs between 32 and 64 bits.
      detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
      if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, size, nullptr, nullptr)) {
        ok = false;
        break;
      }
      // With a length of -1 the count includes the terminator: a three-character path gives 4,
      // fills four characters and is cut back to three. A failed conversion gives 0 and leaves an
      // empty path.
      int n = WideCharToMultiByte(CP_THREAD_ACP, 0, detail->DevicePath, -1, nullptr, 0, nullptr, nullptr);
      std::string path(n > 0 ? n : 0, '\0');
      if (n > 0) WideCharToMultiByte(CP_THREAD_ACP, 0, detail->DevicePath, -1, &path[0], n, nullptr, nullptr);
      if (!path.empty()) path.pop_back();  // the terminator
      paths.push_back(path);
    }
    SetupDiDestroyDeviceInfoList(set);
    return ok;
  }

  HidHandle OpenQuery(const std::string& path) override {
    // Asking for no access lets a device be queried even when the system holds it for itself, as
    // it does with mice and keyboards. Without the overlapped flag, the calls on this handle
    // complete before they return.
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    return Wrap(file);
  }

  HidHandle OpenIo(const std::string& path, bool write, bool exclusive) override {
    // The overlapped flag is what lets a read or write be started, waited for in slices and
    // cancelled. A share mode of 0 makes the open fail if others hold the device in a conflicting
    // way, and keeps later ones out.
    HANDLE file = CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                              exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING, nullptr);
    return Wrap(file);
  }

  void Close(HidHandle handle) override {
    OpenFile* f = File(handle);
    if (!f) return;
    if (f->readPending) {
      // The read must have ended before its OVERLAPPED record is deleted, so it is cancelled and
      // then waited for. A pending write gets no such treatment here: the caller finishes or
      // cancels it first.
      CancelIoEx(f->file, &f->readOv);
      DWORD n = 0;
      GetOverlappedResult(f->file, &f->readOv, &n, TRUE);
    }
    CloseHandle(f->file);
    if (f->readOv.hEvent) CloseHandle(f->readOv.hEvent);
    if (f->writeOv.hEvent) CloseHandle(f->writeOv.hEvent);
    delete f;
  }

  bool Describe(HidHandle query, HidAttributes& attributes, HidCapabilities& caps) override {
    OpenFile* f = File(query);
    auto getPreparsed = reinterpret_cast<GetPreparsedFn>(Entry(HidFunction::GetPreparsedData));
    auto freePreparsed = reinterpret_cast<FreePreparsedFn>(Entry(HidFunction::FreePreparsedData));
    auto getAttributes = reinterpret_cast<GetAttributesFn>(Entry(HidFunction::GetAttributes));
    auto getCaps = reinterpret_cast<GetCapsFn>(Entry(HidFunction::GetCaps));
    if (!f || !getPreparsed || !freePreparsed || !getAttributes || !getCaps) return false;
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!getPreparsed(f->file, &preparsed)) return false;
    HIDD_ATTRIBUTES a{};
    a.Size = sizeof(a);
    HIDP_CAPS c{};
    bool ok = getAttributes(f->file, &a) && getCaps(preparsed, &c) == kHidpSuccess;
    // Released before the result is examined, so the failing path frees it as well. The output
    // arguments are assigned only after everything has succeeded.
    freePreparsed(preparsed);
    if (!ok) return false;
    attributes = HidAttributes{a.Size, a.VendorID, a.ProductID, a.VersionNumber};
    caps = HidCapabilities{c.Usage, c.UsagePage, c.InputReportByteLength, c.OutputReportByteLength,
                           c.FeatureReportByteLength};
    return true;
  }

  // Returns 0 when the function or the handle is missing.
  uint32_t GetNumInputBuffers(HidHandle handle) override {
    auto fn = reinterpret_cast<GetNumFn>(Entry(HidFunction::GetNumInputBuffers));
    OpenFile* f = File(handle);
    ULONG n = 0;
    if (fn && f) fn(f->file, &n);
    return n;
  }

  bool SetNumInputBuffers(HidHandle handle, uint32_t count) override {
    auto fn = reinterpret_cast<SetNumFn>(Entry(HidFunction::SetNumInputBuffers));
    OpenFile* f = File(handle);
    return fn && f && fn(f->file, count);
  }

  bool FlushQueue(HidHandle handle) override {
    auto fn = reinterpret_cast<FlushFn>(Entry(HidFunction::FlushQueue));
    OpenFile* f = File(handle);
    return fn && f && fn(f->file);
  }

  HidIo StartRead(HidHandle handle, uint8_t* buffer, uint32_t length) override {
    OpenFile* f = File(handle);
    if (!f) return Failed(ERROR_INVALID_HANDLE);
    // Created at the first read and reused after that. It resets itself when a wait succeeds, so
    // one completion wakes one WaitRead.
    if (!f->readOv.hEvent) f->readOv.hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!f->readOv.hEvent) return Failed(GetLastError());
    HANDLE event = f->readOv.hEvent;
    // Clears what the previous read left in the record but carries the event over, which would
    // otherwise leak.
    f->readOv = OVERLAPPED{};
    f->readOv.hEvent = event;
    DWORD n = 0;
    if (ReadFile(f->file, buffer, length, &n, &f->readOv)) {
      // A read that completes at once is still reported as pending, so the caller has one path for
      // its result. The signalled event makes the next WaitRead return immediately with the byte
      // count.
      SetEvent(event);
      f->readPending = true;
      return HidIo{HidIo::kPending, 0, 0};
    }
    DWORD error = GetLastError();
    if (error != ERROR_IO_PENDING) return Failed(error);
    f->readPending = true;
    return HidIo{HidIo::kPending, 0, 0};
  }

  HidIo WaitRead(HidHandle handle, uint32_t ms) override {
    OpenFile* f = File(handle);
    if (!f || !f->readPending) return Failed(ERROR_INVALID_HANDLE);
    DWORD wait = WaitForSingleObject(f->readOv.hEvent, ms);
    // The read stays pending after a timeout, so the caller can simply wait again with the same
    // buffer.
    if (wait == WAIT_TIMEOUT) return HidIo{HidIo::kTimeout, 0, 0};
    if (wait != WAIT_OBJECT_0) {
      CancelIoEx(f->file, &f->readOv);
      FinishRead(handle);
      return Failed(GetLastError());
    }
    DWORD n = 0;
    if (GetOverlappedResult(f->file, &f->readOv, &n, FALSE)) {
      f->readPending = false;
      return Done(n);
    }
    DWORD error = GetLastError();
    // The event fired but the read has not finished. Treating it as a timeout keeps readPending
    // set, and the caller comes back for the result.
    if (error == ERROR_IO_INCOMPLETE) return HidIo{HidIo::kTimeout, 0, 0};
    f->readPending = false;
    return Failed(error);
  }

  // Only requests the cancellation and leaves readPending to the reading thread, whose wait then
  // ends with the aborted error unless the read had already completed.
  void CancelRead(HidHandle handle) override {
    OpenFile* f = File(handle);
    if (f) CancelIoEx(f->file, nullptr);  // any thread; nothing pending is harmless
  }

  void FinishRead(HidHandle handle) override {
    OpenFile* f = File(handle);
    if (!f || !f->readPending) return;
    DWORD n = 0;
    // Blocks until the read is over, so without a preceding CancelRead it would wait for the next
    // report. Once it returns, Windows no longer writes to the buffer.
    GetOverlappedResult(f->file, &f->readOv, &n, TRUE);
    f->readPending = false;
  }

  HidIo StartWrite(HidHandle handle, const uint8_t* report, uint32_t length) override {
    OpenFile* f = File(handle);
    if (!f) return Failed(ERROR_INVALID_HANDLE);
    // Unlike the read event this one is reset by hand, before each write, because completion is
    // polled and no wait would reset it.
    if (!f->writeOv.hEvent) f->writeOv.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!f->writeOv.hEvent) return Failed(GetLastError());
    HANDLE event = f->writeOv.hEvent;
    ResetEvent(event);
    f->writeOv = OVERLAPPED{};
    f->writeOv.hEvent = event;
    DWORD n = 0;
    // A write that finishes at once is returned as done, so PollWrite is needed only after
    // kPending.
    if (WriteFile(f->file, report, length, &n, &f->writeOv)) return Done(n);
    DWORD error = GetLastError();
    if (error == ERROR_IO_PENDING) return HidIo{HidIo::kPending, 0, 0};
    return Failed(error);
  }

  HidIo PollWrite(HidHandle handle) override {
    OpenFile* f = File(handle);
    if (!f) return Failed(ERROR_INVALID_HANDLE);
    DWORD n = 0;
    // FALSE means do not wait: the caller decides how long to pause between polls and when to give
    // up.
    if (GetOverlappedResult(f->file, &f->writeOv, &n, FALSE)) return Done(n);
    DWORD error = GetLastError();
    if (error == ERROR_IO_INCOMPLETE || error == ERROR_IO_PENDING) return HidIo{HidIo::kPending, 0, 0};
    return Failed(error);
  }

  void CancelWrite(HidHandle handle) override {
    OpenFile* f = File(handle);
    if (!f) return;
    // The write may complete before the cancellation reaches it. Either way the wait below returns
    // once it is over, and the outcome is dropped.
    CancelIoEx(f->file, &f->writeOv);
    DWORD n = 0;
    GetOverlappedResult(f->file, &f->writeOv, &n, TRUE);  // the report buffer goes next
  }

  bool GetFeature(HidHandle query, uint8_t* buffer, uint32_t length) override {
    auto fn = reinterpret_cast<FeatureFn>(Entry(HidFunction::GetFeature));
    OpenFile* f = File(query);
    return fn && f && fn(f->file, buffer, length);
  }

  bool SetFeature(HidHandle query, const uint8_t* buffer, uint32_t length) override {
    auto fn = reinterpret_cast<FeatureFn>(Entry(HidFunction::SetFeature));
    OpenFile* f = File(query);
    // The cast is needed because getting and setting share one function type, whose buffer is not
    // const.
    return fn && f && fn(f->file, const_cast<uint8_t*>(buffer), length);
  }

 private:
  void* Entry(HidFunction function) const { return table_.entries[static_cast<int>(function)]; }
  static OpenFile* File(HidHandle handle) {
    // Only the "no handle" value is recognised. Any other must come from Wrap and not yet have
    // been closed, since Close deletes the object behind it.
    return handle == kNoHidHandle ? nullptr : reinterpret_cast<OpenFile*>(handle);
  }
  static HidHandle Wrap(HANDLE file) {
    if (file == INVALID_HANDLE_VALUE) return kNoHidHandle;
    // Owned by the returned handle and freed in Close. A file that failed to open allocates
    // nothing.
    auto* f = new OpenFile;
    f->file = file;
    return reinterpret_cast<HidHandle>(f);
  }

  HidTable table_;
};

}  // namespace

HidPort& WindowsHidPort() {
  // Constructed at the first call, which also loads hid.dll; C++ makes this initialisation happen
  // once even if several threads arrive together.
  static HidPortWin port(0);
  return port;
}

std::unique_ptr<HidPort> MakeWindowsHidPortWithout(uint32_t missing) {
  // The caller owns this port and must keep it alive as long as an adaptor uses it.
  return std::unique_ptr<HidPort>(new HidPortWin(missing));
}

}  // namespace qm8_hid_library
