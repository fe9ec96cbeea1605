/*
 * Turns text commands and raw reports into device writes and matches what comes back on the reader
 * thread to the callers waiting for it. Command answers are matched by packet id through pending_
 * and answered_, raw ones by the single word in rawWord_, and both waits sleep on changed_ in
 * slices. Instant-mode settings are merged with those of the sensor's other clients in the table
 * before they are sent, and the timer repeats them. Open registers in the table before it starts
 * the adaptor, and Close and OnRemoval raise closing_ first so that waits end early. tableLock_
 * and modeLock_ are never held together.
 */
#include "devicelib/handle/CQm8Handle.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "devicelib/handle/ClientTableNames.h"
#include "devicelib/handle/Qm8HidErrors.h"
#include "devicelib/sys/Qm8Processes.h"
#include "devicelib/wire/PacketBuilder.h"
#include "devicelib/wire/ReportWriter.h"

namespace qm8_hid_library {

namespace {

constexpr char kInstantMode[] = "instant_mode";
constexpr char kInstantModePrefix[] = "instant_mode=";
// One letter per mask bit 0..9; bit 3 has none.
constexpr char kLetters[] = "MCV?OTGDSX";
// Used when the settings text has no time field; an empty field after the comma reads as 0
// instead.
constexpr int32_t kDefaultTimeMs = 5000;
constexpr int32_t kInstantModeSendLimitMs = 1000;

// Whether the foreground application is one of the table's clients, shared by every
// handle of the process as the renewal's force flag.
std::atomic<bool> foregroundFound{false};

// Lets WritePacket send its reports straight to the device. Any adaptor result other than 1 counts
// as a failed write.
class AdaptorSink : public ReportSink {
 public:
  explicit AdaptorSink(CHIDAdaptor& adaptor) : adaptor_(adaptor) {}
  bool WriteReport(const uint8_t (&report)[kReportBytes]) override { return adaptor_.Write(report, kReportBytes) == 1; }

