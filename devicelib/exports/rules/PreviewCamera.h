#pragma once
// Which camera's picture rows make up the preview: cameras are numbered as the side-view
// commands number them (0 cam1, 1 cam2, 2 cam1's sub-camera, 3 cam2's sub-camera), and
// a picture row names its camera by digit and, for a sub-camera, the "-1" suffix.
namespace qm8_hid_library {

constexpr int kPreviewCameras = 4;

// True for "PRV1" when the camera is 0, "PRV2-1" when it is 3, and so on.
bool PreviewRowMatches(const char* name, int camera);
// The camera a "sideview" command text names ("cam2/sub/mode=sideview" → 3), or -1
// when its fourth character is no camera digit.
int SideViewCamera(const char* text);

}  // namespace qm8_hid_library
