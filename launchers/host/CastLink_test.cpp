// The board's link to the cast and remote modes: "QuilloraCast.exe" beside a stand-in
// library that logs each mode it enters (StubQuillora_testdll.cpp), the board's host
// starting, watching and closing those processes through the state memory's mode record,
// and the relays of discovery events and of the remote app's requests to windows of the
// test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cast/tiles/SyntheticSlide.h"
#include "classlib/CString.h"
#include "classlib/RegistryProfileStore.h"
#include "launchers/host/BoardHost.h"
#include "launchers/host/CastHost.h"
#include "launchers/host/CastPictures.h"
#include "launchers/host/CastProgram.h"
#include "launchers/host/DiscoveryRelay.h"
#include "launchers/host/ModeRecord.h"
#include "launchers/host/ProcessTestSupport.h"
#include "launchers/host/RemoteRelay.h"
#include "launchers/host/StateMemory.h"
#include "os/AwaitTestSupport.h"
#include "platform/net/DiscoveryPacket.h"
#include "platform/net/NetTestSupport.h"
#include "platform/net/wDiscovery.h"
#include "platform_windows/host/HostCodes.h"

namespace host {
namespace {

using quillora::testsupport::awaitTrue;

// Windows of the test's thread that note what reaches them.
struct Noted {
  UINT message;
  WPARAM wParam;
  // The dwData of a WM_COPYDATA, which tells the kinds of record apart; 0 for the numbered events.
  ULONG_PTR kind;
  std::vector<uint8_t> bytes;
};
// Shared by all windows of notingProc, so a note does not say which window took it. SetUp empties
// it, and tests empty it again before a step whose notes they count.
std::vector<Noted> noted;
// What the fake board main window does on a 1529 message before it answers.
LRESULT (*onRemoteEvent)(WPARAM) = nullptr;

LRESULT CALLBACK notingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const uint8_t*>(copy->lpData);
    // The bytes are copied here because the memory behind a WM_COPYDATA is valid only until this
    // procedure returns.
    noted.push_back({message, wParam, copy->dwData, std::vector<uint8_t>(bytes, bytes + copy->cbData)});
    return 1;
  }
  // WM_USER is 1024, so this takes the messages 1524 to 1529, the last of them being the remote
  // event.
  if (message >= WM_USER + 500 && message <= WM_USER + 505) {
    // Noted before onRemoteEvent runs: that hook can cause further notes from inside this call,
    // and the request has to stand ahead of them.
    noted.push_back({message, wParam, 0, {}});
    return message == kRemoteEventMessage && onRemoteEvent ? onRemoteEvent(wParam) : 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeNotingWindow() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = notingProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"CastLink test window";
  // From the second call on, the class exists and registering fails; that is ignored, since the
  // window is created by the class name.
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                         windowClass.hInstance, nullptr);
}

// Empties the queue without waiting. PeekMessageW also lets in messages sent from other threads,
// so a test that waits for its windows to be told something has to call this while it waits.
void pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Builds expected bytes with remoteRecord itself, so a comparison checks which values and text
// were sent, not how a record is laid out.
std::vector<uint8_t> words(std::initializer_list<uint32_t> values, const wchar_t* text = nullptr) {
  return remoteRecord(std::vector<uint32_t>(values), text);
}

std::string narrow(const std::wstring& text) { return CString(text.c_str()).toUtf8(); }

// A switch counts only with exactly the arguments it needs: none for /cast, one whole number for
// /castsvr and /remote. The number must fit in an int32_t, so 2147483647 is taken and 2147483648,
// one more, is refused.
TEST(CastCommandTest, CommandLinesNameOneModeOrNone) {
  struct Case {
    std::vector<std::wstring> args;
    int32_t mode, argument;
  } cases[] = {
      {{L"/cast"}, kModeCast, 0},
      {{L"/CAST"}, kModeCast, 0},
      {{L"/castsvr", L"1"}, kModeCastServer, 1},
      {{L"/castsvr", L"-2"}, kModeCastServer, -2},
      {{L"/remote", L"0"}, kModeRemoteServer, 0},
      {{L"/remote", L"2147483647"}, kModeRemoteServer, 2147483647},
      {{}, 0, 0},
      {{L"/record"}, 0, 0},
      {{L"cast"}, 0, 0},
      {{L"/cast", L"1"}, 0, 0},
      {{L"/castsvr"}, 0, 0},
      {{L"/castsvr", L"x"}, 0, 0},
      {{L"/castsvr", L"1x"}, 0, 0},
      {{L"/castsvr", L""}, 0, 0},
      {{L"/remote", L"2147483648"}, 0, 0},
      {{L"/remote", L"1", L"2"}, 0, 0},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::wstring& arg : c.args) line += narrow(arg) + " ";
    const CastCommand command = parseCastCommand(c.args);
    EXPECT_EQ(command.mode, c.mode) << line;
    // Mode 0 means that the line named no mode; what its argument then holds is left open.
    if (c.mode) {
      EXPECT_EQ(command.argument, c.argument) << line;
    }
  }
}

