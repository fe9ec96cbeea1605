// The Camera page inside the real settings window under Wine: Wine's own (empty) device
// list, and a camera seam of the test's whose frames come through the real YUY2
// conversion on a thread of the test, as a capture graph's streaming thread brings them.
// Every write is read back from the registry without the profile code; the preview is
// read back from the screen. Pictures: settings_camera_*.png.
#include "main/dialogs/settings/DSettingCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "main/dialogs/settings/SettingsPageTestSupport.h"
#include "main/setting/SettingsTabs.h"
#include "platform/video/Yuy2Frame.h"

namespace main::setting {
namespace {

using platform_windows::CameraDevice;
using platform_windows::CameraPreview;
using platform_windows::CVkBitmap;
using platform_windows::testsupport::pixelAt;
using quillora::video::yuvToRgb;
using testsupport::deleteValue;
using testsupport::pumpAll;
using testsupport::pumpUntil;
using testsupport::readNumber;
using testsupport::SettingsPageTest;
using testsupport::writeNumber;

constexpr uint32_t kGrey = 0x777777;

std::wstring readText(const wchar_t* section, const wchar_t* value) {
  wchar_t text[256] = L"";
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Varnoke\\Quillora3\\") + section).c_str(), value,
                   RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
    return L"<none>";
  }
  return text;
}

void writeText(const wchar_t* section, const wchar_t* value, const wchar_t* text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Varnoke\\Quillora3\\") + section).c_str(), 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// The test pattern's quadrants, as Y U V and as the colour the conversion makes of them:
// a red top left, a green top right, a blue bottom left and a white bottom right.
struct Yuv {
  uint8_t y, u, v;
  uint32_t rgb() const { return yuvToRgb(y, u, v); }
};
constexpr Yuv kRed = {82, 90, 240}, kGreen = {145, 54, 34}, kBlue = {41, 240, 110}, kWhite = {235, 128, 128};

// A YUY2 frame of four quadrants (or one colour).
std::vector<uint8_t> pattern(int32_t width, int32_t height, const Yuv* only = nullptr) {
  std::vector<uint8_t> data(static_cast<size_t>(width) * height * 2);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; x += 2) {
      const Yuv& c = only ? *only : y < height / 2 ? (x < width / 2 ? kRed : kGreen) : (x < width / 2 ? kBlue : kWhite);
      uint8_t* p = &data[(static_cast<size_t>(y) * width + x) * 2];
      p[0] = c.y, p[1] = c.u, p[2] = c.y, p[3] = c.v;
    }
  }
  return data;
}

// The test's cameras: what the system would list, and the one preview running.
struct FakeCameras {
  std::vector<CameraDevice> devices;
  bool starts = true;
  std::vector<std::wstring> started;
  quillora::video::SafeDib* target = nullptr;  // while a preview runs
};

class FakePreview : public CameraPreview {
 public:
  explicit FakePreview(FakeCameras* cameras) : cameras_(cameras) {}
  ~FakePreview() override { cameras_->target = nullptr; }

 private:
  FakeCameras* cameras_;
};

