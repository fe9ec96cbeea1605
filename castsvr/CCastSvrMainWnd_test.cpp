// The cast server mode under Wine: the host calls, its window and key window, the
// display it covers, the LAN announcement, and the end. The host records; the display
// list and the fade's tick are scripted; clients and the discovery listener are bare
// sockets on loopback.
#include "castsvr/CCastSvrMainWnd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "castsvr/CastServerMode.h"
#include "castsvr/KeyFade.h"
#include "classlib/MemoryProfileStore.h"
#include "platform/net/DiscoveryPacket.h"
#include "platform/net/NetTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"

namespace castsvr {
namespace {

using quillora::net::DiscoveryPacket;
using quillora::net::testsupport::LoopbackAdapters;
using quillora::net::testsupport::ManualClock;
using quillora::net::testsupport::PeerSocket;
using quillora::net::testsupport::TraceRecorder;
using Bytes_ = std::vector<uint8_t>;
using platform_windows::GetText;
using platform_windows::LoadLanguage;

// Makes the window when asked, as a cast host does, and can close it straight away.
class WindowMakingHost : public host::TestHost {
 public:
  // The base class records the call first, so the request stands in the record before anything the
  // creator causes. The creator then runs inside this call, which means start() can have its
  // window as soon as the host returns. The call with a null creator, made when the mode ends,
  // makes nothing.
  void setCastWindowCreator(WindowCreator creator, int32_t server, int32_t first, int32_t second) override {
    TestHost::setCastWindowCreator(creator, server, first, second);
    if (creator && makesWindow) {
      made = creator();
      // Posted, not sent: the close waits in the queue until the mode pumps messages, so start()
      // finishes on a living window and its host calls come before those of the end. Sent here,
      // the window would be gone before start() had used it.
      if (made && closesAtOnce) PostMessageW(made, WM_CLOSE, 0, 0);
    }
  }
  bool makesWindow = true;
  bool closesAtOnce = false;
  HWND made = nullptr;
};

class ScriptedSystem : public CastServerSystem {
 public:
  std::vector<Monitor> monitors() override { return list; }
  uint32_t now() override { return tick; }
  // Records the call and still passes it to the real function, because the key window test reads
  // the composed window back from the screen.
  BOOL updateLayeredWindow(HWND window, POINT position, SIZE size, HDC source, BYTE opacity) override {
    updates.push_back({position, size, opacity});
    return CastServerSystem::updateLayeredWindow(window, position, size, source, opacity);
  }
  std::string hostName() override { return "HOSTPC"; }

  struct Update {
    POINT position;
    SIZE size;
    BYTE opacity;
  };
  // Edges, not sizes: left, top, right, bottom, then whether it is the primary display. A display
  // of 1024 x 768 to the right of this one is 1280, 0, 2304, 768.
  std::vector<Monitor> list{{0, 0, 1280, 800, true}};
  uint32_t tick = 100000;
  std::vector<Update> updates;
};

// Reads the loaded language's table, so LoadLanguage in SetUp must have succeeded before a test
// compares texts.
std::string text(const wchar_t* section, const wchar_t* key) { return GetText(section, key).toUtf8(); }
std::string box(const std::string& shown, int kind) {
  return "box 1 0 \"" + shown + "\" " + std::to_string(kind) + " 0 0";
}

// Handles what is queued and returns without waiting. PM_REMOVE takes WM_QUIT out of the queue, so
// it is posted again, and the return must follow at once: another turn of the loop would fetch the
// same quit for ever.
void pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(0);  // left for the caller to see
      return;
    }
    DispatchMessageW(&m);
  }
}
// Waits for something that needs this thread's messages, such as the window messages the receive
// thread posts. The condition is tested after each pump, at least once, and false comes back after
// about 20 seconds of real time, whatever the scripted tick says.
template <typename Done>
bool pumpUntil(Done done) {
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
  // it gives 512.
  const DWORD start = GetTickCount();
  for (;;) {
    pump();
    if (done()) return true;
    if (GetTickCount() - start > 20000) return false;
    Sleep(10);
  }
}

