/*
 * Answers the board's coded calls from state memory shared with other processes, the user's
 * registry profile and this object's own fields. The code passed first decides which further
 * arguments are read and in which types, so caller and case must agree exactly. The window setters
 * store handles in the state memory, where later calls look them up to post or send messages;
 * without a handle the message is dropped. One lock covers the update progress, the manager window
 * and the recorder record; a second covers the making of the object that runs the cast and remote
 * programs.
 */
#include "launchers/host/BoardHost.h"

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "classlib/CString.h"
#include "classlib/RegistryProfileStore.h"
#include "launchers/host/AdviceRecord.h"
#include "launchers/host/BoundedSend.h"
#include "launchers/host/DiscoveryRelay.h"
#include "launchers/host/ModeRecord.h"
#include "launchers/host/RecorderRecord.h"
#include "launchers/host/RemoteRelay.h"
#include "platform/Log.h"
#include "platform/net/wDiscovery.h"
#include "platform_windows/host/HostCodes.h"

namespace host {

namespace {

constexpr DWORD kReporterPatienceMs = 30000;

// The named values live in the user's profile, section "Host".
constexpr wchar_t kHostSection[] = L"Host";

// A value that is missing or cannot be read answers 0, so a caller cannot tell it from a stored 0.
DWORD readNumber(const wchar_t* name) {
  uint32_t value = 0;
  return RegistryProfileStore().readInt(CString(kHostSection), CString(name), &value) ? value : 0;
}

void writeNumber(const wchar_t* name, DWORD value) {
  RegistryProfileStore().writeInt(CString(kHostSection), CString(name), value);
}

void writeText(const wchar_t* name, const wchar_t* text) {
  RegistryProfileStore().writeString(CString(kHostSection), CString(name), CString(text ? text : L""));
}

CString readText(const wchar_t* name) {
  CString text;
  return RegistryProfileStore().readString(CString(kHostSection), CString(name), &text) ? text : CString();
}

}  // namespace

// The memory is borrowed, so it must outlive the host. A null reporter becomes an empty path,
// since std::wstring cannot be built from null.
BoardHost::BoardHost(StateMemory* memory, const wchar_t* reporter)
    : memory_(memory), reporter_(reporter ? reporter : L"") {}

BoardHost::~BoardHost() = default;

// Made on first use under its own lock, so that two threads asking at once share one object.
// Callers must check for null, which means there is no state memory.
ModeProcesses* BoardHost::modeProcesses() {
  if (!memory_) return nullptr;
  std::lock_guard<std::mutex> lock(modesMutex_);
  if (!modes_) {
    // The cast program is looked for in the reporter's folder: C:\Q\Quillora.exe gives
    // C:\Q\QuilloraCast.exe. With no backslash, npos + 1 wraps to 0 and the bare program name
    // remains.
    const std::wstring program = reporter_.substr(0, reporter_.find_last_of(L'\\') + 1) + kCastProgramName;
    modes_ = std::make_unique<ModeProcesses>(*memory_, program, [this](ModeWindows::Mode mode) { modeEnded(mode); });
  }
  return modes_.get();
}

// Called back by the ModeProcesses object made above, which exists only with state memory, so
// memory_ needs no check here. The news is posted, not sent, so this does not wait for the board.
// A cast server ends without any message.
void BoardHost::modeEnded(ModeWindows::Mode mode) {
  HWND main = memory_->window(state::kMainWindow);
  if (!main) return;
  if (mode == ModeWindows::kCastClient) PostMessageW(main, kCastEventMessage, kCastStateChanged, 0);
  if (mode == ModeWindows::kRemoteServer) PostMessageW(main, kRemoteEventMessage, kRemoteStateChanged, 0);
}

// A code without a case reads no arguments and answers 0. Cases break and never return, because
// va_end must run in the function that called va_start.
INT_PTR BoardHost::query(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  INT_PTR result = 0;
  switch (code) {
    case kQueryVersion:
      result = memory_ ? memory_->read32(state::kVersion) : 0;
      break;
    case kQueryStateMemory:
      result = memory_ ? reinterpret_cast<INT_PTR>(memory_->data()) : 0;
      break;
    case kQuerySetNumber: {
      const wchar_t* name = va_arg(args, const wchar_t*);
      const int32_t value = va_arg(args, int32_t);
      // The sign survives the round trip: -1 is stored as 0xFFFFFFFF, and the number queries below
      // cast it back to int32_t.
      if (name) writeNumber(name, static_cast<DWORD>(value));
      break;
    }
    case kQuerySetText: {
      const wchar_t* name = va_arg(args, const wchar_t*);
      const wchar_t* text = va_arg(args, const wchar_t*);
      if (name) writeText(name, text);
      break;
    }
    case kQueryUpdateProgress: {
      const int32_t stateCode = va_arg(args, int32_t);
      const int32_t percent = va_arg(args, int32_t);
      std::lock_guard<std::mutex> lock(mutex_);
      updateState_ = static_cast<uint8_t>(stateCode);
      updatePercent_ = static_cast<int8_t>(percent);
      break;
    }
    case kQueryUpdateState: {
      std::lock_guard<std::mutex> lock(mutex_);
      // State in the second byte, percent in the lowest: state 2 at 57 percent gives 0x0239. The
      // percent is signed, and without the cast a value of -1 would spread ones over the state
      // bits instead of filling one byte with 0xFF.
      result = static_cast<uint8_t>(updatePercent_) | (updateState_ << 8);
      break;
    }
    case kQueryStartUpgrade:
    case kQueryCheckUpdates: {
      HWND manager;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        manager = manager_;
      }
      const WPARAM what = code == kQueryStartUpgrade ? kUpgradeInstaller : kCheckUpdates;
      // 1 says that the message was queued, not that the manager has acted on it. The post uses
      // the copied handle, with the lock already released.
      result = manager && PostMessageW(manager, kUpdateMessage, what, 0) ? 1 : 0;
      break;
    }
    case kQueryPatchFile: {
      CString* text = va_arg(args, CString*);
      // The text comes back through the pointer and the result stays 0 either way; an absent value
      // empties the caller's string.
      if (text) *text = readText(L"PatchFile");
      break;
    }
    case kQueryUpdateCheckTime:
      result = static_cast<int32_t>(readNumber(L"UpdateCheckTime"));
      break;
    case kQueryRetryCount:
      result = static_cast<int32_t>(readNumber(L"RetryCount"));
      break;
    case kQueryCrashText:
      result = runReporter(va_arg(args, const wchar_t*));
      break;
    case kQueryBaseAddress:
      result = memory_ ? static_cast<INT_PTR>(memory_->read32(state::kReferenceAddress)) : 0;
      break;
    case kQueryAppIcon: {
      const int32_t item = va_arg(args, int32_t);
      HICON* icon = va_arg(args, HICON*);
      if (item == 0 && icon) {
        *icon = programIcon();
        result = *icon ? 1 : 0;
      }
      break;
    }
    default:  // 41 too: the built-in pictures and texts, no aliases
      break;
  }
  va_end(args);
  return result;
}

