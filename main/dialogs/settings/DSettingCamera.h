// The Camera page (kind 4, template 1125): the video capture device of the camera
// preview box, the orientation its picture is shown in, and a live preview of that
// device in that orientation. Choices go to the profile's Camera section at once. The
// frames come on the capture graph's streaming thread into the page's double buffer;
// painting, the lists and the preview's start and stop run on the UI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "main/dialogs/settings/DSettingPage.h"
#include "platform/video/FrameDoubleBuffer.h"
#include "platform_windows/video/CameraSeams.h"
#include "platform_windows/video/DibFrameStore.h"
#include "platform_windows/video/PreviewPicture.h"

namespace main::setting {

class DSettingCamera : public DSettingPage {
  DECLARE_DYNAMIC(DSettingCamera)

 public:
  // profile not owned.
  DSettingCamera(SettingsOwner* owner, CProfile* profile,
                 platform_windows::CameraSeams seams = platform_windows::CameraSeams());
  ~DSettingCamera() override;

  void refresh() override;
  void leavePage() override { stopPreview(); }
  // Stops the preview graph; no frame reaches the page after it.
  void stopPreview();
  void applyTexts();

  // What the page holds (tests).
  bool previewRunning() const { return preview_ != nullptr; }
  int32_t orientation() const { return orientation_; }
  const std::vector<std::wstring>& devicePaths() const { return paths_; }
  // The preview area in page coordinates.
  RECT previewArea() const;
  quillora::video::FrameDoubleBuffer& buffers() { return buffers_; }

 protected:
  BOOL OnInitDialog() override;
  int32_t layOut(int32_t b, int32_t clientWidth) override;
  void OnDeviceChange();
  void OnOrientationChange();
  void OnPaint();
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  void fillOrientationList();
  // Shows "No camera is connected." in the preview's place, or hides it.
  void showNoCamera(bool none);
  HWND item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }

  CProfile* profile_;  // not owned
  platform_windows::CameraSeams seams_;
  std::vector<std::wstring> paths_;  // in the device list's order
  int32_t orientation_ = 0;
  platform_windows::DibFrameStore store_;
  quillora::video::FrameDoubleBuffer buffers_;
  // The last frame shown, kept so that a repaint or a new orientation without a new frame
  // still shows it; emptied when the preview stops.
  std::vector<uint32_t> lastFrame_;
  int32_t lastWidth_ = 0;
  int32_t lastHeight_ = 0;
  platform_windows::PreviewPicture picture_;
  // Last member: destroyed first, so that no frame arrives in a buffer that is gone.
  std::unique_ptr<platform_windows::CameraPreview> preview_;
};

}  // namespace main::setting
