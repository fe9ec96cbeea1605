// The cast's pictures under Wine: the screen read by GDI against windows of known
// pixels (desktop duplication is tried first and Wine has none), a client's slide shown
// over the display through the real channel on loopback and its screenshot, and the
// loopback measurement of the rate, latency, bytes and the sender's work per frame.
#include <gtest/gtest.h>

#include <windows.h>
// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cast/channel/PeerAdmissions.h"
#include "cast/channel/PictureReceiver.h"
#include "cast/channel/PictureSender.h"
#include "cast/picture/ChosenScreens.h"
#include "cast/picture/DxgiDuplication.h"
#include "cast/picture/GdiScreenCapture.h"
#include "cast/picture/PictureWindow.h"
#include "cast/tiles/SyntheticSlide.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gui/GuiTestSupport.h"

namespace quillora::cast::picture {
namespace {

// The admissions and the sender must use this same token, as it ties the sender's channel to the
// admitted peer.
const std::string kToken = "00112233445566778899aabbccddeeff";

// Runs the message loop until done() holds, or returns false once limitMs has passed. Given a
// condition that is never true, it serves as a pause during which windows still paint. The
// unsigned tick difference stays right when GetTickCount wraps.
bool pumpUntil(const std::function<bool()>& done, DWORD limitMs = 20000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&msg);
    } else {
      // The 5 ms limit makes done() be asked again even when no message arrives, since other
      // threads may change what it looks at.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }
  return true;
}

RECT primaryDisplay() {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  // The point (0, 0) lies on the primary display by definition; cbSize must be set before the call
  // or it fails.
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcMonitor;
}

bool savePng(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, const wchar_t* path) {
  platform_windows::CVkBitmap bitmap;
  if (!bitmap.create(32, width, height)) return false;
  for (int32_t y = 0; y < height; ++y) {
    // Rows are copied one at a time, each to the address the bitmap gives for it, so the bitmap's
    // rows need not be contiguous.
    std::memcpy(bitmap.row(y), pixels.data() + static_cast<size_t>(y) * width, sizeof(uint32_t) * width);
  }
  return platform_windows::testsupport::savePng(bitmap, path);
}

// A topmost window of four coloured quarters and a grey ramp along its top rows.
class KnownWindow {
 public:
  explicit KnownWindow(const RECT& at) : at_(at) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &KnownWindow::procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CastPictureKnown";
    // The result is not checked: for a second KnownWindow the class already exists, registration
    // fails, and the window is created from the first registration.
    RegisterClassW(&wc);
    window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, at.left,
                              at.top, at.right - at.left, at.bottom - at.top, nullptr, nullptr, wc.hInstance, nullptr);
    // Sends WM_PAINT straight to the procedure instead of leaving it to the message loop.
    UpdateWindow(window_);
  }
  ~KnownWindow() { DestroyWindow(window_); }
  // What the window shows at (x, y) of itself, as BGRA.
  static uint32_t expected(int32_t x, int32_t y, int32_t w, int32_t h) {
    // The ramp repeats every 256 columns; x = 10 gives 0xFF0A0A0A.
    if (y < 4) return 0xFF000000u | (static_cast<uint32_t>(x % 256) * 0x010101u);
    const bool right = x >= w / 2, low = y >= h / 2;
    if (!right && !low) return 0xFFFF0000u;  // red
    if (right && !low) return 0xFF00C000u;   // green
    if (!right && low) return 0xFF0000FFu;   // blue
    return 0xFFFFFF00u;                      // yellow
  }

 private:
  // Paints from expected() with the client size, the same function the tests compare with, so the
  // picture and the expectation cannot drift apart.
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Nonzero tells Windows the background is dealt with, so nothing is filled in before the
    // pixels are set.
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      RECT r;
      GetClientRect(window, &r);
      for (int32_t y = 0; y < r.bottom; ++y) {
        for (int32_t x = 0; x < r.right; ++x) {
          const uint32_t c = expected(x, y, r.right, r.bottom);
          // COLORREF keeps red in its low byte while the BGRA value has blue there, so the
          // channels are taken apart and put back through RGB().
          SetPixelV(dc, x, y, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
        }
      }
      EndPaint(window, &ps);
      return 0;
    }
    return DefWindowProcW(window, message, w, l);
  }
  RECT at_;
  HWND window_ = nullptr;
};