// 1 means that the reporter started and ended within the wait, whatever its exit code, which is
// not read. One that still runs by then is left running. The command line carries no text, so the
// text must be in the state memory before the process starts.
int32_t BoardHost::runReporter(const wchar_t* text) {
  if (!memory_) return 0;
  // Copied at once: the caller may be a thread handling a crash.
  memory_->writeText(state::kCrashText, state::kCrashTextUnits, text);
  // A writable array, because CreateProcessW may change this buffer. The leading space leaves the
  // program name in it empty; the program itself is named by the first argument.
  wchar_t commandLine[] = L" /report";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(reporter_.c_str(), commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    quillora::logError(QX_HERE, "Host", "reporter not started: %lu", GetLastError());
    return 0;
  }
  CloseHandle(process.hThread);
  // Bounded: the caller is handling a crash and must get on with it.
  const DWORD waited = WaitForSingleObject(process.hProcess, kReporterPatienceMs);
  CloseHandle(process.hProcess);
  if (waited != WAIT_OBJECT_0) {
    quillora::logError(QX_HERE, "Host", "reporter still running after %lu ms", kReporterPatienceMs);
    return 0;
  }
  return 1;
}

// A null main window means that the board is ending. The manager handle is kept even without state
// memory, so the update queries still work then.
void BoardHost::setMainWindows(HWND main, HWND manager) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    manager_ = manager;
    if (memory_) memory_->setWindow(state::kMainWindow, main);
  }
  if (!memory_) return;
  if (main) {
    // Who starts the cast server is the profile's choice; it starts with the board.
    uint32_t serverStart = 0;
    RegistryProfileStore().readInt(CString(L"Cast"), CString(L"SvrStart"), &serverStart);
    // The lock above is already released, so starting a process does not hold up callers that need
    // it. Any other stored number leaves the server to be started later through kCastServerRun.
    if (serverStart == 1 && modeProcesses()) modeProcesses()->start(ModeWindows::kCastServer, 1);
  } else if (modes_) {
    // The board ends: the modes that serve it end with it.
    for (int mode = 0; mode < ModeWindows::kModeCount; ++mode) modes_->close(static_cast<ModeWindows::Mode>(mode));
  }
}

