#pragma once
// What the client table needs of the process list: this process's id, the ids of every
// running process, and the process that owns the foreground window.
#include <cstdint>
#include <vector>

namespace qm8_hid_library {

uint32_t Qm8CurrentProcessId();
// False when the list could not be taken; the caller then leaves every slot alone.
bool Qm8RunningProcessIds(std::vector<uint32_t>& ids);
// 0 when no window is in the foreground.
uint32_t Qm8ForegroundProcessId();

#ifndef _WIN32
// Natively there is no foreground window: a test names the process that has it.
void Qm8SetForegroundProcessId(uint32_t id);
#endif

}  // namespace qm8_hid_library
