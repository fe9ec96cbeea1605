// The host's state memory "Quillora::3::state": the facts the processes of one session
// share (version, library path, the board's windows, the crash text, the recorder record).
// The host creates it; a second host and the launchers open it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "launchers/host/StateLayout.h"
#include "platform_windows/base/ScopedHandle.h"

namespace host {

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