// Without state memory each code answers 0 and reads no arguments. A discovery event is passed on
// to the windows that discoveryWindows finds; with none, it is dropped before a record is built.
int32_t BoardHost::notify(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  int32_t result = 0;
  if (code == 3 && memory_) {
    const int32_t value = va_arg(args, int32_t);
    HWND main = memory_->window(state::kMainWindow);
    if (main) sendBounded(main, kHostCommandMessage, kInstantMode, value);
  } else if (code == kNotifyKeepDiscovery && memory_) {
    // The board keeps its listener while a cast window waits for its events.
    result = discoveryWindows(*memory_).empty() ? 0 : 1;
  } else if (code == kNotifyDiscovery && memory_) {
    const void* payload = va_arg(args, const void*);
    const auto* from = va_arg(args, const quillora::os::SocketAddress*);
    const std::vector<HWND> windows = discoveryWindows(*memory_);
    if (!windows.empty()) {
      // The listener hands over a body with its whole receive buffer behind it.
      const std::vector<uint8_t> record =
          discovery_.record(payload, from, quillora::net::wDiscovery::kBodyCapacity);
      if (record.empty()) quillora::logError(QX_HERE, "Host", "discovery event not relayed: its name runs past it");
      sendDiscoveryRecord(windows, record);
    }
  }
  va_end(args);
  return result;
}

void BoardHost::setAdviceWindow(HWND advice) {
  if (memory_) memory_->setWindow(state::kAdviceWindow, advice);
}

