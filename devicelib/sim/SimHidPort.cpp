/*
 * Simulates HID interfaces in memory: handles refer to devices by index, and the handles of a
 * device share its one queue of input reports. Reports reach that queue from the test, from the
 * sensor's answers to writes and from the sensor's clock. The clock has no thread: it moves on
 * only inside StartWrite and WaitRead, once OpenIo has started it. A read begins with StartRead,
 * is collected by one or more WaitRead calls, and can be ended early through CancelRead or
 * FinishRead. One mutex guards the state, and the private helpers expect it to be held already.
 */
#include "devicelib/sim/SimHidPort.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qm8_hid_library {

struct SimHidPort::Device {
  SimDeviceConfig config;
  std::unique_ptr<SimSensor> sensor;
  std::deque<SimReport> queue;
  std::vector<std::vector<uint8_t>> written;
  std::vector<std::vector<uint8_t>> features;
  bool unplugged = false;
  bool stallWrites = false;
  uint32_t failWrites = 0;
  uint32_t failReads = 0;
  uint8_t feature10 = 1;
  bool clockRunning = false;
  std::chrono::steady_clock::time_point openedAt;
  bool unplugDone = false;  // the scripted unplug happens once
  bool removalSeen = false;  // a read of the host was refused since the unplug
  std::chrono::steady_clock::time_point unpluggedAt;
};

namespace {

void Note(SimSensor* sensor, const std::string& line) {
  if (sensor) sensor->Note(line);
}

}  // namespace

// False while no check is set, so events left to request then never happen. The callback runs with
// lock_ held, and std::mutex is not recursive: it must not call the port's locking methods.
bool SimHidPort::Asked(const char* event) const { return asked_ && asked_(event); }

// A scripted replug: the device is there again, as if new (its clock starts at the next
// opening); the handles opened before the unplug stay dead.
void SimHidPort::ReplugIfDue(int device) {
  Device& d = *devices_[device];
  // unplugDone is set by the scripted unplug alone: a device that only Unplug took away waits for
  // Replug.
  if (!d.unplugged || !d.unplugDone || !d.sensor) return;
  const SimScript& script = d.sensor->Script();
  if (script.replugOnRequest) {
    if (!Asked("replug")) return;
  } else {
    if (script.replugAfterMs < 0) return;
    const auto since = std::chrono::steady_clock::now() - d.unpluggedAt;
    if (since < std::chrono::milliseconds(script.replugAfterMs)) return;
  }
  // Once unplugged is false again, stale is all that keeps these old handles refused.
  for (auto& h : handles_) {
    if (h.second.device == device) h.second.stale = true;
  }
  d.unplugged = false;
  d.clockRunning = false;
  d.queue.clear();
  Note(d.sensor.get(), "sim plugged in again");
}

bool SimHidPort::Gone(Device& d, const Handle& h) {
  if (!d.unplugged && !h.stale) return false;
  if (d.unplugged && !d.removalSeen) {
    d.removalSeen = true;
    Note(d.sensor.get(), "sim read refused: unplugged");
  }
  return true;
}

void SimHidPort::SetRequestCheck(RequestCheck asked) {
  std::lock_guard<std::mutex> hold(lock_);
  asked_ = std::move(asked);
}

SimHidPort::SimHidPort() = default;
SimHidPort::~SimHidPort() = default;

int SimHidPort::AddDevice(const SimDeviceConfig& config, std::unique_ptr<SimSensor> sensor) {
  std::lock_guard<std::mutex> hold(lock_);
  auto device = std::make_unique<Device>();
  device->config = config;
  if (sensor) {
    // The settings are copied before the move below, which leaves sensor null. Setters such as
    // SetFailWrites later change these copies, not the script.
    const SimScript& script = sensor->Script();
    device->stallWrites = script.stallWrites;
    device->failWrites = script.failWrites;
    device->failReads = script.failReads;
    device->feature10 = script.feature10;
  }
  device->sensor = std::move(sensor);
  devices_.push_back(std::move(device));
  return static_cast<int>(devices_.size()) - 1;
}

void SimHidPort::SetFeature10(int device, uint8_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  devices_.at(device)->feature10 = value;
}

void SimHidPort::Withhold(HidFunction function) {
  std::lock_guard<std::mutex> hold(lock_);
  // One bit for each function: value 3 sets 0x8. No method clears a bit again.
  withheld_ |= 1u << static_cast<int>(function);
}

bool SimHidPort::Provides(HidFunction function) const {
  std::lock_guard<std::mutex> hold(lock_);
  return (withheld_ & (1u << static_cast<int>(function))) == 0;
}

