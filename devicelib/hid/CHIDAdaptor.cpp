/*
 * Finds a HID interface by ids, interface number and index, then opens it and moves reports both
 * ways. Open fills record_ with three handles and starts the reader thread, which hands incoming
 * bytes to the data callback and reports a lost device through the removal callback. Writes and
 * feature calls run on the caller's thread under writeLock_, so Close cannot take a handle away in
 * the middle of one. Where both locks are needed, closeLock_ is taken before writeLock_.
 */
#include "devicelib/hid/CHIDAdaptor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace qm8_hid_library {

CHIDAdaptor::CHIDAdaptor(HidPort& port, Qm8Clock& clock) : port_(port), clock_(clock) {}

// The reader runs this class's ThreadBody on its members, so it has to end before they are
// destroyed.
CHIDAdaptor::~CHIDAdaptor() { Close(); }

bool CHIDAdaptor::RequiredFunctions() const {
  for (HidFunction f : {HidFunction::GetCaps, HidFunction::GetAttributes, HidFunction::GetHidGuid,
                        HidFunction::GetPreparsedData, HidFunction::FreePreparsedData})
    if (!port_.Provides(f)) return false;
  return true;
}

bool CHIDAdaptor::MatchesFilter(const std::string& path, const HidAttributes& attributes, uint16_t vid, uint16_t pid,
                                int32_t interfaceNumber) {
  if (attributes.vendorId != vid || attributes.productId != pid) return false;
  // Upper-casing lets "mi_02" match as well: it reads as interface 2. A path without "MI_" counts
  // as interface 0.
  std::string upper = path.substr(0, kDevicePathMax);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int number = 0;
  size_t at = upper.find("MI_");
  if (at != std::string::npos) {
    // Two characters read as a decimal number; a non-digit ends it.
    for (size_t i = at + 3; i < at + 5 && i < upper.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(upper[i]))) break;
      number = number * 10 + (upper[i] - '0');
    }
  }
  return number == interfaceNumber;
}

// Each record returned holds an open query handle that the caller must give to CloseRecord. On
// failure the list is empty, so callers may loop over it without checking the result.
bool CHIDAdaptor::Enumerate(std::vector<HidDeviceRecord>& records) {
  records.clear();
  if (!RequiredFunctions()) return false;
  std::vector<std::string> paths;
  if (!port_.ListInterfaces(paths)) return false;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    HidDeviceRecord record;
    record.query = port_.OpenQuery(path);
    if (record.query == kNoHidHandle) continue;  // a device that cannot be opened is skipped
    if (!port_.Describe(record.query, record.attributes, record.caps)) {
      port_.Close(record.query);
      continue;
    }
    record.path = path;
    records.push_back(record);
  }
  return true;
}

void CHIDAdaptor::CloseRecord(HidDeviceRecord& record) {
  for (HidHandle* h : {&record.query, &record.read, &record.write}) {
    if (*h != kNoHidHandle) port_.Close(*h);
    *h = kNoHidHandle;
  }
  record = HidDeviceRecord();
}

int CHIDAdaptor::Count(uint16_t vid, uint16_t pid, int32_t interfaceNumber) {
  std::vector<HidDeviceRecord> records;
  Enumerate(records);
  int count = 0;
  for (HidDeviceRecord& record : records) {
    if (MatchesFilter(record.path, record.attributes, vid, pid, interfaceNumber)) ++count;
    CloseRecord(record);
  }
  return count;
}

bool CHIDAdaptor::FindMatch(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index, std::string* fullPath) {
  info_ = Qm8DeviceInfo{};
  std::vector<HidDeviceRecord> records;
  Enumerate(records);
  bool found = false;
  int32_t seen = 0;
  for (HidDeviceRecord& record : records) {
    // The counter moves only on a match, so index 1 takes the second matching device. The loop
    // goes on after a hit because the remaining records still need closing.
    if (!found && MatchesFilter(record.path, record.attributes, vid, pid, interfaceNumber) && seen++ == index) {
      size_t n = std::min<size_t>(record.path.size(), kDevicePathMax);
      std::memcpy(info_.path, record.path.data(), n);
      info_.path[n] = '\0';
      info_.vid = vid;
      info_.pid = pid;
      info_.interfaceNumber = interfaceNumber;
      info_.index = index;
      info_.usagePage = record.caps.usagePage;
      info_.usage = record.caps.usage;
      // The copy in info_ may be cut at kDevicePathMax, so opening uses the whole path.
      if (fullPath) *fullPath = record.path;
      found = true;
    }
    CloseRecord(record);
  }
  return found;
}

