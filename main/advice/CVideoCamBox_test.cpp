// The camera preview box on the real advice window with real layered popups under Wine:
// why it cannot open, the device it takes, its size, corner and soft edge on the screen,
// the overlay's corner moves, pin and cross, and the second request that closes it.
// Frames come from a camera seam of the test's through the real YUY2 conversion on a
// thread of the test. Pictures: camera_box*.png.
#include "main/advice/CVideoCamBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/MemoryProfileStore.h"
#include "main/advice/CAdviceMainWnd.h"
#include "platform/video/Yuy2Frame.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ReadPixels.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace {

using platform_windows::CameraDevice;
using platform_windows::CameraPreview;

class ManualClock : public quillora::gui::AnimationClock {
 public:
  uint32_t now() override { return now_; }
  uint32_t now_ = 100000;
};

// A hidden main window that answers whether the settings are open, and the rectangle of
// one other monitor when it is given one.
struct MainWindow {
  static LRESULT& settingsOpen() {
    static LRESULT open = 0;
    return open;
  }
  static RECT& otherScreen() {
    static RECT rect = {};
    return rect;
  }
  static HWND& handle() {
    static HWND window = nullptr;
    return window;
  }
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kAskCameraAllowed) return settingsOpen();
    if (message == kCameraBoxScreen && !IsRectEmpty(&otherScreen()) &&
        wcscmp(reinterpret_cast<const wchar_t*>(wParam), L"\\\\.\\DISPLAY2") == 0) {
      *reinterpret_cast<CameraBoxScreen*>(lParam) = CameraBoxScreen{otherScreen(), nullptr};
      return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  static HWND find() { return handle(); }
  MainWindow() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Camera box test main";
    RegisterClassW(&windowClass);
    handle() = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                               nullptr, windowClass.hInstance, nullptr);
    settingsOpen() = 0;
    otherScreen() = RECT{};
  }
  ~MainWindow() {
    DestroyWindow(handle());
    handle() = nullptr;
  }
};

struct FakeCameras {
  std::vector<CameraDevice> devices;
  bool starts = true;
  std::vector<std::wstring> started;
  quillora::video::SafeDib* target = nullptr;
};

class FakePreview : public CameraPreview {
 public:
  explicit FakePreview(FakeCameras* cameras) : cameras_(cameras) {}
  ~FakePreview() override { cameras_->target = nullptr; }

 private:
  FakeCameras* cameras_;
};

struct Yuv {
  uint8_t y, u, v;
  uint32_t rgb() const { return quillora::video::yuvToRgb(y, u, v); }
};
constexpr Yuv kRed = {82, 90, 240}, kGreen = {145, 54, 34}, kBlue = {41, 240, 110}, kWhite = {235, 128, 128};

const RECT kScreen = {0, 0, 1280, 800};

class CameraBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_windows::LoadLanguage(L"EN_US");
    ASSERT_TRUE(advice_.createWindow());
    platform_windows::CameraSeams seams;
    seams.list = [this] { return cameras_.devices; };
    seams.start = [this](const std::wstring& path, quillora::video::SafeDib& target) -> std::unique_ptr<CameraPreview> {
      cameras_.started.push_back(path);
      if (!cameras_.starts) return nullptr;
      cameras_.target = &target;
      return std::make_unique<FakePreview>(&cameras_);
    };
    advice_.setCamera(seams, &profile_);
    const AdviceTarget target = {&kScreen, 96, 96};
    advice_.setTarget(target.rect, target.dpiY, nullptr);
  }

  // The board's request: advice kind 4, shown.
  void toggle() { advice_.showAdvice(0, u"", 4, -1, 0); }
  CVideoCamBox* box() const {
    for (CAdviceBox* popup : advice_.popups()) {
      if (popup->kind() == 4) return static_cast<CVideoCamBox*>(popup);
    }
    return nullptr;
  }
  void tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock_.now_ += 50;
      advice_.tick();
    }
  }
  // A frame of four quadrants (red, green / blue, white), or of one colour, through the
  // real conversion.
  void pushFrame(int32_t width, int32_t height, const Yuv* only = nullptr) {
    ASSERT_NE(cameras_.target, nullptr);
    std::vector<uint8_t> data(static_cast<size_t>(width) * height * 2);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; x += 2) {
        const Yuv& c = only ? *only : y < height / 2 ? (x < width / 2 ? kRed : kGreen) : (x < width / 2 ? kBlue : kWhite);
        uint8_t* p = &data[(static_cast<size_t>(y) * width + x) * 2];
        p[0] = c.y, p[1] = c.u, p[2] = c.y, p[3] = c.v;
      }
    }
    std::thread streaming(
        [&] { quillora::video::convertYuy2Frame(data.data(), data.size(), width, height, *cameras_.target); });
    streaming.join();
  }
  void click(POINT point) {
    SendMessageW(box()->window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
  }
  // The screen after the window manager took the box's picture.
  platform_windows::ReadPixels screen() {
    Sleep(150);
    platform_windows::ReadPixels read;
    EXPECT_TRUE(platform_windows::readScreenPixels(read));
    return read;
  }
  static uint32_t at(const platform_windows::ReadPixels& read, int x, int y) {
    return read.pixels[static_cast<size_t>(y) * static_cast<size_t>(read.width) + static_cast<size_t>(x)] & 0xFFFFFF;
  }
  void savePicture(const char* name) {
    const RECT placed = box()->placed();
    const RECT around = {placed.left - 20, placed.top - 20, placed.right + 20, placed.bottom + 20};
    // Read as the screen composes it: the layered box is not in a blit of the screen DC.
    const platform_windows::ReadPixels read = screen();
    platform_windows::CVkBitmap shot;
    ASSERT_TRUE(shot.create(32, around.right - around.left, around.bottom - around.top));
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const int sx = around.left + x, sy = around.top + y;
        const bool inside = sx >= 0 && sy >= 0 && sx < read.width && sy < read.height;
        reinterpret_cast<uint32_t*>(shot.row(y))[x] = inside ? at(read, sx, sy) | 0xFF000000u : 0xFF000000u;
      }
    }
    EXPECT_TRUE(platform_windows::testsupport::savePng(shot, std::wstring(name, name + strlen(name)).c_str()));
  }

  platform_windows::GdiplusSession gdiplus_;
  MainWindow main_;
  ManualClock clock_;
  FakeCameras cameras_;
  MemoryProfileStore store_;
  CProfile profile_{&store_};
  CAdviceMainWnd advice_{clock_, MainWindow::find};
};

