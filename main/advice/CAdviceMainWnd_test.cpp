// The advice window with real layered popups: records from a second process, the stack,
// the fades on a hand-set clock, clicks, the confirm box and the splash.
#include "main/advice/CAdviceMainWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/MemoryProfileStore.h"
#include "main/advice/AdviceThread.h"
#include "main/advice/CAdviceBox.h"
#include "main/advice/CConfirmBox.h"
#include "main/advice/CSplashBox.h"
#include "main/advice/PopupGeometry.h"
#include "main/host/HostCalls.h"
#include "main/process/InProcessSend.h"
#include "main/process/QuestionAnswers.h"
#include "os/AwaitTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "platform_windows/base/ScopedHandle.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ReadPixels.h"
#include "platform_windows/gdi/ScopedGdi.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/NoticeKeys.h"
#include "platform_windows/host/QuestionAnswer.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace {

const char kSenderSwitch[] = "--send-advice";
const char kTargetSwitch[] = "--send-target";
const char kFloodSwitch[] = "--flood";
const char kClickSwitch[] = "--post-click";

class ManualClock : public quillora::gui::AnimationClock {
 public:
  uint32_t now() override { return now_; }
  uint32_t now_ = 100000;
};

// The bytes a host sends: four little-endian fields and the text with its zero.
std::vector<uint8_t> adviceBytes(uint32_t first, uint32_t second, uint32_t third, uint32_t fourth, const std::u16string& text) {
  std::vector<uint8_t> bytes;
  for (uint32_t field : {first, second, third, fourth}) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(field >> (8 * i)));
  }
  for (char16_t unit : text + u'\0') {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

LRESULT send(HWND window, ULONG_PTR kind, const std::vector<uint8_t>& bytes) {
  COPYDATASTRUCT data{};
  data.dwData = kind;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = const_cast<uint8_t*>(bytes.data());
  return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// A hidden main window that records its commands and answers the camera question.
struct TestMainWindow {
  static TestMainWindow*& current() {
    static TestMainWindow* window = nullptr;
    return window;
  }
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && current()) current()->commands.push_back(LOWORD(wParam));
    if ((message == host::kQuestionYes || message == host::kQuestionClosed) && current()) {
      current()->answers.push_back(std::string(message == host::kQuestionYes ? "yes " : "closed ") +
                                   std::to_string(wParam) + " " + std::to_string(lParam));
    }
    if (message == kAskCameraAllowed) return current() ? current()->settingsOpen : 0;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  static HWND find() { return current() ? current()->window : nullptr; }

  TestMainWindow() {
    current() = this;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Advice test main";
    RegisterClassW(&windowClass);
    window = CreateWindowExW(WS_EX_TOOLWINDOW, L"Advice test main", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
  }
  ~TestMainWindow() {
    DestroyWindow(window);
    current() = nullptr;
  }
  // The commands posted so far.
  std::vector<WPARAM> takeCommands() {
    pump();
    std::vector<WPARAM> taken;
    taken.swap(commands);
    return taken;
  }

  // The answers to numbered questions posted so far.
  std::vector<std::string> takeAnswers() {
    pump();
    std::vector<std::string> taken;
    taken.swap(answers);
    return taken;
  }

  void pump() {
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

  HWND window = nullptr;
  std::vector<WPARAM> commands;
  std::vector<std::string> answers;
  LRESULT settingsOpen = 0;
};

// A host that hands advice boxes back to the advice window at once, as the board's
// host does: SendMessage on the same thread.
class RelayingHost : public host::TestHost {
 public:
  int32_t box(int32_t type, ...) override {
    va_list args;
    va_start(args, type);
    if (type == host::kBoxAdvice && advice) {
      const uint32_t key = va_arg(args, uint32_t);
      const wchar_t* text = va_arg(args, const wchar_t*);
      const int32_t kind = va_arg(args, int32_t);
      const int32_t duration = va_arg(args, int32_t);
      const int32_t delay = va_arg(args, int32_t);
      std::u16string units(text ? reinterpret_cast<const char16_t*>(text) : u"");
      send(advice, 1, adviceBytes(static_cast<uint32_t>(kind), static_cast<uint32_t>(duration), static_cast<uint32_t>(delay),
                             key, units));
    }
    va_end(args);
    ++boxes;
    return 1;
  }
  HWND advice = nullptr;
  int boxes = 0;
};

const RECT kXvfb = {0, 0, 1280, 800};

// What the popups cover: a window over the whole screen, one colour above the middle and
// another below, pumped until the screen shows it.
struct Backdrop {
  static constexpr uint32_t kTop = 0x3080C0;     // 0xRRGGBB, as the screen reads back
  static constexpr uint32_t kBottom = 0xE0E040;
  static COLORREF colour(uint32_t rgb) { return RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF); }
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ERASEBKGND) {
      RECT all;
      GetClientRect(window, &all);
      RECT top = all, bottom = all;
      top.bottom = bottom.top = (all.top + all.bottom) / 2;
      platform_windows::ScopedGdiObject<HBRUSH> upper(CreateSolidBrush(colour(kTop)));
      platform_windows::ScopedGdiObject<HBRUSH> lower(CreateSolidBrush(colour(kBottom)));
      FillRect(reinterpret_cast<HDC>(wParam), &top, upper.get());
      FillRect(reinterpret_cast<HDC>(wParam), &bottom, lower.get());
      return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  Backdrop() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"Advice test backdrop";
    RegisterClassW(&windowClass);
    window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE,
                             kXvfb.left, kXvfb.top, kXvfb.right, kXvfb.bottom, nullptr, nullptr, windowClass.hInstance,
                             nullptr);
    UpdateWindow(window);
    shown = awaitShown();
  }
  // Until the screen shows it again (a popup over it has gone).
  bool awaitShown() const {
    return quillora::testsupport::awaitTrue([&] {
      pump();
      platform_windows::ReadPixels screen;
      return platform_windows::readScreenPixels(screen) && at(screen, 10, 10) == kTop && at(screen, 10, 790) == kBottom;
    }, std::chrono::seconds(10));
  }
  ~Backdrop() { DestroyWindow(window); }
  // Its own messages only: the advice window's timer would tick it out of the test's time.
  void pump() const {
    MSG message;
    while (PeekMessageW(&message, window, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  static uint32_t at(const platform_windows::ReadPixels& screen, int x, int y) {
    if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) return 0xFFFFFFFFu;
    return screen.pixels[static_cast<size_t>(y) * static_cast<size_t>(screen.width) + static_cast<size_t>(x)] & 0xFFFFFFu;
  }
  HWND window = nullptr;
  bool shown = false;
};

class AdviceWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_windows::LoadLanguage(L"EN_US");
    setHost(&host_);
    ASSERT_TRUE(advice_.createWindow());
    host_.advice = advice_.window();
    target(kXvfb, 96);
  }
  void TearDown() override { setHost(nullptr); }

  void target(const RECT& rect, UINT dpi, HWND parent = nullptr) {
    const AdviceTarget target = {&rect, dpi, dpi};
    sendInProcess(advice_.window(), kAdviceSetTarget, reinterpret_cast<WPARAM>(&target), reinterpret_cast<LPARAM>(parent));
  }
  void advice(uint32_t kind, int32_t duration, uint32_t key, const std::u16string& text, int32_t delay = 0) {
    send(advice_.window(), 1, adviceBytes(kind, static_cast<uint32_t>(duration), static_cast<uint32_t>(delay), key, text));
  }
  // Ticks of 50 ms until the popup is gone; -1 when it is not within limit ticks.
  int ticksUntilGone(const CAdviceBox* box, int limit = 400) {
    for (int i = 1; i <= limit; ++i) {
      tick();
      if (std::find(advice_.popups().begin(), advice_.popups().end(), box) == advice_.popups().end()) return i;
    }
    return -1;
  }
  void tick(uint32_t ms = 50) {
    clock_.now_ += ms;
    advice_.tick();
  }
  void removeAll() {
    while (!advice_.popups().empty()) advice_.removeBox(advice_.popups().back());
  }
  CAdviceBox* withKey(uint32_t key) const {
    for (CAdviceBox* box : advice_.popups()) {
      if (box->key() == key) return box;
    }
    return nullptr;
  }
  CAdviceBox* popup(size_t index) const { return index < advice_.popups().size() ? advice_.popups()[index] : nullptr; }
  // The user's press: the button down for this thread, as the system marks it while it
  // hands the press to the box.
  static void click(CAdviceBox* box, POINT point) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE before = keys[VK_LBUTTON];
    keys[VK_LBUTTON] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(box->window(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    keys[VK_LBUTTON] = before;
    SetKeyboardState(keys);
  }
  static POINT centre(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
  // The ticks a new confirm box waits before its first shown tick.
  static constexpr int kVeilWaitTicks = kConfirmVeilDelay / 50 - 1;
  void tickPastVeilWait() {
    for (int i = 0; i < kVeilWaitTicks; ++i) tick();
  }

  platform_windows::GdiplusSession gdiplus_;
  RelayingHost host_;
  TestMainWindow main_;
  ManualClock clock_;
  CAdviceMainWnd advice_{clock_, TestMainWindow::find};
};

// The second process: sends the advice window the records of the three kinds, two
// broken ones and three that name commands the board never asks about, as another
// process of the system would.
int sendFromSecondProcess(HWND advice) {
  send(advice, 1, adviceBytes(1, 0, 0, 0, u"From the second process"));
  send(advice, 2, adviceBytes(32857, 0, 0, 32854, u"Restore the note database?"));
  send(advice, 3, adviceBytes(0, 0, 0, 32779, u"Done"));
  // The remote server's question about a new phone, from its own process.
  send(advice, 2, adviceBytes(32881, 0, 0, 32880, u"Allow the phone?"));
  const std::vector<uint8_t> cut = {1, 0, 0, 0, 0, 0};
  send(advice, 1, cut);
  std::vector<uint8_t> unended = adviceBytes(1, 0, 0, 0, u"no end");
  unended.resize(unended.size() - 2);
  send(advice, 1, unended);
  send(advice, 9, adviceBytes(1, 0, 0, 0, u"unknown record"));
  // Commands the board never asks about: "exit", "erase all" as the close command, and
  // "exit" behind a notice's OK.
  send(advice, 2, adviceBytes(32857, 0, 0, 57665, u"Exit?"));
  send(advice, 2, adviceBytes(32793, 0, 0, 32854, u"Restore?"));
  send(advice, 3, adviceBytes(0, 0, 0, 57665, u"OK"));
  return 0;
}

TEST_F(AdviceWindowTest, RecordsFromASecondProcessMakePopupsAndBrokenOnesAreRefused) {
  EXPECT_EQ(FindWindowW(nullptr, L"AdviceManager"), advice_.window());
  quillora::testsupport::TraceLines trace;
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --send-advice " +
                         std::to_wstring(reinterpret_cast<UINT_PTR>(advice_.window()));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  platform_windows::ScopedHandle processHandle(process.hProcess);
  platform_windows::ScopedHandle threadHandle(process.hThread);
  // The sender's SendMessage waits for this thread to take the records.
  const bool ended = quillora::testsupport::awaitTrue([&] {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    return WaitForSingleObject(processHandle.get(), 10) == WAIT_OBJECT_0;
  });
  ASSERT_TRUE(ended);
  ASSERT_EQ(advice_.popups().size(), 4u);
  // Inserted after the last notification: the notice, then the boxes, newest first.
  EXPECT_EQ(popup(0)->text(), u"From the second process");
  EXPECT_EQ(popup(0)->kind(), 1);
  EXPECT_EQ(popup(1)->text(), u"Allow the phone?");
  EXPECT_EQ(popup(2)->text(), u"Done");
  EXPECT_EQ(popup(3)->text(), u"Restore the note database?");
  for (CAdviceBox* box : advice_.popups()) EXPECT_TRUE(IsWindow(box->window()));
  EXPECT_TRUE(advice_.animating());
  EXPECT_TRUE(trace.count("shorter than its fields") > 0);
  EXPECT_TRUE(trace.count("text without its end") > 0);
  EXPECT_EQ(trace.count("not asked by the board"), 3);
}

// The second process: sends, then posts, the advice window message 14507 with wParam an
// address in the board's process.
int sendTargetFromSecondProcess(HWND advice, WPARAM target, LPARAM parent) {
  SendMessageW(advice, kAdviceSetTarget, target, parent);
  PostMessageW(advice, kAdviceSetTarget, target, parent);
  return 0;
}

// 14507's wParam is read only when this process sends it, from this thread or another;
// the same values sent or posted by another process, or posted here, are refused.
TEST_F(AdviceWindowTest, TheTargetMessageIsReadOnlyWhenThisProcessSendsIt) {
  const RECT elsewhere = {100, 50, 740, 530};
  const AdviceTarget target = {&elsewhere, 192, 192};
  const HWND parent = main_.window;
  const float scale = advice_.scale();
  auto pump = [] {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  };
  quillora::testsupport::TraceLines trace;
  {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --send-target " +
                           std::to_wstring(reinterpret_cast<UINT_PTR>(advice_.window())) + L" " +
                           std::to_wstring(reinterpret_cast<UINT_PTR>(&target)) + L" " +
                           std::to_wstring(reinterpret_cast<UINT_PTR>(parent));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    platform_windows::ScopedHandle processHandle(process.hProcess);
    platform_windows::ScopedHandle threadHandle(process.hThread);
    ASSERT_TRUE(quillora::testsupport::awaitTrue([&] {
      pump();
      return WaitForSingleObject(processHandle.get(), 10) == WAIT_OBJECT_0;
    }));
    pump();
  }
  EXPECT_EQ(advice_.parent(), nullptr) << "another process's values were read";
  EXPECT_EQ(advice_.scale(), scale);
  EXPECT_EQ(trace.count("not sent by this process"), 2);

  PostMessageW(advice_.window(), kAdviceSetTarget, reinterpret_cast<WPARAM>(&target), reinterpret_cast<LPARAM>(parent));
  pump();
  EXPECT_EQ(advice_.parent(), nullptr) << "a posted copy is no send of ours";
  EXPECT_EQ(trace.count("not sent by this process"), 3);

  // Another thread of this process, as the main window's thread sends it.
  std::atomic<bool> done{false};
  std::thread sender([&] {
    sendInProcess(advice_.window(), kAdviceSetTarget, reinterpret_cast<WPARAM>(&target), reinterpret_cast<LPARAM>(parent));
    done = true;
  });
  EXPECT_TRUE(quillora::testsupport::awaitTrue([&] {
    pump();
    return done.load();
  }));
  sender.join();
  EXPECT_EQ(advice_.parent(), parent);
  EXPECT_NE(advice_.scale(), scale);
  EXPECT_EQ(trace.count("not sent by this process"), 3);
}

// The second process: count notices of texts all different, as a runaway or hostile
// program would send them.
int floodFromSecondProcess(HWND advice, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string text = "Notice " + std::to_string(i);
    send(advice, 1, adviceBytes(1, 0, 0, 0, std::u16string(text.begin(), text.end())));
  }
  return 0;
}

// A question the presenter asked for (Make New Note) shows at once over a screen full of
// notices; a second question waits for the first.
TEST_F(AdviceWindowTest, AQuestionNeverWaitsBehindNotices) {
  for (int i = 0; i < static_cast<int>(kAdviceMaxShown) + 2; ++i) advice(1, 0, 0, u"Notice " + std::u16string(1, u'0' + i));
  ASSERT_EQ(advice_.popups().size(), kAdviceMaxShown);
  ASSERT_EQ(advice_.waiting().size(), 2u);
  send(advice_.window(), 2, adviceBytes(0, 0, 0, 32779, u"New note?"));
  const auto questions = [&] {
    return std::count_if(advice_.popups().begin(), advice_.popups().end(),
                         [](const CAdviceBox* box) { return dynamic_cast<const CConfirmBox*>(box) != nullptr; });
  };
  EXPECT_EQ(questions(), 1);
  EXPECT_EQ(advice_.popups().size(), kAdviceMaxShown + 1);
  send(advice_.window(), 2, adviceBytes(0, 0, 0, 32779, u"New note again?"));
  EXPECT_EQ(questions(), 1);
  EXPECT_EQ(advice_.waiting().size(), 3u);
  removeAll();
}

// 3,000 notices from another process: a few stand on the screen, a few wait in order and
// come in as the shown ones go, repeats merge by key, and the rest are dropped, traced.
TEST_F(AdviceWindowTest, AFloodOfNoticesShowsAFewAtATimeAndDropsTheRest) {
  quillora::testsupport::TraceLines trace;
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --flood " +
                         std::to_wstring(reinterpret_cast<UINT_PTR>(advice_.window())) + L" 3000";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  platform_windows::ScopedHandle processHandle(process.hProcess);
  platform_windows::ScopedHandle threadHandle(process.hThread);
  // Woken by each record, so that the sender never waits for a poll.
  const HANDLE sender = processHandle.get();
  const auto until = std::chrono::steady_clock::now() + quillora::testsupport::kPatience;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < until) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    ended = MsgWaitForMultipleObjects(1, &sender, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0;
  }
  ASSERT_TRUE(ended);
  ASSERT_EQ(advice_.popups().size(), kAdviceMaxShown);
  ASSERT_EQ(advice_.waiting().size(), kAdviceMaxWaiting);
  EXPECT_EQ(advice_.dropped(), 3000u - kAdviceMaxShown - kAdviceMaxWaiting);
  EXPECT_EQ(popup(0)->text(), u"Notice 0");
  EXPECT_EQ(advice_.waiting().front().second.text, u"Notice 4");
  EXPECT_GT(trace.count("dropped"), 0);
  EXPECT_LT(trace.count("dropped"), 100) << "the trace is no flood either";

  // Repeats while the screen is full: one waiting record per key, with the newest text;
  // the same text again is no second record.
  for (int i = 0; i < 50; ++i) advice(1, 0, 77, u"Copying " + std::u16string(1, u'0' + i % 10));
  advice(1, 0, 0, u"Notice 5");
  EXPECT_EQ(advice_.waiting().size(), kAdviceMaxWaiting) << "full: the key's record is dropped too";
  removeAll();
  tick();
  ASSERT_EQ(advice_.popups().size(), kAdviceMaxShown) << "the waiting come in at the next tick";
  for (int i = 0; i < 50; ++i) advice(1, 0, 77, u"Copying " + std::u16string(1, u'0' + i % 10));
  size_t keyed = 0;
  for (const auto& waiting : advice_.waiting()) keyed += waiting.second.key == 77;
  EXPECT_EQ(keyed, 1u);
  EXPECT_EQ(advice_.waiting().back().second.text, u"Copying 9");

  // As the shown ones go, the waiting follow in order, never more at once.
  std::vector<std::u16string> seen;
  for (int i = 0; i < 20 && (!advice_.popups().empty() || !advice_.waiting().empty()); ++i) {
    advice_.removeBox(advice_.popups().front());
    tick();
    EXPECT_LE(advice_.popups().size(), kAdviceMaxShown);
    for (CAdviceBox* box : advice_.popups()) {
      if (std::find(seen.begin(), seen.end(), box->text()) == seen.end()) seen.push_back(box->text());
    }
  }
  removeAll();
  EXPECT_TRUE(advice_.waiting().empty());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), u"Copying 9");
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end() - 1, [](const std::u16string& a, const std::u16string& b) {
    return std::stoi(std::string(a.begin() + 7, a.end())) < std::stoi(std::string(b.begin() + 7, b.end()));
  })) << "in their order";
}

