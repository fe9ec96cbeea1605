// The cast client mode under Wine: the host calls, the replies as the client acts on
// them, the key window typed into with real input, the reaction to each close, the
// monitors reported, and the host's messages. The host records; the monitor list and
// the key window's tick are scripted; the servers are bare sockets on loopback, or the
// real handshake server.
#include "cast/client/CCastWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cast/client/CastClientMode.h"
#include "cast/client/DQuilloraCast.h"
#include "cast/client/DInputKey.h"
#include "cast/handshake/HandshakeServer.h"
#include "cast/model/TypedServers.h"
#include "classlib/MemoryProfileStore.h"
#include "classlib/wnd/CWnd.h"
#include "os/AwaitTestSupport.h"
#include "platform/net/NetTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/input/SystemInputTestSupport.h"
#include "platform_windows/text/LanguageText.h"

namespace cast {
namespace {

using quillora::net::testsupport::ManualClock;
using quillora::net::testsupport::PeerSocket;
using quillora::net::testsupport::TraceRecorder;
using quillora::os::SocketAddress;
using Bytes_ = std::vector<uint8_t>;

// Makes the window when asked, as a cast host does.
class WindowMakingHost : public host::TestHost {
 public:
  void setCastWindowCreator(WindowCreator creator, int32_t server, int32_t first, int32_t second) override {
    TestHost::setCastWindowCreator(creator, server, first, second);
    if (creator) made.store(creator());
    if (made.load() && onMade) onMade(made.load());
    onMade = nullptr;
  }
  // The state reports, in order.
  std::vector<std::string> reports() const {
    std::vector<std::string> r;
    for (const std::string& c : calls()) {
      if (c.rfind("cast 5", 0) == 0) r.push_back(c.substr(11));
    }
    return r;
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> r;
    for (const std::string& c : calls()) {
      if (c.rfind("box", 0) == 0) r.push_back(c);
    }
    return r;
  }
  std::atomic<HWND> made{nullptr};
  std::function<void(HWND)> onMade;  // the UI thread, once the window is made
};

class ScriptedSystem : public CastClientSystem {
 public:
  std::vector<quillora::cast::ClientMonitor> monitors() override { return list; }
  uint32_t now() override { return tick; }
  CString hostName() override { return CString(L"HOSTPC"); }
  int openSession(quillora::cast::CastClientLink& link, const SocketAddress& server,
                  const std::string& hello) override {
    return failOpen ? 0 : CastClientSystem::openSession(link, server, hello);
  }
  std::vector<quillora::cast::ClientMonitor> list{{0, 0, 1920, 1080, true}};
  uint32_t tick = 100000;
  bool failOpen = false;
};

// A cast server played by the test: it takes the hello and answers by hand.
class ScriptedServer {
 public:
  SocketAddress address() const { return SocketAddress::loopback(socket.address().portNumber()); }
  Bytes_ take(uint32_t waitMs = quillora::net::testsupport::kPatienceMs) {
    for (;;) {
      SocketAddress from;
      Bytes_ d = socket.receive(&from, waitMs);
      if (!d.empty()) client = from;
      if (d.empty() || d[0] != 0xE0) return d;  // keep-alives are skipped
    }
  }
  void reply(const std::string& text) {
    Bytes_ b{0x81};
    b.insert(b.end(), text.begin(), text.end());
    socket.send(client, b);
  }
  void send(Bytes_ bytes) { socket.send(client, bytes); }

