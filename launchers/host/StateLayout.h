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
// The cast and remote modes' record, after the recorder's.
constexpr uint32_t kCastClientProcess = 4796;
constexpr uint32_t kCastClientWindow = 4800;
constexpr uint32_t kCastClientState = 4804;
constexpr uint32_t kCastCentreCount = 4808;
constexpr uint32_t kCastCentres = 4812;  // 8 points, x and y as signed 32-bit values
constexpr uint32_t kCastCentreRoom = 8;
constexpr uint32_t kCastServerProcess = 4876;
constexpr uint32_t kCastServerWindow = 4880;
constexpr uint32_t kRemoteProcess = 4884;
constexpr uint32_t kRemoteWindow = 4888;
constexpr uint32_t kRemoteState = 4892;
constexpr uint32_t kDiscoveryWindows = 4896;  // 4 windows that asked for discovery events, 0: free
constexpr uint32_t kDiscoveryWindowRoom = 4;
constexpr uint32_t kPairingKey = 4912;  // 32 UTF-16 units, kept for the remote server
constexpr uint32_t kSize = 4976;
}  // namespace state

}  // namespace host
