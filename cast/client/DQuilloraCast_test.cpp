// The cast dialog under Wine, owned by a client window the test plays: its layout at 96
// and 144 dpi, the "Connecting ..." cover and the mouse under it, its keys, discovery
// records sent as real WM_COPYDATA and queries received on loopback, the typed address
// read and looked up, the monitor picker and the typed-address list under the real
// mouse and keyboard, the host's icon and the language after a settings change, the
// start button's looks read from the back buffer, and the picture of a standby dialog.
#include "cast/client/DQuilloraCast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdarg>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cast/client/CCastWnd.h"
#include "cast/model/TypedServers.h"
#include "classlib/MemoryProfileStore.h"
#include "platform/net/NetTestSupport.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/input/SystemInputTestSupport.h"
#include "platform_windows/text/LanguageText.h"

namespace cast {
namespace {

using platform_windows::testsupport::pixelAt;
using quillora::net::testsupport::LoopbackAdapters;
using quillora::net::testsupport::ManualClock;
using quillora::net::testsupport::PeerSocket;
using quillora::os::SocketAddress;

// Records the window of each notify(11); query(51) gives the program icon.
class NotingHost : public host::TestHost {
 public:
  INT_PTR query(int32_t code, ...) override {
    if (code != host::kQueryAppIcon) return 0;
    va_list args;
    va_start(args, code);
    va_arg(args, int32_t);
    HICON* out = va_arg(args, HICON*);
    va_end(args);
    *out = icon;
    return 1;
  }
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  int32_t notify(int32_t code, ...) override {
    if (code == DQuilloraCast::kNotifyDiscoveryWindow) {
      va_list args;
      va_start(args, code);
      registered.push_back(va_arg(args, HWND));
      va_end(args);
      return 1;
    }
    return 0;
  }
  std::vector<HWND> registered;
};

class ScriptedSystem : public CastClientSystem {
 public:
  std::vector<quillora::cast::ClientMonitor> monitors() override { return screens; }
  uint32_t now() override { return tick; }
  std::vector<quillora::cast::ClientMonitor> screens = {{0, 0, 1920, 1080, true}};
  CString hostName() override { return CString(L"HOSTPC"); }
  uint32_t tick = 500000;
};

// A name service the test answers for: "board-pc" is 127.0.0.5, "slow" never answers
// until released, anything else has no address.
class ScriptedNames {
 public:
  quillora::cast::NameResolution::Resolve resolver() {
    return [this](const std::string& host, uint32_t* address) {
      if (host == "slow") {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return released_; });
        ++slowAnswered;
        return false;
      }
      if (host != "board-pc") return false;
      *address = 0x7F000005u;
      return true;
    };
  }
  void release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  ~ScriptedNames() { release(); }
  std::atomic<int> slowAnswered{0};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
};

std::string ui(const CString& s) { return s.toUtf8(); }

std::vector<WORD>* ownerCommands = nullptr;

LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && ownerCommands) ownerCommands->push_back(LOWORD(wParam));
  return DefWindowProcW(window, message, wParam, lParam);
}

// The client window as the dialog sees it.
class PlayedOwner : public CastDialogOwner {
 public:
  struct Target {
    SocketAddress server;
    CString typed;
    CString name;
  };
  HWND window() const override { return window_; }
  int32_t state() const override { return state_; }
  const CString& serverName() const override { return name_; }
  void setCastTarget(const SocketAddress& server, const CString& typed, const CString& name) override {
    targets.push_back({server, typed, name});
  }
  SharedInterface* host() const override { return host_; }
  CProfile& profile() const override { return *profile_; }
  CastClientSystem& system() const override { return *system_; }
  const CastDialogSettings& dialogSettings() const override { return settings; }

  HWND window_ = nullptr;
  int32_t state_ = 0;
  CString name_;
  SharedInterface* host_ = nullptr;
  CProfile* profile_ = nullptr;
  CastClientSystem* system_ = nullptr;
  CastDialogSettings settings;
  std::vector<Target> targets;
};