// The cast host program and the stand-in library in a scratch folder, and the state
// memory that a board's host would have made.
class CastLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Demands a newly created memory, so one that another process already holds fails the set-up
    // instead of being written to by the tests.
    ASSERT_EQ(memory_.createOrOpen(), StateMemory::Opened::kCreated);
    folder_ = testsupport::makeScratchFolder(L"cast-link");
    ASSERT_TRUE(testsupport::placeBuilt(L"QuilloraCast.exe", folder_, L"QuilloraCast.exe"));
    ASSERT_TRUE(testsupport::placeBuilt(L"QuilloraStub.dll", folder_, L"Quillora.dll"));
    // The tests search and count in the whole log, so entries from an earlier run would make them
    // pass or fail wrongly.
    DeleteFileW((folder_ + L"stub.log").c_str());
    noted.clear();
    onRemoteEvent = nullptr;
  }
  void TearDown() override {
    // Whatever a failed case left running goes.
    for (uint32_t field : {state::kCastClientProcess, state::kCastServerProcess, state::kRemoteProcess}) {
      // Whatever process the record names is terminated. A test that enters its own process id
      // must therefore write 0 again before it ends, or the test run would end itself here.
      if (const DWORD id = memory_.read32(field)) {
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
          TerminateProcess(process, 99);
          // TerminateProcess returns before the process is gone, and until then its program and
          // library files in the scratch folder cannot be deleted.
          WaitForSingleObject(process, 5000);
          CloseHandle(process);
        }
      }
    }
    testsupport::removeScratchFolder(folder_);
  }

  std::string log() const { return testsupport::readText(folder_ + L"stub.log"); }
  static size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
  // The mode's window once its process stored it, checked to be the stand-in's.
  HWND awaitWindow(ModeWindows::Mode mode) {
    HWND window = nullptr;
    awaitTrue([&] {
      pump();
      window = memory_.window(modeWindowField(mode));
      return window != nullptr;
    });
    // Stays empty when no window came in time, so the comparison below then reports a failure and
    // the caller gets null.
    wchar_t name[32] = L"";
    if (window) GetClassNameW(window, name, 32);
    EXPECT_STREQ(name, L"Quillora stub mode");
    return window;
  }
  // Waits until both fields are 0 in the same look. This needs a BoardHost that watches the
  // process, because the tests without one find the window given back but clear the process id
  // themselves.
  bool awaitCleared(ModeWindows::Mode mode) {
    return awaitTrue([&] {
      pump();
      return memory_.read32(modeProcessField(mode)) == 0 && memory_.read32(modeWindowField(mode)) == 0;
    });
  }

  // The started programs reach the same memory, which is how their windows and process ids become
  // visible to the test.
  StateMemory memory_;
  std::wstring folder_;
};

TEST_F(CastLinkTest, EachSwitchEntersItsModeWhoseWindowEndsIt) {
  struct Case {
    const wchar_t* line;
    ModeWindows::Mode mode;
    // What the stub library logs on entering the mode: a mode number, then the argument from the
    // command line, with 0 for /cast, which takes none.
    const char* entered;
  } cases[] = {
      {L"/cast", ModeWindows::kCastClient, "mode 353125 0"},
      {L"/castsvr 1", ModeWindows::kCastServer, "mode 35312524 1"},
      {L"/remote 7", ModeWindows::kRemoteServer, "mode 58927592 7"},
  };
  for (const Case& c : cases) {
    // Without this the text searched for at the end of a round, above all "ended", could come from
    // the round before.
    DeleteFileW((folder_ + L"stub.log").c_str());
    HANDLE process = testsupport::startProgram(folder_ + L"QuilloraCast.exe", c.line, folder_.c_str());
    ASSERT_TRUE(process);
    const DWORD id = GetProcessId(process);
    HWND window = awaitWindow(c.mode);
    ASSERT_TRUE(window) << narrow(c.line);
    // Made during the hand-over, and this process's record names it.
    EXPECT_EQ(memory_.read32(modeProcessField(c.mode)), id);
    // Posted, not sent, as the window belongs to the other process; the test then waits for the
    // exit itself, at most 20 seconds.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(testsupport::awaitExit(process, 20000), 0) << narrow(c.line);
    EXPECT_EQ(memory_.read32(modeWindowField(c.mode)), 0u) << "the window is given back at the end";
    // The two lines must follow each other directly, which shows that the window is made as the
    // first thing logged after the mode is entered.
    EXPECT_NE(log().find(std::string(c.entered) + "\nwindow made\n"), std::string::npos) << log();
    EXPECT_NE(log().find("ended"), std::string::npos) << log();
    // There is no board's host in this test to clear the id. Left in the record, it could lead
    // TearDown to a later process that was given the same number.
    memory_.write32(modeProcessField(c.mode), 0);
  }
}

TEST_F(CastLinkTest, ABadCommandLineEndsWithTwoAndNeverLoadsTheLibrary) {
  // The list has near misses on purpose: a switch that only begins like /cast, a word in place of
  // a number, and arguments missing or too many.
  for (const wchar_t* line : {L"", L"/castx", L"/castsvr x", L"/castsvr", L"/remote", L"/remote 1 2", L"/cast 1"}) {
    EXPECT_EQ(testsupport::runProgram(folder_, L"QuilloraCast.exe", line), kExitBadCommandLine) << narrow(line);
  }
  // The stub logs each mode it enters, so an empty log shows that none of these seven lines got
  // that far.
  EXPECT_EQ(log(), "");
}