// Counts differing pixels over all 32 bits, alpha included, which is why expected() sets alpha to
// 0xFF. Different sizes give -1, so a comparison with 0 fails for them too.
int32_t countMismatches(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
  if (got.size() != want.size()) return -1;
  int32_t n = 0;
  for (size_t i = 0; i < got.size(); ++i) n += got[i] != want[i] ? 1 : 0;
  return n;
}

// Starts GDI+ once before the first test and shuts it down after the last; the token from the
// startup is kept because the shutdown needs it.
class CastPictureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(gdiplus_); }
  static ULONG_PTR gdiplus_;
};
ULONG_PTR CastPictureTest::gdiplus_ = 0;

TEST_F(CastPictureTest, TheScreenIsReadByGdiPixelExactWhereNoDuplicationIsHad) {
  const RECT at = {40, 60, 40 + 200, 60 + 120};
  KnownWindow known(at);
  pumpUntil([] { return false; }, 200);  // painted
  HRESULT failure = S_OK;
  const bool duplication = DxgiDuplication::open(primaryDisplay(), &failure) != nullptr;
  std::printf("desktop duplication: %s (0x%08lX)\n", duplication ? "had" : "not had",
              static_cast<unsigned long>(failure));
  ChosenScreens screens({at});
  ASSERT_EQ(screens.ways().size(), 1u);
  EXPECT_EQ(screens.ways()[0], duplication ? ChosenScreens::Way::kDuplication : ChosenScreens::Way::kGdi);

  GdiScreenCapture gdi(at);
  std::vector<uint32_t> pixels;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(gdi.capture(pixels, w, h));
  ASSERT_EQ(w, 200);
  ASSERT_EQ(h, 120);
  // The expected picture is built row by row without padding, at index y * w + x, the layout in
  // which the capture is compared.
  std::vector<uint32_t> want(pixels.size());
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) want[static_cast<size_t>(y) * w + x] = KnownWindow::expected(x, y, w, h);
  }
  EXPECT_EQ(countMismatches(pixels, want), 0);
}

TEST_F(CastPictureTest, TwoChosenDisplaysAreSentSideBySideInOneFrame) {
  // Two areas of the one Wine display stand for two displays.
  const RECT left = {0, 0, 100, 80}, right = {300, 200, 400 + 60, 200 + 50};
  KnownWindow a(left), b(right);
  pumpUntil([] { return false; }, 200);
  // Duplication is switched off because these areas are only parts of a display, while
  // DxgiDuplication::open() wants a rectangle equal to a whole one.
  ChosenScreens screens({left, right}, false);
  std::vector<uint32_t> pixels;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(screens.capture(pixels, w, h));
  // The second area is 460 - 300 = 160 wide, and the frame takes the height of the taller area,
  // 80.
  ASSERT_EQ(w, 100 + 160);
  ASSERT_EQ(h, 80);
  EXPECT_EQ(pixels[10 * w + 10], KnownWindow::expected(10, 10, 100, 80));
  EXPECT_EQ(pixels[60 * w + 90], KnownWindow::expected(90, 60, 100, 80));
  // Frame column 105 is column 5 of the second window, as the first one fills columns 0 to 99.
  EXPECT_EQ(pixels[10 * w + 100 + 5], KnownWindow::expected(5, 10, 160, 50));
  EXPECT_EQ(pixels[40 * w + 100 + 150], KnownWindow::expected(150, 40, 160, 50));
  EXPECT_EQ(pixels[70 * w + 100 + 5], 0xFF000000u);  // below the shorter display
}

