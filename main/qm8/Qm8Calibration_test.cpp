// The calibration window over the simulated device library (copied beside this program):
// the commands on the sensor's wire, what its events do, the head sink given back, and
// pictures of the off-screen bitmap as each paint made it (PNGs in the working folder).
#include "main/qm8/Qm8Calibration.h"

#include <gtest/gtest.h>
#include <windows.h>
// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/wnd/WndTestSupport.h"
#include "main/dialogs/DialogOwner.h"
#include "main/qm8/Qm80DeviceLibrary.h"
#include "main/qm8/SimDeviceTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"

namespace main {
namespace setting {
namespace {

using platform_windows::testsupport::pixelAt;

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kGrey = 0xCCCCCC;
constexpr uint32_t kRed = 0xFF3333;
constexpr uint32_t kPink = 0xFFDDDD;
constexpr RECT kScreen = {0, 0, 1920, 1080};

// Whether the ring's colour is within 2 pixels of (x, y): GDI's pen of width 3 lies about
// the path, which rounds either way.
bool pinkNear(const platform_windows::CVkBitmap& bitmap, int x, int y) {
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      if (pixelAt(bitmap, x + dx, y + dy) == 0xFFDDDD) return true;
    }
  }
  return false;
}

using ::testsupport::pumpUntil;

// The board's own sink: it asks for command answers whenever the sensor opens.
class BoardSink : public qm8::CQm80DeviceCtrlDll::IQm80Notify {
 public:
  explicit BoardSink(qm8::CQm80DeviceCtrlDll& device) : device_(device) {}
  int opened = 0;
  void OnOpen(const qm8::Qm8DeviceInfo*) override {
    ++opened;
    device_.SetReportCommand(TRUE);
  }