// Fits the arguments of each type into the four fields of one record layout. The result is 0
// whatever happens, so a caller cannot learn here whether a box was delivered.
int32_t BoardHost::box(int32_t type, ...) {
  va_list args;
  va_start(args, type);
  switch (type) {
    case kBoxAdvice: {
      const uint32_t key = va_arg(args, uint32_t);
      const wchar_t* text = va_arg(args, const wchar_t*);
      const int32_t kind = va_arg(args, int32_t);
      const int32_t duration = va_arg(args, int32_t);
      const int32_t delay = va_arg(args, int32_t);
      // The record's order differs from the argument order: kind, duration, delay, key. Key 2,
      // kind 2, duration -1 and delay 500 are sent as 2, 0xFFFFFFFF, 500, 2.
      sendToAdvice("_AdviceBox", kAdviceRecord, static_cast<uint32_t>(kind), key, text,
                   static_cast<uint32_t>(duration), static_cast<uint32_t>(delay));
      break;
    }
    case kBoxConfirm: {
      const wchar_t* text = va_arg(args, const wchar_t*);
      const int32_t yes = va_arg(args, int32_t);
      const int32_t close = va_arg(args, int32_t);
      sendToAdvice("_ConfirmBox", kConfirmRecord, static_cast<uint32_t>(close), static_cast<uint32_t>(yes), text);
      break;
    }
    case kBoxNotice: {
      const wchar_t* text = va_arg(args, const wchar_t*);
      const int32_t command = va_arg(args, int32_t);
      sendToAdvice("_NoticeBox", kNoticeRecord, 0, static_cast<uint32_t>(command), text);
      break;
    }
    case kBoxQuestion: {
      const wchar_t* text = va_arg(args, const wchar_t*);
      const int32_t yes = va_arg(args, int32_t);
      const int32_t close = va_arg(args, int32_t);
      const uint32_t subject = va_arg(args, uint32_t);
      const uint32_t question = va_arg(args, uint32_t);
      // A confirm record whose two free fields name the question.
      sendToAdvice("_ConfirmBox", kConfirmRecord, static_cast<uint32_t>(close), static_cast<uint32_t>(yes), text,
                   subject, question);
      break;
    }
    default:
      break;
  }
  va_end(args);
  return 0;
}

// The parameters are not in record order: second and third stand last so that they can default to
// 0. The window is looked up on each call, so one replaced through setAdviceWindow gets the next
// record.
int32_t BoardHost::sendToAdvice(const char* what, uint32_t kind, uint32_t first, uint32_t fourth,
                                const wchar_t* text, uint32_t second, uint32_t third) {
  if (!memory_) {
    quillora::logError(QX_HERE, "RShared", "%s mem == NULL", what);
    return 0;
  }
  HWND advice = memory_->window(state::kAdviceWindow);
  if (!advice) {
    quillora::logError(QX_HERE, "RShared", "%s hwndAdvice == NULL", what);
    return 0;
  }
  sendRecord(advice, kind, makeAdviceRecord(first, second, third, fourth, text));
  return 0;
}

// Process 0 is refused first, because a cleared record carries 0 as its owner and would otherwise
// match. The pointer leads into the state memory itself, not to a copy.
uint8_t* BoardHost::recorderRecord(int32_t process) {
  if (!memory_ || process == 0) return nullptr;
  uint8_t* record = memory_->data() + state::kRecorder;
  return static_cast<int32_t>(memory_->read32(state::kRecorder + state::kRecorderProcess)) == process ? record
                                                                                                       : nullptr;
}

// Acts for the calling process alone: one that does not own the record changes nothing. A null
// window gives the record up by clearing its owner, so recorderRecord no longer matches the old id
// and a new start finds nothing running.
void BoardHost::setRecorderWindow(HWND recorder) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!recorderRecord(static_cast<int32_t>(GetCurrentProcessId()))) return;
  memory_->setWindow(state::kRecorder + state::kRecorderWindow, recorder);
  if (!recorder) memory_->write32(state::kRecorder + state::kRecorderProcess, 0);
}

bool BoardHost::recorderRunning(int32_t process) {
  if (process == 0) return false;
  // A process handle is signalled once the process has ended, so a wait of 0 ms that times out
  // means it still runs. While the handle is open, the system cannot give the id to another
  // process.
  if (process == recorderId_ && recorderProcess_) return WaitForSingleObject(recorderProcess_.get(), 0) == WAIT_TIMEOUT;
  // A recorder another host of this session started.
  platform_windows::ScopedHandle other(OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process)));
  return other && WaitForSingleObject(other.get(), 0) == WAIT_TIMEOUT;
}