std::vector<uint8_t> record(uint8_t last, uint16_t port, const std::wstring& name) {
  std::vector<uint8_t> out = {127, 0, 0, last, static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8),
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, static_cast<uint8_t>(port),
                              static_cast<uint8_t>(port >> 8), 127, 0, 0, last, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const wchar_t c : name) {
    out.push_back(static_cast<uint8_t>(c));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

class DQuilloraCastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
    WNDCLASSW c{};
    c.lpfnWndProc = &ownerProc;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"CastDialogTestOwner";
    RegisterClassW(&c);
    owner.window_ = CreateWindowExW(0, L"CastDialogTestOwner", L"", WS_POPUP, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    ownerCommands = &commands;
    owner.host_ = &host;
    owner.profile_ = &profile;
    owner.system_ = &system;
    owner.settings.adapters = &adapters;
    owner.settings.discoveryPort = discoveryPeer.address().portNumber();
    owner.settings.clock = &clock;
    owner.settings.environment = &environment;
    owner.settings.resolve = names.resolver();
    profile.WriteProfileString(CString(L"Cast"), CString(L"ClntName"), CString(L"  Pupil  "));
  }
  void TearDown() override {
    closeDialog();
    ownerCommands = nullptr;
    DestroyWindow(owner.window_);
  }
  DQuilloraCast* open(bool standby) {
    dialog = DQuilloraCast::open(standby, owner, &dialog);
    EXPECT_NE(dialog, nullptr);
    dispatch();
    return dialog;
  }
  // As the client takes a dialog away (it no longer clears the pointer itself).
  void closeDialog() {
    DQuilloraCast* d = dialog;
    dialog = nullptr;
    if (d) d->closeQuietly();
    dispatch();
  }
  // The loop of the client: Enter and Esc of the dialog first, as CCastWnd offers them.
  void dispatch() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, platform_windows::testsupport::kDispatchedMessages)) {
      if (m.message == WM_KEYDOWN && (m.wParam == VK_RETURN || m.wParam == VK_ESCAPE) && dialog &&
          dialog->owns(m.hwnd)) {
        dialog->onKey(static_cast<UINT>(m.wParam));
        continue;
      }
      if (CWnd::WalkPreTranslateTree(nullptr, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  bool dispatchUntil(const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    for (;;) {
      dispatch();
      if (done()) return true;
      if (GetTickCount() - start > 20000) return false;
      Sleep(10);
    }
  }
  // Paints the dialog (its back buffer), printing the window into shot when given.
  void paint(platform_windows::CVkBitmap* shot = nullptr) {
    platform_windows::CVkBitmap printed;
    EXPECT_TRUE(platform_windows::testsupport::renderWindow(dialog->GetSafeHwnd(), shot ? *shot : printed));
  }
  void send(const std::vector<uint8_t>& bytes, DWORD size = 0) {
    COPYDATASTRUCT data{};
    data.dwData = DQuilloraCast::kDiscoveryRecord;
    data.cbData = size ? size : static_cast<DWORD>(bytes.size());
    data.lpData = const_cast<uint8_t*>(bytes.data());
    EXPECT_EQ(SendMessageW(dialog->GetSafeHwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), 1);
  }
  void mouse(UINT message, POINT at) {
    SendMessageW(dialog->GetSafeHwnd(), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                 MAKELPARAM(at.x, at.y));
  }
  void click(POINT at) {
    mouse(WM_LBUTTONDOWN, at);
    mouse(WM_LBUTTONUP, at);
    dispatch();
  }
  static POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  std::vector<std::wstring> listed() {
    std::vector<std::wstring> n;
    for (const auto& s : dialog->subnetList().servers().entries()) n.emplace_back(s.name.begin(), s.name.end());
    return n;
  }
  // The typed text, picked as the user's source.
  void typeAddress(const wchar_t* text) {
    dialog->typedList().setText(text);
    SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(DQuilloraCast::kTypedListId, 0), 0);
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> r;
    for (const std::string& c : host.calls()) {
      if (c.rfind("box", 0) == 0) r.push_back(c);
    }
    return r;
  }

  platform_windows::GdiplusSession gdiplus;
  NotingHost host;
  MemoryProfileStore store;
  CProfile profile{&store};
  ScriptedSystem system;
  ManualClock clock{1000};
  platform_windows::testsupport::TestEnvironment environment;
  ScriptedNames names;
  // This computer is 127.0.0.1; its queries go to the peer.
  LoopbackAdapters adapters{{LoopbackAdapters::unicast(0x7F000001u)}};
  PeerSocket discoveryPeer;
  std::vector<WORD> commands;
  PlayedOwner owner;
  DQuilloraCast* dialog = nullptr;
};

TEST_F(DQuilloraCastTest, LayoutAtTwoDpisWithoutTheCheckButtons) {
  for (const UINT dpi : {96u, 144u}) {
    environment.dpi = dpi;
    ASSERT_NE(open(true), nullptr);
    paint();
    const RECT content = dialog->contentRect();
    const int ox = content.left, oy = content.top;
    const int W = content.right - content.left, H = content.bottom - content.top;
    const int M = static_cast<int>(20 * dpi / 96.0), K = static_cast<int>(300 * dpi / 96.0);
    const int V = static_cast<int>(16 * dpi / 96.0), v = V / 4, T = V, B = H - V;
    const int R = dialog->screensTitle().rect.bottom - dialog->screensTitle().rect.top;
    EXPECT_GT(R, 10 * static_cast<int>(dpi) / 96) << dpi;
    const int L = T + 3 * R + 2 * v + V, h = (B - L - v) / 2, mid = (K + M + W - M) / 2;
    struct Row {
      const char* what;
      const platform_windows::CxControl& control;
      RECT expected;  // content coordinates
    } rows[] = {
        {"screens title", dialog->screensTitle(), {M, T, K, T + R}},
        {"monitor picker", dialog->screens(), {M, T + R + v, K, B - 4 * R - V}},
        {"properties title", dialog->propertiesTitle(), {M, B - 4 * R - v, K, B - 3 * R - v}},
        {"user-name title", dialog->userNameTitle(), {K + M, T, W - M, T + R}},
        {"user-name field", dialog->userNameField(), {K + M, T + R + v, W - M, T + 2 * R + v}},
        {"server heading", dialog->serverHeading(), {K + M, T + 2 * R + v + V, W - M, T + 3 * R + v + V}},
        {"discovered servers", dialog->subnetList(), {K + M, L, W - M, L + h}},
        {"typed addresses", dialog->typedList(), {K + M, B - h, W - M, B - 2 * R - V}},
        {"start button", dialog->startButton(), {mid, B - 2 * R, W - M, B}},
    };
    for (const Row& r : rows) {
      const RECT& at = r.control.rect;
      EXPECT_EQ(at.left - ox, r.expected.left) << r.what << " at " << dpi;
      EXPECT_EQ(at.top - oy, r.expected.top) << r.what << " at " << dpi;
      EXPECT_EQ(at.right - ox, r.expected.right) << r.what << " at " << dpi;
      EXPECT_EQ(at.bottom - oy, r.expected.bottom) << r.what << " at " << dpi;
    }
    // The check buttons' rows stay empty: no control there, and none with their ids.
    const RECT checks = {ox + M, oy + B - 3 * R, ox + K, oy + B};
    for (const platform_windows::CxControl* c : dialog->controls()) {
      EXPECT_TRUE(c->getId() < 3001 || c->getId() > 3003) << c->getId();
      RECT overlap;
      EXPECT_FALSE(IntersectRect(&overlap, &c->rect, &checks)) << c->getId() << " at " << dpi;
    }
    // The window: 600 x 400 at 96 dpi, scaled.
    RECT window;
    GetWindowRect(dialog->GetSafeHwnd(), &window);
    EXPECT_EQ(window.right - window.left, 600 * static_cast<int>(dpi) / 96);
    EXPECT_EQ(window.bottom - window.top, 400 * static_cast<int>(dpi) / 96);
    closeDialog();
  }
}

// Two monitors from the seam, the primary right of the origin: the placement, the
// primary's bar, the marks, and real clicks flipping the stored bits.
TEST_F(DQuilloraCastTest, MonitorPickerShowsTheSeamsMonitorsAndClicksFlipTheStoredBits) {
  system.screens = {{-1280, 0, 0, 1024, false}, {0, 0, 1920, 1080, true}};
  ASSERT_NE(open(true), nullptr);
  paint();
  CxScreens& picker = dialog->screens();
  const RECT at = picker.rect;
  const int W = at.right - at.left, H = at.bottom - at.top;
  ASSERT_EQ(picker.placed().size(), 2u);
  const quillora::cast::PickerRect left = picker.placed()[0], primary = picker.placed()[1];
  EXPECT_EQ(left.right, primary.left);  // side by side, at the same scale
  EXPECT_EQ(left.top, primary.top);
  EXPECT_GE(left.left, H / 10);  // within the margin
  EXPECT_LE(primary.right, W - H / 10);
  EXPECT_GE(primary.right, W - H / 10 - 2);
  EXPECT_EQ(picker.labelHeight(), static_cast<int>((H / 9) / std::sqrt(2.0)));
  const auto pixel = [&](int x, int y) { return pixelAt(dialog->backBuffer(), at.left + x, at.top + y); };
  const int badge = H / 8;
  const auto marks = [&](const quillora::cast::PickerRect& r) {
    std::string m;
    if (pixel(r.left + badge / 2, r.top + badge / 4) == 0x2288CCu) m += "badge";
    if (pixel((r.left + r.right) / 2, r.top + 1) == 0xEE0000u) m += "+frame";
    return m;
  };
  EXPECT_EQ(pixel((primary.left + primary.right) / 2, primary.bottom - 2), 0x404040u);  // the primary's bar
  EXPECT_EQ(marks(primary), "badge");  // chosen by default: no frame
  EXPECT_EQ(marks(left), "");

  const auto clickScreen = [&](const quillora::cast::PickerRect& r) {
    POINT p = {at.left + (r.left + r.right) / 2, at.top + (r.top + r.bottom) / 2};
    ClientToScreen(dialog->GetSafeHwnd(), &p);
    ASSERT_TRUE(platform_windows::testsupport::clickAt(p.x, p.y));
  };
  const auto stored = [&] { return profile.GetProfileInt(CString(L"Cast"), CString(L"ClntScreen"), 0); };
  clickScreen(left);
  ASSERT_TRUE(dispatchUntil([&] { return stored() == 1u; }));
  paint();
  EXPECT_EQ(marks(left), "badge+frame");
  EXPECT_EQ(marks(primary), "");  // the default mark goes
  clickScreen(primary);
  ASSERT_TRUE(dispatchUntil([&] { return stored() == 3u; }));
  paint();
  EXPECT_EQ(marks(primary), "badge+frame");
  clickScreen(left);
  clickScreen(primary);
  ASSERT_TRUE(dispatchUntil([&] { return stored() == 0u; }));
  paint();
  EXPECT_EQ(marks(primary), "badge");
  // Outside every monitor: nothing is stored.
  POINT gap = {at.left + 2, at.top + 2};
  ClientToScreen(dialog->GetSafeHwnd(), &gap);
  ASSERT_TRUE(platform_windows::testsupport::clickAt(gap.x, gap.y));
  dispatch();
  EXPECT_EQ(stored(), 0u);

  // A display change reads the seam again; four monitors halve the one-monitor label.
  system.screens.push_back({0, 1080, 1920, 2160, false});
  system.screens.push_back({-1280, 1080, 0, 2160, false});
  SendMessageW(dialog->GetSafeHwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
  paint();
  EXPECT_EQ(picker.monitors().size(), 4u);
  EXPECT_EQ(picker.labelHeight(), (H / 9) / 2);
  system.screens.resize(1);
  SendMessageW(dialog->GetSafeHwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080));
  paint();
  EXPECT_EQ(picker.labelHeight(), H / 9);
}

// Twelve remembered addresses, the real pointer and keyboard: picking, deleting,
// scrolling and the popup editor.
TEST_F(DQuilloraCastTest, TypedAddressListUnderTheRealMouseAndKeyboard) {
  using platform_windows::testsupport::clickAt;
  using platform_windows::testsupport::mouseAt;
  using platform_windows::testsupport::pressKeys;
  using platform_windows::testsupport::sendInputs;
  for (int i = 12; i >= 1; --i) {
    quillora::cast::rememberTypedServer(CString((L"10.0.0." + std::to_wstring(i)).c_str()), profile);
  }
  ASSERT_NE(open(true), nullptr);
  paint();
  CxInputSvrList& list = dialog->typedList();
  const RECT at = list.rect;
  const int R = list.rowHeight(), E = list.entryHeight(), W = at.right - at.left;
  ASSERT_GT(R, 0);
  ASSERT_GT(list.rows()->maxScroll(), 0);
  const auto screen = [&](int x, int y) {
    POINT p = {at.left + x, at.top + y};
    ClientToScreen(dialog->GetSafeHwnd(), &p);
    return p;
  };
  const auto clickList = [&](int x, int y) {
    const POINT p = screen(x, y);
    const int before = list.rows()->releases();
    ASSERT_TRUE(clickAt(p.x, p.y));
    ASSERT_TRUE(dispatchUntil([&] { return list.rows()->releases() == before + 1; }));
    dispatch();
    paint();
  };
  // The empty entry row: its grey cue centred.
  {
    int first = W, last = -1;
    for (int y = 2; y < E - 2; ++y) {
      for (int x = 2; x < W - 2; ++x) {
        const uint32_t c = pixelAt(dialog->backBuffer(), at.left + x, at.top + y);
        const uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
        if (r == g && g == b && r < 0xC0 && r > 0x40) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
    }
    ASSERT_GE(last, first) << "no cue";
    // Centred, not from the left text margin R / 2; glyph edges leave a few pixels.
    EXPECT_GT(first, R / 2 + 5);
    EXPECT_NEAR(first, W - 1 - last, 8);
  }
  // First click picks, a second one away from the end changes nothing, one at the end
  // removes.
  clickList(R, E + R + R / 2);
  EXPECT_EQ(ui(list.getText()), "10.0.0.2");
  EXPECT_EQ(dialog->selectedSource(), DQuilloraCast::kTyped);
  EXPECT_TRUE(dialog->startButton().isEnabled());
  clickList(R, E + R + R / 2);
  EXPECT_EQ(list.rows()->rows().size(), 12u);
  EXPECT_EQ(ui(list.getText()), "10.0.0.2");
  clickList(W - R, E + R + R / 2);
  EXPECT_EQ(list.rows()->rows().size(), 11u);
  EXPECT_EQ(quillora::cast::countTypedServers(profile), 11);
  EXPECT_EQ(ui(quillora::cast::getTypedServer(profile, 1)), "10.0.0.3");
  EXPECT_TRUE(list.getText().IsEmpty());
  EXPECT_EQ(dialog->selectedSource(), DQuilloraCast::kNoSource);
  EXPECT_FALSE(dialog->startButton().isEnabled());

  // The wheel steps a row per notch; a drag scrolls by what the pointer moved, picking
  // nothing.
  {
    const POINT p = screen(W / 2, E + R / 2);
    INPUT wheel = mouseAt(p.x, p.y, MOUSEEVENTF_WHEEL);
    wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
    ASSERT_TRUE(sendInputs({wheel}));
    ASSERT_TRUE(dispatchUntil([&] { return list.rows()->scroll() == R; }));
    const POINT from = screen(W / 2, E + R + R / 2), to = screen(W / 2, E + R / 2);
    const int before = list.rows()->releases();
    ASSERT_TRUE(sendInputs({mouseAt(from.x, from.y, 0), mouseAt(from.x, from.y, MOUSEEVENTF_LEFTDOWN),
                            mouseAt(to.x, to.y, 0), mouseAt(to.x, to.y, MOUSEEVENTF_LEFTUP)}));
    ASSERT_TRUE(dispatchUntil([&] { return list.rows()->releases() == before + 1; }));
    dispatch();
    // Absolute input lands within a pixel on some screen sizes.
    EXPECT_NEAR(list.rows()->scroll(), 2 * R, 1) << "scrolled on by the drag";
    EXPECT_TRUE(list.getText().IsEmpty()) << "a drag picks nothing";
  }

  // The editor: Esc brings the earlier text back, Enter keeps the typed one, a click
  // elsewhere too.
  clickList(W / 2, E / 2);
  ASSERT_TRUE(dispatchUntil([&] { return list.editorWindow() != nullptr; }));
  ASSERT_TRUE(pressKeys({'A'}));
  ASSERT_TRUE(pressKeys({'B'}));
  ASSERT_TRUE(dispatchUntil([&] { return ui(list.getText()) == "ab"; }));
  EXPECT_EQ(dialog->selectedSource(), DQuilloraCast::kTyped);
  ASSERT_TRUE(pressKeys({VK_ESCAPE}));
  ASSERT_TRUE(dispatchUntil([&] { return list.editorWindow() == nullptr; }));
  EXPECT_TRUE(list.getText().IsEmpty());
  ASSERT_NE(dialog, nullptr) << "Esc in the editor leaves the dialog open";
  clickList(W / 2, E / 2);
  ASSERT_TRUE(dispatchUntil([&] { return list.editorWindow() != nullptr; }));
  ASSERT_TRUE(pressKeys({'X'}));
  ASSERT_TRUE(pressKeys({VK_RETURN}));
  ASSERT_TRUE(dispatchUntil([&] { return list.editorWindow() == nullptr; }));
  EXPECT_EQ(ui(list.rows()->typed()), "x");
  EXPECT_EQ(ui(list.getText()), "x");
  clickList(W / 2, E / 2);
  ASSERT_TRUE(dispatchUntil([&] { return list.editorWindow() != nullptr; }));
  ASSERT_TRUE(pressKeys({'Q'}));
  ASSERT_TRUE(dispatchUntil([&] { return ui(list.getText()) == "xq" || ui(list.getText()) == "q"; }));
  const CString typed = list.getText();
  const RECT title = dialog->serverHeading().rect;
  POINT elsewhere = {title.left + 5, (title.top + title.bottom) / 2};
  ClientToScreen(dialog->GetSafeHwnd(), &elsewhere);
  ASSERT_TRUE(clickAt(elsewhere.x, elsewhere.y));
  ASSERT_TRUE(dispatchUntil([&] { return list.editorWindow() == nullptr; }));
  EXPECT_EQ(list.rows()->typed(), typed);
  EXPECT_EQ(list.getText(), typed);
}

// The host's icon on the window, and a settings change reloading the Windows language
// only while the profile follows it.
TEST_F(DQuilloraCastTest, TheHostsIconAndTheLanguageAfterASettingsChange) {
  ASSERT_NE(open(true), nullptr);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(dialog->GetSafeHwnd(), WM_GETICON, ICON_SMALL, 0)), host.icon);
  ASSERT_TRUE(platform_windows::LoadLanguage(L"DE_DE"));
  profile.WriteProfileString(CString(L"General"), CString(L"Language"), CString(L"DE_DE"));
  SendMessageW(dialog->GetSafeHwnd(), WM_SETTINGCHANGE, 0, 0);
  EXPECT_EQ(ui(platform_windows::GetText(L"SelectTool", L"Cut")), "Ausschneiden");  // a chosen language stays
  profile.WriteProfileString(CString(L"General"), CString(L"Language"), CString(L""));
  SendMessageW(dialog->GetSafeHwnd(), WM_SETTINGCHANGE, 0, 0);
  EXPECT_EQ(ui(platform_windows::GetText(L"SelectTool", L"Cut")), "Cut");  // Wine's language: English
}