class CastServerTest : public ::testing::Test {
 protected:
  // The parts point at members of the fixture, which outlive any server a test body makes as a
  // local. The listener's own port becomes the discovery port, so the announcements arrive at its
  // socket.
  void SetUp() override {
    ASSERT_TRUE(LoadLanguage(L"EN_US"));
    parts.host = &host;
    parts.profile = &profile;
    parts.system = &system;
    parts.clock = &clock;
    // Port 0 sends the server to the profile's Cast\SvrPort, which is written below; a test that
    // sets another port here bypasses the profile.
    parts.local = os::SocketAddress::loopback(0);
    parts.discovery.port = listener.address().portNumber();
    parts.discovery.adapters = &adapters;
    parts.discovery.clock = &clock;
    profile.WriteProfileString(CString(L"Cast"), CString(L"SvrName"), CString(L"Board"));
    // A port free on this machine, not the product's own: a board running beside the
    // tests may hold that one.
    PeerSocket probe(0x7F000001u);
    // The probe holds the port only until SetUp returns, so the server made in the test body can
    // bind it.
    profile.WriteProfileInt(CString(L"Cast"), CString(L"SvrPort"), probe.address().portNumber());
  }
  // The next announcement's payload and name, or false.
  bool nextAnnouncement(Bytes_& payload, std::string& name, uint32_t waitMs = 3000) {
    // Packets of other kinds are skipped, and each one starts the wait anew. An empty datagram
    // means that nothing came within waitMs.
    for (;;) {
      Bytes_ d = listener.receive(nullptr, waitMs);
      if (d.empty()) return false;
      if (DiscoveryPacket::classify(d.data(), static_cast<int32_t>(d.size())) != DiscoveryPacket::Kind::kAnnounce) {
        continue;
      }
      // The body goes into a zeroed buffer of the full receive size, and the reader is given that
      // size, not the packet's: whatever it reads behind the packet is zero.
      std::vector<uint8_t> body(DiscoveryPacket::kReceiveBuffer, 0);
      std::copy(d.begin() + DiscoveryPacket::kBodyOffset, d.end(), body.begin());
      DiscoveryPacket::Announcement a;
      if (!DiscoveryPacket::readAnnouncement(body.data(), static_cast<int32_t>(body.size()), a)) return false;
      payload.assign(static_cast<const uint8_t*>(a.payload), static_cast<const uint8_t*>(a.payload) + a.payloadLength);
      name = os::utf16ToUtf8(DiscoveryPacket::nameOf(a));
      return true;
    }
  }
  // Plays the discovery side reporting a packet to the window. Bytes 18 and 19 hold the port, low
  // byte first: 2123 is 0x084B, so 4B then 08. The buffer has at least 40 bytes even when a
  // smaller size is declared, so the port bytes always fit. The window answers 1 also for a record
  // it ignores.
  void sendDiscoveryEvent(HWND window, DWORD size, uint16_t port) {
    std::vector<uint8_t> record(std::max<DWORD>(size, 40), 0);
    record[18] = static_cast<uint8_t>(port);
    record[19] = static_cast<uint8_t>(port >> 8);
    COPYDATASTRUCT cds{1, size, record.data()};
    EXPECT_EQ(SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
  }

  // The order of the members matters: profile takes the address of store, and members are built
  // from top to bottom and destroyed in reverse.
  WindowMakingHost host;
  MemoryProfileStore store;
  CProfile profile{&store};
  ScriptedSystem system;
  ManualClock clock{5000};
  PeerSocket listener;
  LoopbackAdapters adapters{{LoopbackAdapters::unicast(0x7F000001u)}};
  CastServerParts parts;
};

TEST_F(CastServerTest, TheModeTellsTheHostInOrderAndEndsWhenItsWindowGoes) {
  // runCastServer returns only when the window is gone, so without this close the test would hang.
  host.closesAtOnce = true;
  EXPECT_EQ(runCastServer(7, parts), 1);
  // After the creator come the server flag, whether the MDP server receives (0 when its port is
  // taken) and the mode argument, here 7. The end takes the creator back with null and zeros, then
  // repeats cast 3.
  EXPECT_EQ(host.calls(), (std::vector<std::string>{
                              "setCastWindowCreator creator 1 1 7",
                              "cast 3",
                              "notify 11",
                              box(text(L"Screen", L"SvrOn"), 1),
                              box(text(L"Screen", L"SvrOff"), 1),
                              "setCastWindowCreator null 1 0 0",
                              "cast 3",
                          }));
  // Pins the wording itself: the boxes above compare the table with itself and would match even if
  // both texts were empty.
  EXPECT_EQ(text(L"Screen", L"SvrOn"), "The QuilloraScreen has been activated.");
}

TEST_F(CastServerTest, WithoutAWindowTheModeStopsItsServerAndReturns0) {
  host.makesWindow = false;
  TraceRecorder traces;
  {
    // The inner block destroys this server before runCastServer makes its own on the same profile
    // port.
    CCastSvrMainWnd server(0, parts);
    EXPECT_FALSE(server.start());
    EXPECT_FALSE(server.server().isStarted());
  }
  EXPECT_EQ(runCastServer(0, parts), 0);
  const std::vector<std::string> lines = traces.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "E CastSvr: creating fail"), lines.end());
  // One entry for each attempt and nothing more: a failed start sends no cast, no notification and
  // no box, and does not take the creator back.
  EXPECT_EQ(host.calls(), (std::vector<std::string>{"setCastWindowCreator creator 1 1 0",
                                                    "setCastWindowCreator creator 1 1 0"}));
}