int32_t BoardHost::startRecorder(int32_t left, int32_t top, int32_t width, int32_t height, const wchar_t* path) {
  if (!memory_) return 0;
  const int32_t running = static_cast<int32_t>(memory_->read32(state::kRecorder + state::kRecorderProcess));
  if (recorderRunning(running)) {
    quillora::logError(QX_HERE, "Host", "recorder %d still runs", running);
    return 0;
  }
  // The record keeps edges as 16-bit values: a rectangle beyond them cannot be stored.
  const int64_t edges64[4] = {left, top, int64_t{left} + width, int64_t{top} + height};
  int16_t edges[4];
  for (int i = 0; i < 4; ++i) {
    // The sums were made in 64 bits so that they cannot wrap before this test: left 32000 with
    // width 1000 gives 33000, beyond 32767, and nothing is started.
    if (edges64[i] < INT16_MIN || edges64[i] > INT16_MAX) {
      quillora::logError(QX_HERE, "Host", "recorder rectangle %d,%d %dx%d out of range", left, top, width, height);
      return 0;
    }
    // Kept as left, top, right, bottom: 10, -20 with 640 x 480 becomes 10, -20, 650, 460.
    edges[i] = static_cast<int16_t>(edges64[i]);
  }
  const std::wstring program = reporter_.substr(0, reporter_.find_last_of(L'\\') + 1) + kRecorderProgramName;
  // The record is authoritative; the command line only tells a person what runs.
  std::wstring line = L"\"" + program + L"\" /record " + std::to_wstring(edges[0]) + L"," + std::to_wstring(edges[1]) +
                      L"," + std::to_wstring(edges[2]) + L"," + std::to_wstring(edges[3]) + L" \"" +
                      (path ? path : L"") + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Suspended until its record is written: its first act is to read it.
  if (!CreateProcessW(program.c_str(), &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &process)) {
    quillora::logError(QX_HERE, "Host", "recorder not started: %lu", GetLastError());
    return 0;
  }
  const int32_t id = static_cast<int32_t>(process.dwProcessId);
  memory_->write32(state::kRecorder + state::kRecorderProcess, static_cast<uint32_t>(id));
  // Cleared so that a command cannot go to the last recorder's window. setRecorderWindow accepts
  // the new one only from the process whose id was just written.
  memory_->setWindow(state::kRecorder + state::kRecorderWindow, nullptr);
  memory_->write32(state::kRecorder + state::kRecorderState, 0);
  memory_->write32(state::kRecorder + state::kRecorderTick, GetTickCount());
  std::memcpy(memory_->data() + state::kRecorder + state::kRecorderLeft, edges, sizeof edges);
  // A path longer than the record's field is cut here, while the command line above carries it
  // whole.
  memory_->writeText(state::kRecorder + state::kRecorderPath, state::kRecorderPathUnits, path ? path : L"");
  // The host takes over the process handle. The id must change together with it, since
  // recorderRunning and kRecorderProcess rely on the two as a pair.
  recorderProcess_.reset(process.hProcess);
  recorderId_ = id;
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  return id;
}