TEST_F(CastLinkTest, TheCastButtonStartsOneClientAndAClickAgainReachesItsWindow) {
  // SetUp puts no Quillora.exe into the folder; the path serves to tell the host where
  // QuilloraCast.exe lies.
  BoardHost board(&memory_, (folder_ + L"Quillora.exe").c_str());
  HWND main = makeNotingWindow();
  board.setMainWindows(main, nullptr);
  EXPECT_EQ(board.notify(kNotifyKeepDiscovery), 0);
  // The last argument tells a click, 1, from a long click, 0.
  EXPECT_EQ(board.cast(kCastAt, 100, 100, 1), 1);
  HWND window = awaitWindow(ModeWindows::kCastClient);
  ASSERT_TRUE(window);
  // Kept to show further down that the second click left the same process running.
  const DWORD id = memory_.read32(state::kCastClientProcess);
  EXPECT_NE(id, 0u);
  // The client asked for discovery events: the board keeps its listener.
  EXPECT_EQ(board.notify(kNotifyKeepDiscovery), 1);
  EXPECT_EQ(board.cast(kCastAt, 100, 100, 1), 1);
  // The second click is answered by a message to the running client's window, which the stub logs
  // by number; 1527 is WM_USER + 503.
  EXPECT_TRUE(awaitTrue([&] { return log().find("message 1527 32692") != std::string::npos; })) << log();
  EXPECT_EQ(board.cast(kCastAt, 100, 100, 0), 0) << "a long click starts nothing";
  // This text is also the start of the cast server's "mode 35312524", so a server started by
  // mistake would be counted as well.
  EXPECT_EQ(countOf(log(), "mode 353125"), 1u) << log();
  EXPECT_EQ(memory_.read32(state::kCastClientProcess), id);

  // Killed, not closed: the watch notices the process end all the same.
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
  ASSERT_TRUE(process);
  TerminateProcess(process, 9);
  CloseHandle(process);
  EXPECT_TRUE(awaitCleared(ModeWindows::kCastClient));
  // The killed client had no chance to withdraw its request for discovery events, yet it must no
  // longer keep the listener running.
  EXPECT_EQ(board.notify(kNotifyKeepDiscovery), 0);
  EXPECT_TRUE(awaitTrue([&] {
    pump();
    for (const Noted& n : noted) {
      if (n.message == kCastEventMessage && n.wParam == kCastStateChanged) return true;
    }
    return false;
  })) << "the board is told to read the cast state again";
  // The host lets go of the main window before it is destroyed, so that it keeps no dead handle.
  board.setMainWindows(nullptr, nullptr);
  DestroyWindow(main);
}

TEST_F(CastLinkTest, TheRemoteSwitchStartsAndClosesTheRemoteServerAndItsStateIsAnswered) {
  BoardHost board(&memory_, (folder_ + L"Quillora.exe").c_str());
  EXPECT_EQ(board.remote(kRemoteState), 0);
  EXPECT_EQ(board.remote(kRemoteRun, 1), 1);
  HWND window = awaitWindow(ModeWindows::kRemoteServer);
  ASSERT_TRUE(window);
  // A second start while the server runs is reported as done; the count below shows that it made
  // no second process.
  EXPECT_EQ(board.remote(kRemoteRun, 1), 1);
  EXPECT_EQ(countOf(log(), "mode 58927592 0"), 1u) << "one remote server";
  EXPECT_EQ(board.remote(kRemoteOwnsWindow, window), 1);
  // A live window of the test's own process: being a window is not enough, it has to belong to the
  // remote server.
  HWND stray = makeNotingWindow();
  EXPECT_EQ(board.remote(kRemoteOwnsWindow, stray), 0);
  EXPECT_EQ(board.remote(kRemoteOwnsWindow, static_cast<HWND>(nullptr)), 0);
  DestroyWindow(stray);

  // The state can follow the window into the record a little later, so it is awaited. 0x80000000
  // is the top bit alone and negative as an int32_t, hence the cast.
  EXPECT_TRUE(awaitTrue([&] { return board.remote(kRemoteState) == static_cast<int32_t>(0x80000000u); }))
      << "running without an app";
  PostMessageW(window, WM_USER + 500, 1, 0);  // the stand-in's app connects
  // The whole value is compared, so the bit for "running without an app" must have gone when this
  // one came.
  EXPECT_TRUE(awaitTrue([&] { return board.remote(kRemoteState) == 0x40000000; })) << "an app is connected";

  EXPECT_EQ(board.remote(kRemoteRun, 0), 1);
  EXPECT_TRUE(awaitCleared(ModeWindows::kRemoteServer));
  EXPECT_EQ(board.remote(kRemoteState), 0);
  // A terminated process could not have logged its end, so this line shows that the mode was left
  // in order.
  EXPECT_NE(log().find("mode 58927592 ended"), std::string::npos) << "closed through its window: " << log();
  EXPECT_EQ(board.remote(kRemoteRun, 0), 1) << "stopping a stopped server is done";
}

// The settings' switch: cast 8 starts one "/castsvr 1" and closes it through its window.
TEST_F(CastLinkTest, TheCastServerSwitchStartsOneServerAndClosesIt) {
  BoardHost board(&memory_, (folder_ + L"Quillora.exe").c_str());
  EXPECT_EQ(board.cast(kCastServerRun, 1), 1);
  HWND window = awaitWindow(ModeWindows::kCastServer);
  ASSERT_TRUE(window);
  EXPECT_EQ(board.cast(kCastServerRun, 1), 1) << "running already is done";
  EXPECT_EQ(countOf(log(), "mode 35312524 1"), 1u) << "one cast server: " << log();
  EXPECT_EQ(board.cast(kCastServerRun, 0), 1);
  // Both fields have to be clear before the next start, or awaitWindow could pick up the first
  // server's window from the record.
  EXPECT_TRUE(awaitCleared(ModeWindows::kCastServer));
  EXPECT_NE(log().find("mode 35312524 ended"), std::string::npos) << "closed through its window: " << log();
  EXPECT_EQ(board.cast(kCastServerRun, 0), 1) << "stopping a stopped server is done";
  // And again after a stop.
  EXPECT_EQ(board.cast(kCastServerRun, 1), 1);
  ASSERT_TRUE(awaitWindow(ModeWindows::kCastServer));
  // The log runs on across both starts, so it holds two entries, one from each.
  EXPECT_EQ(countOf(log(), "mode 35312524 1"), 2u);
  // Taking back the main windows is how the host learns that the board ends; it closes the server
  // although no main window was set before.
  board.setMainWindows(nullptr, nullptr);
  EXPECT_TRUE(awaitCleared(ModeWindows::kCastServer)) << "the board's end closes it";
}