TEST_F(CastServerTest, TheWindowIsAnInvisibleTopmostPopupOverTheDisplay) {
  CCastSvrMainWnd server(1, parts);
  ASSERT_TRUE(server.start());
  HWND w = server.window();
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  EXPECT_STREQ(name, L"Quillora 3.0 : Screen");
  GetWindowTextW(w, name, 64);
  EXPECT_STREQ(name, L"QuilloraCast Server");
  EXPECT_EQ(GetWindowLongW(w, GWL_STYLE) & (WS_POPUP | WS_CHILD | WS_CAPTION), WS_POPUP);
  EXPECT_EQ(GetWindowLongW(w, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  // GetWindowRgn copies into an existing region, so one is made first. NULLREGION says that a
  // region is set and is empty; a window with no region at all would give ERROR. That is how the
  // window can span the display and still show nothing.
  HRGN region = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(GetWindowRgn(w, region), NULLREGION);
  DeleteObject(region);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.right - r.left, 1280);
  DestroyWindow(w);
}

TEST_F(CastServerTest, TheWindowCoversTheChosenDisplayAndMovesWhenTheChoiceChanges) {
  const Monitor primary{0, 0, 1280, 800, true};
  const Monitor second{1280, 0, 2304, 768, false};
  const Monitor left{-1024, 0, 0, 768, false};
  auto rect = [](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return std::vector<LONG>{r.left, r.top, r.right, r.bottom};
  };
  system.list = {primary, second};
  {
    CCastSvrMainWnd server(0, parts);
    ASSERT_TRUE(server.start());
    EXPECT_EQ(rect(server.window()), (std::vector<LONG>{0, 0, 1, 1}));  // no argument: stays
    DestroyWindow(server.window());
  }
  CCastSvrMainWnd server(1, parts);
  ASSERT_TRUE(server.start());
  HWND w = server.window();
  // With argument 1 and no SvrDisplay in the profile, the window takes the display that is not the
  // primary one. With a single display it takes that one, as the test above shows.
  EXPECT_EQ(rect(w), (std::vector<LONG>{1280, 0, 2304, 768}));

  // SvrDisplay counts from 1, so 1 is the first entry of the list. The window reads the profile
  // again when the settings message comes.
  profile.WriteProfileInt(CString(L"Cast"), CString(L"SvrDisplay"), 1);
  SendMessageW(w, CCastSvrMainWnd::kCastMessage, CCastSvrMainWnd::kCastServerSettings, 0);
  EXPECT_EQ(rect(w), (std::vector<LONG>{0, 0, 1280, 800}));

  // 7 lies beyond the three displays, and the window goes to the last of them. No settings message
  // is sent here: the display change alone makes it read the new choice.
  profile.WriteProfileInt(CString(L"Cast"), CString(L"SvrDisplay"), 7);
  system.list = {left, primary, second};
  EXPECT_EQ(SendMessageW(w, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800)), 1);
  EXPECT_EQ(rect(w), (std::vector<LONG>{1280, 0, 2304, 768}));  // the third display

  system.list = {primary};
  SendMessageW(w, WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 800));
  EXPECT_EQ(rect(w), (std::vector<LONG>{0, 0, 1280, 800}));
  DestroyWindow(w);
}