TEST_F(AdviceWindowTest, ANoticeFadesInLastsItsTimeAndFadesOut) {
  struct Case {
    const char* what;
    uint32_t kind;
    int32_t duration;
    int32_t delay;
    int goneTicks;  // the fade-out starts at the end tick and takes 51 ticks
  };
  const Case kCases[] = {
      {"kind 1 default", 1, 0, 0, 140 + 50},
      {"kind 2 default after a delay", 2, 0, 1000, 100 + 50},
      {"own duration", 1, 1000, 0, 20 + 50},
  };
  for (const Case& c : kCases) {
    advice(c.kind, c.duration, 0, u"Saved.", c.delay);
    ASSERT_EQ(advice_.popups().size(), 1u) << c.what;
    CAdviceBox* box = popup(0);
    std::vector<int> alphas;
    for (int i = 0; i < 6; ++i) {
      tick();
      if (box->alpha() > 0) alphas.push_back(box->alpha());
    }
    if (c.delay == 0) {
      EXPECT_EQ(alphas, (std::vector<int>{50, 100, 150, 200, 250, 255})) << c.what;
    }
    EXPECT_EQ(6 + ticksUntilGone(box), c.goneTicks) << c.what;
    EXPECT_FALSE(advice_.animating()) << c.what;
  }
}