TEST_F(CastLinkTest, TheCastServerStartsWithTheBoardOnlyWhenTheProfileSaysSo) {
  // The host reads its start setting from this same profile. The value is deleted at the end, as
  // otherwise later boards in other tests would start a server too.
  RegistryProfileStore profile;
  for (uint32_t start : {0u, 1u}) {
    profile.writeInt(CString(L"Cast"), CString(L"SvrStart"), start);
    BoardHost board(&memory_, (folder_ + L"Quillora.exe").c_str());
    HWND main = makeNotingWindow();
    board.setMainWindows(main, nullptr);
    if (start) {
      ASSERT_TRUE(awaitWindow(ModeWindows::kCastServer));
      EXPECT_NE(log().find("mode 35312524 1"), std::string::npos) << log();
      // The board ends: so does the server it started.
      board.setMainWindows(nullptr, nullptr);
      EXPECT_TRUE(awaitCleared(ModeWindows::kCastServer));
      EXPECT_NE(log().find("mode 35312524 ended"), std::string::npos) << log();
    } else {
      // A server that must not start leaves nothing to wait for, so the test allows 500 ms in
      // which a wrong start would show.
      Sleep(500);
      EXPECT_EQ(memory_.read32(state::kCastServerProcess), 0u);
      board.setMainWindows(nullptr, nullptr);
    }
    DestroyWindow(main);
  }
  profile.deleteValue(CString(L"Cast"), CString(L"SvrStart"));
}