 private:
  qm8::CQm80DeviceCtrlDll& device_;
};

// The main window as far as a popup sees it.
class Owner : public dialogs::DialogOwner {
 public:
  CommonDlg* popup = nullptr;
  quillora::JObject::Ptr<quillora::dataspace::DirectBinaryIO> getDirectBinaryIO(BOOL) override { return nullptr; }
  void backupOrRestoreNotes(BOOL, const CString&, std::atomic<int32_t>*) override {}
  void askToRestoreFrom(const CString&) override {}
  CString restoreSource() override { return CString(); }
  CString noteFolder() override { return CString(); }
  void showAdvice(const CString&, int32_t, int32_t, int32_t) override {}
  void popupDestroyed(CommonDlg* p) override {
    if (popup == p) popup = nullptr;
  }
  CString cropFolder() override { return CString(); }
  void rememberCropFolder(const CString&) override {}
};

// The last paint's off-screen picture and frame.
struct Shot {
  platform_windows::CVkBitmap bitmap;
  CalibrationFrame frame = {};
  int paints = 0;
};

class Qm8CalibrationWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(gdiplus_); }
  void SetUp() override { qm8::unloadDeviceLibrary(); }
  void TearDown() override {
    if (owner.popup) delete window;  // else it went with its window
    window = nullptr;
    device.Close(FALSE);
    device.Destroy();
    qm8::unloadDeviceLibrary();
    qm8::testsupport::removeDeviceLibrary();
    DeleteFileA(scriptPath.c_str());
    DeleteFileA(logPath.c_str());
  }

  // One simulated sensor with this script, opened by the board's sink.
  void openSensor(const std::string& script) {
    ASSERT_TRUE(qm8::testsupport::installSimLibrary(L"..\\..\\")) << GetLastError();
    std::ofstream(scriptPath, std::ios::binary) << script;
    DeleteFileA(logPath.c_str());
    SetEnvironmentVariableA("QM8_SIM_DEVICES", "2200:3100:01");
    SetEnvironmentVariableA("QM8_SIM_SCRIPT", scriptPath.c_str());
    SetEnvironmentVariableA("QM8_SIM_LOG", logPath.c_str());
    ASSERT_EQ(device.Create(&board), 1);
    ASSERT_EQ(device.OpenFirstDevice(), 1);
  }

  // The calibration window over the test screen, as the main window opens it; its clock
  // is the test's, and every paint's picture is kept in shot.
  void openWindow(qm8::CQm80DeviceCtrlDll* on) {
    window = new Qm8Calibration(on);
    window->clock = [this] { return now; };
    window->onPainted = [this](HDC dc, int32_t width, int32_t height, const CalibrationFrame& frame) {
      if (shot.bitmap.width() != width || shot.bitmap.height() != height) shot.bitmap.create(32, width, height);
      BitBlt(shot.bitmap.dc(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
      GdiFlush();
      shot.frame = frame;
      ++shot.paints;
    };
    ASSERT_TRUE(window->Create(kScreen, &owner));
    owner.popup = window;
  }

  // A paint at the test's time, at once, without dispatching anything else.
  void paintAt(uint32_t tick) {
    now = tick;
    const int before = shot.paints;
    RedrawWindow(window->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_EQ(shot.paints, before + 1);
  }

  void save(const wchar_t* name) {
    EXPECT_TRUE(platform_windows::testsupport::savePng(shot.bitmap, name)) << name;
  }

  // The host's commands on the wire, in order, from the first with this text on; the
  // library's renewals of an instant mode (the same text again, once the start pair is
  // out) left out.
  std::vector<std::string> commandsFrom(const std::string& first) const {
    std::ifstream in(logPath);
    std::vector<std::string> found;
    std::string line;
    while (std::getline(in, line)) {
      const size_t quote = line.find('"');
      if (line.rfind("host CMD ", 0) != 0 || quote == std::string::npos) continue;
      const std::string text = line.substr(quote + 1, line.size() - quote - 2);
      const bool started = std::find(found.begin(), found.end(), "calibration_mode=8") != found.end();
      if (started && text.rfind("instant_mode=", 0) == 0) continue;
      if (!found.empty() || text == first) found.push_back(text);
    }
    return found;
  }

  // Until the window is gone, and with it the object.
  bool closeAndWait() {
    const HWND closing = window->GetSafeHwnd();
    return pumpUntil([&] { return !IsWindow(closing) && !owner.popup; });
  }

  static ULONG_PTR gdiplus_;
  std::string scriptPath = qm8::testsupport::tempFile("qm8_calibration", "script.txt");
  std::string logPath = qm8::testsupport::tempFile("qm8_calibration", "wire.log");
  qm8::CQm80DeviceCtrlDll device;
  BoardSink board{device};
  Owner owner;
  Qm8Calibration* window = nullptr;  // the owner's popup while owner.popup is
  uint32_t now = 100000;
  Shot shot;
};

ULONG_PTR Qm8CalibrationWindow::gdiplus_ = 0;

const std::string kMarginRule = "on \"calibration_screen_margin=?\" rsp main \"calibration_screen_margin=5\"\n";
const std::vector<std::string> kOpening = {"instant_mode=MC,1000,0x00000000", "calibration_screen_margin=?",
                                           "instant_mode=MC,1000,0x00000000", "calibration_mode=8"};

TEST_F(Qm8CalibrationWindow, TheStartPairGoesOnceAfterBothTheFirstPaintAndTheMarginReply) {
  // The usual order: the reply comes inside the margin query, the first paint sends the pair.
  openSensor(kMarginRule);
  openWindow(&device);
  EXPECT_EQ(commandsFrom(kOpening[0]), std::vector<std::string>(kOpening.begin(), kOpening.begin() + 2));
  EXPECT_EQ(device.headSink, window);
  ASSERT_TRUE(pumpUntil([&] { return shot.paints > 0; }));
  EXPECT_EQ(commandsFrom(kOpening[0]), kOpening);
  EXPECT_FLOAT_EQ(window->state().margin, 0.05f);
  // More paints and another reply send nothing; the reply changes only the margin.
  paintAt(now);
  window->OnRSP(nullptr, 0, "RSP", 9, 1, "calibration_screen_margin=7");
  EXPECT_FLOAT_EQ(window->state().margin, 0.07f);
  EXPECT_EQ(commandsFrom(kOpening[0]), kOpening);
  // Escape before self mode closes without stopping a calibration that never began.
  SendMessageW(window->GetSafeHwnd(), WM_KEYUP, VK_ESCAPE, 0);
  ASSERT_TRUE(closeAndWait());
  EXPECT_EQ(commandsFrom(kOpening[0]), kOpening);
}

TEST_F(Qm8CalibrationWindow, AMarginReplyAfterTheFirstPaintSendsThePairAtOnce) {
  // The sensor does not know the query (an empty error answer): no start yet.
  openSensor("");
  openWindow(&device);
  ASSERT_TRUE(pumpUntil([&] { return shot.paints > 0; }));
  paintAt(now);
  EXPECT_EQ(commandsFrom(kOpening[0]), std::vector<std::string>(kOpening.begin(), kOpening.begin() + 2));
  window->OnRSP(nullptr, 0, "RSP", 9, 1, "calibration_mode=8");  // not the margin
  EXPECT_EQ(commandsFrom(kOpening[0]).size(), 2u);
  window->OnRSP(nullptr, 0, "RSP", 9, 1, "calibration_screen_margin=5");
  EXPECT_EQ(commandsFrom(kOpening[0]), kOpening);
  window->OnRSP(nullptr, 0, "RSP", 9, 1, "calibration_screen_margin=6");
  paintAt(now);
  EXPECT_EQ(commandsFrom(kOpening[0]), kOpening);
}

// How self mode ends: Escape pressed (null), or the sensor's leave message.
class Qm8CalibrationLeave : public Qm8CalibrationWindow, public ::testing::WithParamInterface<const char*> {};

TEST_P(Qm8CalibrationLeave, StopsTheCalibrationOnce) {
  std::string script = kMarginRule + "at 300 msg main TXT \"enter calibration self mode\"\n";
  if (GetParam()) script += std::string("at 400 msg main TXT \"") + GetParam() + "\"\n";
  openSensor(script);
  openWindow(&device);
  ASSERT_TRUE(pumpUntil([&] { return window->selfMode(); }));
  if (!GetParam()) {
    // The repaint timer paints by itself.
    const int paints = shot.paints;
    ASSERT_TRUE(pumpUntil([&] { return shot.paints >= paints + 2; }));
    INPUT keys[2] = {};
    keys[0].type = keys[1].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SetForegroundWindow(window->GetSafeHwnd());
    SendInput(2, keys, sizeof(INPUT));
  }
  ASSERT_TRUE(closeAndWait());
  std::vector<std::string> expected = kOpening;
  expected.push_back("calibration_mode=0");
  EXPECT_EQ(commandsFrom(kOpening[0]), expected);
  EXPECT_EQ(device.headSink, &board);
}

INSTANTIATE_TEST_SUITE_P(EscapeOrSensor, Qm8CalibrationLeave,
                         ::testing::Values(nullptr, "leave calibration self mode",
                                           "leave calibration self mode with error"));

TEST_F(Qm8CalibrationWindow, TheClosedWindowGivesTheSensorBackToTheBoard) {
  // Unplugged once the window is gone and plugged in again: the board's sink hears the
  // new open and asks for command answers again.
  openSensor(kMarginRule + "unplug at 1200\nreplug after 100\n");
  EXPECT_EQ(board.opened, 1);
  openWindow(&device);
  ASSERT_TRUE(pumpUntil([&] { return shot.paints > 0; }));
  SendMessageW(window->GetSafeHwnd(), WM_KEYUP, VK_ESCAPE, 0);
  ASSERT_TRUE(closeAndWait());
  EXPECT_EQ(device.headSink, &board);
  ASSERT_TRUE(pumpUntil([&] { return device.IsOpen() == 0; }));
  ASSERT_TRUE(pumpUntil([&] { return device.OpenFirstDevice() == 1; }));
  EXPECT_EQ(board.opened, 2);
  EXPECT_TRUE(device.GetReportCommand());
  // Deleted by the owner while another borrower holds the head: that head stays.
  openWindow(&device);
  qm8::CQm80DeviceCtrlDll::IQm80Notify other;
  device.headSink = &other;
  delete window;
  EXPECT_EQ(owner.popup, nullptr);
  EXPECT_EQ(device.headSink, &other);
  // Made and deleted without a window: the head comes back too.
  device.headSink = &board;
  auto unshown = std::make_unique<Qm8Calibration>(&device);
  EXPECT_EQ(device.headSink, unshown.get());
  unshown.reset();
  EXPECT_EQ(device.headSink, &board);
}

// The pictures the sensor's messages make, at the window's own times.
TEST_F(Qm8CalibrationWindow, MarginLinesCrossAndProgressRing) {
  openSensor(kMarginRule +
             "at 400 msg main CAL \"CAL_AXIS_COORD:16383,16383\"\n"
             "at 800 msg main CAL \"CAL_AXIS_PROGRESS:x,50\"\n"
             "at 1200 msg main CAL \"CAL_AXIS_OK:\"\n");
  openWindow(&device);
  ASSERT_TRUE(pumpUntil([&] { return shot.paints > 0; }));
  paintAt(now);
  save(L"calibration_margin.png");
  EXPECT_EQ(pixelAt(shot.bitmap, 95, 500), kGrey);
  EXPECT_EQ(pixelAt(shot.bitmap, 1823, 500), kGrey);
  EXPECT_EQ(pixelAt(shot.bitmap, 500, 53), kGrey);
  EXPECT_EQ(pixelAt(shot.bitmap, 500, 1025), kGrey);
  for (const POINT p : {POINT{94, 500}, POINT{96, 500}, POINT{1824, 500}, POINT{500, 54}, POINT{500, 1024}}) {
    EXPECT_EQ(pixelAt(shot.bitmap, p.x, p.y), kWhite) << p.x << "," << p.y;
  }

  const uint32_t coordAt = now = 200000;
  ASSERT_TRUE(pumpUntil([&] { return window->state().targetX == 16383; }));
  EXPECT_EQ(window->state().targetY, 16383);
  // Hidden for its first 500 ms.
  paintAt(coordAt + 499);
  EXPECT_FALSE(shot.frame.crossShown);
  EXPECT_EQ(pixelAt(shot.bitmap, 959, 539), kWhite);
  paintAt(coordAt + 500);
  save(L"calibration_cross.png");
  EXPECT_EQ(shot.frame.x, 959);
  EXPECT_EQ(shot.frame.y, 539);
  EXPECT_EQ(shot.frame.radius, 36);
  EXPECT_EQ(shot.frame.half, 1);
  for (const POINT p : {POINT{958, 503}, POINT{959, 574}, POINT{923, 538}, POINT{994, 539}}) {
    EXPECT_EQ(pixelAt(shot.bitmap, p.x, p.y), kRed) << p.x << "," << p.y;
  }
  for (const POINT p : {POINT{957, 510}, POINT{960, 510}, POINT{958, 502}, POINT{958, 575}, POINT{922, 538},
                        POINT{995, 538}, POINT{930, 537}, POINT{930, 540}}) {
    EXPECT_EQ(pixelAt(shot.bitmap, p.x, p.y), kWhite) << p.x << "," << p.y;
  }
  paintAt(coordAt + 1000);
  EXPECT_EQ(pixelAt(shot.bitmap, 959, 539), kWhite);

  // A half ring from 12 o'clock clockwise: the right half only.
  const uint32_t progressAt = now = coordAt + 2000;  // an even phase: the cross is hidden
  ASSERT_TRUE(pumpUntil([&] { return window->state().progress == 50; }));
  paintAt(progressAt);
  save(L"calibration_half_ring.png");
  EXPECT_EQ(shot.frame.ring, 50);
  EXPECT_TRUE(pinkNear(shot.bitmap, 959 + 36, 539));
  EXPECT_FALSE(pinkNear(shot.bitmap, 959 - 36, 539));
  int right = 0, left = 0;
  for (int y = 539 - 40; y <= 539 + 40; ++y) {
    for (int x = 959 - 40; x <= 959 + 40; ++x) {
      if (pixelAt(shot.bitmap, x, y) == kPink) ++(x < 955 ? left : right);
    }
  }
  EXPECT_GT(right, 200);
  EXPECT_LT(left, 5);
  paintAt(progressAt + 499);
  EXPECT_TRUE(pinkNear(shot.bitmap, 959 + 36, 539));
  paintAt(progressAt + 500);
  EXPECT_EQ(shot.frame.ring, 0);
  EXPECT_FALSE(pinkNear(shot.bitmap, 959 + 36, 539));

  // The finished target's full ring stays.
  const uint32_t okAt = now = progressAt + 1000;
  ASSERT_TRUE(pumpUntil([&] { return window->state().progress == kFinishedProgress; }));
  paintAt(okAt + 60000);
  save(L"calibration_full_ring.png");
  EXPECT_EQ(shot.frame.ring, 100);
  for (const POINT p : {POINT{959 + 36, 539}, POINT{959 - 36, 539}, POINT{959, 539 - 36}, POINT{959, 539 + 36}}) {
    EXPECT_TRUE(pinkNear(shot.bitmap, p.x, p.y)) << p.x << "," << p.y;
  }
}

// Hostile sensor values reach the window directly through its sink; nothing but the
// picture changes.
TEST_F(Qm8CalibrationWindow, OutlandishValuesOnlyMoveThePicture) {
  openWindow(nullptr);  // no device: every send does nothing
  ASSERT_TRUE(pumpUntil([&] { return shot.paints > 0; }));
  struct Case {
    const char* margin;
    int32_t columns[2], rows[2];  // the grey lines that must be there (-1: off-screen)
  };
  for (const Case& c : {Case{"calibration_screen_margin=abc", {-1, 1919}, {-1, 1079}},
                        Case{"calibration_screen_margin=60", {1151, 767}, {647, 431}}}) {
    SCOPED_TRACE(c.margin);
    window->OnRSP(nullptr, 0, "RSP", 2, 1, c.margin);
    paintAt(now);
    for (int32_t column : c.columns) {
      if (column >= 0) {
        EXPECT_EQ(pixelAt(shot.bitmap, column, 300), kGrey) << column;
      }
    }
    for (int32_t row : c.rows) {
      if (row >= 0) {
        EXPECT_EQ(pixelAt(shot.bitmap, 300, row), kGrey) << row;
      }
    }
  }
  save(L"calibration_margin_60.png");
  // A coordinate far out of range: clamped, the cross drawn off-screen, no red anywhere.
  window->OnMSG(nullptr, 0, "CAL", "CAL_AXIS_COORD:99999999999999999999,-5");
  EXPECT_EQ(window->state().targetX, INT32_MAX);
  EXPECT_EQ(window->state().targetY, -5);
  paintAt(now + 500);
  EXPECT_TRUE(shot.frame.crossShown);
  int red = 0;
  for (int y = 0; y < 1080; y += 2) {
    for (int x = 0; x < 1920; x += 2) red += pixelAt(shot.bitmap, x, y) == kRed;
  }
  EXPECT_EQ(red, 0);
  // A camera's CAL and any other name change nothing.
  window->OnMSG(nullptr, 0, "CAL1", "CAL_AXIS_COORD:5,5");
  window->OnMSG(nullptr, 0, "TXT1", "leave calibration self mode");
  EXPECT_EQ(window->state().targetY, -5);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_TRUE(IsWindow(window->GetSafeHwnd()));
}

}  // namespace
}  // namespace setting
}  // namespace main