TEST_F(AdviceWindowTest, AClickFadesOutInElevenTicks) {
  advice(1, 0, 0, u"Click me");
  CAdviceBox* box = popup(0);
  for (int i = 0; i < 6; ++i) tick();
  click(box, POINT{5, 5});
  EXPECT_EQ(ticksUntilGone(box), 11);
}

TEST_F(AdviceWindowTest, TheSameKeyChangesOnlyTheTextAndKeyZeroWithTheSameTextReplaces) {
  advice(1, 0, 77, u"Exporting page 1");
  CAdviceBox* first = popup(0);
  for (int i = 0; i < 10; ++i) tick();
  advice(1, 0, 77, u"Exporting page 2");
  ASSERT_EQ(advice_.popups().size(), 1u);
  EXPECT_EQ(first->text(), u"Exporting page 2");
  EXPECT_EQ(ticksUntilGone(first), 190 - 10);  // its times stay

  advice(2, 0, 0, u"Saved.");
  CAdviceBox* old = popup(0);
  for (int i = 0; i < 10; ++i) tick();
  advice(2, 0, 0, u"Saved.");
  ASSERT_EQ(advice_.popups().size(), 2u);
  CAdviceBox* fresh = popup(1);
  EXPECT_EQ(ticksUntilGone(old), 11);
  EXPECT_EQ(fresh->alpha(), 255);
}