TEST_F(DQuilloraCastTest, TheCoverHoldsUntilConnectedAndLetsOnlyDisconnectThrough) {
  owner.state_ = 1;
  owner.name_ = L"Room A";
  ASSERT_NE(open(false), nullptr);
  wchar_t title[100] = L"";
  GetWindowTextW(dialog->GetSafeHwnd(), title, 100);
  EXPECT_STREQ(title, L"QuilloraCast - Room A");
  paint();
  const platform_windows::CVkBitmap& buffer = dialog->backBuffer();
  const POINT name = centre(dialog->userNameField().rect);
  // The field's white under 0xC0 black.
  const uint32_t covered = pixelAt(buffer, name.x, dialog->userNameField().rect.top + 2);
  EXPECT_LT((covered >> 16) & 0xFF, 0x50u);
  // Only the start button takes the mouse: the field does not open, Disconnect goes out.
  click(name);
  EXPECT_EQ(dialog->userNameField().editBoxWindow(), nullptr);
  SendMessageW(dialog->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(name.x, name.y));
  commands.clear();
  click(centre(dialog->startButton().rect));
  EXPECT_EQ(commands, (std::vector<WORD>{CCastWnd::kDisconnect}));
  // Connected: the cover goes, the field takes the mouse again.
  owner.state_ = 2;
  paint();
  EXPECT_EQ(pixelAt(buffer, name.x, dialog->userNameField().rect.top + 2), 0xFFFFFFu);
  click(name);
  EXPECT_NE(dialog->userNameField().editBoxWindow(), nullptr);
  SendMessageW(dialog->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(DQuilloraCast::kUserNameId, 0), 0);
  EXPECT_EQ(profile.GetProfileString(CString(L"Cast"), CString(L"ClntName")), CString(L"Pupil"));

  // Closing a connected-mode dialog only removes it.
  commands.clear();
  PostMessageW(dialog->GetSafeHwnd(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(dispatchUntil([&] { return dialog == nullptr; }));
  dispatch();
  EXPECT_TRUE(commands.empty());
}

TEST_F(DQuilloraCastTest, KeysEnterStartsAndEscOnStandbyEndsTheClient) {
  ASSERT_NE(open(true), nullptr);
  typeAddress(L"127.0.0.1:5000");
  EXPECT_TRUE(dialog->startButton().isEnabled());
  SetForegroundWindow(dialog->GetSafeHwnd());
  SetFocus(dialog->GetSafeHwnd());
  ASSERT_TRUE(platform_windows::testsupport::pressKeys({VK_RETURN}));
  ASSERT_TRUE(dispatchUntil([&] { return owner.targets.size() == 1; }));
  EXPECT_EQ(owner.targets[0].server, SocketAddress::ipv4(0x7F000001u, 5000));
  EXPECT_EQ(owner.targets[0].typed, CString(L"127.0.0.1:5000"));
  closeDialog();

  // Enter while the typed field's edit is open commits it first.
  ASSERT_NE(open(true), nullptr);
  paint();
  click({dialog->typedList().rect.left + 20, dialog->typedList().rect.top + dialog->typedList().entryHeight() / 2});
  ASSERT_NE(dialog->typedList().editControl(), nullptr);
  SetForegroundWindow(dialog->typedList().editorWindow());
  SetFocus(dialog->typedList().editControl());
  SetWindowTextW(dialog->typedList().editControl(), L"localhost:6000");
  ASSERT_TRUE(platform_windows::testsupport::pressKeys({VK_RETURN}));
  ASSERT_TRUE(dispatchUntil([&] { return owner.targets.size() == 2; }));
  EXPECT_EQ(owner.targets[1].server, SocketAddress::ipv4(0x7F000001u, 6000));
  closeDialog();

  ASSERT_NE(open(true), nullptr);
  commands.clear();
  SetForegroundWindow(dialog->GetSafeHwnd());
  SetFocus(dialog->GetSafeHwnd());
  ASSERT_TRUE(platform_windows::testsupport::pressKeys({VK_ESCAPE}));
  ASSERT_TRUE(dispatchUntil([&] { return dialog == nullptr; }));
  dispatch();
  EXPECT_EQ(commands, (std::vector<WORD>{CCastWnd::kExit}));
}

TEST_F(DQuilloraCastTest, TypedAddressesAreReadAndLookedUpAwayFromTheUiThread) {
  struct Case {
    const wchar_t* typed;
    bool advice;                 // WrAddr
    uint32_t address = 0;
    uint16_t port = 0;
  } cases[] = {
      {L"192.168.1.20", false, 0xC0A80114u, 2124},
      {L"127.0.0.1:0x1F90", false, 0x7F000001u, 8080},
      {L"localhost", false, 0x7F000001u, 2124},
      {L"board-pc:8080/room", false, 0x7F000005u, 8080},
      {L":8080", true},
      {L"/x", true},
      {L"127.0.0.1:70000", true},
      {L":0", true},
      {L"nowhere", true},
  };
  for (const Case& c : cases) {
    ASSERT_NE(open(true), nullptr);
    owner.targets.clear();
    host.clearCalls();
    typeAddress(c.typed);
    dialog->connect();
    ASSERT_TRUE(dispatchUntil([&] { return !owner.targets.empty() || !boxes().empty(); })) << c.typed;
    if (c.advice) {
      EXPECT_TRUE(owner.targets.empty()) << c.typed;
      EXPECT_EQ(boxes(), (std::vector<std::string>{"box 1 0 \"Invalid or missing web address format.\" 2 4000 0"}))
          << c.typed;
    } else {
      ASSERT_EQ(owner.targets.size(), 1u) << c.typed;
      EXPECT_EQ(owner.targets[0].server, SocketAddress::ipv4(c.address, c.port)) << c.typed;
      EXPECT_EQ(owner.targets[0].typed, CString(c.typed));
      EXPECT_EQ(owner.targets[0].name, CString(c.typed));
      EXPECT_TRUE(boxes().empty()) << c.typed;
    }
    closeDialog();
  }
  // A name service silent for 3 s: the dialog stays usable, then WrAddr.
  ASSERT_NE(open(true), nullptr);
  host.clearCalls();
  typeAddress(L"slow:2124");
  dialog->connect();
  dispatch();
  EXPECT_TRUE(dialog->lookingUp());
  EXPECT_TRUE(boxes().empty());
  clock.advance(quillora::cast::NameResolution::kLimitMs);
  ASSERT_TRUE(dispatchUntil([&] { return !boxes().empty(); }));
  EXPECT_TRUE(owner.targets.empty());
  // The abandoned lookup's late answer changes nothing.
  names.release();
  ASSERT_TRUE(dispatchUntil([&] { return names.slowAnswered.load() == 1; }));
  dispatch();
  EXPECT_TRUE(owner.targets.empty());
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(DQuilloraCastTest, DiscoveredServersFromRecordsAndQueriesOnLoopback) {
  ASSERT_NE(open(true), nullptr);
  ASSERT_EQ(host.registered, (std::vector<HWND>{dialog->GetSafeHwnd()}));
  // One query at creation, one at each tick of timer 220.
  EXPECT_FALSE(discoveryPeer.receive().empty());
  SendMessageW(dialog->GetSafeHwnd(), WM_TIMER, DQuilloraCast::kDiscoveryTimer, 0);
  EXPECT_FALSE(discoveryPeer.receive().empty());
  EXPECT_TRUE(KillTimer(dialog->GetSafeHwnd(), DQuilloraCast::kDiscoveryTimer));
  SetTimer(dialog->GetSafeHwnd(), DQuilloraCast::kDiscoveryTimer, DQuilloraCast::kDiscoveryMs, nullptr);

  send(record(2, 2124, L"beta"));
  send(record(3, 2124, L"Alpha"));
  send(record(4, 2124, L"gamma"));
  send(record(1, 2124, L"This PC"));        // this computer's own server
  send(record(5, 2124, L"cut"), 33);        // shorter than the fixed part
  std::vector<uint8_t> open_ = record(6, 2124, L"open");
  open_.resize(open_.size() - 2);           // no terminator inside the block
  send(open_);
  EXPECT_EQ(listed(), (std::vector<std::wstring>{L"Alpha", L"beta", L"gamma"}));

  // A click on beta's row picks it: Connect is enabled.
  paint();
  const RECT list = dialog->subnetList().rect;
  const int R = dialog->subnetList().rowHeight();
  ASSERT_GT(R, 0);
  click({list.left + 20, list.top + R + R / 2});
  EXPECT_EQ(ui(dialog->subnetList().selectedName()), "beta");
  EXPECT_EQ(dialog->selectedSource(), DQuilloraCast::kDiscovered);
  EXPECT_TRUE(dialog->startButton().isEnabled());
  // Re-announced under a new name: it moves and stays picked.
  send(record(2, 2124, L"delta"));
  EXPECT_EQ(listed(), (std::vector<std::wstring>{L"Alpha", L"delta", L"gamma"}));
  EXPECT_EQ(ui(dialog->subnetList().selectedName()), "delta");
  // Its goodbye: the pick goes and Connect is disabled through 3101.
  send(record(2, 2124, L""));
  dispatch();
  EXPECT_EQ(listed(), (std::vector<std::wstring>{L"Alpha", L"gamma"}));
  EXPECT_FALSE(dialog->startButton().isEnabled());
  // Silent for over 6,000 ms: gone at the next query event.
  system.tick += 3000;
  send(record(3, 2124, L"Alpha"));
  system.tick += 3001;
  send(record(0, 0, L""));
  EXPECT_EQ(listed(), (std::vector<std::wstring>{L"Alpha"}));

  // Connect to the picked server: its address and name, no typed text.
  click({list.left + 20, list.top + R / 2});
  dialog->connect();
  ASSERT_EQ(owner.targets.size(), 1u);
  EXPECT_EQ(owner.targets[0].server, SocketAddress::ipv4(0x7F000003u, 2124));
  EXPECT_EQ(owner.targets[0].typed, CString());
  EXPECT_EQ(owner.targets[0].name, CString(L"Alpha"));
  closeDialog();
  EXPECT_EQ(host.registered, (std::vector<HWND>{host.registered[0], nullptr}));
}

TEST_F(DQuilloraCastTest, StartButtonLooksPerStateFromTheBackBuffer) {
  ASSERT_NE(open(true), nullptr);
  const auto back = [&] {
    paint();                  // the new state's transition starts
    environment.tick += 300;  // and has run its 200 ms
    paint();
    const RECT& r = dialog->startButton().rect;
    return pixelAt(dialog->backBuffer(), r.left + 2, r.top + 2);
  };
  EXPECT_EQ(back(), 0xCCCCCCu);  // disabled
  typeAddress(L"192.168.1.20");
  EXPECT_EQ(back(), 0x88EEFFu);  // enabled, idle
  mouse(WM_MOUSEMOVE, centre(dialog->startButton().rect));
  EXPECT_EQ(back(), 0x44DEFFu);  // hovered
  mouse(WM_LBUTTONDOWN, centre(dialog->startButton().rect));
  EXPECT_EQ(back(), 0x44DEFFu);  // pressed
  ReleaseCapture();
}

TEST_F(DQuilloraCastTest, PictureOfAStandbyDialogWithTwoMonitorsThreeServersAndTwoRememberedAddresses) {
  system.screens = {{0, 0, 1920, 1080, true}, {1920, 120, 3200, 1144, false}};
  profile.WriteProfileInt(CString(L"Cast"), CString(L"ClntScreen"), 2);
  quillora::cast::rememberTypedServer(CString(L"board-pc:8080"), profile);
  quillora::cast::rememberTypedServer(CString(L"192.168.1.20"), profile);
  ASSERT_NE(open(true), nullptr);
  send(record(2, 2124, L"Room 204 board"));
  send(record(3, 2124, L"Library"));
  send(record(4, 2124, L"Auditorium"));
  paint();
  const RECT list = dialog->subnetList().rect;
  click({list.left + 20, list.top + dialog->subnetList().rowHeight() * 3 / 2});
  // Then a remembered address: it takes the highlight and shows its delete box.
  const RECT typed = dialog->typedList().rect;
  click({typed.left + 20, typed.top + dialog->typedList().entryHeight() + dialog->typedList().rowHeight() * 3 / 2});
  EXPECT_EQ(ui(dialog->typedList().getText()), "board-pc:8080");
  EXPECT_TRUE(dialog->startButton().isEnabled());
  paint();
  environment.tick += 300;  // the start button's transition has run
  platform_windows::CVkBitmap shot;
  paint(&shot);
  EXPECT_TRUE(platform_windows::testsupport::savePng(shot, L"cast_dialog_standby.png"));
}

}  // namespace
}  // namespace cast