void SimHidPort::QueueInput(int device, const uint8_t* report, size_t length) {
  std::lock_guard<std::mutex> hold(lock_);
  Device& d = *devices_.at(device);
  // Cut or filled with zeros to inputReportLength, because WaitRead copies that many bytes from a
  // queued report. With a length of 64, a 3-byte report gets 61 zeros and a 70-byte one loses its
  // last 6.
  SimReport r(report, report + std::min<size_t>(length, d.config.caps.inputReportLength));
  r.resize(d.config.caps.inputReportLength, 0);
  d.queue.push_back(r);
  changed_.notify_all();
}

void SimHidPort::Unplug(int device) {
  std::lock_guard<std::mutex> hold(lock_);
  devices_.at(device)->unplugged = true;
  changed_.notify_all();
}

void SimHidPort::Replug(int device) {
  std::lock_guard<std::mutex> hold(lock_);
  Device& d = *devices_.at(device);
  // Unlike the scripted replug, this marks no handle stale, so earlier ones work again unless they
  // were stale already. unplugDone is kept: a scripted unplug that has fired does not fire again.
  d.unplugged = false;
  d.clockRunning = false;
  d.queue.clear();
}

void SimHidPort::SetStallWrites(int device, bool stall) {
  std::lock_guard<std::mutex> hold(lock_);
  devices_.at(device)->stallWrites = stall;
  changed_.notify_all();
}

void SimHidPort::SetFailWrites(int device, uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  devices_.at(device)->failWrites = error;
}

void SimHidPort::SetFailReads(int device, uint32_t error) {
  std::lock_guard<std::mutex> hold(lock_);
  devices_.at(device)->failReads = error;
  changed_.notify_all();
}

int SimHidPort::OpenHandles() const {
  std::lock_guard<std::mutex> hold(lock_);
  return static_cast<int>(handles_.size());
}

bool SimHidPort::ReadPending(int device) const {
  std::lock_guard<std::mutex> hold(lock_);
  for (const auto& h : handles_)
    if (h.second.device == device && h.second.readPending) return true;
  return false;
}

std::vector<std::vector<uint8_t>> SimHidPort::Written(int device) const {
  std::lock_guard<std::mutex> hold(lock_);
  return devices_.at(device)->written;
}

std::vector<std::vector<uint8_t>> SimHidPort::Features(int device) const {
  std::lock_guard<std::mutex> hold(lock_);
  return devices_.at(device)->features;
}

bool SimHidPort::ListInterfaces(std::vector<std::string>& paths) {
  std::lock_guard<std::mutex> hold(lock_);
  paths.clear();
  if (withheld_ & (1u << static_cast<int>(HidFunction::GetHidGuid))) return false;
  for (size_t i = 0; i < devices_.size(); ++i) {
    // The scripted replug is tested only here, so the host has to list the interfaces again before
    // the device can come back, however long it has been due.
    ReplugIfDue(static_cast<int>(i));
    if (!devices_[i]->unplugged) paths.push_back(devices_[i]->config.path);
  }
  return true;
}

// The caller holds lock_. The first interface that matches, is plugged in and is openable wins.
// Handle numbers count up, so a closed handle does not come to name a newer opening.
HidHandle SimHidPort::OpenLocked(const std::string& path) {
  for (size_t i = 0; i < devices_.size(); ++i) {
    Device& d = *devices_[i];
    if (d.config.path != path || d.unplugged || !d.config.openable) continue;
    HidHandle h = nextHandle_++;
    handles_[h] = Handle{static_cast<int>(i)};
    return h;
  }
  return kNoHidHandle;
}

HidHandle SimHidPort::OpenQuery(const std::string& path) {
  std::lock_guard<std::mutex> hold(lock_);
  return OpenLocked(path);
}

HidHandle SimHidPort::OpenIo(const std::string& path, bool, bool) {
  std::lock_guard<std::mutex> hold(lock_);
  HidHandle h = OpenLocked(path);
  if (h != kNoHidHandle) {
    Device& d = *devices_[handles_[h].device];
    // The first I/O opening sets time zero for timed reports and the scripted unplug. Query
    // openings do not start the clock, and further I/O openings leave it running.
    if (!d.clockRunning) {
      d.clockRunning = true;
      d.openedAt = std::chrono::steady_clock::now();
    }
  }
  return h;
}

void SimHidPort::Close(HidHandle handle) {
  std::lock_guard<std::mutex> hold(lock_);
  handles_.erase(handle);
}