TEST_F(AdviceWindowTest, NamedNoticesWithoutTextTakeTheirLanguageTextOthersShowEmpty) {
  advice(1, 0, host::kNoticeNewPatch, u"");
  advice(1, 0, 12345, u"");
  ASSERT_EQ(advice_.popups().size(), 2u);
  EXPECT_EQ(popup(0)->text(), u"An update has been downloaded. Click here to restart Quillora3 and apply it.");
  EXPECT_EQ(popup(1)->text(), u"");
  EXPECT_EQ(popup(1)->key(), 0u);
  tick();
  EXPECT_GT(popup(1)->picture().width(), 0);

  host_.replyText(CString(L"https://quillora.example/latest"));
  advice(1, 0, host::kNoticeDeprecated, u"");
  EXPECT_EQ(withKey(host::kNoticeDeprecated)->text(),
            u"This version is no longer supported. <a href=\"https://quillora.example/latest\">Get the latest "
            u"version.</a>");
}

TEST_F(AdviceWindowTest, LaterNotificationsGoAboveEarlierOnesAndAQuestionStaysOnTop) {
  advice(3, 0, 0, u"Question first");
  advice(1, 0, 0, u"First notice");
  advice(1, 0, 0, u"Second notice");
  ASSERT_EQ(advice_.popups().size(), 3u);
  EXPECT_EQ(popup(0)->text(), u"First notice");
  EXPECT_EQ(popup(1)->text(), u"Second notice");
  EXPECT_EQ(popup(2)->text(), u"Question first");
  for (int i = 0; i < 20; ++i) tick();
  EXPECT_EQ(popup(2)->top(), 56);  // 1280 x 800: 70 per mille below the top
  EXPECT_LT(popup(2)->top(), popup(1)->top());
  EXPECT_LT(popup(1)->top(), popup(0)->top());
  EXPECT_EQ(popup(1)->top(), 56 + popup(2)->picture().height() + 3);
}

// Over a mode whose group owns a bar along the top (split mode's menu bar, its close
// buttons at its ends) the notices stand below the bar; the popups, owned by the group
// too, do not push themselves down. A bar along the bottom changes nothing.
TEST_F(AdviceWindowTest, NoticesStandBelowTheModesBarAlongTheTop) {
  const auto bar = [&](int top, int bottom) {
    return CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, top, 1280,
                           bottom - top, main_.window, nullptr, nullptr, nullptr);
  };
  const HWND menuBar = bar(0, 90);
  const HWND band = bar(740, 800);
  target(kXvfb, 96, main_.window);
  advice(1, 0, 0, u"First notice");
  advice(1, 0, 0, u"Second notice");
  for (int i = 0; i < 20; ++i) tick();
  ASSERT_EQ(advice_.popups().size(), 2u);
  EXPECT_EQ(popup(1)->top(), 90 + 3) << "below the menu bar and a line's gap";
  EXPECT_EQ(popup(0)->top(), 93 + popup(1)->picture().height() + 3);
  // The bar goes (the mode closed): the notices move up to their usual place (halving the
  // way at each tick, they stop a pixel short).
  DestroyWindow(menuBar);
  for (int i = 0; i < 20; ++i) tick();
  EXPECT_NEAR(popup(1)->top(), 56, 1);
  DestroyWindow(band);
}

TEST_F(AdviceWindowTest, ANullTargetDestroysTheWindowsButKeepsThePopups) {
  advice(1, 0, 0, u"Stays");
  advice(3, 0, 0, u"Question");
  tick();
  const AdviceTarget none = {nullptr, 96, 96};
  sendInProcess(advice_.window(), kAdviceSetTarget, reinterpret_cast<WPARAM>(&none), 0);
  ASSERT_EQ(advice_.popups().size(), 2u);
  for (CAdviceBox* box : advice_.popups()) EXPECT_EQ(box->window(), nullptr);
  target(kXvfb, 96, main_.window);
  for (CAdviceBox* box : advice_.popups()) {
    ASSERT_NE(box->window(), nullptr);
    EXPECT_EQ(GetWindow(box->window(), GW_OWNER), main_.window);
  }
}

// Wine has no capture device: the camera box's request leaves a notice (its own tests
// give it cameras).
TEST_F(AdviceWindowTest, WithoutACameraTheCameraBoxSaysWhyItCannotOpen) {
  struct Case {
    LRESULT settingsOpen;
    std::u16string text;
  };
  RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Camera");  // no camera chosen either
  const Case kCases[] = {{0, u"No camera is connected."},
                         {1, u"The camera cannot be opened while the settings are open."}};
  for (const Case& c : kCases) {
    main_.settingsOpen = c.settingsOpen;
    advice(4, 1, 0, u"");
    ASSERT_EQ(advice_.popups().size(), 1u);
    EXPECT_EQ(popup(0)->text(), c.text);
    EXPECT_EQ(popup(0)->kind(), 2);
    removeAll();
  }
  advice(4, 1, 0, u"", 1);  // the move flag: nothing
  EXPECT_TRUE(advice_.popups().empty());
}

TEST_F(AdviceWindowTest, ClicksOnNamedNoticesAskTheHostAndTheNoHalfDoesNothing) {
  advice(1, 0, host::kNoticeNewPatch, u"Restart to apply the patch");
  tick();
  host_.clearCalls();
  click(withKey(host::kNoticeNewPatch), POINT{5, 5});
  EXPECT_EQ(host_.calls(), (std::vector<std::string>{"query 17 1"}));
  removeAll();

  advice(3, 0, host::kNoticeUpgrade, u"Upgrade now?");
  for (int i = 0; i < 6; ++i) tick();
  host_.clearCalls();
  CAdviceBox* upgrade = withKey(host::kNoticeUpgrade);
  click(upgrade, POINT{upgrade->picture().width() - 4, upgrade->picture().height() - 4});  // the No half
  EXPECT_TRUE(host_.calls().empty());
  EXPECT_EQ(ticksUntilGone(upgrade), 11);

  advice(3, 0, host::kNoticeUpgrade, u"Upgrade now?");
  tick();
  click(withKey(host::kNoticeUpgrade), POINT{5, 5});
  EXPECT_EQ(host_.calls(), (std::vector<std::string>{"query 18"}));
}

TEST_F(AdviceWindowTest, RightToLeftPacksPutNoOnTheLeftOfNoticesAndConfirmBoxes) {
  platform_windows::LoadLanguage(L"AR_AE");
  quillora::testsupport::TraceLines trace;
  advice(3, 0, host::kNoticeUpgrade, u"Upgrade now?");
  send(advice_.window(), 2, adviceBytes(32857, 0, 0, 32854, u"Restore?"));
  tickPastVeilWait();
  for (int i = 0; i < 9; ++i) tick();
  auto* box = static_cast<CConfirmBox*>(popup(0));
  ASSERT_EQ(box->text(), u"Restore?");
  EXPECT_LT(box->noRect().right, box->yesRect().left);
  CAdviceBox* notice = withKey(host::kNoticeUpgrade);
  host_.clearCalls();
  click(notice, POINT{4, notice->picture().height() - 4});
  EXPECT_EQ(trace.count("LDown by No"), 1);
  EXPECT_TRUE(host_.calls().empty());
  platform_windows::LoadLanguage(L"EN_US");
}