TEST_F(CastServerTest, TheAnnouncementCarriesTheMdpPortAndIsRepeatedOnlyWhenAsked) {
  CCastSvrMainWnd server(1, parts);
  ASSERT_TRUE(server.start());
  os::SocketAddress bound;
  ASSERT_TRUE(server.server().localAddress(bound));
  Bytes_ payload;
  std::string name;
  ASSERT_TRUE(nextAnnouncement(payload, name));
  const uint16_t port = bound.portNumber();
  // The first byte says that the server receives; bytes 2 and 3 are the bound port, low byte
  // first. Port 2124, 0x084C, would give 1, 0, 4C, 08, 0, 0.
  EXPECT_EQ(payload, (Bytes_{1, 0, static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8), 0, 0}));
  EXPECT_EQ(name, "Board");

  HWND w = server.window();
  sendDiscoveryEvent(w, 34, 2123);  // another board's announcement
  // Its port is 0, like a query's, so only the length keeps it from being answered: 34 bytes is
  // enough for an event, 33 is not.
  sendDiscoveryEvent(w, 33, 0);     // too short to be an event
  EXPECT_FALSE(nextAnnouncement(payload, name, 300));
  sendDiscoveryEvent(w, 34, 0);  // a query
  ASSERT_TRUE(nextAnnouncement(payload, name));
  EXPECT_EQ(name, "Board");

  // lParam 1 concerns the name, where lParam 0 in the display test moved the window. An unchanged
  // name is not announced again.
  SendMessageW(w, CCastSvrMainWnd::kCastMessage, CCastSvrMainWnd::kCastServerSettings, 1);
  EXPECT_FALSE(nextAnnouncement(payload, name, 300));  // the same name
  profile.WriteProfileString(CString(L"Cast"), CString(L"SvrName"), CString(L"Front"));
  SendMessageW(w, CCastSvrMainWnd::kCastMessage, CCastSvrMainWnd::kCastServerSettings, 1);
  ASSERT_TRUE(nextAnnouncement(payload, name));
  EXPECT_EQ(name, "Front");
  EXPECT_EQ(server.server().name(), "Front");  // and the replies say it too
  DestroyWindow(w);
}

TEST_F(CastServerTest, AServerThatCannotReceiveAnnouncesZeros) {
  PeerSocket taken;  // the MDP server's port is in use
  // The socket stays open to the end of the test, since a port let go during the start would be
  // taken after all, as the next test shows. The start still succeeds; the host is told 0 and the
  // announcement carries no port.
  parts.local = taken.address();
  CCastSvrMainWnd server(1, parts);
  ASSERT_TRUE(server.start());
  EXPECT_EQ(host.calls().at(0), "setCastWindowCreator creator 1 0 1");
  Bytes_ payload;
  std::string name;
  ASSERT_TRUE(nextAnnouncement(payload, name));
  EXPECT_EQ(payload, (Bytes_{0, 0, 0, 0, 0, 0}));
  DestroyWindow(server.window());
}

// The server switched off just before may still hold the port for a moment: the new one
// takes it once it is let go, rather than running without one.
TEST_F(CastServerTest, APortLetGoJustAfterTheStartIsTaken) {
  auto previous = std::make_unique<PeerSocket>(0x7F000001u);
  parts.local = previous->address();
  // start() keeps this thread busy while it waits for the port, so another thread has to let it
  // go. The address was copied before, and this thread leaves previous alone until the join.
  std::thread ending([&] {
    Sleep(300);
    previous.reset();
  });
  CCastSvrMainWnd server(1, parts);
  const BOOL started = server.start();
  // Joined before the assertion: a failed ASSERT returns at once, and destroying a thread that is
  // still joinable ends the whole process.
  ending.join();
  ASSERT_TRUE(started);
  EXPECT_EQ(host.calls().at(0), "setCastWindowCreator creator 1 1 1");
  DestroyWindow(server.window());
}