  PeerSocket socket;
  SocketAddress client;
};

std::string text(const Bytes_& d) { return std::string(d.begin(), d.end()); }
std::string ui(const CString& s) { return s.toUtf8(); }
std::string advice(const wchar_t* key) {
  return "box 1 0 \"" + platform_windows::GetText(L"Cast", key).toUtf8() + "\" 2 4000 0";
}

class CastClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
    parts.host = &host;
    parts.profile = &profile;
    parts.system = &system;
    parts.clock = &clock;
    parts.waitMs = 20;
    // The standby dialog's discovery queries stay on loopback.
    parts.dialog.adapters = &adapters;
    parts.dialog.discoveryPort = discoveryPeer.address().portNumber();
    profile.WriteProfileString(CString(L"Cast"), CString(L"ClntName"), CString(L"Pupil"));
  }
  void TearDown() override {
    client.reset();
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  void start() {
    client = std::make_unique<CCastWnd>(parts);
    ASSERT_TRUE(client->start());
    pump();
  }
  // The mode's own loop step, for what is queued now.
  void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        quit = true;
        continue;
      }
      if (client && client->preTranslate(m)) continue;
      if (CWnd::WalkPreTranslateTree(nullptr, &m)) continue;
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  template <typename Done>
  bool pumpUntil(Done done) {
    const DWORD start = GetTickCount();
    for (;;) {
      pump();
      if (done()) return true;
      if (GetTickCount() - start > 20000) return false;
      Sleep(10);
    }
  }
  // Connects to the scripted server and takes the hello.
  Bytes_ connect(const CString& typed = CString()) {
    client->setCastTarget(server.address(), typed);
    EXPECT_TRUE(pumpUntil([&] { return client->state() == 1; }));
    // An earlier session's last words (its answer to a close) come first.
    for (;;) {
      Bytes_ d = server.take();
      if (d.empty() || d[0] == 0x80) return d;
    }
  }
  // A key window opened by the server's reply.
  DInputKey* demandKey(const std::string& reply) {
    server.reply(reply);
    EXPECT_TRUE(pumpUntil([&] { return client->keyWindow() != nullptr; }));
    return client->keyWindow();
  }
  void type(const std::wstring& keys) {
    std::vector<INPUT> inputs;
    for (const wchar_t c : keys) {
      INPUT in = {};
      in.type = INPUT_KEYBOARD;
      in.ki.wScan = c;
      in.ki.dwFlags = KEYEVENTF_UNICODE;
      inputs.push_back(in);
      in.ki.dwFlags |= KEYEVENTF_KEYUP;
      inputs.push_back(in);
    }
    ASSERT_TRUE(platform_windows::testsupport::sendInputs(inputs));
  }
  void press(WORD key) { ASSERT_TRUE(platform_windows::testsupport::pressKeys({key})); }
  std::string prompt() { return ui(client->keyWindow()->prompt().getText()); }

  WindowMakingHost host;
  MemoryProfileStore store;
  CProfile profile{&store};
  ScriptedSystem system;
  ManualClock clock{5000};
  CastClientParts parts;
  ScriptedServer server;
  quillora::net::testsupport::LoopbackAdapters adapters{
      {quillora::net::testsupport::LoopbackAdapters::unicast(0x7F000001u)}};
  PeerSocket discoveryPeer;
  std::unique_ptr<CCastWnd> client;
  bool quit = false;
};