TEST_F(CastLinkTest, TheCastStateAndCentresAreAnsweredFromTheRecord) {
  BoardHost board(&memory_, (folder_ + L"Quillora.exe").c_str());
  // The host answers the record only while a client process is named in it, so the test names
  // itself. The 0 written further down also keeps TearDown from terminating the test.
  memory_.write32(state::kCastClientProcess, GetCurrentProcessId());
  POINT centres[10];
  for (int i = 0; i < 10; ++i) centres[i] = {100 * i, -50 * i};
  struct Case {
    // The client's state, the centres written to the record and the places the caller offers. The
    // count that comes back is the smaller of the last two: 10 stored with room for 8 gives 8, and
    // 5 with room for 3 gives 3.
    int32_t state, stored, room;
    uint32_t word;
    int32_t count;
  } cases[] = {
      {3, 2, 8, 0x80000000u, 2},  {3, 10, 8, 0x80000000u, 8}, {3, 5, 3, 0x80000000u, 3},
      {2, 0, 8, 0x40000000u, 0},  {1, 0, 8, 0u, 0},            {0, 0, 8, 0u, 0},
  };
  for (const Case& c : cases) {
    writeCastState(memory_, c.state, centres, c.stored);
    POINT points[8] = {};
    // Goes in as the room in points and comes back as the number of points filled.
    int32_t count = c.room;
    // State 3 is answered with the top bit, state 2 with the one below it, and states 1 and 0 with
    // 0.
    EXPECT_EQ(static_cast<uint32_t>(board.cast(kCastPoints, 27343, &count, points)), c.word) << c.state;
    // Fatal when wrong, because the loop below uses count to index the eight points.
    ASSERT_EQ(count, c.count) << c.state << " " << c.stored;
    for (int32_t i = 0; i < count; ++i) {
      EXPECT_EQ(points[i].x, centres[i].x);
      EXPECT_EQ(points[i].y, centres[i].y);
    }
  }
  // No client process: nothing, whatever the record held last.
  writeCastState(memory_, 3, centres, 2);
  memory_.write32(state::kCastClientProcess, 0);
  int32_t count = 8;
  POINT points[8];
  EXPECT_EQ(board.cast(kCastPoints, 27343, &count, points), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(CastLinkTest, TheCastHostKeepsAcceptedPeersAndTheClientsSessionForThePictures) {
  CastHost host(&memory_, (folder_ + L"QuilloraCast.exe").c_str());
  const std::string token = "00112233445566778899aabbccddeeff";
  const quillora::os::SocketAddress peer = quillora::os::SocketAddress::ipv4(0x7F000002u, 2124);
  quillora::cast::channel::PeerAdmissions& admitted = host.pictureAdmissions();
  // A session string that is not in the token's form is dropped by the admissions, so the peer is
  // not admitted at all.
  host.cast(kCastPeerAccepted, &peer, "not a token");
  EXPECT_EQ(admitted.size(), 0u);
  host.cast(kCastPeerAccepted, &peer, token.c_str());
  EXPECT_TRUE(admitted.matches(0x7F000002u, token));
  EXPECT_FALSE(admitted.matches(0x7F000001u, token));
  host.cast(kCastPeerLeft, &peer);
  EXPECT_FALSE(admitted.matches(0x7F000002u, token));

  POINT centre = {960, 540};
  const quillora::os::SocketAddress server = quillora::os::SocketAddress::ipv4(0x7F000001u, 2124);
  // Variadic arguments are not converted to what the callee expects, so each null is cast to the
  // pointer type that cast reads. Without server and token, state 3 leaves the session empty.
  host.cast(kCastClientReport, 1, 3, 1, &centre, static_cast<const void*>(nullptr), static_cast<const char*>(nullptr));
  EXPECT_TRUE(host.clientSession().token.empty());
  host.cast(kCastClientReport, 1, 3, 1, &centre, &server, token.c_str());
  EXPECT_EQ(host.clientSession().token, token);
  EXPECT_EQ(host.clientSession().server, server);
  // A state other than 3 empties the session and stops the sender that the report above started.
  host.cast(kCastClientReport, 1, 0, 0, static_cast<const POINT*>(nullptr), static_cast<const void*>(nullptr),
            static_cast<const char*>(nullptr));
  EXPECT_TRUE(host.clientSession().token.empty());
}

// The mode windows of the two hosts below: plain popups where the modes' windows would be.
HWND createPlainModeWindow() {
  return CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

TEST_F(CastLinkTest, TheHostsCarryAClientsSlideToTheServersDisplayWhileItsSessionLasts) {
  // Both hosts run without state memory, so nothing of this test passes through the record, only
  // through the picture channel.
  CastHost serverHost(nullptr, L"server");
  CastHost clientHost(nullptr, L"client");
  CastPictures::Settings serverSide;
  // Port 0 lets the system choose a free port, which is read back from the receiver below.
  serverSide.listen = quillora::os::SocketAddress::loopback(0);
  serverHost.pictures().configure(serverSide);
  std::vector<RECT> asked;
  CastPictures::Settings clientSide;
  clientSide.frameEveryMs = 20;
  clientSide.source = [&](const std::vector<RECT>& displays) {
    asked = displays;
    return std::make_unique<quillora::cast::tiles::SyntheticSlide>(640, 400, 20);
  };
  clientHost.pictures().configure(clientSide);

  // Comes after configure, because handing over the creator starts the display and its listener,
  // which take the settings as they are then.
  serverHost.setCastWindowCreator(&createPlainModeWindow, 1, 1, 1);
  quillora::cast::channel::PictureReceiver* receiver = serverHost.pictures().receiver();
  quillora::cast::picture::PictureWindow* shown = serverHost.pictures().window();
  ASSERT_NE(receiver, nullptr);
  ASSERT_NE(shown, nullptr);
  quillora::os::SocketAddress bound;
  ASSERT_TRUE(receiver->localAddress(bound));
  const quillora::os::SocketAddress server = quillora::os::SocketAddress::loopback(bound.portNumber());
  // Admissions go by address and token, so port 4000 need not be the one that the client's
  // connection comes from.
  const quillora::os::SocketAddress peer = quillora::os::SocketAddress::ipv4(0x7F000001u, 4000);
  const std::string token = "00112233445566778899aabbccddeeff";
  POINT centre = {640, 400};
  const auto connected = [&] {
    clientHost.cast(kCastClientReport, 1, 3, 1, &centre, &server, token.c_str());
  };
  const auto picturesFlow = [&](int32_t from) {
    return awaitTrue([&] {
      pump();
      // Three frames beyond the given count are asked for, so from 0 the wait ends at 3 or more,
      // with the picture window visible in the same look.
      return shown->framesTaken() >= from + 3 && IsWindowVisible(shown->window());
    });
  };
  const auto displayGivenBack = [&] {
    return awaitTrue([&] {
      pump();
      return !IsWindowVisible(shown->window()) && receiver->openChannels() == 0;
    });
  };

  // Before the server admitted the peer, the client's channel is refused.
  connected();
  ASSERT_NE(clientHost.pictures().sender(), nullptr);
  ASSERT_TRUE(awaitTrue([&] { return clientHost.pictures().sender()->ended(); }));
  // The refused sender exists and has ended, and not one frame reached the display.
  EXPECT_EQ(shown->framesTaken(), 0);
  EXPECT_EQ(asked.size(), 1u);  // the display of the reported centre

  // Admitted: a new session report starts the sender again and the slide shows.
  serverHost.cast(kCastPeerAccepted, &peer, token.c_str());
  connected();
  ASSERT_TRUE(picturesFlow(0));
  // The client is closed: its channel goes at once and the display is given back.
  clientHost.cast(kCastClientReport, 1, 0, 0, static_cast<const POINT*>(nullptr), static_cast<const void*>(nullptr),
                  static_cast<const char*>(nullptr));
  // The client's own sender is gone when cast returns, whereas the server learns of it over the
  // connection, so its side is awaited.
  EXPECT_EQ(clientHost.pictures().sender(), nullptr);
  EXPECT_TRUE(displayGivenBack());

  // Again, and then the server's handshake lets the peer go: the channel ends with it.
  connected();
  // The counter can already hold frames of the first session, so the wait counts on from its
  // present value.
  ASSERT_TRUE(picturesFlow(shown->framesTaken()));
  // The revocation runs the server host's callback, which closes the channel by its token; the
  // client was told nothing and sees its sender end.
  serverHost.cast(kCastPeerLeft, &peer);
  EXPECT_TRUE(awaitTrue([&] { return clientHost.pictures().sender()->ended(); }));
  EXPECT_TRUE(displayGivenBack());

  // The server's window is taken back: the listener and the picture window go.
  serverHost.setCastWindowCreator(nullptr, 1, 0, 0);
  EXPECT_EQ(serverHost.pictures().receiver(), nullptr);
  EXPECT_EQ(serverHost.pictures().window(), nullptr);
}

// An announcement as the board's listener hands it over: the body after the kind byte,
// with room behind it as the receive buffer has.
std::vector<uint8_t> announcementBody(const wchar_t* name, uint16_t port) {
  // The port stands low byte first in the third and fourth byte: 2124 is 0x084C and gives 0x4C,
  // 0x08.
  const uint8_t payload[6] = {1, 0, static_cast<uint8_t>(port & 0xFF), static_cast<uint8_t>(port >> 8), 0, 0};
  quillora::Bytes packet = quillora::net::DiscoveryPacket::announcement(quillora::os::Utf16View(name), 6, payload);
  std::vector<uint8_t> body(packet.data() + quillora::net::DiscoveryPacket::kBodyOffset,
                            packet.data() + packet.size());
  // Filled up with zeros to the size of the listener's buffer, so that the host may read beyond
  // the packet's end as it would there.
  body.resize(quillora::net::wDiscovery::kBodyCapacity, 0);
  return body;
}

std::vector<uint8_t> expectedEvent(uint8_t last, uint16_t port, const wchar_t* name) {
  // 32 bytes come before the name. The first 16 hold the address and port; the second 16 are laid
  // out like a sockaddr_in with family 2, but with the port low byte first. Port 2124 thus puts
  // 0x4C, 0x08 at bytes 4 and 18.
  std::vector<uint8_t> out = {127, 0, 0, last, static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8),
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, static_cast<uint8_t>(port),
                              static_cast<uint8_t>(port >> 8), 127, 0, 0, last, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const wchar_t* at = name; *at; ++at) {
    out.push_back(static_cast<uint8_t>(*at));
    out.push_back(static_cast<uint8_t>(*at >> 8));
  }
  // A two-byte zero ends the name, so an empty name gives the shortest record, 34 bytes.
  out.push_back(0);
  out.push_back(0);
  return out;
}

TEST_F(CastLinkTest, DiscoveryEventsReachTheRegisteredCastWindowsAsRecords) {
  BoardHost board(&memory_, (folder_ + L"Quillora.exe").c_str());
  HWND window = makeNotingWindow();
  ASSERT_TRUE(addDiscoveryWindow(memory_, window));
  const auto from2 = quillora::os::SocketAddress::ipv4(0x7F000002u, 2123);
  const auto from3 = quillora::os::SocketAddress::ipv4(0x7F000003u, 2123);
  const std::vector<uint8_t> boardA = announcementBody(L"Board A", 2124);
  const std::vector<uint8_t> room9 = announcementBody(L"Room 9", 5000);
  std::vector<uint8_t> cut = announcementBody(L"Cut", 2124);
  std::fill(cut.begin(), cut.end(), 0xFF);  // a name that never ends within the buffer
  cut[0] = 6;
  cut[1] = 0;
  const std::vector<uint8_t> query(32 + 2, 0);
  std::vector<uint8_t> queryRecord = query;
  // A query has neither sender nor name; apart from the family at byte 16 its 34 bytes are zero.
  queryRecord[16] = 2;
  struct Case {
    const char* what;
    // Which pointers are null tells the event: both given is an announcement, both null a query,
    // and a sender without a payload a bye.
    const void* payload;
    const quillora::os::SocketAddress* from;
    std::vector<uint8_t> record;  // empty: nothing reaches the window
  } cases[] = {
      {"announcement", boardA.data(), &from2, expectedEvent(2, 2124, L"Board A")},
      {"query", nullptr, nullptr, queryRecord},
      {"bye of a known sender: its announced port", nullptr, &from2, expectedEvent(2, 2124, L"")},
      {"announcement on another port", room9.data(), &from3, expectedEvent(3, 5000, L"Room 9")},
      {"bye keeps that sender's port", nullptr, &from3, expectedEvent(3, 5000, L"")},
      {"a name past the datagram", cut.data(), &from2, {}},
  };
  for (const Case& c : cases) {
    noted.clear();
    board.notify(kNotifyDiscovery, c.payload, c.from);
    // The record is delivered before notify returns, so the notes can be read without pumping.
    if (c.record.empty()) {
      EXPECT_TRUE(noted.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(noted.size(), 1u) << c.what;
    EXPECT_EQ(noted[0].kind, kDiscoveryRecord) << c.what;
    EXPECT_EQ(noted[0].bytes, c.record) << c.what;
  }
  // Without a registered window nothing is sent, and the listener may stop.
  removeDiscoveryWindows(memory_, GetCurrentProcessId());
  noted.clear();
  board.notify(kNotifyDiscovery, boardA.data(), &from2);
  EXPECT_TRUE(noted.empty());
  EXPECT_EQ(board.notify(kNotifyKeepDiscovery), 0);
  DestroyWindow(window);
}

// The board's listener as the board runs it, handing what it hears to the board's host.
class ListenerToHost : public quillora::net::wDiscovery::IDiscovery {
 public:
  explicit ListenerToHost(BoardHost& host) : host_(host) {}
  void onDiscovery(quillora::net::wDiscovery*, const void* payload, const quillora::os::SocketAddress* from) override {
    host_.notify(kNotifyDiscovery, payload, from);
  }

 private:
  // Not owned: the host must outlive the listener that calls through this object.
  BoardHost& host_;
};

TEST_F(CastLinkTest, AnAnnouncementHeardByTheBoardsListenerReachesTheCastWindow) {
  using quillora::net::testsupport::LoopbackAdapters;
  BoardHost board(&memory_, (folder_ + L"Quillora.exe").c_str());
  HWND window = makeNotingWindow();
  ASSERT_TRUE(addDiscoveryWindow(memory_, window));
  // The listener's adapter is 127.0.0.1 itself; a second one, without a gateway, 127.0.0.2.
  LoopbackAdapters adapters({LoopbackAdapters::unicast(0x7F000001u), {0x7F000002u, 0xFFFFFFFFu, true, false}});
  quillora::net::wDiscovery::Settings settings;
  settings.port = 0;
  settings.adapters = &adapters;
  quillora::net::wDiscovery listening(settings);
  ListenerToHost forward(board);
  ASSERT_EQ(listening.start(&forward), 1);

  quillora::net::testsupport::PeerSocket server(0x7F000002u);
  // Low byte first, 0x4C, 0x08 reads as 0x084C, which is 2124.
  const uint8_t payload[6] = {1, 0, 0x4C, 0x08, 0, 0};  // casting on 2124
  const quillora::Bytes packet = quillora::net::DiscoveryPacket::announcement(quillora::os::Utf16View(L"Board A"), 6,
                                                                               payload);
  server.send(quillora::os::SocketAddress::loopback(listening.port()),
              std::vector<uint8_t>(packet.data(), packet.data() + packet.size()));
  // Where the system does not keep a bound loopback source (Wine), it arrives from 127.0.0.1.
  const uint8_t sender = quillora::net::testsupport::boundLoopbackSourcesKept() ? 2 : 1;
  const std::vector<uint8_t> expected = expectedEvent(sender, 2124, L"Board A");
  // The packet takes its time through the network stack, so the test pumps until the expected
  // record is among the notes; other notes are passed over.
  EXPECT_TRUE(awaitTrue([&] {
    pump();
    for (const Noted& n : noted) {
      if (n.kind == kDiscoveryRecord && n.bytes == expected) return true;
    }
    return false;
  })) << [&] {
    // The macro evaluates what is streamed to it only on failure, so this list of the records seen
    // is not built when the test passes.
    std::string seen;
    for (const Noted& n : noted) {
      seen += std::to_string(n.kind) + ":";
      for (uint8_t b : n.bytes) seen += " " + std::to_string(b);
      seen += "\n";
    }
    return seen;
  }();
  // Locals are destroyed in reverse order, forward before listening, so the listener has to stop
  // here or it could still call an object that is gone.
  listening.stop();
  DestroyWindow(window);
}

TEST_F(CastLinkTest, AHungCastWindowDoesNotStallTheRelay) {
  // A window whose thread stops taking messages.
  HWND hung = nullptr;
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread owner([&] {
    hung = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Blocks without taking messages, which makes the window hang; the 30 seconds end the thread
    // even if release is not set.
    WaitForSingleObject(release, 30000);
    DestroyWindow(hung);
  });
  ASSERT_TRUE(awaitTrue([&] { return hung != nullptr; }));
  HWND window = makeNotingWindow();
  // Registered ahead of the answering window, so the relay has a hung window on its list before
  // the one that must still be served.
  ASSERT_TRUE(addDiscoveryWindow(memory_, hung));
  ASSERT_TRUE(addDiscoveryWindow(memory_, window));
  noted.clear();
  const std::vector<uint8_t> record(34, 0);
  // The result counts the windows that took the record: one of the two.
  EXPECT_EQ(sendDiscoveryRecord(discoveryWindows(memory_), record), 1) << "the hung window is given up";
  SetEvent(release);
  owner.join();
  CloseHandle(release);
  // This window belongs to the calling thread, so it was served within the send and needs no pump.
  EXPECT_EQ(noted.size(), 1u) << "the answering window got it";
  DestroyWindow(window);
}

TEST_F(CastLinkTest, AllDiscoveryWindowSlotsTakenRefusesAFifth) {
  std::vector<HWND> windows;
  for (int i = 0; i < 5; ++i) windows.push_back(makeNotingWindow());
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(addDiscoveryWindow(memory_, windows[i]));
  EXPECT_TRUE(addDiscoveryWindow(memory_, windows[0])) << "kept once";
  EXPECT_FALSE(addDiscoveryWindow(memory_, windows[4]));
  // Its handle stays in the record, where the next registration finds it dead and takes the slot
  // over; the total stays at 4.
  DestroyWindow(windows[1]);
  EXPECT_TRUE(addDiscoveryWindow(memory_, windows[4])) << "a gone window's slot is free again";
  EXPECT_EQ(discoveryWindows(memory_).size(), 4u);
  // windows[1] is gone already; destroying it again just fails.
  for (HWND window : windows) DestroyWindow(window);
}

// The board's main window, played by the test: its answers to 1529 come back as the board
// would send them, through the board's host.
BoardHost* answeringBoard = nullptr;
std::wstring backupPath;

LRESULT boardAnswers(WPARAM command) {
  // Called while the request is still being sent, so these answers reach the remote window before
  // the request itself is answered.
  if (command == 51294) answeringBoard->remote(7, 16, 0x123456, 3);
  if (command == 58933) answeringBoard->remote(10, backupPath.c_str(), 77);
  // Only command 52390 is answered with 1, which shows that the board's own answer is passed on
  // and not a fixed value.
  return command == 52390 ? 1 : 0;
}

TEST_F(CastLinkTest, EachRemoteRequestReachesTheBoardAndItsAnswerTheRemoteWindow) {
  BoardHost board(&memory_, (folder_ + L"Quillora.exe").c_str());
  answeringBoard = &board;
  onRemoteEvent = boardAnswers;
  HWND main = makeNotingWindow();
  HWND remote = makeNotingWindow();
  memory_.setWindow(state::kRemoteWindow, remote);
  memory_.setWindow(state::kMainWindow, main);
  // The test's process plays both sides. The host sends to the remote window only if the recorded
  // process owns it, so the test's own id is entered here.
  memory_.write32(state::kRemoteProcess, GetCurrentProcessId());
  const std::wstring outgoing = remoteOutgoingFolder();
  backupPath = folder_ + L"notes-backup.zip";
  const std::wstring received = folder_ + L"received.pdf";
  const std::wstring outgoingBackup = outgoing + L"notes-backup.zip";

  struct Case {
    // The first row traced: code 6 reaches the board as command 52390, the board answers 1, and
    // the remote window gets a record of kind 1 holding 1. Codes 9 and 19 bring no answer. A
    // missing text arrives as an empty one, and code 19 with value 0 reaches the board with 100.
    int32_t code;
    std::vector<int32_t> args;
    const wchar_t* text;
    Noted toBoard;                 // message 0: nothing
    std::vector<Noted> toRemote;   // in order; wParam the sending window
  } cases[] = {
      {6, {}, nullptr, {kRemoteEventMessage, 52390, 0, {}}, {{WM_COPYDATA, 0, 1, words({1})}}},
      {15, {}, nullptr, {kRemoteEventMessage, 53178, 0, {}}, {{WM_COPYDATA, 0, 1, words({0})}}},
      {16, {}, nullptr, {kRemoteEventMessage, 53893, 0, {}}, {{WM_COPYDATA, 0, 1, words({0})}}},
      {17, {}, nullptr, {kRemoteEventMessage, 53987, 0, {}}, {{WM_COPYDATA, 0, 1, words({0})}}},
      {18, {}, nullptr, {kRemoteEventMessage, 51051, 0, {}}, {{WM_COPYDATA, 0, 1, words({0})}}},
      {5, {}, nullptr, {kRemoteEventMessage, 51294, 0, {}}, {{WM_COPYDATA, 0, 2, words({16, 0x123456, 3})}}},
      {4, {9, 0xFF0000, 2}, nullptr, {WM_COPYDATA, 0, 3, words({9, 0xFF0000, 2})}, {{WM_COPYDATA, 0, 1, words({0})}}},
      {8, {}, nullptr, {kRemoteEventMessage, 58933, 0, {}},
       {{WM_COPYDATA, reinterpret_cast<WPARAM>(main), 3, words({77}, outgoingBackup.c_str())}}},
      {9, {40}, nullptr, {WM_COPYDATA, 0, 4, words({40}, L"")}, {}},
      {19, {0}, received.c_str(), {WM_COPYDATA, 0, 5, words({100}, received.c_str())}, {}},
  };
  for (const Case& c : cases) {
    // The file must exist when the board reports it, and it is closed at once because an open one,
    // shared with nobody, could not be moved.
    if (c.code == 8) {
      HANDLE file = CreateFileW(backupPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      CloseHandle(file);
    }
    noted.clear();
    // The relay gets a pointer to three values, so a case with fewer is filled up with zeros.
    int32_t args[3] = {};
    for (size_t i = 0; i < c.args.size(); ++i) args[i] = c.args[i];
    EXPECT_TRUE(relayRemoteRequest(main, remote, c.code, args, c.text)) << c.code;
    // The window each note came from is told by its order: the board's first.
    ASSERT_EQ(noted.size(), 1 + c.toRemote.size()) << c.code;
    EXPECT_EQ(noted[0].message, c.toBoard.message) << c.code;
    EXPECT_EQ(noted[0].wParam, c.toBoard.wParam) << c.code;
    EXPECT_EQ(noted[0].kind, c.toBoard.kind) << c.code;
    EXPECT_EQ(noted[0].bytes, c.toBoard.bytes) << c.code;
    for (size_t i = 0; i < c.toRemote.size(); ++i) {
      EXPECT_EQ(noted[1 + i].kind, c.toRemote[i].kind) << c.code;
      // The server takes a file only from a window of the board's process.
      EXPECT_EQ(noted[1 + i].wParam, c.toRemote[i].wParam) << c.code;
      EXPECT_EQ(noted[1 + i].bytes, c.toRemote[i].bytes) << c.code;
    }
  }
  // The backup went into the outgoing folder, the only one the remote server sends from.
  EXPECT_EQ(GetFileAttributesW(backupPath.c_str()), INVALID_FILE_ATTRIBUTES);
  // Gone from the old place and present in the new one: the backup is moved, not copied.
  EXPECT_NE(GetFileAttributesW(outgoingBackup.c_str()), INVALID_FILE_ATTRIBUTES);
  // The outgoing folder is not part of the scratch folder, so TearDown would leave this file
  // behind.
  DeleteFileW(outgoingBackup.c_str());
  EXPECT_FALSE(relayRemoteRequest(main, remote, 12, nullptr, nullptr)) << "not an app request";

  // A failed backup is a failure for the app; a file that is not there is not handed on.
  noted.clear();
  board.remote(3, 1);
  ASSERT_EQ(noted.size(), 1u);
  // Failure is the 32-bit value with all bits set, -1 as a signed number, and so differs from the
  // answers 0 and 1 above.
  EXPECT_EQ(noted[0].bytes, words({0xFFFFFFFFu}));
  noted.clear();
  EXPECT_EQ(board.remote(10, (folder_ + L"missing.zip").c_str(), 0), 0);
  EXPECT_TRUE(noted.empty());

  // A window that the remote server's process does not own gets nothing.
  memory_.write32(state::kRemoteProcess, GetCurrentProcessId() + 4);
  noted.clear();
  board.remote(3, 1);
  EXPECT_TRUE(noted.empty());
  // Put back to 0 before TearDown, which would otherwise look for a process with the id entered
  // above and terminate it.
  memory_.write32(state::kRemoteProcess, 0);
  memory_.setWindow(state::kRemoteWindow, nullptr);
  memory_.setWindow(state::kMainWindow, nullptr);
  answeringBoard = nullptr;
  DestroyWindow(remote);
  DestroyWindow(main);
}

}  // namespace
}  // namespace host