// A slide that stops changing after its first frames, so the screen can be compared.
class StillAfter : public tiles::PictureSource {
 public:
  StillAfter(int32_t w, int32_t h, int32_t moving) : slide_(w, h, 40), moving_(moving) {}
  // With moving = 4 the first four calls each take a new slide picture and every later call hands
  // out the fourth again. The lock lets the test read the picture while the sender is capturing.
  bool capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (taken_ < moving_) {
      slide_.capture(last_, width_, height_);
      ++taken_;
    }
    pixels = last_;
    width = width_;
    height = height_;
    return true;
  }
  std::vector<uint32_t> last() {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
  }
  // Once this is true last() no longer changes, so it can be compared with the screen.
  bool still() {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_ >= moving_;
  }

 private:
  std::mutex mutex_;
  tiles::SyntheticSlide slide_;
  int32_t moving_;
  int32_t taken_ = 0;
  int32_t width_ = 0, height_ = 0;
  std::vector<uint32_t> last_;
};

// Runs the whole path: the sender reads the source, the receiver passes frames to the window, and
// GDI reads the display back. The admissions and the window are declared before the receiver, and
// the source before the sender, because the settings hold plain pointers to them and locals are
// destroyed in reverse order.
TEST_F(CastPictureTest, AClientsSlideShowsOverTheDisplayAndGoesWithItsPeer) {
  const RECT display = primaryDisplay();
  const int32_t dw = display.right - display.left, dh = display.bottom - display.top;
  channel::PeerAdmissions admissions;
  PictureWindow window;
  ASSERT_TRUE(window.create(display));
  EXPECT_FALSE(IsWindowVisible(window.window()));
  channel::PictureReceiver::Settings rs;
  // Port 0 lets the system choose a free port; localAddress() tells which one, and the sender is
  // pointed at it below.
  rs.local = os::SocketAddress::loopback(0);
  rs.admissions = &admissions;
  rs.sink = &window;
  channel::PictureReceiver receiver(rs);
  // Links the admission to the picture channel: the revoke() further down reaches closeChannel()
  // through this callback.
  admissions.onRevoked([&](const std::string& token) { receiver.closeChannel(token); });
  ASSERT_TRUE(receiver.start());
  os::SocketAddress bound;
  ASSERT_TRUE(receiver.localAddress(bound));
  const os::SocketAddress peer = os::SocketAddress::ipv4(0x7F000001u, 4000);
  ASSERT_TRUE(admissions.admit(peer, kToken));

  StillAfter source(dw, dh, 4);
  channel::PictureSender::Settings ss;
  ss.server = os::SocketAddress::loopback(bound.portNumber());
  ss.token = kToken;
  ss.frameEveryMs = 20;
  ss.source = &source;
  channel::PictureSender sender(ss);
  ASSERT_TRUE(sender.start());
  // Shown, and the still slide drawn after its last change.
  ASSERT_TRUE(pumpUntil([&] { return source.still() && window.framesTaken() >= 8; }));
  // Gives the window time to paint the last frame it took before the screen is read.
  pumpUntil([] { return false; }, 300);
  EXPECT_TRUE(IsWindowVisible(window.window()));

  GdiScreenCapture screen(display);
  std::vector<uint32_t> shot;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(screen.capture(shot, w, h));
  EXPECT_TRUE(savePng(shot, w, h, L"cast_slide_on_display.png"));
  // Zero mismatches requires the slide to arrive unchanged, so any loss in packing, or any scaling
  // while drawing, would fail here.
  EXPECT_EQ(countMismatches(shot, source.last()), 0);

  // The peer goes: its channel closes at once and the display is given back.
  EXPECT_TRUE(admissions.revoke(peer));
  // The test never stops the sender here, so ended() can only come true through the closed
  // channel. Messages must be pumped meanwhile for the window to handle its own.
  ASSERT_TRUE(pumpUntil([&] { return sender.ended() && !IsWindowVisible(window.window()); }));
  receiver.stop();
}

