// The cast and remote modes' record in the state memory: each mode process's id, window
// and state, the cast client's monitor centres and the windows that asked for LAN
// discovery events. The board's host starts and watches the processes; their own hosts
// write the rest. Every field is written whole, 32 bits at a time.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "launchers/host/ModeWindows.h"
#include "launchers/host/StateMemory.h"

namespace host {

// Where a mode's process id and window are kept.
uint32_t modeProcessField(ModeWindows::Mode mode);
uint32_t modeWindowField(ModeWindows::Mode mode);

// Forgets everything the record holds for the mode: the process, its window, its state
// (and for the cast client its centres), and the discovery windows of that process.
void clearModeRecord(StateMemory& memory, ModeWindows::Mode mode, DWORD process);

// The cast client's state and the centres of its chosen monitors (at most
// state::kCastCentreRoom; further ones are dropped).
void writeCastState(StateMemory& memory, int32_t state, const POINT* centres, int32_t count);

// The answer to the board's cast state request: 0x80000000 while the client casts,
// 0x40000000 while it connects, else 0; with the centres copied into points (at most
// *count, and never more than the record holds) and *count set to how many.
uint32_t readCastState(const StateMemory& memory, int32_t* count, POINT* points);

// Adds a window to the discovery windows (true), or false when all are taken by windows
// that still exist. A window there already is kept once.
bool addDiscoveryWindow(StateMemory& memory, HWND window);
// Frees every slot that holds a window of that process or a window that is gone.
void removeDiscoveryWindows(StateMemory& memory, DWORD process);
// The registered windows that still exist.
std::vector<HWND> discoveryWindows(const StateMemory& memory);

}  // namespace host