SimHidPort::Handle* SimHidPort::Find(HidHandle handle) {
  auto it = handles_.find(handle);
  return it == handles_.end() ? nullptr : &it->second;
}

bool SimHidPort::Describe(HidHandle query, HidAttributes& attributes, HidCapabilities& caps) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* h = Find(query);
  // The mask covers function bits 0 to 4; withholding any one of them makes the whole description
  // fail.
  if (!h || (withheld_ & 0x1Fu)) return false;
  const SimDeviceConfig& c = devices_[h->device]->config;
  attributes = HidAttributes{sizeof(HidAttributes), c.vid, c.pid, c.version};
  caps = c.caps;
  return true;
}

uint32_t SimHidPort::GetNumInputBuffers(HidHandle) { return 512; }
bool SimHidPort::SetNumInputBuffers(HidHandle, uint32_t) { return true; }

bool SimHidPort::FlushQueue(HidHandle handle) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* h = Find(handle);
  if (!h) return false;
  // The queue belongs to the device, so reports another handle would have read are dropped too.
  devices_[h->device]->queue.clear();
  return true;
}

// Timed reports and the scripted unplug, by the time since the device was opened.
uint64_t SimHidPort::RunClock(Device& d) {
  if (!d.sensor || !d.clockRunning) return 0;
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - d.openedAt);
  const uint64_t ms = static_cast<uint64_t>(elapsed.count());
  for (SimReport& r : d.sensor->Due(ms)) d.queue.push_back(std::move(r));
  const SimScript& script = d.sensor->Script();
  const bool due = script.unplugOnRequest ? Asked("unplug")
                                          : script.unplugAtMs >= 0 && ms >= static_cast<uint64_t>(script.unplugAtMs);
  // The clock starts at 0 again after a replug. With unplugAtMs 500 it would reach 500 a second
  // time and unplug the device again if unplugDone did not stop it.
  if (due && !d.unplugDone) {
    d.unplugged = true;
    d.unplugDone = true;
    d.removalSeen = false;
    d.unpluggedAt = std::chrono::steady_clock::now();
    Note(d.sensor.get(), "sim unplugged");
  }
  return ms;
}

HidIo SimHidPort::StartRead(HidHandle handle, uint8_t* buffer, uint32_t length) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* h = Find(handle);
  if (!h) return HidIo{HidIo::kFailed, 0, 6};
  if (Gone(*devices_[h->device], *h)) return HidIo{HidIo::kFailed, 0, kErrorDeviceNotConnected};
  // Only the request is recorded; data moves in WaitRead. The buffer must stay valid until
  // WaitRead returns something other than kTimeout, or FinishRead drops the read.
  h->readPending = true;
  h->cancelled = false;
  h->buffer = buffer;
  h->length = length;
  return HidIo{HidIo::kPending, 0, 0};
}

HidIo SimHidPort::WaitRead(HidHandle handle, uint32_t ms) {
  std::unique_lock<std::mutex> hold(lock_);
  // The loop looks once before it checks the time, so ms 0 is a poll. kTimeout leaves the read
  // pending for the next WaitRead; the other results end it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    // Looked up again on each pass: the wait below releases lock_, and Close may have erased the
    // handle meanwhile.
    Handle* h = Find(handle);
    if (!h || !h->readPending) return HidIo{HidIo::kFailed, 0, 6};
    Device& d = *devices_[h->device];
    RunClock(d);
    HidIo result{HidIo::kTimeout, 0, 0};
    // The order decides which outcome wins: a cancel over a removal, a removal over a set error,
    // and all three over queued reports, which then stay queued.
    if (h->cancelled) {
      result = HidIo{HidIo::kFailed, 0, kErrorOperationAborted};
    } else if (Gone(d, *h)) {
      result = HidIo{HidIo::kFailed, 0, kErrorDeviceNotConnected};
    } else if (d.failReads) {
      result = HidIo{HidIo::kFailed, 0, d.failReads};
    } else if (!d.queue.empty()) {
      // Whole reports only, as many as the buffer holds.
      const uint32_t reportLength = d.config.caps.inputReportLength;
      uint32_t n = 0;
      // With 64-byte reports and a 200-byte buffer, 64, 128 and 192 fit and 256 does not: three
      // reports, 192 bytes, and the rest wait for the next read.
      while (!d.queue.empty() && (n + 1) * reportLength <= h->length) {
        std::memcpy(h->buffer + n * reportLength, d.queue.front().data(), reportLength);
        d.queue.pop_front();
        ++n;
      }
      result = HidIo{HidIo::kDone, n * reportLength, 0};
    }
    if (result.status != HidIo::kTimeout) {
      h->readPending = false;
      h->buffer = nullptr;
      return result;
    }
    auto now = std::chrono::steady_clock::now();
    if (now >= until) return result;
    // Short naps while timed reports are to come, so they leave on time.
    const uint32_t nap = d.sensor ? d.sensor->NapMs() : 10;
    // Nothing signals changed_ when a timed report falls due, so the wait is cut into naps and
    // RunClock looks again after each. With 3 ms left and a nap of 10, it waits 3.
    changed_.wait_until(hold, std::min(until, now + std::chrono::milliseconds(nap)));
  }
}