// The loopback measurement: a 1080p synthetic slide with a moving stroke, then still,
// sent at 15 frames a second and drawn 1:1 into the window. Figures are printed, never
// asserted (a shared machine's times say nothing of a fault).
TEST_F(CastPictureTest, LoopbackMeasurementOfAMovingAndAStillSlide) {
  const char* asked = std::getenv("QUILLORA_CAST_SECONDS");
  // An unset variable gives 4 seconds, and text that is not a number reads as 0 and is raised to
  // 2. The still part is a sixth but at least 1: 12 gives 2 seconds, 4 gives 1.
  const int32_t seconds = asked ? std::max(2, std::atoi(asked)) : 4;
  const int32_t stillSeconds = std::max(1, seconds / 6);
  constexpr int32_t kW = 1920, kH = 1080;

  // Filled by the window's and the sender's callbacks and read by the test, in each case under the
  // mutex.
  struct Measure {
    std::mutex mutex;
    std::vector<channel::PictureSender::FrameReport> sent;
    std::vector<uint32_t> latency;
  } m;
  channel::PeerAdmissions admissions;
  PictureWindow window;
  ASSERT_TRUE(window.create(RECT{0, 0, kW, kH}));
  window.onPresented([&](uint32_t captured, uint32_t shown) {
    std::lock_guard<std::mutex> lock(m.mutex);
    // Both are unsigned millisecond ticks, so the difference stays right across a wrap.
    m.latency.push_back(shown - captured);
  });
  channel::PictureReceiver::Settings rs;
  rs.local = os::SocketAddress::loopback(0);
  rs.admissions = &admissions;
  rs.sink = &window;
  channel::PictureReceiver receiver(rs);
  ASSERT_TRUE(receiver.start());
  os::SocketAddress bound;
  ASSERT_TRUE(receiver.localAddress(bound));
  ASSERT_TRUE(admissions.admit(os::SocketAddress::ipv4(0x7F000001u, 4000), kToken));

  // Moving for the first part, then still: one source that the test switches.
  class Switched : public tiles::PictureSource {
   public:
    Switched() : moving_(kW, kH, 12) {}
    bool capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override {
      // The flag is atomic because the test sets it while the sender may be capturing.
      if (!still_.load()) return moving_.capture(pixels, width, height);
      // The page is drawn once, at the first still capture; later frames are identical copies, so
      // nothing but key frames should need many bytes.
      if (last_.empty()) tiles::SyntheticSlide::drawPage(last_, kW, kH);
      pixels = last_;
      width = kW;
      height = kH;
      return true;
    }
    std::atomic<bool> still_{false};

   private:
    tiles::SyntheticSlide moving_;
    std::vector<uint32_t> last_;
  } source;

  channel::PictureSender::Settings ss;
  ss.server = os::SocketAddress::loopback(bound.portNumber());
  ss.token = kToken;
  // 1000 / 66 gives about 15 frames a second.
  ss.frameEveryMs = 66;
  ss.source = &source;
  std::atomic<bool> stillPhase{false};
  // Runs parallel to m.sent: both grow under the same lock, so entry i tells the phase of report
  // i.
  std::vector<bool> phaseOf;  // per report: the still phase
  ss.onFrame = [&](const channel::PictureSender::FrameReport& r) {
    std::lock_guard<std::mutex> lock(m.mutex);
    m.sent.push_back(r);
    phaseOf.push_back(stillPhase.load());
  };
  channel::PictureSender sender(ss);
  const DWORD began = GetTickCount();
  ASSERT_TRUE(sender.start());
  // This loop also keeps the window's messages moving while frames arrive, so a plain sleep would
  // not do in its place.
  pumpUntil([] { return false; }, static_cast<DWORD>(seconds) * 1000);
  const DWORD movingEnded = GetTickCount();
  // Read before the switch to the still page, so that frames shown later do not raise the moving
  // rate.
  const int32_t shownMoving = [&] {
    std::lock_guard<std::mutex> lock(m.mutex);
    return static_cast<int32_t>(m.latency.size());
  }();
  source.still_.store(true);
  // The first still frame takes the stroke away; the phase counts from the next.
  pumpUntil([] { return false; }, 300);
  stillPhase.store(true);
  const DWORD stillBegan = GetTickCount();
  pumpUntil([] { return false; }, static_cast<DWORD>(stillSeconds) * 1000);
  const DWORD stillEnded = GetTickCount();
  // Both ends are stopped before the figures are read, the sender first so that it does not lose
  // its server while sending.
  sender.stop();
  receiver.stop();

  std::lock_guard<std::mutex> lock(m.mutex);
  ASSERT_FALSE(m.sent.empty());
  ASSERT_FALSE(m.latency.empty());
  int64_t stillBytes = 0, stillKeyBytes = 0, strokeMax = 0, strokeSum = 0;
  int32_t strokeFrames = 0, keyFrames = 0, movingFrames = 0;
  std::vector<int64_t> strokeWork, keyWork;
  for (size_t i = 0; i < m.sent.size(); ++i) {
    const auto& r = m.sent[i];
    // Still-phase reports add only to the byte totals, key frames apart, and stay out of the
    // moving counts and work times.
    if (phaseOf[i]) {
      (r.keyFrame ? stillKeyBytes : stillBytes) += r.bytes;
      continue;
    }
    ++movingFrames;
    if (r.keyFrame) {
      ++keyFrames;
      keyWork.push_back(r.encodeMicros);
    } else {
      ++strokeFrames;
      strokeSum += r.bytes;
      strokeMax = std::max(strokeMax, r.bytes);
      strokeWork.push_back(r.encodeMicros);
    }
  }
  std::vector<uint32_t> lat(m.latency.begin(), m.latency.end());
  std::sort(lat.begin(), lat.end());
  std::sort(strokeWork.begin(), strokeWork.end());
  std::sort(keyWork.begin(), keyWork.end());
  // Expects sorted values and takes the one at index p * size, held to the last: of 100 values
  // 0.95 picks index 95, of a single value index 0. An empty list gives 0.
  auto pct = [](const auto& v, double p) { return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * v.size()))]; };
  // Rates divide by the time measured, since the pause can overrun the seconds asked for.
  const double movingSecs = (movingEnded - began) / 1000.0;
  std::printf("P7 %d s at 1920x1080, 15 fps asked: %.1f frames/s sent, %.1f shown; latency ready->drawn p50 %u ms, "
              "p95 %u ms (%zu frames)\n",
              seconds, movingFrames / movingSecs, shownMoving / movingSecs, pct(lat, 0.5), pct(lat, 0.95), lat.size());
  std::printf("P7 moving stroke: %d frames, mean %.0f B, max %lld B a frame; key frames %d\n", strokeFrames,
              strokeFrames ? double(strokeSum) / strokeFrames : 0.0, static_cast<long long>(strokeMax), keyFrames);
  std::printf("P7 still slide %.1f s: %.0f B/s without key frames, %lld B of key frames\n",
              (stillEnded - stillBegan) / 1000.0, stillBytes / ((stillEnded - stillBegan) / 1000.0),
              static_cast<long long>(stillKeyBytes));
  // Encode times are in microseconds, hence the division by 1000. The check for an empty list is
  // needed because back() on one is undefined.
  std::printf("P8 sender per frame (compare + pack): stroke p50 %.2f ms p95 %.2f ms; key frame p50 %.2f ms max %.2f ms\n",
              pct(strokeWork, 0.5) / 1000.0, pct(strokeWork, 0.95) / 1000.0, pct(keyWork, 0.5) / 1000.0,
              keyWork.empty() ? 0.0 : keyWork.back() / 1000.0);
  // What the run must show whatever the machine: frames went and were drawn.
  EXPECT_GT(strokeFrames, 0);
  // keyFrames counts the moving phase only, so a key frame sent during the still phase does not
  // satisfy this.
  EXPECT_GE(keyFrames, 1);
}

}  // namespace
}  // namespace quillora::cast::picture