TEST_F(CastServerTest, TheKeyWindowShowsTheKeyInTheCornerAndFadesOut) {
  CCastSvrMainWnd server(1, parts);
  ASSERT_TRUE(server.start());
  // The user who types the key may sit at this display: the field keeps the keyboard.
  HWND typing = CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 200, 300, 300, 80, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(typing);
  ASSERT_TRUE(pumpUntil([&] { return GetForegroundWindow() == typing; }));
  os::SocketAddress bound;
  ASSERT_TRUE(server.server().localAddress(bound));
  PeerSocket client;
  client.send(bound, {0x80, 'N', 'A', 'M', 'E', '=', 'p', 'c'});
  ASSERT_EQ(client.receive().at(0), 0x81);
  ConKeyWnd& key = server.keyWindow();
  // The receive thread only posts, so the key window appears when this thread pumps. The profile
  // does not switch SvrSecurity off, which is why the client's hello asks for a key.
  ASSERT_TRUE(pumpUntil([&] { return key.exists() && !system.updates.empty(); }));
  EXPECT_TRUE(IsWindowVisible(key.window()));
  EXPECT_EQ(GetForegroundWindow(), typing);
  DestroyWindow(typing);

  HWND k = key.window();
  wchar_t title[32] = {};
  GetWindowTextW(k, title, 32);
  EXPECT_STREQ(title, L"Connection-key");
  const LONG ex = GetWindowLongW(k, GWL_EXSTYLE);
  const LONG wanted = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  EXPECT_EQ(ex & wanted, wanted);
  EXPECT_EQ(GetWindow(k, GW_OWNER), server.window());

  // The display is 1280 x 800: s = 800, h = 20, m = 15; the bottom right corner, 40 up.
  const ScriptedSystem::Update first = system.updates.back();
  // Measures the expected height with the same font: 20 high, bold, over nine characters. The
  // window adds a margin of 15 on both sides, hence 30. The width depends on the letters of the
  // random-looking key, so only a lower bound is checked.
  HDC dc = GetDC(nullptr);
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, PROOF_QUALITY, DEFAULT_PITCH, L"Gothic");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE textSize;
  GetTextExtentPoint32W(dc, L"WWWW WWWW", 9, &textSize);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(first.size.cy, textSize.cy + 30);
  EXPECT_GT(first.size.cx, 30);
  EXPECT_EQ(first.position.x + first.size.cx, 1280);
  EXPECT_EQ(first.position.y + first.size.cy, 800 - 40);
  EXPECT_EQ(first.opacity, 255);

  // The picture of the key as the layered window gets it.
  {
    // For a DIB section, GetObject gives a pointer to the pixels themselves, valid while the
    // bitmap lives. They are stored blue, green, red, so the indexes run 2, 1, 0.
    BITMAP info;
    ASSERT_TRUE(GetObjectW(key.bitmap(), sizeof info, &info));
    ASSERT_EQ(info.bmBitsPixel, 32);
    const auto* pixels = static_cast<const uint8_t*>(info.bmBits);
    EXPECT_EQ(RGB(pixels[2], pixels[1], pixels[0]), ConKeyWnd::kBackground);
    std::ofstream out("connection-key.ppm", std::ios::binary);
    out << "P6\n" << info.bmWidth << " " << info.bmHeight << "\n255\n";
    for (LONG i = 0; i < info.bmWidth * info.bmHeight; ++i) out << pixels[4 * i + 2] << pixels[4 * i + 1] << pixels[4 * i];
  }

  // And the screen there, as Wine composes the layered window.
  {
    const int w = first.size.cx + 40, h = first.size.cy + 80;
    HDC screen = GetDC(nullptr);
    HDC copy = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    // The negative height puts the top row first in memory, which the index of the corner below
    // relies on.
    bi.bmiHeader = {sizeof bi.bmiHeader, w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP shot = CreateDIBSection(copy, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ was = SelectObject(copy, shot);
    BitBlt(copy, 0, 0, w, h, screen, 1280 - w, 800 - h, SRCCOPY);
    // GDI may still hold the copy in its batch; the bits may be read directly only after the
    // flush.
    GdiFlush();
    std::ofstream out("connection-key-screen.ppm", std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    const auto* p = static_cast<const uint8_t*>(bits);
    for (int i = 0; i < w * h; ++i) out << p[4 * i + 2] << p[4 * i + 1] << p[4 * i];
    // A corner of the key's background is on the screen (GDI's zero alpha would hide it).
    const uint8_t* corner = p + 4 * ((h - 40 - first.size.cy + 3) * w + (w - first.size.cx + 3));
    // The copy is 40 wider and 80 higher than the key, which ends 40 above the bottom. Its top
    // left corner is therefore at 40, 40 in the copy, and the pixel tested is at 43, 43.
    EXPECT_EQ(RGB(corner[2], corner[1], corner[0]), ConKeyWnd::kBackground);
    SelectObject(copy, was);
    DeleteObject(shot);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);
  }

  // The fade, tick by tick from the time the key was shown.
  const uint32_t shown = system.tick;
  // The key is full for 28 seconds and fades over 2 more. At 29000 half is left, 127.5, shown as
  // 128; at 29999 about 0.13 is left, shown as 1. It thus stays visible until 30000, when the
  // window is destroyed.
  const std::pair<uint32_t, int> ticks[] = {{28000, 255}, {29000, 128}, {29999, 1}};
  for (const auto& [after, opacity] : ticks) {
    system.tick = shown + after;
    SendMessageW(k, WM_TIMER, ConKeyWnd::kTimer, 0);
    EXPECT_EQ(key.opacity(), opacity) << after;
    EXPECT_EQ(system.updates.back().opacity, opacity) << after;
  }
  system.tick = shown + 30000;
  SendMessageW(k, WM_TIMER, ConKeyWnd::kTimer, 0);
  EXPECT_FALSE(key.exists());
  EXPECT_FALSE(IsWindow(k));

  // The next key request makes it again; 32872 starts the fade at once, 32871 during
  // the fade shows the key fully again.
  system.tick += 1000;
  // The handler takes over the string and frees it, so the test must neither use nor delete it
  // after posting.
  auto* copy = new std::string("ABCDEFGH");
  PostMessageW(server.window(), WM_COMMAND, CCastSvrMainWnd::kShowKey, reinterpret_cast<LPARAM>(copy));
  ASSERT_TRUE(pumpUntil([&] { return key.exists(); }));
  SendMessageW(server.window(), WM_COMMAND, CCastSvrMainWnd::kHideKey, 0);
  // Half of the 2 second fade, now counted from the hide command and not from the time of showing.
  system.tick += 1000;
  SendMessageW(key.window(), WM_TIMER, ConKeyWnd::kTimer, 0);
  EXPECT_EQ(key.opacity(), 128);
  SendMessageW(server.window(), WM_COMMAND, CCastSvrMainWnd::kShowKey,
               reinterpret_cast<LPARAM>(new std::string("ABCDEFGH")));
  EXPECT_EQ(key.opacity(), 255);
  // A timer tick at the same time proves that the fade itself was cancelled: had only the opacity
  // been reset, this tick would bring 128 back.
  SendMessageW(key.window(), WM_TIMER, ConKeyWnd::kTimer, 0);
  EXPECT_EQ(key.opacity(), 255);
  DestroyWindow(server.window());
  EXPECT_FALSE(key.exists());
}

TEST_F(CastServerTest, AKeyOfAServerOnNoDisplayShowsOnThePrimaryOne) {
  system.list = {{0, 0, 1280, 800, true}, {1280, 0, 2304, 768, false}};
  CCastSvrMainWnd server(0, parts);  // SvrDisplay 0 without the argument: the window stays 1 x 1
  ASSERT_TRUE(server.start());
  SendMessageW(server.window(), WM_COMMAND, CCastSvrMainWnd::kShowKey,
               reinterpret_cast<LPARAM>(new std::string("ABCDEFGH")));
  // The command was sent, not posted, so the key is already drawn and no pumping is needed.
  ASSERT_FALSE(system.updates.empty());
  const ScriptedSystem::Update u = system.updates.back();
  EXPECT_EQ(u.position.x + u.size.cx, 1280);
  EXPECT_EQ(u.position.y + u.size.cy, 800 - 40);
  DestroyWindow(server.window());
}

TEST_F(CastServerTest, DestroyingTheWindowSaysByeClosesEveryPeerAndQuits) {
  // Without security no key is asked for: a bare 0x82 is accepted at once. The second client stops
  // after its hello, so the end meets one accepted peer and one still waiting.
  profile.WriteProfileInt(CString(L"Cast"), CString(L"SvrSecurity"), 0);
  CCastSvrMainWnd server(1, parts);
  ASSERT_TRUE(server.start());
  os::SocketAddress bound;
  ASSERT_TRUE(server.server().localAddress(bound));
  Bytes_ payload;
  std::string name;
  ASSERT_TRUE(nextAnnouncement(payload, name));
  PeerSocket accepted;
  accepted.send(bound, {0x80});
  ASSERT_EQ(accepted.receive().at(0), 0x81);
  accepted.send(bound, {0x82});
  ASSERT_EQ(accepted.receive(), Bytes_{0x8F});
  const Bytes_ session = accepted.receive();  // the token for the pictures
  ASSERT_EQ(std::string(session.begin(), session.end()).substr(0, 9), "\x81SESSION=");
  PeerSocket waiting;
  waiting.send(bound, {0x80});
  ASSERT_EQ(waiting.receive().at(0), 0x81);

  host.clearCalls();
  DestroyWindow(server.window());
  EXPECT_EQ(accepted.receive(), Bytes_{0xF1});
  EXPECT_EQ(waiting.receive(), Bytes_{0xF1});
  const Bytes_ bye = listener.receiveUntil([](const Bytes_& d) {
    return DiscoveryPacket::classify(d.data(), static_cast<int32_t>(d.size())) == DiscoveryPacket::Kind::kBye;
  });
  EXPECT_FALSE(bye.empty());
  MSG quit;
  // The quit is what ends the mode's message loop once its window is gone.
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  const std::vector<std::string> calls = host.calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), box(text(L"Screen", L"SvrOff"), 1)), calls.end());
}