void SimHidPort::CancelRead(HidHandle handle) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* h = Find(handle);
  // Only marks the read; the WaitRead that sees the mark ends it with kErrorOperationAborted.
  if (h && h->readPending) h->cancelled = true;
  changed_.notify_all();
}

void SimHidPort::FinishRead(HidHandle handle) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* h = Find(handle);
  if (!h) return;
  h->readPending = false;
  h->cancelled = false;
  h->buffer = nullptr;
}

void SimHidPort::Answer(Device& d, std::vector<SimReport> reports) {
  for (SimReport& r : reports) {
    r.resize(d.config.caps.inputReportLength, 0);
    d.queue.push_back(std::move(r));
  }
  // Moving the elements out leaves the vector's size as it was, so this test still tells whether
  // anything was queued.
  if (!reports.empty()) changed_.notify_all();
}

HidIo SimHidPort::StartWrite(HidHandle handle, const uint8_t* report, uint32_t length) {
  std::unique_lock<std::mutex> hold(lock_);
  Handle* h = Find(handle);
  if (!h) return HidIo{HidIo::kFailed, 0, 6};
  Device& d = *devices_[h->device];
  // The clock runs first, so an unplug that is due refuses this very write, and timed reports
  // already due are queued ahead of its answer.
  const uint64_t elapsed = RunClock(d);
  // Tested directly and not through Gone, which would log this as a refused read.
  if (d.unplugged || h->stale) return HidIo{HidIo::kFailed, 0, kErrorDeviceNotConnected};
  if (d.failWrites) return HidIo{HidIo::kFailed, 0, d.failWrites};
  // A stalled write, like a refused one, is neither recorded in written nor shown to the sensor.
  if (d.stallWrites) {
    h->writePending = true;
    return HidIo{HidIo::kPending, 0, 0};
  }
  // The driver takes `length` bytes from the caller: all of them are read here.
  std::vector<uint8_t> bytes(report, report + length);
  d.written.push_back(bytes);
  if (d.sensor) Answer(d, d.sensor->OnOutputReport(bytes.data(), bytes.size(), elapsed));
  return HidIo{HidIo::kDone, length, 0};
}

HidIo SimHidPort::PollWrite(HidHandle handle) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* h = Find(handle);
  if (!h || !h->writePending) return HidIo{HidIo::kFailed, 0, 6};
  if (devices_[h->device]->unplugged || h->stale) return HidIo{HidIo::kFailed, 0, kErrorDeviceNotConnected};
  return HidIo{HidIo::kPending, 0, 0};  // a stalled write never completes
}

void SimHidPort::CancelWrite(HidHandle handle) {
  std::lock_guard<std::mutex> hold(lock_);
  if (Handle* h = Find(handle)) h->writePending = false;
}

bool SimHidPort::GetFeature(HidHandle query, uint8_t* buffer, uint32_t length) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* h = Find(query);
  Device* d = h ? devices_[h->device].get() : nullptr;
  // length is tested before buffer[0] is read. Only report 10 is answered, and just its second
  // byte is filled in.
  if (!d || d->unplugged || h->stale || length < 2 || length > d->config.caps.featureReportLength || buffer[0] != 10) return false;
  buffer[1] = d->feature10;
  return true;
}

bool SimHidPort::SetFeature(HidHandle query, const uint8_t* buffer, uint32_t length) {
  std::lock_guard<std::mutex> hold(lock_);
  Handle* h = Find(query);
  Device* d = h ? devices_[h->device].get() : nullptr;
  if (!d || d->unplugged || h->stale || length == 0 || length > d->config.caps.featureReportLength) return false;
  // Kept for Features only; the feature10 byte that GetFeature returns does not change.
  d->features.emplace_back(buffer, buffer + length);
  return true;
}

}  // namespace qm8_hid_library
