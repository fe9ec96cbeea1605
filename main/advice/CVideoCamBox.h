// The camera preview box: the live picture of the chosen capture device as a small
// soft-edged popup in a corner of the board's screen, over everything else. The advice
// window opens and closes it (advice kind 4) and draws it on every tick. Frames come on
// the capture graph's streaming thread into the box's double buffer; drawing and clicks
// run on the advice thread.
//
// A click shows an overlay for about five seconds: an arrow in each other corner moves
// the box there, the pin in its own corner keeps it on the monitor under the click, and
// the cross in the middle closes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "main/advice/CAdviceBox.h"
#include "platform/video/FrameDoubleBuffer.h"
#include "platform_windows/video/CameraSeams.h"
#include "platform_windows/video/DibFrameStore.h"
#include "platform_windows/video/PreviewPicture.h"

class CProfile;

namespace main {

// Why a box could not be opened; each has its notice.
enum class CameraBoxFailure : int32_t {
  None = -1,
  GraphFailed = 0,    // the device's preview cannot be built or run
  NoCamera = 1,       // no device at all, none chosen
  ChosenMissing = 2,  // the chosen device is not there
};

// The main window's answer to kCameraBoxScreen: a monitor's rectangle and the window to
// own the box there.
struct CameraBoxScreen {
  RECT rect;
  HWND window;
};
constexpr UINT kCameraBoxScreen = 15025;

class CVideoCamBox : public CAdviceBox {
 public:
  static constexpr int32_t kBoxKind = 4;
  static constexpr int32_t kOverlayHidden = 101;

  // The box with its preview running, or null and why. profile not owned.
  static std::unique_ptr<CVideoCamBox> open(CAdviceMainWnd& owner, const platform_windows::CameraSeams& seams,
                                            CProfile& profile, CameraBoxFailure* failure);
  ~CVideoCamBox() override;

  BOOL createOn(HWND parent) override;
  int draw(uint32_t now, const AdviceLayout& layout) override;
  BOOL setText(uint32_t, const std::u16string&) override { return FALSE; }
  void onClick(POINT point) override;

  // What the box shows (tests).
  int32_t position() const { return position_; }
  int32_t orientation() const { return orientation_; }
  int32_t overlayFrame() const { return overlayFrame_; }
  const std::wstring& screenName() const { return screenName_; }
  // The box on the screen: its picture's place and size (empty before the first frame).
  RECT placed() const { return placed_; }
  const platform_windows::CVkBitmap& shown() const { return shown_; }
  quillora::video::SafeDib& frames() { return buffers_; }

  // Whether a box exists in this process.
  static bool anyOpen();

 private:
  CVideoCamBox(CAdviceMainWnd& owner, CProfile& profile);
  BOOL attach(HWND parent);
  // The main window's rectangle of the stored screen; false when it has none.
  bool askScreen(const std::wstring& name, CameraBoxScreen* out) const;
  void compose(int32_t overlayAlpha);
  void drawTile(int32_t tile, int32_t x, int32_t y, int32_t side, int32_t alpha);

  CProfile& profile_;  // not owned
  int32_t orientation_ = 0;
  int32_t position_ = 1;  // 0 top-right, 1 bottom-right, 2 bottom-left, 3 top-left
  std::wstring screenName_;
  RECT screenRect_ = {};
  int32_t overlayFrame_ = kOverlayHidden;
  RECT placed_ = {};
  bool reshow_ = false;
  platform_windows::DibFrameStore store_;
  quillora::video::FrameDoubleBuffer buffers_;
  platform_windows::PreviewPicture picture_;  // the frame at the box size, edge applied
  std::vector<uint8_t> mask_;
  int32_t maskWidth_ = 0;
  int32_t maskHeight_ = 0;
  platform_windows::CVkBitmap shown_;  // the picture with the overlay, as the window shows it
  // Last member: stopped first, so that no frame arrives in a buffer that is gone.
  std::unique_ptr<platform_windows::CameraPreview> preview_;
};

}  // namespace main
