/*
 * Keeps the modes' record in 32-bit fields of the state memory, at offsets chosen by mode or by
 * slot number. writeCastState() and readCastState() are the two ends of the cast client's state
 * and centres, and both bound the count by the record's room. The discovery functions treat a row
 * of window fields as a set in which a vanished window's slot counts as free. No lock is taken
 * here, so the order of the writes matters.
 */
#include "launchers/host/ModeRecord.h"

#include "launchers/host/StateLayout.h"

namespace host {

namespace {

constexpr int32_t kConnecting = 2;
constexpr int32_t kConnected = 3;

DWORD processOf(HWND window) {
  DWORD process = 0;
  if (window) GetWindowThreadProcessId(window, &process);
  return process;
}

uint32_t discoverySlot(uint32_t i) { return state::kDiscoveryWindows + 4 * i; }

}  // namespace

// The default also answers for values outside the enum, so checking the range is left to the
// caller.
uint32_t modeProcessField(ModeWindows::Mode mode) {
  switch (mode) {
    case ModeWindows::kCastClient:
      return state::kCastClientProcess;
    case ModeWindows::kCastServer:
      return state::kCastServerProcess;
    default:
      return state::kRemoteProcess;
  }
}

uint32_t modeWindowField(ModeWindows::Mode mode) {
  switch (mode) {
    case ModeWindows::kCastClient:
      return state::kCastClientWindow;
    case ModeWindows::kCastServer:
      return state::kCastServerWindow;
    default:
      return state::kRemoteWindow;
  }
}

// The cast server has no state field here, so only its process, window and discovery windows are
// cleared.
void clearModeRecord(StateMemory& memory, ModeWindows::Mode mode, DWORD process) {
  memory.write32(modeProcessField(mode), 0);
  memory.write32(modeWindowField(mode), 0);
  if (mode == ModeWindows::kCastClient) {
    memory.write32(state::kCastClientState, 0);
    memory.write32(state::kCastCentreCount, 0);
  }
  if (mode == ModeWindows::kRemoteServer) memory.write32(state::kRemoteState, 0);
  removeDiscoveryWindows(memory, process);
}

void writeCastState(StateMemory& memory, int32_t castState, const POINT* centres, int32_t count) {
  // Centres are kept only while connected; in any other state the count becomes 0 but the state is
  // still written.
  if (castState != kConnected || !centres || count < 0) count = 0;
  if (count > static_cast<int32_t>(state::kCastCentreRoom)) count = state::kCastCentreRoom;
  // The count goes to 0 first, so that a reader never takes centres half written.
  memory.write32(state::kCastCentreCount, 0);
  for (int32_t i = 0; i < count; ++i) {
    // A centre takes 8 bytes, x then y, so centre 2 lies at offsets 16 and 20. The casts keep
    // negative coordinates: -1920 is stored as 0xFFFFF880 and reads back as -1920.
    memory.write32(state::kCastCentres + 8 * i, static_cast<uint32_t>(centres[i].x));
    memory.write32(state::kCastCentres + 8 * i + 4, static_cast<uint32_t>(centres[i].y));
  }
  memory.write32(state::kCastClientState, static_cast<uint32_t>(castState));
  memory.write32(state::kCastCentreCount, static_cast<uint32_t>(count));
}

uint32_t readCastState(const StateMemory& memory, int32_t* count, POINT* points) {
  const auto castState = static_cast<int32_t>(memory.read32(state::kCastClientState));
  // The process field decides whether the client runs; a state without a process is answered with
  // 0 and no centres.
  const bool running = memory.read32(state::kCastClientProcess) != 0;
  int32_t stored = static_cast<int32_t>(memory.read32(state::kCastCentreCount));
  if (!running || castState != kConnected || stored < 0) stored = 0;
  if (stored > static_cast<int32_t>(state::kCastCentreRoom)) stored = state::kCastCentreRoom;
  if (count) {
    // *count is the room on entry and the number copied on return: with 3 centres stored and room
    // for 2, it stays 2. Null points give 0, not the number stored.
    const int32_t room = *count < 0 ? 0 : *count;
    const int32_t copied = points ? (stored < room ? stored : room) : 0;
    for (int32_t i = 0; i < copied; ++i) {
      points[i].x = static_cast<int32_t>(memory.read32(state::kCastCentres + 8 * i));
      points[i].y = static_cast<int32_t>(memory.read32(state::kCastCentres + 8 * i + 4));
    }
    *count = copied;
  }
  if (!running) return 0;
  if (castState == kConnected) return 0x80000000u;
  return castState == kConnecting ? 0x40000000u : 0u;
}

bool addDiscoveryWindow(StateMemory& memory, HWND window) {
  if (!window) return false;
  // The first free slot is only remembered until the whole row has been searched, as the window
  // may already sit in a later one.
  int32_t free = -1;
  for (uint32_t i = 0; i < state::kDiscoveryWindowRoom; ++i) {
    HWND held = memory.window(discoverySlot(i));
    if (held == window) return true;
    if (free < 0 && (!held || !IsWindow(held))) free = static_cast<int32_t>(i);
  }
  if (free < 0) return false;
  memory.setWindow(discoverySlot(static_cast<uint32_t>(free)), window);
  return true;
}

void removeDiscoveryWindows(StateMemory& memory, DWORD process) {
  for (uint32_t i = 0; i < state::kDiscoveryWindowRoom; ++i) {
    HWND held = memory.window(discoverySlot(i));
    // Windows that are gone are freed whatever the process; process 0 frees nothing else.
    if (held && (!IsWindow(held) || (process && processOf(held) == process))) memory.write32(discoverySlot(i), 0);
  }
}

std::vector<HWND> discoveryWindows(const StateMemory& memory) {
  std::vector<HWND> windows;
  for (uint32_t i = 0; i < state::kDiscoveryWindowRoom; ++i) {
    HWND held = memory.window(discoverySlot(i));
    if (held && IsWindow(held)) windows.push_back(held);
  }
  return windows;
}

}  // namespace host