TEST_F(AdviceWindowTest, ALinkOnlyOpensForWebAddressesAndExportFolders) {
  quillora::testsupport::TraceLines trace;
  advice(1, 0, 0, u"Run <a href=\"C:\\windows\\system32\\calc.exe\">this</a>");
  tick();
  click(popup(0), POINT{5, 5});
  EXPECT_TRUE(trace.count("link not opened") > 0);
  EXPECT_EQ(popup(0)->text(), u"Run <a href=\"C:\\windows\\system32\\calc.exe\">this</a>");
}

TEST_F(AdviceWindowTest, ConfirmBoxSizesOverlayAndFadeIn) {
  Backdrop page;
  send(advice_.window(), 2, adviceBytes(32857, 0, 0, 32854, u"Restore?"));
  auto* box = static_cast<CConfirmBox*>(popup(0));
  tickPastVeilWait();
  EXPECT_EQ(box->picture().bits(), nullptr) << "nothing shown while the box waits";
  tick();
  const RECT dialog = box->dialogRect();
  EXPECT_EQ(dialog.right - dialog.left, 242);
  EXPECT_EQ(dialog.bottom - dialog.top, 142);
  EXPECT_EQ(box->picture().width(), 1280);
  EXPECT_EQ(box->picture().height(), 800);
  EXPECT_EQ(*reinterpret_cast<const uint32_t*>(box->picture().row(0)), veilPixel(Backdrop::kTop));
  std::vector<int> alphas = {box->alpha()};
  for (int i = 0; i < 8; ++i) {
    tick();
    alphas.push_back(box->alpha());
  }
  EXPECT_EQ(alphas, (std::vector<int>{32, 64, 96, 128, 160, 192, 224, 255, 255}));
  EXPECT_TRUE(platform_windows::testsupport::looksLikeReference(box->picture().bitmap(), "confirm_box.png"));
}

// The remote server's question about a new phone: its address stays readable in the box.
TEST_F(AdviceWindowTest, ThePhoneQuestionShowsTheWholeAddress) {
  Backdrop page;
  send(advice_.window(), 2, adviceBytes(32881, 0, 0, 32880, u"Allow the phone at 192.168.100.213 to control this board?"));
  auto* box = static_cast<CConfirmBox*>(popup(0));
  tickPastVeilWait();
  for (int i = 0; i < 9; ++i) tick();
  EXPECT_EQ(box->alpha(), 255);
  EXPECT_TRUE(platform_windows::testsupport::looksLikeReference(box->dialogPicture().bitmap(), "confirm_phone.png"));
}

TEST_F(AdviceWindowTest, TheButtonRowGrowsInAndPixelsAreComposedAtTheBoxAlpha) {
  Backdrop page;
  send(advice_.window(), 2, adviceBytes(0, 0, 0, 32854, u"Restore?"));
  auto* box = static_cast<CConfirmBox*>(popup(0));
  tickPastVeilWait();
  std::vector<int> rows;
  for (int i = 0; i < 8; ++i) {
    tick();
    const platform_windows::CVkBitmap& dialog = box->dialogPicture();
    int painted = 0;
    for (int y = 0; y < dialog.height(); ++y) {
      painted += reinterpret_cast<const uint32_t*>(dialog.row(y))[0] != kUnpaintedPixel ? 1 : 0;
    }
    rows.push_back(painted);
    if (box->alpha() == 128) {
      const RECT place = box->dialogRect();
      const uint32_t raw = reinterpret_cast<const uint32_t*>(dialog.row(4))[4];
      const uint32_t shown = reinterpret_cast<const uint32_t*>(box->picture().row(place.top + 4))[place.left + 4];
      const uint32_t under = veilPixel(place.top + 4 < 400 ? Backdrop::kTop : Backdrop::kBottom);
      EXPECT_EQ(shown, composeConfirmPixel(raw, under, 128));
      EXPECT_EQ(shown >> 24, 0xFFu);
    }
  }
  const int withoutRow = 142 - 47;
  EXPECT_EQ(rows, (std::vector<int>{withoutRow, withoutRow, withoutRow, withoutRow, withoutRow,
                                    withoutRow + 47 * 66 / 255, withoutRow + 47 * 162 / 255, 142}));
}

TEST_F(AdviceWindowTest, YesPostsAtOnceAndCloseOnGoingAwayNoAndOutsideAsTheirCommandsSay) {
  struct Case {
    const char* what;
    ULONG_PTR kind;
    uint32_t close;
    enum { kYes, kNo, kOutside, kDialog } where;
    std::vector<WPARAM> atClick;
    std::vector<WPARAM> atEnd;
    int ticks;
  };
  const Case kCases[] = {
      {"Yes", 2, 32857, Case::kYes, {32854}, {32857}, 4},
      {"No", 2, 32857, Case::kNo, {}, {32857}, 4},
      {"Yes without close", 2, 0, Case::kYes, {32854}, {}, 4},
      {"outside the dialog", 2, 0, Case::kOutside, {}, {}, 11},
      {"single button", 3, 0, Case::kYes, {32854}, {}, 4},
  };
  for (const Case& c : kCases) {
    send(advice_.window(), c.kind, adviceBytes(c.close, 0, 0, 32854, u"Restore?"));
    auto* box = static_cast<CConfirmBox*>(popup(0));
    tickPastVeilWait();
    for (int i = 0; i < 9; ++i) tick();
    const RECT yes = box->yesRect();
    const RECT no = box->noRect();
    if (c.kind == 3) {
      EXPECT_TRUE(no.right <= no.left) << c.what;
    }
    const POINT point = c.where == Case::kYes ? centre(yes) : c.where == Case::kNo ? centre(no) : POINT{3, 3};
    click(box, point);
    EXPECT_EQ(main_.takeCommands(), c.atClick) << c.what;
    EXPECT_EQ(ticksUntilGone(box), c.ticks) << c.what;
    EXPECT_EQ(main_.takeCommands(), c.atEnd) << c.what;
  }
}

// As another program would answer the board's question: a click on the box's Yes, posted
// to the box from a process of its own.
int postClickFromSecondProcess(HWND box, int x, int y) {
  return PostMessageW(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)) ? 0 : 1;
}