// The shown name loses its tags and control characters and is cut to 32 characters. The filler's
// literal is split after \x01 because the E that follows would otherwise be read as a further hex
// digit.
TEST_F(CastServerTest, AdvicesShowClientNamesAsShortPlainText) {
  profile.WriteProfileInt(CString(L"Cast"), CString(L"SvrSecurity"), 0);
  CCastSvrMainWnd server(1, parts);
  ASSERT_TRUE(server.start());
  os::SocketAddress bound;
  ASSERT_TRUE(server.server().localAddress(bound));
  // A line feed would end the NAME line; every other control stays in the name.
  std::string hostile = "<a href=\"http://x.example/\">Eve</a>\t\x1B";
  while (hostile.size() < 200) hostile += "\x01" "Eve";
  PeerSocket client;
  Bytes_ hello{0x80};
  for (char c : "NAME=" + hostile) hello.push_back(static_cast<uint8_t>(c));
  client.send(bound, hello);
  ASSERT_EQ(client.receive().at(0), 0x81);
  client.send(bound, {0x82});
  ASSERT_EQ(client.receive(), Bytes_{0x8F});
  // Eleven times Eve makes 33 characters, so the cut to 32 leaves a final Ev.
  std::string shown = "Eve" + std::string();
  while (shown.size() < 32) shown += "Eve";
  shown.resize(32);
  std::string expected = text(L"Screen", L"UsrCon");
  expected.replace(expected.find("$USER$"), 6, shown);
  ASSERT_TRUE(pumpUntil([&] {
    const std::vector<std::string> calls = host.calls();
    return std::find(calls.begin(), calls.end(), box(expected, 1)) != calls.end();
  })) << expected << "\n" << ::testing::PrintToString(host.calls());
  DestroyWindow(server.window());
}

}  // namespace
}  // namespace castsvr