const Qm8DeviceInfo* CHIDAdaptor::FindPath(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index) {
  return FindMatch(vid, pid, interfaceNumber, index, nullptr) ? &info_ : nullptr;
}

// May fail with some handles already open in record_; Open then cleans up with CloseRecord. An
// input report length of 0 is refused, as the reader would have an empty buffer.
bool CHIDAdaptor::FillRecord(const std::string& path) {
  record_.path = path;
  record_.query = port_.OpenQuery(path);
  if (record_.query == kNoHidHandle || !port_.Describe(record_.query, record_.attributes, record_.caps)) return false;
  record_.read = port_.OpenIo(path, false, false);
  if (record_.read == kNoHidHandle) return false;
  record_.write = port_.OpenIo(path, true, false);
  return record_.write != kNoHidHandle && record_.caps.inputReportLength > 0;
}

int CHIDAdaptor::Open(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index) {
  std::lock_guard<std::mutex> hold(closeLock_);
  // Stays true after a Close made from a callback, so opening again fails until a Close from
  // another thread has collected the reader.
  if (open_.load()) return 0;
  std::string path;
  if (!FindMatch(vid, pid, interfaceNumber, index, &path)) return 0;
  {
    std::lock_guard<std::mutex> writing(writeLock_);
    if (!FillRecord(path)) {
      CloseRecord(record_);
      return 0;
    }
  }
  // Room in the driver for the reports that come while the reader is busy.
  for (HidHandle h : {record_.read, record_.query}) {
    port_.GetNumInputBuffers(h);
    port_.SetNumInputBuffers(h, kInputBuffers);
    port_.GetNumInputBuffers(h);
  }
  // Drops reports queued before this point, so the reader starts with new ones.
  port_.FlushQueue(record_.read);
  port_.FlushQueue(record_.query);
  closing_.store(false);
  // Set before the thread starts, so a callback that writes at once finds the adaptor open.
  open_.store(true);
  if (!Start(kTimeCritical)) {
    open_.store(false);
    std::lock_guard<std::mutex> writing(writeLock_);
    CloseRecord(record_);
    return 0;
  }
  return 1;
}

void CHIDAdaptor::Close() {
  if (OnOwnThread()) {
    // From a callback: the reader ends after it returns; it cannot wait for itself.
    closing_.store(true);
    RequestStop();
    return;
  }
  std::lock_guard<std::mutex> hold(closeLock_);
  // Set before the read is cancelled, so that ReportRemoval does not tell the owner of a loss it
  // caused itself.
  closing_.store(true);
  if (ThreadStarted()) {
    RequestStop();
    port_.CancelRead(record_.read);
    // The reader must have ended before its handle is closed below.
    Stop();
  }
  if (!open_.load()) return;
  open_.store(false);
  // Waits for a running write, which can hold this lock for about kWriteLimitMs.
  std::lock_guard<std::mutex> writing(writeLock_);
  CloseRecord(record_);
}

bool CHIDAdaptor::IsOpen() const { return open_.load(); }

void CHIDAdaptor::SetCallbacks(void* user, RemovalCallback removal, DataCallback data) {
  // With either callback missing all three are cleared, so no half-set pair remains.
  if (!removal || !data) {
    user = nullptr;
    removal = nullptr;
    data = nullptr;
  }
  user_ = user;
  removal_ = removal;
  data_ = data;
}

void CHIDAdaptor::ReportRemoval() {
  RequestStop();
  if (removal_ && !closing_.load()) removal_(user_);
}