// The argument after the code is a process id, except for kRecorderStart, which has no process
// yet. An event for the board is only noted in main and event under the lock, then posted after
// the switch, when the lock is released. An id that does not own the record changes nothing and
// posts nothing.
int32_t BoardHost::recorder(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  int32_t result = 0;
  const int32_t id = code == kRecorderStart ? 0 : va_arg(args, int32_t);
  HWND main = nullptr;
  WPARAM event = 0;
  switch (code) {
    case kRecorderArguments: {
      int32_t* edges[4];
      for (auto& edge : edges) edge = va_arg(args, int32_t*);
      CString* path = va_arg(args, CString*);
      std::lock_guard<std::mutex> lock(mutex_);
      if (const uint8_t* record = recorderRecord(id)) {
        const RecorderArguments read = readRecorderArguments(record);
        for (int i = 0; i < 4; ++i) {
          if (edges[i]) *edges[i] = read.edges[i];
        }
        if (path) *path = CString(read.path);
        result = 1;
      }
      break;
    }
    case kRecorderSetState: {
      const int32_t word = va_arg(args, int32_t);
      std::lock_guard<std::mutex> lock(mutex_);
      if (recorderRecord(id)) {
        memory_->write32(state::kRecorder + state::kRecorderState, static_cast<uint32_t>(word));
        memory_->write32(state::kRecorder + state::kRecorderTick, GetTickCount());
        main = memory_->window(state::kMainWindow);
        event = kRecorderStateEvent;
      }
      break;
    }
    case kRecorderState: {
      std::lock_guard<std::mutex> lock(mutex_);
      if (recorderRecord(id)) result = static_cast<int32_t>(memory_->read32(state::kRecorder + state::kRecorderState));
      break;
    }
    case kRecorderStart: {
      int32_t rect[4];
      for (int32_t& value : rect) value = va_arg(args, int32_t);
      const wchar_t* path = va_arg(args, const wchar_t*);
      std::lock_guard<std::mutex> lock(mutex_);
      result = startRecorder(rect[0], rect[1], rect[2], rect[3], path);
      break;
    }
    case kRecorderControl: {
      const int32_t command = va_arg(args, int32_t);
      // Indexed by the command: 0 resume, 1 pause, 2 stop. The range check below keeps other
      // numbers from reading outside the array.
      const WPARAM commands[] = {kRecorderResume, kRecorderPause, kRecorderStop};
      std::lock_guard<std::mutex> lock(mutex_);
      HWND window = recorderRecord(id) ? memory_->window(state::kRecorder + state::kRecorderWindow) : nullptr;
      if (window && command >= 0 && command <= 2) {
        result = PostMessageW(window, kRecorderControlMessage, commands[command], 0) ? 1 : 0;
      }
      break;
    }
    case kRecorderProcess: {
      // The board reads its exit code; the handle stays this host's.
      HANDLE* process = va_arg(args, HANDLE*);
      std::lock_guard<std::mutex> lock(mutex_);
      // Answered through the pointer, for the last recorder this host started; another id, or 0,
      // gets null.
      if (process) *process = id != 0 && id == recorderId_ ? recorderProcess_.get() : nullptr;
      break;
    }
    case kRecorderFailed: {
      std::lock_guard<std::mutex> lock(mutex_);
      if (recorderRecord(id)) {
        main = memory_->window(state::kMainWindow);
        event = kRecorderFailedEvent;
      }
      break;
    }
    default:
      break;
  }
  va_end(args);
  if (main) PostMessageW(main, kRecorderEventMessage, event, id);
  return result;
}

HICON BoardHost::programIcon() {
  // Shared: the system keeps it for the life of the program, and callers never free it.
  HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kHostIconResource), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
  if (!icon) quillora::logError(QX_HERE, "Host", "no program icon: %lu", GetLastError());
  return icon;
}

// The creators hand-overs of this process's own modes: the board's host runs none, but
// keeps any window made through it.
void BoardHost::setCastWindowCreator(WindowCreator creator, int32_t server, int32_t, int32_t) {
  modeWindows_.hand(server ? ModeWindows::kCastServer : ModeWindows::kCastClient, creator);
}

