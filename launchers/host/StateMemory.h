// The host's state memory "Quillora::3::state": the facts the processes of one session
// share (version, library path, the board's windows, the crash text, the recorder record).
// The host creates it; a second host and the launchers open it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform_windows/base/ScopedHandle.h"

namespace host {

// Byte offsets in the memory.
namespace state {
constexpr uint32_t kVersion = 0;
constexpr uint32_t kLibraryPath = 8;
constexpr uint32_t kLibraryPathUnits = 1026;
constexpr uint32_t kReferenceAddress = 2064;
constexpr uint32_t kCrashText = 2068;
constexpr uint32_t kCrashTextUnits = 320;  // 319 units and the terminator
constexpr uint32_t kMainWindow = 2712;
constexpr uint32_t kAdviceWindow = 2716;
constexpr uint32_t kRecorder = 2720;
// In the recorder record.
constexpr uint32_t kRecorderProcess = 0;
constexpr uint32_t kRecorderWindow = 8;
constexpr uint32_t kRecorderState = 12;
constexpr uint32_t kRecorderTick = 16;
constexpr uint32_t kRecorderLeft = 20;  // four signed 16-bit edges: left, top, right, bottom
constexpr uint32_t kRecorderPath = 28;
constexpr uint32_t kRecorderPathUnits = 1024;
constexpr uint32_t kSize = 2720 + 2076;
}  // namespace state

constexpr wchar_t kStateMemoryName[] = L"Quillora::3::state";
constexpr uint32_t kHostVersion = 0x0C05110B;  // 3.12.5.4363

// A mapped view of the memory; every field is read and written whole, 32 bits at a time.
class StateMemory {
 public:
  enum class Opened { kCreated, kExisting, kForeign, kFailed };

  StateMemory() = default;
  StateMemory(const StateMemory&) = delete;
  StateMemory& operator=(const StateMemory&) = delete;

  // Creates the memory with the default security, or opens the one there. A memory whose
  // owner is not this process's user is left unmapped (kForeign): another user's process
  // could have made it to steer this session's board.
  Opened createOrOpen(const wchar_t* name = kStateMemoryName);
  // Only the memory a host made (kFailed when there is none): a process that merely
  // watches the board must not make it, or the host would take itself for a second one.
  Opened open(const wchar_t* name = kStateMemoryName);

  // The mapping's handle while mapped, else null.
  HANDLE handle() const { return mapping_.get(); }
  uint8_t* data() const { return static_cast<uint8_t*>(view_.get()); }
  uint32_t read32(uint32_t offset) const;
  void write32(uint32_t offset, uint32_t value);
  HWND window(uint32_t offset) const;
  void setWindow(uint32_t offset, HWND window);
  // Writes a text of at most units - 1 units and its terminator.
  void writeText(uint32_t offset, uint32_t units, const wchar_t* text);
  const wchar_t* text(uint32_t offset) const { return reinterpret_cast<const wchar_t*>(data() + offset); }

 private:
  Opened map(platform_windows::ScopedHandle mapping, bool existing);
  platform_windows::ScopedHandle mapping_;
  platform_windows::ScopedMapView view_;  // after mapping_: unmapped first
};

// The board's main window when a host runs and its board has stored a window that still
// exists, else null. Opens the memory, never makes it.
HWND runningBoardWindow();

// Whether the kernel object's owner is the user of this process.
bool ownedByCurrentUser(HANDLE object);

}  // namespace host