TEST_F(CastClientTest, AFullSessionWithTheKeyTypedIntoTheKeyWindow) {
  platform_windows::GdiplusSession gdiplus;
  start();
  ASSERT_NE(client->window(), nullptr);
  EXPECT_EQ(client->state(), 0);
  ASSERT_NE(client->dialog(), nullptr);
  EXPECT_TRUE(client->dialog()->standby());

  const CString typed(("127.0.0.1:" + std::to_string(server.address().portNumber())).c_str());
  EXPECT_EQ(text(connect(typed)), "\x80NAME=Pupil");
  EXPECT_EQ(client->dialog(), nullptr);  // the standby dialog goes with the start

  DInputKey* key = demandKey("NAME=Room A\nCONNECTION_KEY=true\nTIMEOUT=0x14");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(client->countdownSeconds(), 20);
  EXPECT_EQ(prompt(), "Enter the connection-key displayed on the QuilloraScreen. 20");
  EXPECT_FALSE(key->okButton().isEnabled());

  // The field opens for typing at the first paint; the typing goes to it.
  ASSERT_TRUE(pumpUntil([&] { return key->keyField().editControl() != nullptr; }));
  SetForegroundWindow(key->keyField().editBoxWindow());
  SetFocus(key->keyField().editControl());
  type(L" ab12-cd34 ");
  ASSERT_TRUE(pumpUntil([&] { return ui(key->keyField().getText()) == " ab12-cd34 "; }));
  EXPECT_TRUE(key->okButton().isEnabled());
  pump();
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(platform_windows::testsupport::renderWindow(key->GetSafeHwnd(), shot));
  EXPECT_TRUE(platform_windows::testsupport::savePng(shot, L"cast_key_window.png"));

  press(VK_RETURN);
  Bytes_ sent;
  ASSERT_TRUE(pumpUntil([&] {
    sent = server.take(10);
    return !sent.empty();
  }));
  EXPECT_EQ(text(sent),
            "\x82"
            "CONNECTION_KEY=AB12CD34");
  EXPECT_TRUE(pumpUntil([&] { return client->keyWindow() == nullptr; }));
  EXPECT_EQ(quillora::cast::countTypedServers(profile), 0);  // not before acceptance

  server.send({0x8F});
  ASSERT_TRUE(pumpUntil([&] { return client->state() == 2; }));
  EXPECT_EQ(quillora::cast::getTypedServer(profile, 0), typed);

  // The connected-mode dialog on the host's right click, titled with the server's name.
  PostMessageW(client->window(), CCastWnd::kCastMessage, CCastWnd::kRightClick, 1);
  pump();
  EXPECT_EQ(client->dialog(), nullptr);
  PostMessageW(client->window(), CCastWnd::kCastMessage, CCastWnd::kRightClick, 0);
  ASSERT_TRUE(pumpUntil([&] { return client->dialog() != nullptr; }));
  EXPECT_FALSE(client->dialog()->standby());
  wchar_t title[100] = L"";
  GetWindowTextW(client->dialog()->GetSafeHwnd(), title, 100);
  EXPECT_STREQ(title, L"QuilloraCast - Room A");

  server.send({0xF1});  // the server ends the accepted session: the client ends
  ASSERT_TRUE(pumpUntil([&] { return quit; }));
  EXPECT_EQ(client->window(), nullptr);
  EXPECT_EQ(host.reports(), (std::vector<std::string>{"1 0", "2 0", "3 1 (960,540)", "0 0"}));
  EXPECT_TRUE(host.boxes().empty());
}