TEST_F(CameraBoxTest, ABoxThatCannotOpenLeavesANoticeThatSaysWhy) {
  const struct {
    const char* name;
    LRESULT settingsOpen;
    std::vector<CameraDevice> devices;
    const wchar_t* device;
    bool starts;
    std::u16string notice;
  } cases[] = {
      {"no camera", 0, {}, L"", true, u"No camera is connected."},
      {"only a camera without a path", 0, {{L"Virtual", L"", L""}}, L"", true, u"No camera is connected."},
      {"the chosen one unplugged", 0, {{L"Desk", L"", L"usb#desk"}}, L"usb#gone", true,
       u"The camera chosen in the settings is not connected."},
      {"its graph fails", 0, {{L"Desk", L"", L"usb#desk"}}, L"", false, u"No video device was found."},
      {"the settings are open", 1, {{L"Desk", L"", L"usb#desk"}}, L"", true,
       u"The camera cannot be opened while the settings are open."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainWindow::settingsOpen() = c.settingsOpen;
    cameras_.devices = c.devices;
    cameras_.starts = c.starts;
    profile_.WriteProfileString(CString(L"Camera"), CString(L"Device"), CString(c.device));
    toggle();
    EXPECT_EQ(box(), nullptr);
    EXPECT_FALSE(CVideoCamBox::anyOpen());
    EXPECT_EQ(cameras_.target, nullptr);
    ASSERT_EQ(advice_.popups().size(), 1u);
    EXPECT_EQ(advice_.popups()[0]->kind(), 2);
    EXPECT_EQ(advice_.popups()[0]->text(), c.notice);
    advice_.removeBox(advice_.popups()[0]);
  }
}

TEST_F(CameraBoxTest, TheChosenCameraInTheBottomRightCornerWithASoftEdgeAndASecondRequestClosesIt) {
  cameras_.devices = {{L"Virtual", L"", L""}, {L"Desk", L"USB", L"usb#desk"}, {L"Board", L"", L"usb#board"}};
  profile_.WriteProfileString(CString(L"Camera"), CString(L"Device"), CString(L"usb#board"));
  toggle();
  ASSERT_NE(box(), nullptr);
  EXPECT_TRUE(CVideoCamBox::anyOpen());
  EXPECT_EQ(cameras_.started, std::vector<std::wstring>{L"usb#board"});
  EXPECT_EQ(box()->position(), 1);
  tick();
  EXPECT_EQ(box()->placed().right, box()->placed().left) << "nothing shown before the first frame";

  // Two frames before a tick: only the newer is shown.
  pushFrame(640, 480, &kWhite);
  pushFrame(640, 480);
  tick();
  // 320 pixels along the frame's width; its right edge 1/100 of the screen in, its
  // bottom 5/100 of the screen up.
  EXPECT_EQ(box()->placed().left, 1280 - 12 - 320);
  EXPECT_EQ(box()->placed().top, 800 - 40 - 240);
  EXPECT_EQ(box()->placed().right, 1280 - 12);
  EXPECT_EQ(box()->placed().bottom, 800 - 40);
  const platform_windows::ReadPixels shown = screen();
  const RECT& p = box()->placed();
  EXPECT_EQ(at(shown, p.left + 80, p.top + 60), kRed.rgb());
  EXPECT_EQ(at(shown, p.right - 80, p.top + 60), kGreen.rgb());
  EXPECT_EQ(at(shown, p.left + 80, p.bottom - 60), kBlue.rgb());
  EXPECT_EQ(at(shown, p.right - 80, p.bottom - 60), kWhite.rgb());
  // The edge fades: the outermost pixels are not the frame's.
  EXPECT_NE(at(shown, p.left, p.top + 60), kRed.rgb());
  EXPECT_NE(at(shown, p.left + 80, p.bottom - 1), kBlue.rgb());
  savePicture("camera_box.png");

  // The same request again closes it and stops the camera.
  toggle();
  EXPECT_EQ(box(), nullptr);
  EXPECT_EQ(cameras_.target, nullptr);
  EXPECT_FALSE(CVideoCamBox::anyOpen());
  EXPECT_TRUE(advice_.popups().empty());
}

TEST_F(CameraBoxTest, AQuarterTurnStandsTheBoxUpAndTheTopRightBoxPushesNoticesBelowIt) {
  cameras_.devices = {{L"Desk", L"USB", L"usb#desk"}};
  profile_.WriteProfileInt(CString(L"Camera"), CString(L"Orientation"), 1);
  profile_.WriteProfileInt(CString(L"Camera"), CString(L"Position"), 0);
  toggle();
  ASSERT_NE(box(), nullptr);
  pushFrame(640, 480);
  tick();
  const RECT p = box()->placed();
  EXPECT_EQ(p.right - p.left, 240);
  EXPECT_EQ(p.bottom - p.top, 320);
  EXPECT_EQ(p.right, 1280 - 12);
  EXPECT_EQ(p.top, 800 * 15 / 1000);
  // Turned a quarter clockwise: the frame's bottom left (blue) is now at the top left.
  const platform_windows::ReadPixels shown = screen();
  EXPECT_EQ(at(shown, p.left + 60, p.top + 80), kBlue.rgb());
  EXPECT_EQ(at(shown, p.right - 60, p.top + 80), kRed.rgb());

  advice_.showAdvice(0, u"A notice", 1, 10000, 0);
  tick(10);
  CAdviceBox* notice = nullptr;
  for (CAdviceBox* popup : advice_.popups()) {
    if (popup->kind() == 1) notice = popup;
  }
  ASSERT_NE(notice, nullptr);
  EXPECT_GE(notice->top(), p.bottom);
}

TEST_F(CameraBoxTest, PinnedToAnotherMonitorTheTopRightBoxLeavesTheNoticesWhereTheyAre) {
  cameras_.devices = {{L"Desk", L"USB", L"usb#desk"}};
  MainWindow::otherScreen() = RECT{1280, 0, 2560, 800};
  profile_.WriteProfileInt(CString(L"Camera"), CString(L"Position"), 0);
  profile_.WriteProfileString(CString(L"Camera"), CString(L"Screen"), CString(L"\\\\.\\DISPLAY2"));
  toggle();
  ASSERT_NE(box(), nullptr);
  EXPECT_EQ(box()->screenName(), L"\\\\.\\DISPLAY2");
  pushFrame(640, 480);
  advice_.showAdvice(0, u"A notice", 1, 10000, 0);
  tick(10);
  EXPECT_EQ(box()->placed().right, 2560 - 12);
  EXPECT_EQ(box()->placed().top, 12);
  CAdviceBox* notice = nullptr;
  for (CAdviceBox* popup : advice_.popups()) {
    if (popup->kind() == 1) notice = popup;
  }
  ASSERT_NE(notice, nullptr);
  EXPECT_LT(notice->top(), 100);
}

TEST_F(CameraBoxTest, TheOverlayMovesTheBoxPinsItAndItsCrossClosesIt) {
  cameras_.devices = {{L"Desk", L"USB", L"usb#desk"}};
  toggle();
  ASSERT_NE(box(), nullptr);
  pushFrame(640, 480);
  tick();
  EXPECT_EQ(box()->overlayFrame(), CVideoCamBox::kOverlayHidden);

  // A click shows the overlay; it fades in over ten ticks.
  click(POINT{160, 120});
  EXPECT_EQ(box()->overlayFrame(), 0);
  tick(12);
  savePicture("camera_box_overlay.png");

  // The bottom-left arrow of a bottom-right box: the box moves there at once.
  click(POINT{10, 230});
  EXPECT_EQ(box()->position(), 2);
  EXPECT_EQ(profile_.GetProfileInt(CString(L"Camera"), CString(L"Position"), -1), 2u);
  EXPECT_EQ(box()->overlayFrame(), 100);
  tick(2);
  EXPECT_EQ(box()->placed().left, 12);
  EXPECT_EQ(box()->placed().bottom, 800 - 40);

  // The pin (now at the bottom left) keeps the box on the monitor under the click.
  click(POINT{160, 120});
  tick(12);
  click(POINT{10, 230});
  EXPECT_EQ(box()->position(), 2);
  EXPECT_FALSE(box()->screenName().empty());
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(
                profile_.GetProfileString(CString(L"Camera"), CString(L"Screen")).GetString())),
            box()->screenName());
  // A click during the overlay starts its fade-out.
  EXPECT_EQ(box()->overlayFrame(), 90);
  // This main window gives no rectangle for the monitor: the box stays where it was.
  tick();
  EXPECT_EQ(box()->placed().left, 12);
  EXPECT_EQ(box()->placed().bottom, 800 - 40);
  tick(12);
  EXPECT_EQ(box()->overlayFrame(), CVideoCamBox::kOverlayHidden);

  // The cross in the middle closes the box with the next tick.
  click(POINT{160, 120});
  tick(12);
  click(POINT{160, 120});
  tick();
  EXPECT_EQ(box(), nullptr);
  EXPECT_EQ(cameras_.target, nullptr);
}

}  // namespace
}  // namespace main
