#pragma once
// The camera-mode commands: cameras 0 and 1 are the main cameras "cam1" and "cam2",
// 2 and 3 their sub-cameras "cam1/sub" and "cam2/sub".
#include <string>
#include <vector>

namespace qm8_hid_library {

constexpr int kCameraCount = 4;

// "cam<n>/mode=<mode>" or "cam<n>/sub/mode=<mode>"; empty outside 0..3.
std::string CameraModeCommand(int camera, const char* mode);
// Every other camera silenced in order, then the side view of this one; empty outside 0..3.
std::vector<std::string> SideViewCommands(int camera);
// Detection on all four cameras in order.
std::vector<std::string> DetectionCommands();

}  // namespace qm8_hid_library