// Closing the standby dialog from its caption ends the client; the dialog is over the
// board's top-most windows.
TEST_F(CastClientTest, TheStandbyDialogClosedFromItsCaptionEndsTheClient) {
  start();
  ASSERT_NE(client->dialog(), nullptr);
  const HWND dialog = client->dialog()->GetSafeHwnd();
  EXPECT_NE(GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // The drawn caption's buttons answer HTOBJECT; the close button is the strip's end.
  RECT area = {};
  GetClientRect(dialog, &area);
  POINT corner = {area.right, area.top};
  ClientToScreen(dialog, &corner);
  const int y = corner.y + GetSystemMetrics(SM_CYCAPTION) / 2;
  const auto hit = [&](int at) {
    return SendMessageW(dialog, WM_NCHITTEST, 0, MAKELPARAM(static_cast<int16_t>(at), static_cast<int16_t>(y)));
  };
  int x = corner.x - 1;
  while (x > corner.x - 200 && hit(x) != HTOBJECT) --x;
  ASSERT_EQ(hit(x), HTOBJECT) << "no close button on the caption";
  ASSERT_TRUE(platform_windows::testsupport::clickAt(x - 8, y));
  ASSERT_TRUE(pumpUntil([&] { return quit; }));
  EXPECT_EQ(client->window(), nullptr);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(CastClientTest, EveryReplyRunsAgainAndANoKeyReplyIsAnsweredWithOneByte) {
  start();
  connect();
  DInputKey* first = demandKey("NAME=Room A\nCONNECTION_KEY=TRUE\nTIMEOUT=0x14");
  ASSERT_NE(first, nullptr);
  // A second demand: a new window, counting from that reply's time-out (none: 10).
  const HWND firstWindow = first->GetSafeHwnd();
  server.reply("CONNECTION_KEY=1");
  ASSERT_TRUE(pumpUntil([&] { return client->keyWindow() && !IsWindow(firstWindow); }));
  EXPECT_EQ(prompt(), "Enter the connection-key displayed on the QuilloraScreen. 10");
  EXPECT_EQ(ui(client->serverName()), "Room A");  // kept: the reply had no name
  for (const char* noKey : {"CONNECTION_KEY=yes", "CONNECTION_KEY=0", "NAME=B"}) {
    server.reply(noKey);
    EXPECT_EQ(server.take(), Bytes_{0x82}) << noKey;
  }
  EXPECT_TRUE(pumpUntil([&] { return ui(client->serverName()) == "B"; }));  // the answer went first
  server.reply("CONNECTION_KEY=TRUE\nTIMEOUT=99999");
  ASSERT_TRUE(pumpUntil([&] { return client->countdownSeconds() == 120; }));
}

TEST_F(CastClientTest, TheCountdownRunsOutIntoStandbyAndEscAbandonsTheAttempt) {
  start();
  connect();
  DInputKey* key = demandKey("CONNECTION_KEY=TRUE\nTIMEOUT=14");
  ASSERT_NE(key, nullptr);
  const HWND window = key->GetSafeHwnd();
  for (int shown = 14; shown >= 0; --shown) {
    EXPECT_EQ(prompt(), "Enter the connection-key displayed on the QuilloraScreen. " + std::to_string(shown));
    system.tick += 1000;
    SendMessageW(window, WM_TIMER, DInputKey::kCountdownTimer, 0);
  }
  ASSERT_TRUE(pumpUntil([&] { return !IsWindow(window); }));
  EXPECT_EQ(server.take(), Bytes_{0xF1});  // the session is stopped
  ASSERT_TRUE(pumpUntil([&] { return client->state() == 0 && client->dialog() != nullptr; }));
  EXPECT_TRUE(client->dialog()->standby());

  // An empty key sends nothing and leaves OK off.
  connect();
  key = demandKey("CONNECTION_KEY=TRUE");
  SendMessageW(key->GetSafeHwnd(), WM_COMMAND, DInputKey::kOkId, 0);
  EXPECT_TRUE(server.take(200).empty());
  EXPECT_FALSE(key->okButton().isEnabled());

  // Esc, typed: the session stops and the client stands by.
  ASSERT_TRUE(pumpUntil([&] { return key->keyField().editControl() != nullptr; }));
  SetForegroundWindow(key->keyField().editBoxWindow());
  SetFocus(key->keyField().editControl());
  press(VK_ESCAPE);
  Bytes_ stop;
  ASSERT_TRUE(pumpUntil([&] {
    stop = server.take(10);
    return !stop.empty();
  }));
  EXPECT_EQ(stop, Bytes_{0xF1});
  ASSERT_TRUE(pumpUntil([&] { return client->state() == 0 && client->keyWindow() == nullptr && client->dialog(); }));
  EXPECT_TRUE(host.boxes().empty());  // a local close shows nothing
  EXPECT_EQ(host.reports(), (std::vector<std::string>{"1 0", "2 0", "0 0", "1 0", "2 0", "0 0", "1 0"}));
}

TEST_F(CastClientTest, EachCloseBeforeAcceptanceIsAnsweredByItsNoticeAndStandby) {
  start();
  struct Case {
    uint8_t header;
    const wchar_t* notice;  // null: none
  };
  const Case cases[] = {{0xF1, nullptr}, {0xF3, L"ConEr2"}, {0xF0, L"ConEr1"}, {0xF2, L"ConEr1"}, {0xF7, L"ConEr1"}};
  for (const Case& c : cases) {
    host.clearCalls();
    connect(CString(L"typed"));
    server.send({c.header});
    ASSERT_TRUE(pumpUntil([&] { return client->state() == 0 && client->dialog() != nullptr; })) << int{c.header};
    EXPECT_TRUE(client->dialog()->standby());
    const std::vector<std::string> boxes = host.boxes();
    if (c.notice) {
      EXPECT_EQ(boxes, std::vector<std::string>{advice(c.notice)}) << int{c.header};
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
  EXPECT_EQ(quillora::cast::countTypedServers(profile), 0);
  // A connect the system refuses (no socket) is a failed connection too.
  host.clearCalls();
  system.failOpen = true;
  client->setCastTarget(server.address(), CString());
  ASSERT_TRUE(pumpUntil([&] { return host.reports().size() == 3 && client->dialog() != nullptr; }));
  EXPECT_EQ(host.reports(), (std::vector<std::string>{"2 0", "0 0", "1 0"}));
  EXPECT_EQ(host.boxes(), std::vector<std::string>{advice(L"ConEr1")});
  EXPECT_EQ(client->state(), 0);
}

TEST_F(CastClientTest, AfterAcceptanceSilenceStandsByAndTheChosenMonitorsAreReported) {
  TraceRecorder traces;
  // Three monitors, the primary in the middle: nothing stored gives its centre.
  system.list = {{-1280, 0, 0, 1024, false}, {0, 0, 1920, 1080, true}, {1920, 0, 3200, 1024, false}};
  start();
  connect();
  server.send({0x8F});
  ASSERT_TRUE(pumpUntil([&] { return client->state() == 2; }));
  EXPECT_EQ(host.reports().back(), "3 1 (960,540)");
  // The server falls silent: the session times out and the client stands by anew.
  ASSERT_TRUE(pumpUntil([&] {
    clock.advance(1000);
    return client->state() == 0 && client->dialog() != nullptr;
  }));
  EXPECT_TRUE(client->dialog()->standby());
  EXPECT_TRUE(host.boxes().empty());

  // Nine chosen monitors: the host has room for eight centres; the ninth is traced.
  system.list.clear();
  for (int32_t i = 0; i < 9; ++i) system.list.push_back({i * 100, 0, i * 100 + 100, 50, i == 4});
  profile.WriteProfileInt(CString(L"Cast"), CString(L"ClntScreen"), 0x1FF);
  connect();
  server.send({0x8F});
  ASSERT_TRUE(pumpUntil([&] { return client->state() == 2; }));
  EXPECT_EQ(host.reports().back(), "3 8 (50,25) (150,25) (250,25) (350,25) (450,25) (550,25) (650,25) (750,25)");
  int traced = 0;
  for (const std::string& line : traces.lines()) {
    if (line.find("chosen monitors not reported") != std::string::npos) ++traced;
  }
  EXPECT_EQ(traced, 1);
}

// Records the commands sent to windows of this thread.
std::vector<std::pair<HWND, WORD>>* sentCommands = nullptr;
LRESULT CALLBACK recordSent(int code, WPARAM wParam, LPARAM lParam) {
  const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && m->message == WM_COMMAND && sentCommands)
    sentCommands->push_back({m->hwnd, LOWORD(m->wParam)});
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(CastClientTest, TheHostsMessagesReloadTheLanguageAndBringTheWindowsBack) {
  start();
  connect();
  PostMessageW(client->window(), CCastWnd::kCastMessage, CCastWnd::kRightClick, 0);
  ASSERT_TRUE(pumpUntil([&] { return client->dialog() != nullptr; }));  // none was open: connected mode
  EXPECT_FALSE(client->dialog()->standby());
  DInputKey* key = demandKey("CONNECTION_KEY=TRUE");
  ASSERT_NE(key, nullptr);

  std::vector<std::pair<HWND, WORD>> sent;
  sentCommands = &sent;
  const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &recordSent, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  SendMessageW(client->window(), CCastWnd::kHostCommand, CCastWnd::kReloadLanguage, 0);  // not the reload
  SendMessageW(client->window(), CCastWnd::kHostCommand, CCastWnd::kReloadLanguage, 1);
  UnhookWindowsHookEx(hook);
  sentCommands = nullptr;
  const std::vector<std::pair<HWND, WORD>> expected{{client->dialog()->GetSafeHwnd(), CCastWnd::kUpdateTexts},
                                                    {key->GetSafeHwnd(), CCastWnd::kUpdateTexts}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(prompt(), "Enter the connection-key displayed on the QuilloraScreen. 10");

  // Disconnect while connecting: the dialog and the key window go, the client stands by.
  PostMessageW(client->window(), WM_COMMAND, CCastWnd::kDisconnect, 0);
  ASSERT_TRUE(pumpUntil([&] { return client->state() == 0 && client->dialog() && client->dialog()->standby(); }));
  EXPECT_EQ(client->keyWindow(), nullptr);
  EXPECT_EQ(server.take(), Bytes_{0xF1});
}

TEST_F(CastClientTest, WithTheRealServerTheTypedKeyIsAcceptedAndTheModeEndsWithIt) {
  class FixedKeys : public quillora::cast::KeySource {
   public:
    bool fill(uint8_t* out, size_t count) override {
      for (size_t i = 0; i < count; ++i) out[i] = 10;  // "CCCCCCCC"
      return true;
    }
  } keys;
  class Recording : public quillora::cast::HandshakeServer::Listener {
   public:
    void keyWindowChanged(bool shown, std::string) override { waiting.store(shown); }
    void userConnected(std::string name) override {
      std::lock_guard<std::mutex> lock(mutex_);
      connected_ = name;
    }
    void userRefused(std::string) override {}
    std::string connected() {
      std::lock_guard<std::mutex> lock(mutex_);
      return connected_;
    }
    std::atomic<bool> waiting{false};

   private:
    std::mutex mutex_;
    std::string connected_;
  } listener;
  ManualClock serverClock{5000};
  quillora::cast::HandshakeServer::Settings s;
  s.mdp.clock = &serverClock;
  s.mdp.waitMs = 20;
  s.mdp.local = SocketAddress::loopback(0);
  s.name = "Board";
  s.keys = &keys;
  s.listener = &listener;
  quillora::cast::HandshakeServer board(s);
  ASSERT_EQ(board.start(), 1);
  SocketAddress at;
  ASSERT_TRUE(board.localAddress(at));

  // The whole mode, as xCast runs it: the host makes the window and the dialog's start
  // names the server; a user types the key shown on the board; the board then ends.
  host.onMade = [&](HWND window) {
    auto* mode = reinterpret_cast<CCastWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (mode) mode->setCastTarget(SocketAddress::loopback(at.portNumber()), CString(L"board-pc"));
  };
  const DWORD uiThread = GetCurrentThreadId();
  std::thread user([&] {
    // The key window's field is open for typing.
    const bool typing = quillora::testsupport::awaitTrue([&] {
      GUITHREADINFO g{};
      g.cbSize = sizeof g;
      wchar_t name[16] = L"";
      return listener.waiting.load() && GetGUIThreadInfo(uiThread, &g) && g.hwndFocus &&
             GetClassNameW(g.hwndFocus, name, 16) && _wcsicmp(name, L"Edit") == 0;
    });
    if (typing) {
      type(L"cccc-cccc");
      press(VK_RETURN);
    }
    if (!typing || !quillora::testsupport::awaitTrue([&] { return board.countAccepted() == 1; })) {
      ADD_FAILURE() << "the key was not typed or not accepted";
      PostMessageW(host.made.load(), WM_COMMAND, CCastWnd::kExit, 0);  // the mode must still end
      return;
    }
    board.stop();
  });
  const int32_t result = runCastClient(parts);
  user.join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(listener.connected(), "Pupil");
  // State 3 twice: at the accept, and again with the server and its session token.
  EXPECT_EQ(host.reports(), (std::vector<std::string>{"1 0", "2 0", "3 1 (960,540)", "3 1 (960,540)", "0 0"}));
  EXPECT_EQ(quillora::cast::getTypedServer(profile, 0), CString(L"board-pc"));
  const std::vector<std::string> calls = host.calls();
  EXPECT_EQ(calls.back(), "setCastWindowCreator null 0 0 0");
}

}  // namespace
}  // namespace cast