int32_t BoardHost::cast(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  int32_t result = 0;
  if (code == kCastPoints && memory_) {
    va_arg(args, int32_t);
    int32_t* count = va_arg(args, int32_t*);
    POINT* points = va_arg(args, POINT*);
    result = static_cast<int32_t>(readCastState(*memory_, count, points));
  } else if (code == kCastAt && modeProcesses()) {
    va_arg(args, int32_t);
    va_arg(args, int32_t);
    const int32_t click = va_arg(args, int32_t);
    ModeProcesses* modes = modeProcesses();
    if (click == 1) {
      // One cast client: a click while it runs brings its dialog back instead.
      if (modes->running(ModeWindows::kCastClient)) {
        // The client may be running without a window yet; then nothing is posted and the answer is
        // 0.
        HWND window = modes->window(ModeWindows::kCastClient);
        result = window && PostMessageW(window, kCastEventMessage, kCastButtonAgain, 0) ? 1 : 0;
      } else {
        result = modes->start(ModeWindows::kCastClient, 0) ? 1 : 0;
      }
    }
  } else if (code == kCastServerRun) {
    const int32_t run = va_arg(args, int32_t);
    if (ModeProcesses* modes = modeProcesses()) {
      if (run) {
        result = modes->start(ModeWindows::kCastServer, 1) ? 1 : 0;
      } else {
        modes->close(ModeWindows::kCastServer);
        result = 1;
      }
    }
  }
  va_end(args);
  return result;
}

void BoardHost::setRemoteWindowCreator(WindowCreator creator) { modeWindows_.hand(ModeWindows::kRemoteServer, creator); }

int32_t BoardHost::remote(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  int32_t result = 0;
  // The answers go only to a window of the remote server's own process: the note
  // database's backup among them.
  HWND remoteWindow = memory_ ? memory_->window(state::kRemoteWindow) : nullptr;
  DWORD owner = 0;
  if (remoteWindow) GetWindowThreadProcessId(remoteWindow, &owner);
  // With no memory or no living window, owner stays 0 and the test stops before memory_ is used. A
  // window handle can be reused by another process after the server ends, so its owner must equal
  // the recorded process; if not, the cases below see null.
  if (!owner || owner != memory_->read32(state::kRemoteProcess)) remoteWindow = nullptr;
  switch (code) {
    case kRemoteRun: {
      const int32_t run = va_arg(args, int32_t);
      if (ModeProcesses* modes = modeProcesses()) {
        if (run) {
          result = modes->start(ModeWindows::kRemoteServer, 0) ? 1 : 0;
        } else {
          modes->close(ModeWindows::kRemoteServer);
          result = 1;
        }
      }
      break;
    }
    case kRemoteOwnsWindow: {
      HWND window = va_arg(args, HWND);
      // Two ways to own a window: this process made it through the remote creator, or the remote
      // program started here recorded it and still runs. Testing window first keeps a null one
      // from equalling a null remoteWindow.
      const bool started = modes_ && modes_->running(ModeWindows::kRemoteServer);
      result = modeWindows_.owns(ModeWindows::kRemoteServer, window) || (window && started && window == remoteWindow)
                   ? 1
                   : 0;
      break;
    }
    case 3:
      sendRemoteResult(remoteWindow, -1);
      break;
    case 7: {
      const int32_t kind = va_arg(args, int32_t);
      const int32_t colour = va_arg(args, int32_t);
      const int32_t width = va_arg(args, int32_t);
      result = sendRemotePen(remoteWindow, kind, colour, width) ? 1 : 0;
      break;
    }
    case 10: {
      const wchar_t* path = va_arg(args, const wchar_t*);
      const int32_t progress = va_arg(args, int32_t);
      // The board's main window names the sender: the server takes files only from the
      // board's process (or its own).
      result = sendRemoteFile(remoteWindow, path, static_cast<uint32_t>(progress),
                              memory_ ? memory_->window(state::kMainWindow) : nullptr)
                   ? 1
                   : 0;
      break;
    }
    case kRemoteState:
      if (memory_ && memory_->read32(state::kRemoteProcess) != 0) {
        // Only the two highest bits are given out: a stored 0x40000005 answers 0x40000000. With no
        // remote process recorded the answer is 0, whatever the state field still holds.
        result = static_cast<int32_t>(memory_->read32(state::kRemoteState) & 0xC0000000u);
      }
      break;
    default:
      break;
  }
  va_end(args);
  return result;
}

}  // namespace host
