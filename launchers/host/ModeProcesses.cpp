/*
 * Runs at most one process per mode and keeps its handle, its id and its fields in the state
 * memory in step. start() fills a mode's slot and signals an event, on which the watch thread
 * gathers the handles anew and waits for the event or for a process to end. ended() then empties
 * the slot, clears the record and calls back. One mutex guards the slots and the stop flag; it is
 * held neither during the wait nor during the callback.
 */
#include "launchers/host/ModeProcesses.h"

#include <utility>
#include <vector>

#include "classlib/CString.h"
#include "launchers/host/ModeRecord.h"
#include "platform/Log.h"

namespace host {

namespace {

std::wstring switchOf(ModeWindows::Mode mode, int32_t argument) {
  switch (mode) {
    case ModeWindows::kCastClient:
      return L"/cast";
    case ModeWindows::kCastServer:
      return L"/castsvr " + std::to_wstring(argument);
    default:
      return L"/remote " + std::to_wstring(argument);
  }
}

}  // namespace

ModeProcesses::ModeProcesses(StateMemory& memory, std::wstring program,
                             std::function<void(ModeWindows::Mode)> ended)
    : memory_(memory),
      program_(std::move(program)),
      onEnded_(std::move(ended)),
      wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  // Started in the body, once every member the thread reads has been constructed.
  watch_ = std::thread([this] { watch(); });
}

ModeProcesses::~ModeProcesses() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before the event is signalled, so the woken thread finds it and returns. The join also
    // waits for a callback still running; the mode processes themselves are left running.
    stopping_ = true;
  }
  SetEvent(wake_.get());
  if (watch_.joinable()) watch_.join();
}

bool ModeProcesses::start(ModeWindows::Mode mode, int32_t argument) {
  if (mode < 0 || mode >= ModeWindows::kModeCount) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // The slot stays filled until ended() has run, and a second start leaves the running process
  // with its first argument.
  if (processes_[mode]) return true;
  // The quotes keep a path with spaces one argument. CreateProcessW may write to the command line,
  // so it gets the string's own buffer.
  std::wstring commandLine = L"\"" + program_ + L"\" " + switchOf(mode, argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program_.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    quillora::logError(QX_HERE, "Host", "%s not started: %lu", CString(commandLine.c_str()).toUtf8().c_str(),
                       GetLastError());
    return false;
  }
  CloseHandle(process.hThread);
  processes_[mode].reset(process.hProcess);
  ids_[mode] = process.dwProcessId;
  memory_.write32(modeWindowField(mode), 0);
  memory_.write32(modeProcessField(mode), process.dwProcessId);
  quillora::logInfo(QX_HERE, "Host", "%s started: process %lu", CString(commandLine.c_str()).toUtf8().c_str(),
                    static_cast<unsigned long>(process.dwProcessId));
  // The watch may be waiting on handles gathered before this process existed; the event makes it
  // gather again.
  SetEvent(wake_.get());
  return true;
}

bool ModeProcesses::running(ModeWindows::Mode mode) {
  if (mode < 0 || mode >= ModeWindows::kModeCount) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<bool>(processes_[mode]);
}

HWND ModeProcesses::window(ModeWindows::Mode mode) const {
  HWND window = memory_.window(modeWindowField(mode));
  return window && IsWindow(window) ? window : nullptr;
}

bool ModeProcesses::close(ModeWindows::Mode mode) {
  if (!running(mode)) return false;
  HWND modeWindow = window(mode);
  if (!modeWindow) {
    quillora::logError(QX_HERE, "Host", "mode %d has no window to close yet", static_cast<int>(mode));
    return false;
  }
  // True means only that the message was posted; the slot empties later, when the process ends.
  return PostMessageW(modeWindow, WM_CLOSE, 0, 0) != FALSE;
}

void ModeProcesses::watch() {
  for (;;) {
    // The event comes first, so handles[i] belongs to modes[i - 1]. With only the cast server and
    // remote server running, index 2 is modes[1], the remote server.
    std::vector<HANDLE> handles = {wake_.get()};
    std::vector<ModeWindows::Mode> modes;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) return;
      for (int mode = 0; mode < ModeWindows::kModeCount; ++mode) {
        if (!processes_[mode]) continue;
        handles.push_back(processes_[mode].get());
        modes.push_back(static_cast<ModeWindows::Mode>(mode));
      }
    }
    // The handles stay valid without the lock, since a filled slot is reset only by ended(), on
    // this thread.
    const DWORD waited = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, INFINITE);
    if (waited == WAIT_FAILED) {
      quillora::logError(QX_HERE, "Host", "mode process watch failed: %lu", GetLastError());
      return;
    }
    const DWORD index = waited - WAIT_OBJECT_0;
    if (index >= 1 && index < handles.size()) ended(modes[index - 1]);
  }
}

void ModeProcesses::ended(ModeWindows::Mode mode) {
  DWORD id = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    DWORD code = 0;
    GetExitCodeProcess(processes_[mode].get(), &code);
    quillora::logInfo(QX_HERE, "Host", "mode %d process %lu ended: %lu", static_cast<int>(mode),
                      static_cast<unsigned long>(ids_[mode]), static_cast<unsigned long>(code));
    processes_[mode].reset();
    id = ids_[mode];
    ids_[mode] = 0;
    // Cleared under the lock, so that a start() of the same mode can't have its new process id
    // wiped.
    clearModeRecord(memory_, mode, id);
  }
  // Called unlocked, so the callback may call start() or running(), which take the same mutex.
  if (onEnded_) onEnded_(mode);
}

}  // namespace host
