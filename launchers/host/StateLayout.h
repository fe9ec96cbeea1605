// The layout of the host's state memory "Quillora::3::state" (see StateMemory): what
// the processes of one session read from it, and where.
#pragma once

#include <cstdint>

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

}  // namespace host
