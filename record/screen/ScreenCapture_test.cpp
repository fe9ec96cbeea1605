// The capture thread's screen copy with GDI under Wine: which device context a rectangle
// is copied from, and a recording of a window of colour bars decoded against a GDI copy.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform_windows/avirecord/TestBars.h"
#include "platform_windows/directshow/FfprobeSupport.h"
#include "record/screen/CScreenRecord.h"
#include "record/screen/GdiFrameSource.h"
#include "record/screen/ScreenRecordTestSupport.h"

namespace quillora::record {
namespace {

const std::vector<COLORREF> kBars = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 255), RGB(0, 255, 0),
                                     RGB(255, 0, 255),   RGB(255, 0, 0),   RGB(0, 0, 255),   RGB(0, 0, 0)};

// The screen seen as two monitors side by side, both shown by the one real display.
DisplayLayout twoMonitors() {
  DisplayLayout real = currentDisplayLayout();
  DisplayLayout layout;
  const RECT whole = real.monitors.at(0).rect;
  const LONG half = (whole.left + whole.right) / 2;
  layout.virtualScreen = whole;
  layout.monitors.push_back({{whole.left, whole.top, half, whole.bottom}, real.monitors[0].device});
  layout.monitors.push_back({{half, whole.top, whole.right, whole.bottom}, real.monitors[0].device});
  return layout;
}

uint32_t pixelAt(const std::vector<uint8_t>& pixels, LONG width, LONG x, LONG y) {
  uint32_t value;
  memcpy(&value, &pixels[(static_cast<size_t>(y) * width + x) * 4], 4);
  return value & 0xFFFFFF;
}

uint32_t bgr(COLORREF c) { return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c); }

TEST(ScreenCaptureTest, MonitorsAndTheVirtualScreen) {
  const DisplayLayout layout = twoMonitors();
  const LONG half = layout.monitors[1].rect.left;
  // On the second monitor: that monitor's DC at monitor-relative coordinates.
  GdiFrameSource second(SRCCOPY, twoMonitors);
  ASSERT_TRUE(second.locate({half + 40, 30, half + 360, 270}));
  EXPECT_EQ(second.area().kind, media::CaptureArea::Kind::kMonitor);
  EXPECT_EQ(second.area().monitor, 1);
  EXPECT_EQ(second.area().sourceX, 40);
  EXPECT_EQ(second.area().sourceY, 30);
  EXPECT_EQ(second.device(), layout.monitors[1].device);
  // Outside every screen: nothing to copy, so no start.
  GdiFrameSource outside(SRCCOPY, twoMonitors);
  EXPECT_FALSE(outside.locate({layout.virtualScreen.right + 10, 0, layout.virtualScreen.right + 330, 240}));

  // Across both: copied from the desktop at screen coordinates, pixels right.
  const RECT bars = {half - 160, 100, half + 160, 340};
  fake::BarsWindow window(bars, kBars);
  GdiFrameSource across(SRCCOPY, twoMonitors);
  ASSERT_TRUE(across.locate(bars));
  EXPECT_EQ(across.area().kind, media::CaptureArea::Kind::kVirtualScreen);
  ASSERT_TRUE(across.begin());
  std::vector<uint8_t> pixels(320 * 240 * 4);
  ASSERT_TRUE(across.copy(pixels.data()));
  across.end();
  for (int bar = 0; bar < 8; ++bar) {
    EXPECT_EQ(pixelAt(pixels, 320, bar * 40 + 20, 120), bgr(kBars[static_cast<size_t>(bar)])) << bar;
  }
}

// A recording of the bars through the real copy, encoder and file: its first decoded
// frame against a GDI copy of the same rectangle, at the rectangle's size and at half
// size (the GDI copy then scaled down by ffmpeg's area filter, the 2 x 2 box the writer
// uses).
TEST(ScreenCaptureTest, RecordedBarsMatchTheScreen) {
  const RECT rect = {64, 48, 704, 408};  // 640 x 360
  fake::BarsWindow window(rect, kBars);
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  const std::wstring stem = std::wstring(base) + L"screencap_" + std::to_wstring(GetCurrentProcessId());
  const std::wstring source = stem + L".bgra";

  GdiFrameSource copy;
  ASSERT_TRUE(copy.locate(rect));
  ASSERT_TRUE(copy.begin());
  std::vector<uint8_t> pixels(640 * 360 * 4);
  ASSERT_TRUE(copy.copy(pixels.data()));
  copy.end();
  HANDLE raw = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(raw, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(raw, pixels.data(), static_cast<DWORD>(pixels.size()), &written, nullptr);
  CloseHandle(raw);

  struct Size {
    int w, h;
  };
  for (const Size size : {Size{640, 360}, Size{320, 180}}) {
    SCOPED_TRACE(size.w);
    const std::wstring path = stem + L"_" + std::to_wstring(size.w) + L".mp4";
    test::OwnerWindow owner;
    {
      CScreenRecord rec(owner.hwnd(), {2, 50});
      ASSERT_EQ(rec.StartSW(size.w, size.h, path.c_str(), rect), S_OK);
      const DWORD until = GetTickCount() + 10000;
      while (rec.framesWritten() < 3 && GetTickCount() < until) Sleep(20);
      rec.Stop();
      EXPECT_GE(rec.framesWritten(), 3u);
    }
    const std::string scaled = std::to_string(size.w) + ":" + std::to_string(size.h);
    const std::string mp4 = directshow::fake::unixPath(path);
    const std::string command = "ffmpeg -hide_banner -nostats -i '" + mp4 +
                                "' -f rawvideo -pix_fmt bgra -s 640x360 -i '" + directshow::fake::unixPath(source) +
                                "' -lavfi '[0:v]trim=end_frame=1,setpts=PTS-STARTPTS[a];[1:v]scale=" + scaled +
                                ":flags=area,format=yuv420p[b];[a][b]psnr' -f null - 2>&1 | grep -o 'PSNR.*'";
    const std::string text = directshow::fake::runOnLinux(command, path + L".psnr.txt");
    const size_t average = text.find("average:");
    ASSERT_NE(average, std::string::npos) << text;
    const double db = std::atof(text.c_str() + average + 8);
    printf("first recorded frame at %dx%d against the GDI copy: PSNR %.1f dB\n", size.w, size.h, db);
    EXPECT_GE(db, 40.0) << text;
    auto v = directshow::fake::probe(path, "v");
    EXPECT_EQ(v["width"], std::to_string(size.w));
    EXPECT_EQ(v["height"], std::to_string(size.h));
    EXPECT_EQ(directshow::fake::decodeErrors(path), "");
    DeleteFileW(path.c_str());
  }
  DeleteFileW(source.c_str());
}

}  // namespace
}  // namespace quillora::record