class CameraPageTest : public SettingsPageTest {
 protected:
  CameraPageTest() { clear(); }
  ~CameraPageTest() override {
    window.reset();
    clear();
  }
  static void clear() { RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Camera"); }

  void fakeCameras() {
    seams.camera.list = [this] { return cameras.devices; };
    seams.camera.start = [this](const std::wstring& path,
                                quillora::video::SafeDib& target) -> std::unique_ptr<CameraPreview> {
      cameras.started.push_back(path);
      if (!cameras.starts) return nullptr;
      cameras.target = &target;
      return std::make_unique<FakePreview>(&cameras);
    };
  }

  DSettingCamera& page() { return *static_cast<DSettingCamera*>(window->page(kCameraPage)); }
  HWND item(int id) { return page().GetDlgItem(id); }
  void choose(int id, int index) {
    ::SendMessageW(item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    page().SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item(id)));
  }
  int selection(int id) { return static_cast<int>(::SendMessageW(item(id), CB_GETCURSEL, 0, 0)); }
  std::vector<std::wstring> items(int id) {
    std::vector<std::wstring> out;
    const int count = static_cast<int>(::SendMessageW(item(id), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[256] = L"";
      ::SendMessageW(item(id), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  }
  int indexOf(int id, const std::wstring& text) {
    const std::vector<std::wstring> all = items(id);
    for (size_t i = 0; i < all.size(); ++i) {
      if (all[i] == text) return static_cast<int>(i);
    }
    return -1;
  }

  // One frame through the real conversion on a thread of the test, then painted.
  void pushFrame(int32_t width, int32_t height, const Yuv* only = nullptr, bool paint = true) {
    ASSERT_NE(cameras.target, nullptr) << "no preview running";
    const std::vector<uint8_t> data = pattern(width, height, only);
    quillora::video::FrameResult result = quillora::video::FrameResult::BadSize;
    std::thread streaming([&] {
      result = quillora::video::convertYuy2Frame(data.data(), data.size(), width, height, *cameras.target);
    });
    streaming.join();
    ASSERT_EQ(result, quillora::video::FrameResult::Converted);
    if (paint) page().UpdateWindow();
    pumpAll();
  }

  // The window as the screen shows it, with the preview area's place in it.
  RECT shootArea(const wchar_t* name, CVkBitmap& shot) {
    savePicture(name, &shot);
    RECT area = page().previewArea();
    ::MapWindowPoints(page().GetSafeHwnd(), HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    RECT frame = {};
    window->GetWindowRect(&frame);
    OffsetRect(&area, -frame.left, -frame.top);
    return area;
  }

  FakeCameras cameras;
};

TEST_F(CameraPageTest, WineHasNoCameraNothingIsListedWrittenOrPreviewed) {
  writeNumber(L"Camera", L"Orientation", 1);
  open(kCameraPage);
  ASSERT_EQ(window->currentKind(), kCameraPage);
  EXPECT_TRUE(items(IDC_CM_DEVICE).empty());
  EXPECT_EQ(selection(IDC_CM_DEVICE), -1);
  EXPECT_FALSE(page().previewRunning());
  EXPECT_EQ(readText(L"Camera", L"Device"), L"<none>");
  EXPECT_EQ(readNumber(L"Camera", L"Orientation"), 1);
  // The orientations are offered anyway, in the list's order, the stored one chosen.
  const std::vector<std::wstring> orientations = {L"0˚",  L"0˚(flipped)",  L"90˚",  L"90˚(flipped)",
                                                  L"-90˚", L"-90˚(flipped)", L"180˚", L"180˚(flipped)"};
  EXPECT_EQ(items(IDC_CM_ORIENTATION), orientations);
  EXPECT_EQ(selection(IDC_CM_ORIENTATION), 2);
  wchar_t label[64] = L"";
  ::GetWindowTextW(item(IDC_CM_DEVICE_LABEL), label, 64);
  EXPECT_STREQ(label, L"Video Device");
  // The area is a square below the device list.
  const RECT area = page().previewArea();
  EXPECT_GT(area.right - area.left, 100);
  EXPECT_EQ(area.right - area.left, area.bottom - area.top);
  // The preview's place says why it stays empty.
  wchar_t says[64] = L"";
  ::GetWindowTextW(item(IDC_CM_PREVIEW), says, 64);
  EXPECT_STREQ(says, L"No camera is connected.");
  EXPECT_TRUE(::IsWindowVisible(item(IDC_CM_PREVIEW)));
  savePicture(L"settings_camera_no_device.png");
}

TEST_F(CameraPageTest, DevicesListedByNameAndDescriptionTheStoredOneRuns) {
  fakeCameras();
  cameras.devices = {{L"Desk Camera", L"USB", L"\\\\?\\usb#desk"},
                     {L"No Path Camera", L"Virtual", L""},
                     {L"Board Camera", L"", L"\\\\?\\usb#board"}};
  writeText(L"Camera", L"Device", L"\\\\?\\usb#board");
  open(kCameraPage);
  EXPECT_EQ(items(IDC_CM_DEVICE), (std::vector<std::wstring>{L"Desk Camera - USB", L"Board Camera"}));
  EXPECT_EQ(selection(IDC_CM_DEVICE), 1);
  EXPECT_FALSE(::IsWindowVisible(item(IDC_CM_PREVIEW))) << "no word of a missing camera";
  ASSERT_TRUE(page().previewRunning());
  EXPECT_EQ(cameras.started, std::vector<std::wstring>{L"\\\\?\\usb#board"});

  // Another choice stops the running preview first and starts the chosen device's.
  choose(IDC_CM_DEVICE, 0);
  EXPECT_EQ(readText(L"Camera", L"Device"), L"\\\\?\\usb#desk");
  EXPECT_EQ(cameras.started.back(), L"\\\\?\\usb#desk");
  EXPECT_TRUE(page().previewRunning());

  // A device whose graph cannot be built is still the choice; the preview stays off.
  cameras.starts = false;
  choose(IDC_CM_DEVICE, 1);
  EXPECT_EQ(readText(L"Camera", L"Device"), L"\\\\?\\usb#board");
  EXPECT_FALSE(page().previewRunning());
  EXPECT_EQ(cameras.target, nullptr);

  // Unplugged after the list was made: nothing is written and nothing starts.
  cameras.starts = true;
  cameras.devices.erase(cameras.devices.begin());
  const size_t startsBefore = cameras.started.size();
  choose(IDC_CM_DEVICE, 0);
  EXPECT_EQ(readText(L"Camera", L"Device"), L"\\\\?\\usb#board");
  EXPECT_EQ(cameras.started.size(), startsBefore);
  EXPECT_FALSE(page().previewRunning());
}

TEST_F(CameraPageTest, AStoredDeviceThatIsAbsentSelectsNothingAndStays) {
  fakeCameras();
  cameras.devices = {{L"Desk Camera", L"USB", L"\\\\?\\usb#desk"}};
  writeText(L"Camera", L"Device", L"\\\\?\\usb#unplugged");
  writeNumber(L"Camera", L"Orientation", 9);
  open(kCameraPage);
  EXPECT_EQ(items(IDC_CM_DEVICE).size(), 1u);
  EXPECT_EQ(selection(IDC_CM_DEVICE), -1);
  EXPECT_TRUE(cameras.started.empty());
  EXPECT_FALSE(page().previewRunning());
  EXPECT_EQ(readText(L"Camera", L"Device"), L"\\\\?\\usb#unplugged");
  // An orientation no entry stores shows upright and is left as it is.
  EXPECT_EQ(selection(IDC_CM_ORIENTATION), 0);
  EXPECT_EQ(page().orientation(), 0);
  EXPECT_EQ(readNumber(L"Camera", L"Orientation"), 9);
}

TEST_F(CameraPageTest, EachOrientationTurnsAndMirrorsTheLivePicture) {
  fakeCameras();
  cameras.devices = {{L"Desk Camera", L"USB", L"\\\\?\\usb#desk"}};
  writeText(L"Camera", L"Device", L"\\\\?\\usb#desk");
  open(kCameraPage);
  ASSERT_TRUE(page().previewRunning());
  // Per entry: the value written and the quadrants of the picture (top left, top right,
  // bottom left, bottom right) of the red/green/blue/white pattern.
  const struct {
    const wchar_t* entry;
    int value;
    Yuv tl, tr, bl, br;
    const wchar_t* picture;
  } cases[] = {
      {L"0˚", 0, kRed, kGreen, kBlue, kWhite, L"settings_camera_orientation0.png"},
      {L"90˚", 1, kBlue, kRed, kWhite, kGreen, L"settings_camera_orientation1.png"},
      {L"180˚", 2, kWhite, kBlue, kGreen, kRed, nullptr},
      {L"-90˚", 3, kGreen, kWhite, kRed, kBlue, nullptr},
      {L"0˚(flipped)", 4, kGreen, kRed, kWhite, kBlue, L"settings_camera_orientation4.png"},
      {L"90˚(flipped)", 5, kRed, kBlue, kGreen, kWhite, nullptr},
      {L"180˚(flipped)", 6, kBlue, kWhite, kRed, kGreen, L"settings_camera_orientation6.png"},
      {L"-90˚(flipped)", 7, kWhite, kGreen, kBlue, kRed, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const int at = indexOf(IDC_CM_ORIENTATION, c.entry);
    ASSERT_GE(at, 0);
    choose(IDC_CM_ORIENTATION, at);
    EXPECT_EQ(readNumber(L"Camera", L"Orientation"), c.value);
    EXPECT_EQ(page().orientation(), c.value);
    pushFrame(640, 480);
    CVkBitmap shot;
    const RECT area = shootArea(c.picture ? c.picture : L"settings_camera_orientation.png", shot);
    const int side = area.right - area.left;
    ASSERT_EQ(side, area.bottom - area.top);
    // 640 x 480 fills the width of the square (a quarter turn: its height), centred, with
    // grey strips on the other sides.
    const bool quarter = c.value & 1;
    const int w = quarter ? side * 3 / 4 : side, h = quarter ? side : side * 3 / 4;
    const int left = area.left + (side - w) / 2, top = area.top + (side - h) / 2;
    EXPECT_EQ(pixelAt(shot, left + w / 4, top + h / 4), c.tl.rgb());
    EXPECT_EQ(pixelAt(shot, left + 3 * w / 4, top + h / 4), c.tr.rgb());
    EXPECT_EQ(pixelAt(shot, left + w / 4, top + 3 * h / 4), c.bl.rgb());
    EXPECT_EQ(pixelAt(shot, left + 3 * w / 4, top + 3 * h / 4), c.br.rgb());
    if (quarter) {
      EXPECT_EQ(pixelAt(shot, area.left + 2, area.top + side / 2), kGrey);
      EXPECT_EQ(pixelAt(shot, area.right - 3, area.top + side / 2), kGrey);
    } else {
      EXPECT_EQ(pixelAt(shot, area.left + side / 2, area.top + 2), kGrey);
      EXPECT_EQ(pixelAt(shot, area.left + side / 2, area.bottom - 3), kGrey);
    }
  }
}

TEST_F(CameraPageTest, ATallCameraIsFittedAndOnlyTheNewerOfTwoFramesShows) {
  fakeCameras();
  cameras.devices = {{L"Document Camera", L"", L"\\\\?\\usb#doc"}};
  writeText(L"Camera", L"Device", L"\\\\?\\usb#doc");
  open(kCameraPage);
  // Two frames before a paint: the wide one is replaced by the tall one, unseen.
  pushFrame(640, 480, nullptr, false);
  pushFrame(480, 640);
  CVkBitmap shot;
  const RECT area = shootArea(L"settings_camera_tall.png", shot);
  const int side = area.right - area.left;
  const int w = side * 3 / 4, left = area.left + (side - w) / 2;
  EXPECT_EQ(pixelAt(shot, left + w / 4, area.top + side / 4), kRed.rgb());
  EXPECT_EQ(pixelAt(shot, left + 3 * w / 4, area.bottom - side / 4), kWhite.rgb());
  EXPECT_EQ(pixelAt(shot, area.left + 2, area.top + side / 2), kGrey);
  EXPECT_EQ(pixelAt(shot, area.right - 3, area.top + side / 2), kGrey);

  // An area of no size draws nothing and still takes every frame (a newer one replaces
  // the one not shown), also through a whole repaint of the page.
  ::MoveWindow(item(IDC_CM_PREVIEW), 0, 0, 0, 0, FALSE);
  for (int i = 0; i < 3; ++i) pushFrame(640, 480, &kWhite);
  ::RedrawWindow(page().GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  pushFrame(640, 480, &kBlue);
}

TEST_F(CameraPageTest, ThePreviewStopsWhenTheTabChangesAndWhenTheWindowCloses) {
  fakeCameras();
  cameras.devices = {{L"Desk Camera", L"USB", L"\\\\?\\usb#desk"}};
  writeText(L"Camera", L"Device", L"\\\\?\\usb#desk");
  open(kCameraPage);
  ASSERT_NE(cameras.target, nullptr);
  pushFrame(640, 480);

  window->selectPage(kRecordPage);
  EXPECT_EQ(cameras.target, nullptr);
  EXPECT_FALSE(page().previewRunning());

  // Back on the tab the stored device runs again, with no stale picture from before.
  window->selectPage(kCameraPage);
  ASSERT_TRUE(page().previewRunning());
  EXPECT_EQ(cameras.started.size(), 2u);
  CVkBitmap shot;
  const RECT area = shootArea(L"settings_camera_back.png", shot);
  EXPECT_NE(pixelAt(shot, (area.left + area.right) / 2, area.top + (area.bottom - area.top) / 4), kRed.rgb());

  ::SendMessageW(window->GetSafeHwnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(pumpUntil([this] { return cameras.target == nullptr; }));
  EXPECT_EQ(cameras.target, nullptr);
}

}  // namespace
}  // namespace main::setting