void CHIDAdaptor::ThreadBody() {
  readerRunning_.store(true);
  ReaderLoop();
  readerRunning_.store(false);
}

void CHIDAdaptor::ReaderLoop() {
  // Room for ten reports: with 64-byte reports, 640 bytes. One data callback may therefore carry
  // several.
  const uint32_t length = record_.caps.inputReportLength * kReportsPerRead;
  std::vector<uint8_t> buffer(length);
  const HidHandle read = record_.read;
  while (!StopRequested()) {
    HidIo io = port_.StartRead(read, buffer.data(), length);
    while (io.status == HidIo::kPending || io.status == HidIo::kTimeout) {
      if (StopRequested()) {
        port_.CancelRead(read);
        // The pending read still targets the local buffer, so it is finished before the buffer is
        // freed.
        port_.FinishRead(read);
        return;
      }
      // Short slices let a stop request be noticed within about 100 ms even when the device is
      // silent.
      io = port_.WaitRead(read, kReadSliceMs);
    }
    if (io.status == HidIo::kFailed) {
      // A cancel asked for by Close ends quietly; any other failure is the device gone:
      // the owner must hear of it rather than keep a handle that no longer reads.
      if (io.error == kErrorOperationAborted && StopRequested()) return;
      ReportRemoval();
      return;
    }
    if (io.bytes > 0 && !StopRequested() && data_) data_(buffer.data(), io.bytes, user_);
  }
}

int CHIDAdaptor::Write(const uint8_t* buffer, uint32_t length) {
  std::lock_guard<std::mutex> writing(writeLock_);
  if (!open_.load() || record_.write == kNoHidHandle) return 0;
  const uint32_t reportLength = record_.caps.outputReportLength;
  // Too long a buffer is refused, not cut.
  if (!buffer || length == 0 || length > reportLength) {
    lastError_.store(kQm80ErrorSendFail);
    return 0;
  }
  // The driver takes whole reports: the caller's bytes go into a zeroed report, so
  // nothing past the caller's buffer is read and no stale bytes leave the process.
  std::vector<uint8_t> report(reportLength, 0);
  // With 10 bytes and a 64-byte report, the last 54 stay zero and all 64 are sent.
  std::memcpy(report.data(), buffer, length);
  const uint64_t start = clock_.NowMs();
  HidIo io = port_.StartWrite(record_.write, report.data(), reportLength);
  while (io.status == HidIo::kPending) {
    if (clock_.NowMs() - start >= kWriteLimitMs) {
      port_.CancelWrite(record_.write);
      lastError_.store(kQm80ErrorSendFail);
      return 0;
    }
    clock_.Pause(1);
    io = port_.PollWrite(record_.write);
  }
  if (io.status == HidIo::kFailed) {
    // Tells an unplugged device from other send failures.
    lastError_.store(io.error == kErrorDeviceNotConnected ? kQm80ErrorNoDevice : kQm80ErrorSendFail);
    return 0;
  }
  // A short write counts as failed, but leaves lastError_ as it was.
  return io.bytes == reportLength ? 1 : 0;
}

int CHIDAdaptor::GetFeature(uint8_t* buffer, uint32_t length) {
  // Shares the write lock, so the query handle stays open during the call.
  std::lock_guard<std::mutex> writing(writeLock_);
  if (!open_.load() || !buffer || length == 0 || !port_.Provides(HidFunction::GetFeature)) return 0;
  return port_.GetFeature(record_.query, buffer, length) ? 1 : 0;
}

int CHIDAdaptor::SetFeature(const uint8_t* buffer, uint32_t length) {
  std::lock_guard<std::mutex> writing(writeLock_);
  // Feature support is optional: RequiredFunctions does not ask for it, so it is tested here.
  if (!open_.load() || !buffer || length == 0 || !port_.Provides(HidFunction::SetFeature)) return 0;
  return port_.SetFeature(record_.query, buffer, length) ? 1 : 0;
}

}  // namespace qm8_hid_library