 private:
  CHIDAdaptor& adaptor_;
};

// Catches a query's report in memory instead of writing it, so that QueryFirmwareVersion can pass
// it through SendRaw and wait for its answer there.
class BufferSink : public ReportSink {
 public:
  bool WriteReport(const uint8_t (&report)[kReportBytes]) override {
    if (written_) return false;  // a query is one report
    std::memcpy(report_, report, kReportBytes);
    written_ = true;
    return true;
  }
  uint8_t report_[kReportBytes] = {};
  bool written_ = false;
};

// Leaves part untouched when the code matches none of the listed parts, so callers must check the
// result before using it.
bool PartFromCode(uint16_t code, Part& part) {
  for (Part p : {Part::MainModule, Part::Camera1, Part::Camera2, Part::Camera1_1, Part::Camera2_1}) {
    if (PartCode(p) == code) {
      part = p;
      return true;
    }
  }
  return false;
}

// Removes the first match only; an id listed twice stays in the list once.
void Erase(std::vector<uint8_t>& list, uint8_t id) {
  auto at = std::find(list.begin(), list.end(), id);
  if (at != list.end()) list.erase(at);
}

bool Contains(const std::vector<uint8_t>& list, uint8_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

CQm8Handle::CQm8Handle(HidPort& port) : port_(port), adaptor_(port), codec_(this), timer_(*this) {
  download_.Open();
}

// The reader and the timer both call into this object, so they are stopped before the members they
// use are destroyed.
CQm8Handle::~CQm8Handle() {
  Close();
  download_.Close();
}

void CQm8Handle::SetError(int32_t error) { Qm8SetLastError(error); }

// Hands out a shared copy, so that callbacks run without notifyLock_ and may themselves call
// SetNotify.
std::shared_ptr<CQm8Handle::IQm8HandleNotify> CQm8Handle::Notify() {
  std::lock_guard<std::mutex> hold(notifyLock_);
  return notify_;
}

void CQm8Handle::SetNotify(std::unique_ptr<IQm8HandleNotify> notify) {
  // Declared outside the locked block so that the old notify is destroyed after notifyLock_ is
  // released; its destructor may then call back into the handle.
  std::shared_ptr<IQm8HandleNotify> old;
  {
    std::lock_guard<std::mutex> hold(notifyLock_);
    old = std::move(notify_);
    notify_ = std::move(notify);
  }
  // A call in progress on another thread keeps the old one alive until it returns.
}

int CQm8Handle::ClientSlot() {
  std::lock_guard<std::mutex> hold(tableLock_);
  return table_.Slot();
}

// Can be called again after an unplug: OnRemoval leaves open_ true but raises closing_, so IsOpen
// is already false and the leftovers are cleared here first.
bool CQm8Handle::Open(uint16_t vid, uint16_t pid, int32_t interfaceNumber, int32_t index) {
  if (IsOpen()) {
    SetError(kQm80ErrorAlreadyOpened);
    return false;
  }
  // After a removal the reader has only been asked to end: collect it before reuse.
  timer_.StopTimer();
  adaptor_.Close();
  UnregisterClient();
  open_.store(false);
  const Qm8DeviceInfo* info = adaptor_.FindPath(vid, pid, interfaceNumber, index);
  if (!info) {
    SetError(kQm80ErrorNoDeviceCode);
    return false;
  }
  // Filled before RegisterClient, which compares these ids with the primary sensor's and builds
  // the table names from the path.
  context_ = Qm8DeviceContext{};
  std::snprintf(context_.devicePath, sizeof(context_.devicePath), "%s", info->path);
  context_.vid = vid;
  context_.pid = pid;
  context_.interfaceNumber = static_cast<uint16_t>(interfaceNumber);
  context_.index = index;
  context_.owner = this;
  const std::string path = context_.devicePath;
  closing_.store(false);
  if (!RegisterClient(path)) {
    closing_.store(true);
    timer_.StopTimer();
    adaptor_.Close();
    UnregisterClient();
    return false;
  }
  // The reader has ended: half a packet left from before an unplug would otherwise be
  // glued onto the first packet of this opening, which then fails its CRC.
  codec_.Reset();
  // Set before the adaptor opens, so that the reader has its targets from the first report on.
  adaptor_.SetCallbacks(this, &CQm8Handle::RemovalThunk, &CQm8Handle::DataThunk);
  if (adaptor_.Open(vid, pid, interfaceNumber, index) != 1) {
    SetError(kQm80ErrorNoDeviceCode);
    Close();
    return false;
  }
  openingThread_ = std::this_thread::get_id();
  {
    std::lock_guard<std::mutex> hold(downloadLock_);
    // Forgets the state of the last opening: if the flag is still set, the next check counts as a
    // new start and the notify hears of it.
    downloading_ = false;
  }
  open_.store(true);
  int32_t time;
  {
    // time_ outlives an opening, and so does a request made while closed: the timer started here
    // sends it at its first renewal. A time of 0 leaves the timer stopped.
    std::lock_guard<std::mutex> hold(modeLock_);
    time = time_;
  }
  RestartTimer(time);
  SetError(0);
  return true;
}

// The order matters: closing_ makes new sends fail, the event wakes threads in a wait so they see
// it, and only then are the timer, the reader and the table entry taken down.
void CQm8Handle::Close() {
  closing_.store(true);
  changed_.Set();
  timer_.StopTimer();
  adaptor_.Close();
  UnregisterClient();
  open_.store(false);
}

bool CQm8Handle::RegisterClient(const std::string& path) {
  SensorId primary{};
  const bool found = FindPrimaryId(
      [this](const SensorId& id) { return adaptor_.Count(id.vid, id.pid, id.interfaceNumber); }, primary);
  // The primary sensor's table gets its own object names, so the flag has to come out the same in
  // every process that opens this path.
  const bool isPrimary = found && primary.vid == context_.vid && primary.pid == context_.pid &&
                         primary.interfaceNumber == context_.interfaceNumber;
  int32_t mask;
  {
    std::lock_guard<std::mutex> hold(modeLock_);
    mask = mask_;
  }
  int32_t error = 0;
  std::lock_guard<std::mutex> hold(tableLock_);
  if (table_.Register(ClientObjectName(kClientTableLockName, path, isPrimary),
                      ClientObjectName(kClientTableMemoryName, path, isPrimary), static_cast<uint16_t>(mask),
                      Qm8CurrentProcessId(), error))
    return true;
  SetError(error);
  return false;
}

void CQm8Handle::UnregisterClient() {
  std::lock_guard<std::mutex> hold(tableLock_);
  table_.Unregister();
}

void CQm8Handle::RemovalThunk(void* user) { static_cast<CQm8Handle*>(user)->OnRemoval(); }
void CQm8Handle::DataThunk(const uint8_t* data, uint32_t length, void* user) {
  static_cast<CQm8Handle*>(user)->OnData(data, length);
}

// Does the work of Close except for clearing open_. The notify is told after closing_ is raised,
// so commands it tries to send from OnRemoved are refused.
void CQm8Handle::OnRemoval() {
  closing_.store(true);
  changed_.Set();
  if (auto notify = Notify()) notify->OnRemoved(context_);
  timer_.StopTimer();
  adaptor_.Close();
  UnregisterClient();
}

void CQm8Handle::OnData(const uint8_t* data, uint32_t length) {
  auto notify = Notify();
  for (uint32_t at = 0; at < length; at += kReportBytes) {
    // The last piece may be short: a block of two reports and 5 bytes is handed on as two full
    // pieces and one of 5.
    const uint32_t piece = std::min<uint32_t>(kReportBytes, length - at);
    // A notify that returns true takes over the whole block: the codec sees neither this piece nor
    // the ones after it.
    if (notify && notify->OnRawReport(context_, data + at, piece)) return;
    codec_.OnReport(data + at, piece);
  }
}

// Asking uses up the pending entry, so a repeated answer to one command is not awaited a second
// time. After a timeout or a failed write the entry is already gone and a late answer is not
// awaited either.
bool CQm8Handle::IsAwaited(uint8_t packetId) {
  std::lock_guard<std::mutex> hold(idLock_);
  if (!Contains(pending_, packetId)) return false;
  Erase(pending_, packetId);
  return !Contains(answered_, packetId);
}

void CQm8Handle::OnAnswered(uint8_t packetId) {
  {
    std::lock_guard<std::mutex> hold(idLock_);
    // Listed before the event is set, so that the woken thread finds the id when it looks.
    answered_.push_back(packetId);
  }
  changed_.Set();
}

// Ends the raw wait in SendRaw by putting back 0xFFFF, which stands for no wait in progress.
// Packets with another word leave the wait running.
void CQm8Handle::OnPacketWord(uint16_t packetWord) {
  {
    std::lock_guard<std::mutex> hold(rawLock_);
    if (rawWord_ != packetWord) return;
    rawWord_ = 0xFFFF;
  }
  changed_.Set();
}

void CQm8Handle::OnFirmwareKind(uint16_t, uint16_t value) { firmwareKind_.store(value); }

// The device sends what all clients together asked for, so each handle filters by its own mask.
// With mask 0x05, kMmMsg and the five kinds under 0x04 pass, while kMmObj, which needs 0x10, is
// dropped.
void CQm8Handle::OnPacket(const MmPacket& record, bool awaited) {
  int32_t mask;
  {
    std::lock_guard<std::mutex> hold(modeLock_);
    mask = mask_;
  }
  bool pass = false;
  switch (record.kind) {
    case kMmMsg:
      pass = mask & 0x01;
      break;
    case kMmObj:
      pass = mask & 0x10;
      break;
    case kMmObc:
    case kMmDtc:
    case kMmIrd:
    case kMmItd:
    case kMmPrv:
      pass = mask & 0x04;
      break;
    case kMmCmd:
    case kMmRsp:
      pass = mask & 0x02;
      break;
    case kMmDvc:
      pass = mask & 0x80;
      break;
    case kMmTpt:
      pass = mask & 0x20;
      break;
    case kMmGst:
      pass = mask & 0x40;
      break;
    case kMmRse:
    case kMmStt:
    case kMmVer:
      // These three kinds go through whatever the mask, even 0.
      pass = true;
      break;
    default:
      break;
  }
  if (!pass) return;
  if (auto notify = Notify()) notify->OnPacket(context_, record, awaited);
}

// For example 0x15 has bits 0, 2 and 4 and gives "MVO"; 0x0B gives "MC", since bit 3 is left out.
// The loop ends once no higher bit is set, so 0 gives an empty string.
std::string CQm8Handle::MaskLetters(uint32_t mask) {
  std::string letters;
  for (int bit = 0; bit < 10 && (mask >> bit) != 0; ++bit)
    if ((mask & (1u << bit)) && bit != 3) letters += kLetters[bit];
  return letters;
}

// On false the outputs are left unset. "instant_mode=mvo,0x3E8,1f" gives mask 0x15, time 1000 and
// extra 31: letters may be in either case, and letters that stand for no bit are skipped.
bool CQm8Handle::ParseInstantMode(const char* text, int32_t& mask, int32_t& timeMs, int32_t& extra) {
  const size_t prefix = sizeof(kInstantModePrefix) - 1;
  if (!text || std::strncmp(text, kInstantModePrefix, prefix) != 0) return false;
  const char* p = text + prefix;
  if (std::strcmp(p, "?") == 0) return false;
  mask = 0;
  for (; *p && *p != ','; ++p) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    for (int bit = 0; bit < 10; ++bit)
      if (bit != 3 && kLetters[bit] == c) mask |= 1 << bit;
  }
  timeMs = kDefaultTimeMs;
  // -1 means no extra value; SetInstantMode then leaves the third field out of the command.
  extra = -1;
  if (*p != ',') return true;
  ++p;
  const char* end = std::strchr(p, ',');
  const std::string time(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
  // Base 0 takes decimal, 0x hex and, with a leading 0, octal, so "010" is 8. Text that is no
  // number gives 0, which SetInstantMode takes as a request to stop renewing.
  timeMs = static_cast<int32_t>(std::strtol(time.c_str(), nullptr, 0));
  if (end && end[1] != '\0') extra = static_cast<int32_t>(std::strtoul(end + 1, nullptr, 16));
  return true;
}

// Instant-mode settings go through SetInstantMode so that the other clients' wishes are merged in.
// When that gives 0 or -1, the text is sent as it stands, which for a closed handle ends in the
// no-device error.
int CQm8Handle::SendCommand(const char* text, bool async, int32_t timeoutMs) {
  if (!text) {
    SetError(kQm80ErrorInvalidParameter);
    return async ? -1 : 0;
  }
  int32_t mask, timeMs, extra;
  if (ParseInstantMode(text, mask, timeMs, extra)) {
    const int result = SetInstantMode(mask, timeMs, extra);
    if (result > 0) return result;
  }
  return SendText(text, async, timeoutMs);
}

int CQm8Handle::SendText(const char* text, bool async, int32_t timeoutMs) {
  if (!IsOpen()) {
    SetError(kQm80ErrorNoDeviceCode);
    return async ? -1 : 0;
  }
  if (!DownloadCheck()) return async ? -1 : 0;
  // Cleared only after the download check, because the check may resend the instant mode and leave
  // an error of its own.
  SetError(0);
  uint8_t id;
  {
    std::lock_guard<std::mutex> hold(tableLock_);
    id = table_.NextPacketId();
  }
  // An async id is not put into pending_, so its answer reaches OnPacket as not awaited and nobody
  // has to clear it away.
  if (async) return WriteCommand(text, id) ? id : -1;
  {
    // An answer counted just as an earlier wait for this id timed out must not answer
    // this command once the ids have come round.
    std::lock_guard<std::mutex> hold(idLock_);
    Erase(answered_, id);
    // Listed before the write, since the reader thread can deliver the answer before WriteCommand
    // returns.
    pending_.push_back(id);
  }
  if (!WriteCommand(text, id)) {
    std::lock_guard<std::mutex> hold(idLock_);
    Erase(pending_, id);
    return 0;
  }
  // False also when the handle closes during the wait, so that case reports the timeout error too.
  if (!WaitForAnswer(id, timeoutMs)) {
    SetError(kQm80ErrorTimeout);
    return 0;
  }
  return 1;
}

bool CQm8Handle::WriteCommand(const char* text, uint8_t packetId) {
  if (!IsOpen()) {
    SetError(kQm80ErrorNoDeviceCode);
    return false;
  }
  // Held from the build to the last fragment: packet is used until WritePacket returns, and a
  // second build in between would disturb it.
  std::lock_guard<std::mutex> hold(sendLock_);
  size_t length = 0;
  const uint8_t* packet = codec_.BuildCommand(text, std::strlen(text), packetId, &length);
  if (!packet) {
    SetError(kQm80ErrorInvalidParameter);
    return false;
  }
  AdaptorSink sink(adaptor_);
  if (!WritePacket(packet, length, sink)) {
    // A failed write counts as a send failure only while the adaptor is still open and does not
    // itself report a missing device; otherwise the device is taken as gone.
    SetError(adaptor_.IsOpen() && adaptor_.LastError() != kQm80ErrorNoDeviceCode ? kQm80ErrorSendFailCode
                                                                                 : kQm80ErrorNoDeviceCode);
    return false;
  }
  return true;
}

void CQm8Handle::WaitSlice() {
  // Runs on the waiting thread with none of the handle's locks held, once before each slice.
  if (auto notify = Notify()) notify->OnWait(context_);
  // Messages wake only the opening thread, whose window gets the answers of the layer
  // above; any other thread sleeps on the event alone.
  changed_.Wait(kWaitSliceMs, std::this_thread::get_id() == openingThread_);
}

// The answer is looked for before the clock, so one that arrives right at the limit still counts,
// and a timeout of 0 makes exactly one check. The limit is tested between slices, so the wait can
// overrun it by about one slice.
bool CQm8Handle::WaitForAnswer(uint8_t packetId, int32_t timeoutMs) {
  Qm8Clock& clock = SystemClock();
  const uint64_t start = clock.NowMs();
  for (;;) {
    if (closing_.load()) {
      std::lock_guard<std::mutex> hold(idLock_);
      // Taken out of pending_ so that an answer arriving later is not treated as awaited.
      Erase(pending_, packetId);
      return false;
    }
    {
      std::lock_guard<std::mutex> hold(idLock_);
      if (Contains(answered_, packetId)) {
        Erase(answered_, packetId);
        return true;
      }
      if (timeoutMs != kWaitForever && clock.NowMs() - start >= static_cast<uint64_t>(timeoutMs)) {
        Erase(pending_, packetId);
        return false;
      }
    }
    WaitSlice();
  }
}

// Takes the same lock as WriteCommand, so a raw report cannot land between two fragments of a
// command.
bool CQm8Handle::WriteReport(const uint8_t* report, uint32_t length) {
  std::lock_guard<std::mutex> hold(sendLock_);
  if (adaptor_.Write(report, length) == 1) return true;
  SetError(adaptor_.IsOpen() && adaptor_.LastError() != kQm80ErrorNoDeviceCode ? kQm80ErrorSendFailCode
                                                                               : kQm80ErrorNoDeviceCode);
  return false;
}

bool CQm8Handle::SendRaw(const uint8_t* report, uint32_t length, bool noWait, int32_t timeoutMs) {
  if (!IsOpen()) {
    SetError(kQm80ErrorNoDeviceCode);
    return false;
  }
  // A waiting send needs 5 bytes because bytes 3 and 4 hold the word its answer is matched by;
  // without a wait any length from 1 up to one report will do.
  if (!report || length == 0 || length > kReportBytes || (!noWait && length < 5)) {
    SetError(kQm80ErrorInvalidParameter);
    return false;
  }
  if (!DownloadCheck()) return false;
  SetError(0);
  if (noWait) return WriteReport(report, length);
  // Low byte first: bytes 0x12 and 0x34 give 0x3412.
  const uint16_t word = static_cast<uint16_t>(report[3] | (report[4] << 8));
  {
    std::lock_guard<std::mutex> hold(rawLock_);
    // Only one raw wait can run per handle, since there is one word to match; a second caller is
    // refused at once, not queued.
    if (rawWord_ != 0xFFFF) {
      SetError(kQm80ErrorDeviceBusy);
      return false;
    }
    rawWord_ = word;
  }
  // Every way out gives the word back, so a failed write does not leave every later
  // raw wait refused as busy.
  auto release = [this] {
    std::lock_guard<std::mutex> hold(rawLock_);
    rawWord_ = 0xFFFF;
  };
  if (!WriteReport(report, length)) {
    release();
    return false;
  }
  Qm8Clock& clock = SystemClock();
  const uint64_t start = clock.NowMs();
  for (;;) {
    if (closing_.load()) {
      release();
      return false;
    }
    {
      std::lock_guard<std::mutex> hold(rawLock_);
      // OnPacketWord puts 0xFFFF back when the matching packet arrives, so a free word here means
      // answered.
      if (rawWord_ == 0xFFFF) return true;
      if (timeoutMs != kWaitForever && clock.NowMs() - start >= static_cast<uint64_t>(timeoutMs)) {
        rawWord_ = 0xFFFF;
        return false;
      }
    }
    WaitSlice();
  }
}

// Works in two steps, because the kind the device answers first decides which version query
// follows. The timeout applies to each step, so with 500 the two waits can take about 1000 ms
// together.
bool CQm8Handle::QueryFirmwareVersion(uint16_t partCode, uint16_t* kind, bool async, int32_t timeoutMs) {
  // Cleared first, so that a query without an answer gives kind 0 and not the value of an earlier
  // one.
  firmwareKind_.store(0);
  Part part;
  if (!PartFromCode(partCode, part)) {
    if (kind) *kind = 0;
    SetError(kQm80ErrorInvalidParameter);
    return false;
  }
  auto asReport = [part](uint16_t type, BufferSink& sink) {
    uint8_t packet[kQueryMaxBytes];
    const size_t length = BuildQuery(type, part, packet, sizeof(packet));
    return length > 0 && WritePacket(packet, length, sink);
  };
  BufferSink kindQuery;
  if (!asReport(kTypeFirmwareKind, kindQuery)) return false;
  // Waits even for an async call, since the second query cannot be chosen without the kind; async
  // only affects the version query.
  const bool answered = SendRaw(kindQuery.report_, kReportBytes, false, timeoutMs);
  const uint16_t value = firmwareKind_.load();
  if (kind) *kind = value;
  if (!answered) return false;
  BufferSink versionQuery;
  if (!asReport(value == 1 || value == 3 ? kTypeShortVersion : kTypeVersion, versionQuery)) return false;
  return SendRaw(versionQuery.report_, kReportBytes, async, timeoutMs);
}

bool CQm8Handle::UseTopMostApplication(bool flag) {
  bool updated;
  {
    std::lock_guard<std::mutex> hold(tableLock_);
    updated = table_.SetTopMostFlag(flag);
  }
  std::lock_guard<std::mutex> hold(modeLock_);
  // Kept even when the table refuses the flag, so later calls of SetInstantMode still pass it to
  // CombineMasks.
  useTopMost_ = flag;
  return updated;
}

// Returns 0 or -1 on failure, 1 when a time of 0 stops the renewal, and otherwise the packet id of
// the command it sent. The mask takes effect for OnPacket at once, before the device has been
// told.
int CQm8Handle::SetInstantMode(int32_t mask, int32_t timeMs, int32_t extra) {
  if (!IsOpen() || ClientSlot() < 0) {
    std::lock_guard<std::mutex> hold(modeLock_);
    mask_ = mask;
    time_ = timeMs;
    // Remembers the request for later: after Open, the timer's renewal finds requested_ set and
    // sends it.
    requested_ = true;
    SetError(kQm80ErrorNoDeviceCode);
    return 0;
  }
  {
    std::lock_guard<std::mutex> hold(modeLock_);
    mask_ = mask;
    if (timeMs == 0) {
      time_ = 0;
    }
  }
  if (timeMs == 0) {
    // A time of 0 writes nothing to the device. The timer's sweep and its download check stop as
    // well, though each send still makes its own download check.
    timer_.StopTimer();
    period_.store(0);
    return 1;
  }
  bool claimed;
  {
    std::lock_guard<std::mutex> hold(tableLock_);
    claimed = table_.ClaimTopMost();
  }
  bool force, useTopMost, restart;
  {
    std::lock_guard<std::mutex> hold(modeLock_);
    if (claimed) force_ = true;
    requested_ = true;
    extra_ = extra;
    force = force_;
    useTopMost = useTopMost_;
    // The timer's own renewals come through here with an unchanged time. Restarting on each of
    // them would reset the sweep and download counters every period, so only a new time or a
    // stopped timer restarts it.
    restart = timeMs != time_ || !timer_.Running();
    time_ = timeMs;
  }
  CQm8ClientTable::Combined combined;
  {
    std::lock_guard<std::mutex> hold(tableLock_);
    combined = table_.CombineMasks(static_cast<uint16_t>(mask), extra, useTopMost, force);
  }
  {
    std::lock_guard<std::mutex> hold(modeLock_);
    force_ = force;
  }
  if (restart) RestartTimer(timeMs);
  // The longest text is 45 characters: 13 for the name and equals sign, 9 letters, a comma, 11 for
  // the time and 11 for the extra. Mask 0x15 with 5000 and no extra gives "instant_mode=MVO,5000".
  char text[64];
  const std::string letters = MaskLetters(combined.unionMask);
  if (combined.extra == -1)
    std::snprintf(text, sizeof(text), "%s=%s,%d", kInstantMode, letters.c_str(), static_cast<int>(timeMs));
  else
    std::snprintf(text, sizeof(text), "%s=%s,%d,0x%08lx", kInstantMode, letters.c_str(), static_cast<int>(timeMs),
                  static_cast<unsigned long>(static_cast<uint32_t>(combined.extra)));
  // Async, so a renewal does not hold up the timer thread until the device answers.
  return SendText(text, true, kInstantModeSendLimitMs);
}

void CQm8Handle::RestartTimer(int32_t timeMs) {
  if (timeMs <= 0) {
    timer_.StopTimer();
    period_.store(0);
    return;
  }
  // Renews after 70 percent of the time, leaving room before it runs out: 5000 gives 3500 and so
  // 35 ticks. A time of 100 would give 0, which means stopped, so 1 is the least.
  period_.store(std::max<int32_t>(1, (timeMs * 70 / 100) / 100));
  periodTicks_.store(0);
  downloadTicks_.store(0);
  sweepTicks_.store(0);
  timer_.StartTimer();
}

// Copies the request and releases modeLock_ first, because SetInstantMode takes that lock itself
// and a std::mutex cannot be locked twice by one thread.
void CQm8Handle::Resend() {
  int32_t mask, timeMs, extra;
  {
    std::lock_guard<std::mutex> hold(modeLock_);
    if (!requested_) return;
    mask = mask_;
    timeMs = time_;
    extra = extra_;
  }
  SetInstantMode(mask, timeMs, extra);
}

// Called by senders and by the timer. The change of state is decided under downloadLock_, so one
// caller alone reports each start or end: a flag read as off, on, on, off gives one start and one
// end.
bool CQm8Handle::DownloadCheck() {
  const bool set = download_.IsSet();
  bool started = false, ended = false, blocked;
  {
    std::lock_guard<std::mutex> hold(downloadLock_);
    if (!downloading_ && set) {
      downloading_ = true;
      started = true;
    } else if (downloading_ && !set) {
      downloading_ = false;
      ended = true;
    }
    blocked = downloading_;
  }
  if (started) {
    if (auto notify = Notify()) notify->OnFirmwareDownload(context_, true);
  }
  if (ended) {
    // Runs after downloadLock_ is released, since the resend goes through SendText and back into
    // this method. There downloading_ is already false, so with the flag still clear the inner
    // call does nothing more.
    Resend();
    if (auto notify = Notify()) notify->OnFirmwareDownload(context_, false);
  }
  if (blocked) SetError(kQm80ErrorFirmwareDownload);
  return !blocked;
}

// The tick has three counters of its own, so the sweep, the foreground tracking and the
// download check run whatever the renewal period: a period shorter than the check's
// would otherwise reset the count before it is ever reached.
void CQm8Handle::OnTimer() {
  if (closing_.load()) return;
  if (++sweepTicks_ >= kSweepTicks) {
    sweepTicks_.store(0);
    std::vector<uint32_t> running;
    // Without a process list the sweep is left out for this round, as live clients missing from
    // the list could be taken for dead.
    if (Qm8RunningProcessIds(running)) {
      std::lock_guard<std::mutex> hold(tableLock_);
      table_.SweepDeadClients(running);
    }
    int32_t mask;
    {
      std::lock_guard<std::mutex> hold(modeLock_);
      mask = mask_;
    }
    // With a mask of 0 this handle wants nothing from the device, so the foreground is not
    // followed for it.
    if (mask != 0) {
      bool changed = false;
      bool found;
      {
        std::lock_guard<std::mutex> hold(tableLock_);
        found = table_.TrackForeground(Qm8ForegroundProcessId(), changed);
      }
      foregroundFound.store(found);
      // A change in the foreground is sent at once and does not wait for the next renewal.
      if (changed) Resend();
    }
  }
  if (++downloadTicks_ >= kDownloadCheckTicks) {
    downloadTicks_.store(0);
    DownloadCheck();
  }
  const int32_t period = period_.load();
  // Ticks are counted only while a period is set. With 35 the renewal falls on the 35th tick after
  // a restart, and then every 35 ticks.
  if (period > 0 && static_cast<int32_t>(++periodTicks_) >= period) {
    periodTicks_.store(0);
    bool claimed;
    {
      std::lock_guard<std::mutex> hold(tableLock_);
      claimed = table_.ClaimTopMost();
    }
    // A client whose claim fails sends nothing this time and tries again after another full
    // period.
    if (claimed) {
      {
        std::lock_guard<std::mutex> hold(modeLock_);
        force_ = foregroundFound.load();
      }
      Resend();
    }
  }
}

}  // namespace qm8_hid_library