// Only the presenter's press answers: a click another program posts to the Yes, or sends
// it from this process's other thread as another program would, posts no command and
// notes no answer; the box stays. The presenter's press then does both.
TEST_F(AdviceWindowTest, OnlyThePresentersPressOnYesAnswersTheQuestion) {
  questionAsked(32854);
  send(advice_.window(), 2, adviceBytes(32857, 0, 0, 32854, u"Restore?"));
  auto* box = static_cast<CConfirmBox*>(popup(0));
  ASSERT_NE(box, nullptr);
  tickPastVeilWait();
  for (int i = 0; i < 9; ++i) tick();
  const POINT yes = centre(box->yesRect());
  quillora::testsupport::TraceLines trace;
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(exe) + L"\" " + std::wstring(kClickSwitch, kClickSwitch + 12) + L" " +
                         std::to_wstring(reinterpret_cast<UINT_PTR>(box->window())) + L" " + std::to_wstring(yes.x) +
                         L" " + std::to_wstring(yes.y);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  platform_windows::ScopedHandle processHandle(process.hProcess);
  platform_windows::ScopedHandle threadHandle(process.hThread);
  ASSERT_EQ(WaitForSingleObject(processHandle.get(), 20000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  GetExitCodeProcess(processHandle.get(), &exitCode);
  ASSERT_EQ(exitCode, 0u);
  // The posted click reaches the box, and a sent one from another thread.
  EXPECT_TRUE(quillora::testsupport::awaitTrue([&] {
    MSG message;
    while (PeekMessageW(&message, box->window(), 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    return trace.count("no press of the user's") == 1;
  }));
  const HWND boxWindow = box->window();
  std::atomic<bool> sent{false};
  std::thread sender([boxWindow, yes, &sent] {
    SendMessageW(boxWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(yes.x, yes.y));
    sent = true;
  });
  EXPECT_TRUE(quillora::testsupport::awaitTrue([&] {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // takes the sent message
    return sent.load();
  }));
  sender.join();
  EXPECT_EQ(trace.count("no press of the user's"), 2);
  EXPECT_TRUE(main_.takeCommands().empty());
  EXPECT_FALSE(takeYes(32854));
  for (int i = 0; i < 20; ++i) tick();
  EXPECT_EQ(advice_.popups().size(), 1u) << "the question stays";

  click(box, yes);
  EXPECT_EQ(main_.takeCommands(), std::vector<WPARAM>{32854});
  EXPECT_TRUE(takeYes(32854));
  EXPECT_FALSE(takeYes(32854)) << "one answer, taken once";
}

// The remote server's question names the phone and its number: the box answers with
// both, never with the bare commands, so the answer settles that question only.
TEST_F(AdviceWindowTest, ANumberedQuestionAnswersWithItsSubjectAndNumber) {
  for (const bool yes : {true, false}) {
    send(advice_.window(), 2, adviceBytes(32881, 0x7F000002u, 7, 32880, u"Allow the phone at 127.0.0.2?"));
    auto* box = static_cast<CConfirmBox*>(popup(0));
    tickPastVeilWait();
    for (int i = 0; i < 9; ++i) tick();
    click(box, centre(yes ? box->yesRect() : box->noRect()));
    EXPECT_EQ(main_.takeAnswers(), yes ? std::vector<std::string>{"yes 2130706434 7"} : std::vector<std::string>{});
    ticksUntilGone(box);
    EXPECT_EQ(main_.takeAnswers(), std::vector<std::string>{"closed 2130706434 7"});
    EXPECT_TRUE(main_.takeCommands().empty());
  }
}

// A new question about the same phone, while an older one still waits for a place, is a
// box of its own: the older one's answer would settle nothing.
TEST_F(AdviceWindowTest, ANewQuestionWithTheSameTextIsNotTakenForARepeat) {
  for (char16_t i = u'1'; i <= u'4'; ++i) send(advice_.window(), 1, adviceBytes(2, 0, 0, 0, std::u16string(u"notice ") + i));
  for (uint32_t number : {7u, 8u, 9u}) {
    send(advice_.window(), 2, adviceBytes(32881, 0x7F000002u, number, 32880, u"Allow the phone at 127.0.0.2?"));
  }
  ASSERT_EQ(advice_.waiting().size(), 2u);
  EXPECT_EQ(advice_.waiting()[0].second.third, 8);
  EXPECT_EQ(advice_.waiting()[1].second.third, 9);
  // The same record again is still a repeat.
  send(advice_.window(), 2, adviceBytes(32881, 0x7F000002u, 9, 32880, u"Allow the phone at 127.0.0.2?"));
  EXPECT_EQ(advice_.waiting().size(), 2u);
}

TEST_F(AdviceWindowTest, ADialogClickOutsideTheButtonsStartsNothing) {
  send(advice_.window(), 2, adviceBytes(32857, 0, 0, 32854, u"Restore?"));
  auto* box = static_cast<CConfirmBox*>(popup(0));
  tickPastVeilWait();
  for (int i = 0; i < 9; ++i) tick();
  const RECT dialog = box->dialogRect();
  click(box, POINT{dialog.left + 5, dialog.top + 5});
  for (int i = 0; i < 20; ++i) tick();
  EXPECT_EQ(advice_.popups().size(), 1u);
  EXPECT_EQ(box->alpha(), 255);
  EXPECT_TRUE(main_.takeCommands().empty());
  advice(1, 0, 32854, u"Restore?");  // neither the key nor the text reaches it
  EXPECT_EQ(advice_.popups().size(), 2u);
}

TEST_F(AdviceWindowTest, NoticePictures) {
  advice(1, 0, 0, u"Quillora3 \nversion 3.12.5.4363");
  advice(3, 0, host::kNoticeUpgrade, u"A new version of Quillora3 is available.\nInstall it now?");
  for (int i = 0; i < 6; ++i) tick();
  EXPECT_TRUE(platform_windows::testsupport::looksLikeReference(popup(0)->picture().bitmap(), "notice_kind1.png"));
  EXPECT_TRUE(platform_windows::testsupport::looksLikeReference(popup(1)->picture().bitmap(), "notice_kind3.png"));
}

// What the user sees, read back from the screen over a backdrop: a partly transparent
// pixel shows opaque and an alpha-0 pixel not at all where nothing composites layered
// windows, so what must be seen is painted opaque.
TEST_F(AdviceWindowTest, ANoticeShowsItsBoxAndTextOnTheScreen) {
  Backdrop page;
  ASSERT_TRUE(page.shown);
  advice(1, 0, 0, u"Quillora3 \nversion 3.12.5.4363");
  for (int i = 0; i < 6; ++i) tick();
  CAdviceBox* notice = popup(0);
  ASSERT_EQ(notice->alpha(), 255);
  RECT box = {};
  GetWindowRect(notice->window(), &box);
  ASSERT_GT(box.right - box.left, 40);
  const COLORREF infoBk = GetSysColor(COLOR_INFOBK);
  const uint32_t background = (GetRValue(infoBk) << 16) | (GetGValue(infoBk) << 8) | GetBValue(infoBk);
  // Text pixels: black, right of the icon's column.
  const auto textPixels = [&](const platform_windows::ReadPixels& screen) {
    int found = 0;
    for (int y = box.top + 2; y < box.bottom - 2; ++y) {
      for (int x = box.left + (box.bottom - box.top) / 2 + 10; x < box.right - 2; ++x) found += Backdrop::at(screen, x, y) == 0 ? 1 : 0;
    }
    return found;
  };
  platform_windows::ReadPixels screen;
  const bool readable = quillora::testsupport::awaitTrue([&] {
    page.pump();
    return platform_windows::readScreenPixels(screen) && Backdrop::at(screen, box.right - 3, box.bottom - 3) == background &&
           textPixels(screen) > 40;
  }, std::chrono::seconds(10));
  EXPECT_TRUE(readable) << "the box's corner shows " << std::hex << Backdrop::at(screen, box.right - 3, box.bottom - 3)
                        << " (its background " << background << "), " << std::dec << textPixels(screen)
                        << " text pixels";
  int backdropShows = 0;
  for (int y = box.top + 1; y < box.bottom - 1; ++y) {
    for (int x = box.left + 1; x < box.right - 1; ++x) {
      const uint32_t pixel = Backdrop::at(screen, x, y);
      backdropShows += pixel == Backdrop::kTop || pixel == Backdrop::kBottom ? 1 : 0;
    }
  }
  EXPECT_EQ(backdropShows, 0) << "the box is cut through";
}

// A notice comes while the user types into another window (an address into the cast
// dialog, say): that window keeps the foreground and the keyboard, and the notice shows.
TEST_F(AdviceWindowTest, ANoticeLeavesTheKeyboardWhereTheUserTypes) {
  HWND typing = CreateWindowExW(0, L"EDIT", L"127.0.0", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 300, 300, 80, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(typing, nullptr);
  const auto pumpTyping = [&] {
    MSG msg;
    while (PeekMessageW(&msg, typing, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  };
  SetForegroundWindow(typing);
  SetFocus(typing);
  ASSERT_TRUE(quillora::testsupport::awaitTrue([&] {
    pumpTyping();
    return GetForegroundWindow() == typing && GetFocus() == typing;
  }, std::chrono::seconds(20)));

  advice(1, 0, 0, u"The QuilloraScreen has been activated.");
  for (int i = 0; i < 6; ++i) tick();
  pumpTyping();
  CAdviceBox* notice = popup(0);
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(IsWindowVisible(notice->window()));
  EXPECT_EQ(GetForegroundWindow(), typing);
  EXPECT_EQ(GetFocus(), typing);
  DestroyWindow(typing);
}

TEST_F(AdviceWindowTest, TheConfirmVeilShowsTheScreenUnderItDarkenedByHalf) {
  Backdrop page;
  ASSERT_TRUE(page.shown);
  send(advice_.window(), 2, adviceBytes(32857, 0, 0, 32854, u"Restore?"));
  auto* box = static_cast<CConfirmBox*>(popup(0));
  tickPastVeilWait();
  for (int i = 0; i < 9; ++i) tick();
  ASSERT_EQ(box->alpha(), 255);
  const RECT dialog = box->dialogRect();
  struct Case {
    const char* what;
    POINT at;
    uint32_t shown;
  };
  const Case kCases[] = {
      {"top left", {10, 10}, veilPixel(Backdrop::kTop)},
      {"bottom right", {1270, 790}, veilPixel(Backdrop::kBottom)},
      {"beside the dialog", {dialog.left - 5, dialog.bottom - 5}, veilPixel(Backdrop::kBottom)},
  };
  platform_windows::ReadPixels screen;
  quillora::testsupport::awaitTrue([&] {
    page.pump();
    return platform_windows::readScreenPixels(screen) && Backdrop::at(screen, 10, 10) != Backdrop::kTop;
  }, std::chrono::seconds(10));
  for (const Case& c : kCases) {
    EXPECT_EQ(Backdrop::at(screen, c.at.x, c.at.y), c.shown & 0xFFFFFF) << c.what;
  }
  // The dialog itself is there, opaque: its caption's colour.
  const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
  EXPECT_EQ(Backdrop::at(screen, dialog.left + 3, dialog.top + 3),
            static_cast<uint32_t>((GetRValue(caption) << 16) | (GetGValue(caption) << 8) | GetBValue(caption)));
}

// A new target or a new window veils anew what is under the box, never the box's own
// older veil darkened again.
TEST_F(AdviceWindowTest, TheVeilIsTakenAnewForANewTargetOrWindow) {
  Backdrop page;
  ASSERT_TRUE(page.shown);
  const AdviceTarget none = {nullptr, 96, 96};
  const RECT narrower = {0, 0, 1200, 800};
  struct Case {
    const char* what;
    bool modeOpens;  // the target cleared, then a mode's window as the parent
    RECT rect;
  };
  const Case kCases[] = {{"a mode opens", true, kXvfb}, {"the target moves", false, narrower}};
  for (const Case& c : kCases) {
    removeAll();
    target(kXvfb, 96);
    ASSERT_TRUE(page.awaitShown()) << c.what;
    send(advice_.window(), 2, adviceBytes(32857, 0, 0, 32854, u"Restore?"));
    auto* box = static_cast<CConfirmBox*>(popup(0));
    tickPastVeilWait();
    for (int i = 0; i < 9; ++i) tick();
    page.pump();
    if (c.modeOpens) sendInProcess(advice_.window(), kAdviceSetTarget, reinterpret_cast<WPARAM>(&none), 0);
    page.pump();
    target(c.rect, 96, c.modeOpens ? main_.window : nullptr);
    EXPECT_FALSE(IsWindowVisible(box->window()) && box->picture().bits()) << c.what << ": waits, hidden";
    for (int i = 0; i < kVeilSettle / 50; ++i) {
      Sleep(30);  // the backdrop is exposed and painted again
      page.pump();
      tick();
    }
    EXPECT_TRUE(IsWindowVisible(box->window())) << c.what;
    ASSERT_EQ(box->picture().width(), c.rect.right - c.rect.left) << c.what;
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(box->picture().row(0)), veilPixel(Backdrop::kTop)) << c.what;
  }
}

TEST_F(AdviceWindowTest, TheSplashGoesWhenAModeOpensAndDoesNotComeBack) {
  const AdviceTarget none = {nullptr, 96, 96};
  struct Case {
    const char* what;
    bool targetCleared;  // the annotation clears the target before its window is made
  };
  for (const Case c : {Case{"annotation", true}, Case{"document mode", false}}) {
    removeAll();
    target(kXvfb, 96);
    advice(0, 0, 0, u"");
    for (int i = 0; i < 20; ++i) tick();  // 1 s of its 5
    ASSERT_EQ(advice_.popups().size(), 1u) << c.what;
    ASSERT_TRUE(IsWindowVisible(popup(0)->window())) << c.what;
    if (c.targetCleared) sendInProcess(advice_.window(), kAdviceSetTarget, reinterpret_cast<WPARAM>(&none), 0);
    target(kXvfb, 96, main_.window);
    EXPECT_TRUE(advice_.popups().empty()) << c.what;
    for (int i = 0; i < 20; ++i) tick();
    target(kXvfb, 96);  // the mode closed, back to the desktop
    for (int i = 0; i < 100; ++i) tick();  // past the splash's time and its version notice
    EXPECT_TRUE(advice_.popups().empty()) << c.what;
  }
  // Asked for while a mode is open: not shown at all, the launchers still re-shown.
  target(kXvfb, 96, main_.window);
  main_.takeCommands();
  advice(0, 0, 0, u"");
  EXPECT_TRUE(advice_.popups().empty());
  EXPECT_EQ(main_.takeCommands(), (std::vector<WPARAM>{32874}));
}

TEST_F(AdviceWindowTest, TheSplashRevealsAsksForTheVersionOnceAndAClickClearsTheCover) {
  advice(0, 0, 0, u"");
  ASSERT_EQ(advice_.popups().size(), 1u);
  auto* splash = static_cast<CSplashBox*>(popup(0));
  EXPECT_TRUE(splash->hasCover());
  EXPECT_EQ(main_.takeCommands(), (std::vector<WPARAM>{32874}));
  for (int i = 0; i < 30; ++i) tick();  // 1500 ms: part of the path
  EXPECT_TRUE(platform_windows::testsupport::looksLikeReference(splash->picture().bitmap(), "splash_half.png"));
  int ticks = 30;
  while (!splash->askedForVersion() && ticks < 200) {
    tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 78);  // 3900 ms: 1100 before its end
  ASSERT_EQ(advice_.popups().size(), 2u);
  EXPECT_EQ(popup(0)->text(), u"Quillora3 \nversion 3.12.5.4363");
  click(splash, POINT{5, 5});
  const uint32_t corner = reinterpret_cast<const uint32_t*>(splash->picture().row(0))[0];
  EXPECT_NE(corner, 0xFFECF0F6u);  // the cover's colour is gone
  EXPECT_EQ(ticksUntilGone(splash), 11);
}

TEST_F(AdviceWindowTest, ANoticeAskedForDuringATickIsInsertedAfterTheWalk) {
  advice(1, 0, 0, u"Below");
  advice(3, 0, 0, u"Question");
  advice(0, 0, 0, u"");
  auto* splash = static_cast<CSplashBox*>(popup(2));
  while (!splash->askedForVersion()) {
    std::vector<int> before;
    for (CAdviceBox* box : advice_.popups()) before.push_back(box->draws());
    const std::vector<CAdviceBox*> walked = advice_.popups();
    tick();
    for (size_t i = 0; i < walked.size(); ++i) EXPECT_EQ(walked[i]->draws(), before[i] + 1) << i;
  }
  ASSERT_EQ(advice_.popups().size(), 4u);
  EXPECT_EQ(popup(1)->draws(), 0);  // the version notice, drawn from the next tick on
  EXPECT_EQ(popup(1)->text(), u"Quillora3 \nversion 3.12.5.4363");
}

// The main window tells its target at start, before or after the splash record comes
// (the advice thread makes its window after it reports ready): the splash shows either way.
TEST_F(AdviceWindowTest, TheSplashShowsWhetherTheMainWindowsTargetComesBeforeOrAfterIt) {
  const RECT monitor = {0, 0, 1280, 800};
  for (const bool targetFirst : {true, false}) {
    SCOPED_TRACE(targetFirst ? "target first" : "splash first");
    removeAll();
    if (targetFirst) target(monitor, 96);
    advice(0, 0, 0, u"");
    if (!targetFirst) target(monitor, 96);
    for (int i = 0; i < 30; ++i) tick();  // 1500 ms: part of the reveal
    ASSERT_FALSE(advice_.popups().empty());
    const HWND splash = popup(advice_.popups().size() - 1)->window();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(IsWindowVisible(splash));
    RECT shown = {};
    GetWindowRect(splash, &shown);
    EXPECT_GT(shown.right - shown.left, 1);
    EXPECT_LE(shown.right, monitor.right);
  }
}

// The bytes of the PNG resource id of this program; empty when it has none.
std::vector<uint8_t> pngResource(UINT id) {
  const HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
  if (!found) return {};
  const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
  return std::vector<uint8_t>(bytes, bytes + SizeofResource(module, found));
}

// The splash pictures are art: a change to them must be meant.
TEST(AdvicePicturesTest, TheSplashPicturesArePinned) {
  struct Case {
    UINT id;
    uint64_t hash;
  };
  const Case kCases[] = {{1042, 0xeeee55196294cdccu}, {1043, 0x448e7d824fe2eca7u}};
  for (const Case& c : kCases) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (uint8_t byte : pngResource(c.id)) hash = (hash ^ byte) * 0x100000001b3u;
    EXPECT_EQ(hash, c.hash) << c.id;
  }
  for (UINT icon : {1044u, 1045u, 1046u, 1057u}) EXPECT_FALSE(pngResource(icon).empty()) << icon;
}

TEST_F(AdviceWindowTest, AUserSplashSitsHalfwayAboveTheFirstPopupPlace) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring file = std::wstring(folder) + L"quillora_user_splash.png";
  const std::vector<uint8_t> picture = pngResource(1045);
  const HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(out, picture.data(), static_cast<DWORD>(picture.size()), &written, nullptr);
  CloseHandle(out);
  host_.replyText(CString(file.c_str()));  // also the start splash's picture: no cover then
  struct Case {
    RECT target;
    int32_t top;
  };
  const Case kCases[] = {{{0, 0, 1920, 1080}, 37}, {{0, 0, 1280, 800}, 28}};
  for (const Case& c : kCases) {
    target(c.target, 96);
    advice(0, 0, 0, u"");
    ASSERT_EQ(advice_.popups().size(), 2u);
    EXPECT_FALSE(static_cast<CSplashBox*>(popup(0))->hasCover());
    tick();
    EXPECT_EQ(popup(1)->top(), c.top);
    EXPECT_EQ(popup(1)->picture().width(), 32);
    removeAll();
  }
  DeleteFileW(file.c_str());
}

TEST(AdviceThreadTest, TheAdviceWindowLivesOnTheAdviceThreadAndTakesRecordsFromOtherThreads) {
  platform_windows::GdiplusSession gdiplus;
  host::TestHost host;
  setHost(&host);
  MemoryProfileStore store;
  CProfile profile(&store);
  {
    AdviceThread thread(makeAdviceWindow, profile);
    ASSERT_TRUE(thread.start());
    ASSERT_TRUE(quillora::testsupport::awaitTrue([] { return boardAdviceWindow() != nullptr; }));
    const HWND window = boardAdviceWindow();
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), thread.id());
    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    EXPECT_STREQ(title, L"AdviceManager");
    const std::vector<std::string> calls = host.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(),
                        "setAdviceWindow h" + std::to_string(reinterpret_cast<INT_PTR>(window))),
              calls.end());
    send(window, 1, adviceBytes(1, 0, 0, 0, u"From another thread"));
    const HWND box = FindWindowW(kAdviceBoxClass, nullptr);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(box, nullptr), thread.id());
    thread.stop();
  }
  EXPECT_EQ(boardAdviceWindow(), nullptr);
  EXPECT_EQ(FindWindowW(kAdviceBoxClass, nullptr), nullptr);
  EXPECT_EQ(host.calls().back(), "setAdviceWindow 0");
  setHost(nullptr);
}

}  // namespace
}  // namespace main

// The program's main is in SecondProcessMain_test.cpp.
int runTestProgram(int argc, char** argv) {
  if (argc > 3 && std::strcmp(argv[1], main::kFloodSwitch) == 0) {
    return main::floodFromSecondProcess(reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(argv[2]))),
                                        std::stoi(argv[3]));
  }
  if (argc > 4 && std::strcmp(argv[1], main::kTargetSwitch) == 0) {
    return main::sendTargetFromSecondProcess(reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(argv[2]))),
                                             static_cast<WPARAM>(std::stoull(argv[3])),
                                             static_cast<LPARAM>(std::stoull(argv[4])));
  }
  if (argc > 4 && std::strcmp(argv[1], main::kClickSwitch) == 0) {
    return main::postClickFromSecondProcess(reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(argv[2]))),
                                            std::stoi(argv[3]), std::stoi(argv[4]));
  }
  if (argc > 2 && std::strcmp(argv[1], main::kSenderSwitch) == 0) {
    return main::sendFromSecondProcess(reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(argv[2]))));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
