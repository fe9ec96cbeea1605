/*
 * Builds the text commands that switch camera modes; the two list functions put theirs together
 * from CameraModeCommand.
 */
#include "devicelib/client/rules/CameraCommands.h"

namespace qm8_hid_library {

std::string CameraModeCommand(int camera, const char* mode) {
  if (camera < 0 || camera >= kCameraCount || !mode) return std::string();
  if (camera < 2) return "cam" + std::to_string(camera + 1) + "/mode=" + mode;
  // Camera 2 becomes "cam1/sub" and camera 3 "cam2/sub".
  return "cam" + std::to_string(camera - 1) + "/sub/mode=" + mode;
}

std::vector<std::string> SideViewCommands(int camera) {
  std::vector<std::string> commands;
  if (camera < 0 || camera >= kCameraCount) return commands;
  for (int other = 0; other < kCameraCount; ++other)
    if (other != camera) commands.push_back(CameraModeCommand(other, "silence"));
  // For camera 1 the list silences 0, 2 and 3 and ends with "cam2/mode=sideview".
  commands.push_back(CameraModeCommand(camera, "sideview"));
  return commands;
}

std::vector<std::string> DetectionCommands() {
  std::vector<std::string> commands;
  for (int camera = 0; camera < kCameraCount; ++camera) commands.push_back(CameraModeCommand(camera, "detection"));
  return commands;
}

}  // namespace qm8_hid_library
