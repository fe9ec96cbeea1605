// The real camera seam's preview: a push source in Wine's filter graph through the camera
// renderer into the double buffer over DIB sections, as the page and the box use it; the
// stop that ends the frames; and Wine's empty device list, where nothing starts.
#include "platform_windows/video/CameraGraphPreview.h"

#include <gtest/gtest.h>

#include "platform/video/FrameDoubleBuffer.h"
#include "platform/video/Yuy2Frame.h"
#include "platform_windows/directshow/FakeYuy2Source.h"
#include "platform_windows/video/DibFrameStore.h"

namespace platform_windows {
namespace {

using quillora::directshow::fake::FakeSourceOptions;
using quillora::directshow::fake::FakeYuy2Source;

// The first ready frame within a generous wait (the machine is shared), or null.
const quillora::video::VideoFrame* waitForFrame(quillora::video::FrameDoubleBuffer& buffers, DWORD limitMs = 20000) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < limitMs) {
    if (const quillora::video::VideoFrame* frame = buffers.takeReady()) return frame;
    Sleep(10);
  }
  return nullptr;
}

TEST(CameraGraphPreview, FramesOfAPushSourceReachTheBuffersUntilThePreviewGoes) {
  DibFrameStore store;
  quillora::video::FrameDoubleBuffer buffers(store);
  FakeSourceOptions options;
  options.width = 640;
  options.height = 480;
  FakeYuy2Source* source = FakeYuy2Source::create(options);
  std::unique_ptr<CameraPreview> preview = startFilterPreview(source, buffers);
  ASSERT_NE(preview, nullptr);
  const quillora::video::VideoFrame* frame = waitForFrame(buffers);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->width, 640);
  EXPECT_EQ(frame->height, 480);
  // The pattern's pixel pair at the top left, upright in the DIB's bottom-up rows.
  uint8_t y0, u, v, y1, u1, v1;
  quillora::directshow::fake::patternYuv(0, 0, &y0, &u, &v);
  quillora::directshow::fake::patternYuv(1, 0, &y1, &u1, &v1);
  EXPECT_EQ(*frame->at(0, 0), quillora::video::yuvToRgb(y0, u, v1));
  buffers.releaseShown(frame);

  preview.reset();
  // Stopped: whatever was on its way is taken, and nothing comes after.
  if (const quillora::video::VideoFrame* last = buffers.takeReady()) buffers.releaseShown(last);
  EXPECT_EQ(waitForFrame(buffers, 500), nullptr);
  source->Release();
}

TEST(CameraGraphPreview, WithoutADeviceNothingIsListedOrStarted) {
  DibFrameStore store;
  quillora::video::FrameDoubleBuffer buffers(store);
  EXPECT_TRUE(systemCameras().empty()) << "Wine offers no capture device";
  EXPECT_EQ(startSystemCameraPreview(L"\\\\?\\usb#unplugged", buffers), nullptr);
  EXPECT_EQ(startSystemCameraPreview(L"", buffers), nullptr);
  EXPECT_EQ(startFilterPreview(nullptr, buffers), nullptr);
}

}  // namespace
}  // namespace platform_windows
