// The main window's messages from other processes under Wine: WM_COPYDATA records sent by
// a second process (this program started again), the host's messages sent by the own
// host, recording with the test host, crop results on the Wine clipboard, and the note
// database's archive operations on a scratch workspace.
#include <atomic>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "main/board/BoardMain.h"
#include "main/board/BoardMainWindows.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "main/dialogs/cropsave/DSavePngDialog.h"
#include "main/hooks/BoardHooks.h"
#include "main/host/HostCalls.h"
#include "main/mainwnd/Base64Lines.h"
#include "main/mainwnd/CMainWnd.h"
#include "main/qm8_report/window/DQm8Report.h"
#include "main/dialogs/remote/DRemoteDatabaseSync.h"
#include "main/dialogs/remote/DRemoteDownload.h"
#include "main/mainwnd/SettingsPopup.h"
#include "main/process/InProcessSend.h"
#include "main/qm8/Qm80DeviceLibrary.h"
#include "main/qm8/Qm8Calibration.h"
#include "main/screens/ScreenTestSupport.h"
#include "main/view/BackgroundPictureFile.h"
#include "main/view/ViewTestSupport.h"
#include "platform_windows/host/QuestionAnswer.h"
#include "os/AwaitTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/document/PngTestSupport.h"
#include "platform/net/NetTestSupport.h"
#include "platform/stroke/engine/StrokePictureParam.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/base/ScopedHandle.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace {

using screens::testsupport::FakeMonitors;

constexpr char kSendSwitch[] = "--send-copy-data";
constexpr char kExitSwitch[] = "--exit-at-once";
constexpr char kMessageSwitch[] = "--send-message";

// A view group that writes down what the main window asks of it.
class StubViewGroup : public view::CViewGroup {
 public:
  static std::vector<std::string> log;
  BOOL create(int32_t, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t, int32_t) override {
    return CreateEx(WS_EX_TOOLWINDOW, nullptr, L"stub group", WS_POPUP, left, top, right - left, bottom - top, nullptr,
                    nullptr);
  }
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (code == CN_COMMAND && !info && id >= 32792 && id <= 32794) {
      log.push_back("command " + std::to_string(id));
      return TRUE;
    }
    return CViewGroup::OnCmdMsg(id, code, extra, info);
  }
  void setBackgroundImage(const wchar_t* file) override { log.push_back("background " + CString(file).toUtf8()); }
  void requestClose() override { log.push_back("requestClose"); }
  int32_t setRemotePen(int32_t kind, int32_t a, int32_t b) override {
    log.push_back("pen " + std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b));
    return 42;
  }
  int32_t getRemotePen() override { return 7; }
  void remoteAction(int32_t code) override { log.push_back("action " + std::to_string(code)); }
  void setRecordingState(int32_t state, DWORD, BOOL here) override {
    log.push_back("recording " + std::to_string(state) + (here ? " here" : ""));
  }
  BOOL closeGroup() override {
    log.push_back("closed");
    SendMessage(WM_CLOSE);
    return FALSE;
  }
};
std::vector<std::string> StubViewGroup::log;

// The sensor the board opens for other processes' instant mode: it writes down commands.
struct NoSensorDevice {
  bool present = true;
  bool open = false;  // whether it is open now, as the settings window asks
  std::vector<std::string> commands;
};

void pumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    DispatchMessageW(&msg);
  }
}

std::vector<uint8_t> recordBytes(std::initializer_list<int32_t> ints, const std::wstring& text, bool withText) {
  std::vector<uint8_t> out;
  for (const int32_t v : ints) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  if (withText) {
    for (const wchar_t c : text) {
      out.push_back(static_cast<uint8_t>(c & 0xFF));
      out.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    }
    out.insert(out.end(), {0, 0});
  }
  return out;
}

std::string bytesOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string hexOf(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (const uint8_t b : bytes) out += std::string{digits[b >> 4], digits[b & 15]};
  return out.empty() ? "-" : out;
}

std::wstring selfPath() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return self;
}

// Runs this program again with the arguments while this thread keeps pumping; its exit
// code, or -1 when it did not end.
int32_t runSecondProcess(const std::string& arguments) {
  std::wstring command = L"\"" + selfPath() + L"\" " + std::wstring(arguments.begin(), arguments.end());
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  const DWORD start = GetTickCount();
  DWORD code = static_cast<DWORD>(-1);
  while (GetTickCount() - start < static_cast<DWORD>(quillora::testsupport::kPatience.count())) {
    if (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.hProcess, &code);
      break;
    }
    pumpPending();
  }
  CloseHandle(process.hProcess);
  return static_cast<int32_t>(code);
}

class CMainWndMessagesTest : public ::testing::Test {
 protected:
  CMainWndMessagesTest() : profile(&store) {
    setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    setUpHooks(GetModuleHandleW(nullptr));
    monitors.add(L"\\\\.\\DISPLAY1", {0, 0, 1280, 800}, 96);
    monitors.add(L"\\\\.\\DISPLAY2", {1280, 0, 2304, 768}, 120);
    folder = std::filesystem::temp_directory_path() / ("main_messages_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    StubViewGroup::log.clear();
    setPendingNoteDatabase(CString());
  }
  ~CMainWndMessagesTest() override {
    window.reset();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    tearDownHooks();
    setHost(nullptr);
    setPendingNoteDatabase(CString());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  CMainWnd& start() {
    CMainWnd::Parts p;
    p.profile = &profile;
    p.user = nullptr;
    p.workspace = CString(workspace().wstring().c_str());
    p.makeGroup = groupMaker ? groupMaker : [](int32_t) -> view::CViewGroup* { return new StubViewGroup; };
    p.monitors = &monitors;
    p.adviceWindow = [] { return HWND(nullptr); };
    p.resources = GetModuleHandleW(nullptr);
    if (sensorStandIns) {
      p.openSensor = [this] { return sensor.present; };
      p.sensorIsOpen = [this] { return sensor.open; };
      p.sensorCommand = [this](const char* command, BOOL async, int32_t timeout) {
        sensor.commands.push_back(std::string(command) + (async ? " async " : " sync ") + std::to_string(timeout));
        return 0;
      };
    }
    p.recordingFolder = CString((folder / "Recordings").wstring().c_str());
    // Discovery only on loopback, on a port the test names or the system picks.
    p.discovery.port = discoveryPort;
    p.discovery.adapters = &adapters;
    p.launchReader = [this](const wchar_t* file) {
      readerFiles.push_back(file);
      return TRUE;
    };
    window.reset(new CMainWnd(p));
    EXPECT_TRUE(window->createBoard()) << "no window: is DISPLAY set?";
    pumpPending();
    return *window;
  }
  std::filesystem::path workspace() const { return folder / "Quillora3"; }
  // A group on the current screen (the annotation mode).
  void openGroup() {
    window->SendMessage(WM_COMMAND, 32774);
    pumpPending();
    ASSERT_NE(window->screens().currentRecord(), nullptr);
    ASSERT_NE(window->screens().currentRecord()->group, nullptr);
  }
  int32_t copyData(uint32_t kind, const std::vector<uint8_t>& bytes, size_t size) {
    return runSecondProcess(std::string(kSendSwitch) + " " +
                            std::to_string(reinterpret_cast<uintptr_t>(window->GetSafeHwnd())) + " " +
                            std::to_string(kind) + " " + std::to_string(size) + " " + hexOf(bytes));
  }
  int32_t copyData(uint32_t kind, const std::vector<uint8_t>& bytes) { return copyData(kind, bytes, bytes.size()); }
  std::vector<std::string> hostCalls(const std::string& starting) {
    std::vector<std::string> found;
    for (const std::string& call : host.calls()) {
      if (call.rfind(starting, 0) == 0) found.push_back(call);
    }
    return found;
  }
  std::filesystem::path file(const std::string& name, const std::string& content = "x") {
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  MemoryProfileStore store;
  CProfile profile;
  host::TestHost host;
  FakeMonitors monitors;
  NoSensorDevice sensor;
  bool sensorStandIns = true;  // false: the window's own binding
  CMainWnd::GroupMaker groupMaker;  // empty: stub groups
  std::vector<std::wstring> readerFiles;
  quillora::net::testsupport::LoopbackAdapters adapters{{quillora::net::testsupport::LoopbackAdapters::unicast(0x7F000001u)}};
  uint16_t discoveryPort = 0;
  std::filesystem::path folder;
  std::unique_ptr<CMainWnd> window;
};

TEST_F(CMainWndMessagesTest, RecordsFromASecondProcessAreReadWithinTheirSize) {
  CMainWnd& main = start();
  openGroup();
  quillora::testsupport::TraceLines trace;
  EXPECT_EQ(copyData(3, recordBytes({10, 0x0000FF, 3}, L"", false)), 42);
  EXPECT_EQ(copyData(3, recordBytes({10, 0x0000FF, 3}, L"", false), 8), 0) << "cbData 8 is short of the fixed part";
  const std::string picture = file("a b.png", bytesOf(quillora::document::testsupport::blackPng(3, 2))).string();
  EXPECT_EQ(copyData(2, recordBytes({}, std::wstring(picture.begin(), picture.end()), true)), 1);
  EXPECT_EQ(copyData(2, recordBytes({}, L"C:\\cut", true), 8), 0) << "no terminator inside cbData";
  EXPECT_EQ(StubViewGroup::log, (std::vector<std::string>{"pen 10 255 3", "background " + picture}));
  size_t refused = 0;
  for (const std::string& line : trace.errors()) refused += line.find("OnCopyData refused") != std::string::npos;
  EXPECT_EQ(refused, 2u);
  // Pen values out of their ranges reach no group.
  StubViewGroup::log.clear();
  for (const auto& values : {std::initializer_list<int32_t>{5, 0, 0}, {10, -7, 0}, {10, 0x01000000, 0}, {10, 0, 7}}) {
    EXPECT_EQ(copyData(3, recordBytes(values, L"", false)), 0);
  }
  EXPECT_TRUE(StubViewGroup::log.empty());
  EXPECT_EQ(trace.count("OnCopyData pen refused"), 4);
  // Without a group on the current screen the pen has nowhere to go.
  main.SendMessage(WM_COMMAND, 32778);  // close every group
  pumpPending();
  EXPECT_EQ(copyData(3, recordBytes({1, 2, 3}, L"", false)), 0);
}

// A background picture from another process reaches GDI+ only as a sound PNG within the
// picture limits, as CImage screens it.
TEST_F(CMainWndMessagesTest, ABackgroundPictureIsScreenedBeforeItIsDecoded) {
  start();
  openGroup();
  using namespace quillora::document::testsupport;
  std::vector<uint8_t> damaged = blackPng(3, 2);
  damaged[20] ^= 1;  // the header's CRC no longer matches
  struct Case {
    const char* name;
    std::string content;  // empty: no file made
    int32_t result;
  };
  const Case cases[] = {
      {"sound.png", bytesOf(blackPng(3, 2)), 1},
      {"jpeg.png", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20), 0},
      {"damaged.png", bytesOf(damaged), 0},
      {"huge.png", bytesOf(blackPng(8193, 1)), 0},
      {"many.png", bytesOf(blackPng(8192, 2049)), 0},
      {"short.png", bytesOf(blackPng(3, 2)).substr(0, 20), 0},
      {"missing.png", "", 0},
  };
  quillora::testsupport::TraceLines trace;
  for (const Case& c : cases) {
    StubViewGroup::log.clear();
    const std::filesystem::path path = c.content.empty() ? folder / c.name : file(c.name, c.content);
    EXPECT_EQ(copyData(2, recordBytes({}, path.wstring(), true)), c.result) << c.name;
    EXPECT_EQ(StubViewGroup::log.size(), c.result == 1 ? 1u : 0u) << c.name;
  }
  EXPECT_EQ(trace.count("OnCopyData background"), 6);
  // A folder is no picture either.
  StubViewGroup::log.clear();
  EXPECT_EQ(copyData(2, recordBytes({}, folder.wstring(), true)), 0);
  EXPECT_TRUE(StubViewGroup::log.empty());
}

// A picture path on a network share is refused before anything opens it: the open alone
// would make Windows sign in to the server. The file is held here without sharing, so an
// open would fail with its own trace; none comes.
TEST_F(CMainWndMessagesTest, ABackgroundPictureOnANetworkPathIsNeverOpened) {
  start();
  openGroup();
  using namespace quillora::document::testsupport;
  const std::filesystem::path sound = file("sound.png", bytesOf(blackPng(3, 2)));
  const platform_windows::ScopedHandle held(
      CreateFileW(sound.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(held);
  struct Case {
    const char* what;
    std::wstring path;
    bool remoteDrive;
  } const cases[] = {
      {"a mapped network drive", sound.wstring(), true},
      {"UNC", L"\\\\127.0.0.1\\pictures\\board.png", false},
      {"UNC with forward slashes", L"//127.0.0.1/pictures/board.png", false},
      {"UNC in the long form", L"\\\\?\\UNC\\127.0.0.1\\pictures\\board.png", false},
      {"relative to a current folder", L"board.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view::setDriveIsRemote(c.remoteDrive ? +[](wchar_t) { return true; } : nullptr);
    quillora::testsupport::TraceLines trace;
    StubViewGroup::log.clear();
    EXPECT_EQ(copyData(2, recordBytes({}, c.path, true)), 0);
    EXPECT_TRUE(StubViewGroup::log.empty());
    EXPECT_FALSE(view::readBackgroundPicture(c.path.c_str()));
    EXPECT_EQ(trace.count("background picture refused: not a full path on a local drive"), 2);
    EXPECT_EQ(trace.count("OnCopyData background"), 0) << "an open was tried";
    EXPECT_EQ(trace.count("background picture not read"), 0) << "an open was tried";
  }
  view::setDriveIsRemote(nullptr);
}

TEST_F(CMainWndMessagesTest, ANoteDatabaseRecordMustNameAnArchiveAndOnlyOneWaits) {
  CMainWnd& main = start();
  openGroup();
  const std::filesystem::path archive = file("notes.quillora3");
  const std::filesystem::path other = file("other.quillora3");
  const std::filesystem::path text = file("notes.txt");
  struct Case {
    std::wstring path;
    int32_t result;
    std::wstring pending;
  };
  const Case cases[] = {
      {L"", 1, L""},                                        // nothing posted
      {(folder / "missing.quillora3").wstring(), 0, L""},   // no such file
      {text.wstring(), 0, L""},                             // not an archive
      {archive.wstring(), 1, archive.wstring()},            // waits for the question
      {other.wstring(), 1, archive.wstring()},              // a second is refused
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copyData(1, recordBytes({}, c.path, true)), c.result) << CString(c.path.c_str()).toUtf8();
    EXPECT_EQ(pendingNoteDatabase(), CString(c.pending.c_str())) << CString(c.path.c_str()).toUtf8();
  }
  pumpPending();
  // The question first; the groups stay open until the user says yes.
  EXPECT_EQ(hostCalls("box 2").size(), 1u);
  ASSERT_FALSE(hostCalls("box 2").empty());
  EXPECT_NE(hostCalls("box 2")[0].find("restore?\" 32854 32857"), std::string::npos) << hostCalls("box 2")[0];
  EXPECT_TRUE(std::find(StubViewGroup::log.begin(), StubViewGroup::log.end(), "closed") == StubViewGroup::log.end());
  main.SendMessage(WM_COMMAND, 32857);  // No
  EXPECT_EQ(pendingNoteDatabase(), CString());
  EXPECT_NE(main.screens().currentRecord()->group, nullptr) << "No leaves the views open";
  // A Yes posted by anyone without the question on the board asks it first.
  host.clearCalls();
  main.PostMessage(WM_COMMAND, 32854);
  pumpPending();
  EXPECT_TRUE(hostCalls("box 2").empty()) << "nothing waits: nothing to ask";
  EXPECT_NE(main.screens().currentRecord()->group, nullptr);
  EXPECT_EQ(main.currentPopup(), nullptr);
  setPendingNoteDatabase(CString(archive.wstring().c_str()));
  main.PostMessage(WM_COMMAND, 32854);
  pumpPending();
  EXPECT_EQ(hostCalls("box 2").size(), 1u) << "the question, not the restore";
  EXPECT_NE(main.screens().currentRecord()->group, nullptr);
  EXPECT_EQ(main.currentPopup(), nullptr);
  main.SendMessage(WM_COMMAND, 32857);
  // Again, and Yes: the views close and the restore window restores from the archive at
  // once (this one is no zip: the error notice) and is gone.
  EXPECT_EQ(copyData(1, recordBytes({}, archive.wstring(), true)), 1);
  pumpPending();
  host.clearCalls();
  main.SendMessage(WM_COMMAND, 32854);
  pumpPending();
  EXPECT_EQ(main.screens().currentRecord()->group, nullptr);
  EXPECT_EQ(main.currentPopup(), nullptr);
  ASSERT_EQ(hostCalls("box 1").size(), 1u);
  EXPECT_NE(hostCalls("box 1")[0].find("The restore failed. (error 1)"), std::string::npos) << hostCalls("box 1")[0];
  EXPECT_EQ(pendingNoteDatabase(), CString(archive.wstring().c_str())) << "a failed restore keeps it";
}

TEST_F(CMainWndMessagesTest, RemoteNotesReplaceOnlyAfterTheQuestionAndDownloadsOpenOnlyPdf) {
  CMainWnd& main = start();
  openGroup();
  // Backup progress from the phone opens the remote window, closing the views.
  EXPECT_EQ(copyData(4, recordBytes({30}, L"", true)), 0);
  ASSERT_NE(main.currentPopup(), nullptr);
  auto* sync = dynamic_cast<dialogs::DRemoteDatabaseSync*>(main.currentPopup());
  ASSERT_NE(sync, nullptr);
  EXPECT_EQ(sync->progress().transfer.load(), 30);
  EXPECT_EQ(copyData(4, recordBytes({55}, L"", true)), 0);
  EXPECT_EQ(sync->progress().transfer.load(), 55);
  // A received archive is not restored until the user says yes.
  const std::filesystem::path received = file("received.quillora3");
  EXPECT_EQ(copyData(4, recordBytes({0}, received.wstring(), true)), 0);
  pumpPending();
  EXPECT_EQ(pendingNoteDatabase(), CString(received.wstring().c_str()));
  ASSERT_EQ(hostCalls("box 2").size(), 1u);
  EXPECT_NE(hostCalls("box 2")[0].find("32854 32857"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(received));

  // Downloads: progress opens the download window; only a PDF goes to the reader.
  EXPECT_EQ(copyData(5, recordBytes({10}, L"", true)), 0);
  ASSERT_EQ(main.currentPopup()->kind(), 42);
  EXPECT_EQ(copyData(5, recordBytes({0}, L"C:\\in\\run me.exe", true)), 0);
  EXPECT_EQ(copyData(5, recordBytes({0}, L"C:\\in\\a b.pdf", true)), 0);
  EXPECT_EQ(readerFiles, std::vector<std::wstring>{L"C:\\in\\a b.pdf"});
}

TEST_F(CMainWndMessagesTest, HostAndRemoteEventTables) {
  CMainWnd& main = start();
  // 51051 without a group runs "Go Document-mode" on the current screen.
  EXPECT_EQ(main.SendMessage(CMainWnd::kRemoteEventMessage, 51051), 0);
  pumpPending();
  ASSERT_NE(main.screens().currentRecord(), nullptr);
  EXPECT_EQ(main.screens().currentRecord()->state, screens::kDocument);
  ASSERT_NE(main.screens().currentRecord()->group, nullptr);
  StubViewGroup::log.clear();
  struct Row {
    UINT message;
    WPARAM wParam;
    LRESULT result;
    const char* log;  // what the group was asked, "" for nothing
  };
  const Row rows[] = {
      {CMainWnd::kRemoteEventMessage, 51051, 0, "action 12"},
      {CMainWnd::kRemoteEventMessage, 51294, 7, ""},
      {CMainWnd::kRemoteEventMessage, 51458, 0, "command 32792"},
      {CMainWnd::kRemoteEventMessage, 52390, 0, "command 32793"},
      {CMainWnd::kRemoteEventMessage, 55467, 0, "command 32794"},
      {CMainWnd::kRemoteEventMessage, 53178, 0, "action 101"},
      {CMainWnd::kRemoteEventMessage, 53893, 0, "action 102"},
      {CMainWnd::kRemoteEventMessage, 53987, 0, "action 12"},
      {CMainWnd::kRemoteEventMessage, 11111, 0, ""},
      {CMainWnd::kHostCommandMessage, 50358, 0, "requestClose"},
      {CMainWnd::kHostCommandMessage, 11111, 0, ""},
      {CMainWnd::kCameraBoxOpeningMessage, 0, 0, ""},  // no settings window open
  };
  for (const Row& row : rows) {
    StubViewGroup::log.clear();
    EXPECT_EQ(main.SendMessage(row.message, row.wParam), row.result) << row.wParam;
    const std::string seen = StubViewGroup::log.empty() ? "" : StubViewGroup::log.back();
    EXPECT_EQ(seen, row.log) << row.wParam;
  }

  // 15025: the record of a known monitor; an unknown one leaves the caller's record.
  CMainWnd::CameraScreen screen = {{1, 2, 3, 4}, reinterpret_cast<HWND>(5)};
  EXPECT_EQ(sendInProcess(main.GetSafeHwnd(), CMainWnd::kCameraBoxScreenMessage,
                          reinterpret_cast<WPARAM>(L"\\\\.\\DISPLAY9"), reinterpret_cast<LPARAM>(&screen)),
            0);
  EXPECT_EQ(screen.rect.left, 1);
  EXPECT_EQ(screen.rect.bottom, 4);
  EXPECT_EQ(screen.window, reinterpret_cast<HWND>(5));
  EXPECT_EQ(sendInProcess(main.GetSafeHwnd(), CMainWnd::kCameraBoxScreenMessage,
                          reinterpret_cast<WPARAM>(L"\\\\.\\DISPLAY1"), reinterpret_cast<LPARAM>(&screen)),
            1);
  EXPECT_EQ(screen.rect.right, 1280);
  EXPECT_EQ(screen.window, reinterpret_cast<HWND>(main.screens().currentRecord()->group->window()));

  // 1526/25154: the failure notice, and the host stops that recorder.
  main.SendMessage(CMainWnd::kRecorderEventMessage, 25154, 31);
  EXPECT_EQ(hostCalls("box 3").size(), 1u);
  EXPECT_EQ(hostCalls("recorder 3"), std::vector<std::string>{"recorder 3 31 2"});

  // 58933: the remote backup, the views closed; the host hears of the archive or of its failure.
  host.clearCalls();
  main.SendMessage(CMainWnd::kRemoteEventMessage, 58933);
  pumpPending();
  EXPECT_EQ(main.screens().currentRecord()->group, nullptr);
  EXPECT_EQ(hostCalls("remote 10").size() + hostCalls("remote 3").size(), 1u);
}

// 15025 carries two addresses: another process that sends or posts it with addresses of
// this one has nothing read or written; this process's own send does.
TEST_F(CMainWndMessagesTest, TheCameraScreenMessageIsAnsweredOnlyToThisProcess) {
  CMainWnd& main = start();
  openGroup();
  static const wchar_t kName[] = L"\\\\.\\DISPLAY1";
  CMainWnd::CameraScreen screen = {{1, 2, 3, 4}, reinterpret_cast<HWND>(5)};
  quillora::testsupport::TraceLines trace;
  for (const char* how : {"send", "post"}) {
    EXPECT_EQ(runSecondProcess(std::string(kMessageSwitch) + " " + how + " " +
                               std::to_string(reinterpret_cast<uintptr_t>(main.GetSafeHwnd())) + " " +
                               std::to_string(CMainWnd::kCameraBoxScreenMessage) + " " +
                               std::to_string(reinterpret_cast<uintptr_t>(kName)) + " " +
                               std::to_string(reinterpret_cast<uintptr_t>(&screen))),
              0)
        << how;
    pumpPending();
    EXPECT_EQ(screen.rect.right, 3) << how;
    EXPECT_EQ(screen.window, reinterpret_cast<HWND>(5)) << how;
  }
  EXPECT_EQ(trace.count("not sent by this process"), 2);
  main.PostMessage(CMainWnd::kCameraBoxScreenMessage, reinterpret_cast<WPARAM>(kName), reinterpret_cast<LPARAM>(&screen));
  pumpPending();
  EXPECT_EQ(screen.rect.right, 3) << "a posted copy is no send of ours";
  EXPECT_EQ(sendInProcess(main.GetSafeHwnd(), CMainWnd::kCameraBoxScreenMessage, reinterpret_cast<WPARAM>(kName),
                          reinterpret_cast<LPARAM>(&screen)),
            1);
  EXPECT_EQ(screen.rect.right, 1280);
}

TEST_F(CMainWndMessagesTest, LanguageCastAndCameraBoxMessages) {
  CMainWnd& main = start();
  std::vector<std::string> log;
  struct LoggingPopup : CommonDlg {
    LoggingPopup(int32_t kind, std::vector<std::string>& log) : CommonDlg(kind), log(log) {}
    void moveToScreen(const RECT* screen) override { log.push_back("moved " + std::to_string(screen->left)); }
    void updateTexts() override { log.push_back("texts"); }
    std::vector<std::string>& log;
  };
  const RECT d2 = {1280, 0, 2304, 768};
  main.openPopup(1, d2, [&] { return new LoggingPopup(1, log); });
  profile.WriteProfileString(CString(L"General"), CString(L"Language"), CString(L"EN_US"));
  main.SendMessage(CMainWnd::kHostCommandMessage, 34365, 2);  // not the language
  main.SendMessage(CMainWnd::kHostCommandMessage, 34365, 1);
  main.SendMessage(CMainWnd::kCastEventMessage, 29694);
  EXPECT_EQ(log, (std::vector<std::string>{"texts", "texts"}));
  // The camera box opening: the settings window comes to the cursor's monitor.
  log.clear();
  EXPECT_EQ(main.SendMessage(CMainWnd::kCameraBoxOpeningMessage), 1);
  EXPECT_EQ(log.size(), 1u);
  host.clearCalls();
  main.SendMessage(CMainWnd::kCastEventMessage, 27343, 4);
  EXPECT_EQ(hostCalls("cast"), std::vector<std::string>{"cast 6 4 room 8"});
}

TEST_F(CMainWndMessagesTest, InstantModeForAnotherProcessKeepsTheViewsBits) {
  sensor.present = false;
  CMainWnd& main = start();
  main.SendMessage(CMainWnd::kHostCommandMessage, 34666, 0);
  EXPECT_TRUE(sensor.commands.empty()) << "no sensor: nothing more";
  EXPECT_EQ(main.sensorStateWord(), 0u);
  sensor.present = true;
  const std::string on = "instant_mode=C,1000,0x00000001 async 1000";
  const std::string off = "instant_mode=C,1000,0x00000000 async 1000";
  struct Case {
    uint32_t word;
    LPARAM flag;
    uint32_t after;
    std::string command;  // "" for none
  };
  const Case cases[] = {
      {0x00, 0, 0x10, on},   {0xE0, 0, 0x10, on},  {0x03, 0, 0x13, on},
      {0x10, 1, 0x00, off},  {0xF0, 5, 0x00, off},
      {0x11, 1, 0x01, ""},  // a view still holds bit 0: the mode stays on
  };
  for (const Case& c : cases) {
    sensor.commands.clear();
    main.sensorStateWord() = c.word;
    main.SendMessage(CMainWnd::kHostCommandMessage, 34666, c.flag);
    EXPECT_EQ(main.sensorStateWord(), c.after) << std::hex << c.word << " flag " << c.flag;
    EXPECT_EQ(sensor.commands, c.command.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.command})
        << std::hex << c.word;
  }
}

// A stand-in device library beside this program, in place while the case runs.
class StubDeviceLibrary {
 public:
  explicit StubDeviceLibrary(const char* sensors) {
    qm8::unloadDeviceLibrary();
    SetEnvironmentVariableA("QM8_STUB_SENSORS", sensors);
    EXPECT_TRUE(CopyFileW((folder() + L"qm8\\stubs\\whole\\" + qm8::kDeviceLibraryName).c_str(), target().c_str(), FALSE));
  }
  ~StubDeviceLibrary() {
    qm8::unloadDeviceLibrary();
    DeleteFileW(target().c_str());
    SetEnvironmentVariableA("QM8_STUB_SENSORS", nullptr);
  }
  std::string takeCalls() { return function<const char*(__cdecl*)()>("Qm80StubTakeCalls")(); }
  void fireAll() { function<void(__cdecl*)()>("Qm80StubFireAll")(); }
  void unplug() { function<void(__cdecl*)()>("Qm80StubUnplug")(); }

 private:
  static std::wstring folder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring program = path;
    return program.substr(0, program.rfind(L'\\') + 1);
  }
  static std::wstring target() { return folder() + qm8::kDeviceLibraryName; }
  template <typename F>
  static F function(const char* name) {
    HMODULE module = GetModuleHandleW(qm8::kDeviceLibraryName);
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
  }
};

// Hears the sensor while the board lends it out.
class BorrowingSink : public qm8::CQm80DeviceCtrlDll::IQm80Notify {
 public:
  int32_t opened = 0;
  void OnOpen(const qm8::Qm8DeviceInfo*) override { ++opened; }
};

TEST_F(CMainWndMessagesTest, TheWindowDrivesTheSensorThroughItsBinding) {
  StubDeviceLibrary library("2200:3100");
  sensorStandIns = false;
  CMainWnd& main = start();
  const std::string path = "\\\\?\\hid#vid_2200&pid_3100&mi_01#stub";
  const std::string search = "EnumDevice ffff:0000;EnumDevice 2200:3000;EnumDevice 2200:3100;GetDevPath 0;"
                             "OpenWithDevPath " + path + ";SetReportCommand 1";
  const std::string on = "SendCommand instant_mode=C,1000,0x00000001 1 1000";
  const std::string off = "SendCommand instant_mode=C,1000,0x00000000 1 1000";
  // Created and opened at the window's creation, its answers wanted; then the idle screen
  // switches the instant mode off (the board's start may make a screen idle more than once).
  const std::string started = library.takeCalls();
  EXPECT_EQ(started.rfind("CreateQm80Device;" + search + ";" + off, 0), 0u) << started;
  EXPECT_TRUE(main.sensorIsOpen());

  // The reader's claim reaches the sensor.
  main.SendMessage(CMainWnd::kHostCommandMessage, 34666, 0);
  main.SendMessage(CMainWnd::kHostCommandMessage, 34666, 1);
  EXPECT_EQ(library.takeCalls(), on + ";" + off);

  // A borrower made head hears the sensor; the window does not until it is head again.
  BorrowingSink borrower;
  qm8::CQm80DeviceCtrlDll& device = main.sensorDevice();
  ASSERT_EQ(device.headSink, main.sensorSink());
  device.headSink = &borrower;
  library.fireAll();
  EXPECT_EQ(borrower.opened, 1);
  EXPECT_EQ(library.takeCalls(), "");
  device.headSink = main.sensorSink();
  library.fireAll();
  EXPECT_EQ(borrower.opened, 1);
  EXPECT_EQ(library.takeCalls(), "SetReportCommand 1");

  // Unplugged: the next claim opens the sensor again first.
  library.unplug();
  EXPECT_FALSE(main.sensorIsOpen());
  main.SendMessage(CMainWnd::kHostCommandMessage, 34666, 0);
  EXPECT_EQ(library.takeCalls(), search + ";" + on);
  EXPECT_TRUE(main.sensorIsOpen());

  // The window's end closes the sensor without a notification and lets the device go.
  main.DestroyWindow();
  EXPECT_EQ(library.takeCalls(), "Close 0;DestroyQm80Device");
  EXPECT_EQ(qm8::deviceLibrary().device, nullptr);
}

// Command 32875 puts the calibration window in place of the open popup, over the whole
// monitor under the cursor, lent the sensor; once its window is gone the board hears the
// sensor again and another popup may open.
TEST_F(CMainWndMessagesTest, TheCalibrationCommandReplacesThePopupAndBorrowsTheSensor) {
  StubDeviceLibrary library("2200:3100");
  sensorStandIns = false;
  CMainWnd& main = start();
  library.takeCalls();
  qm8::CQm80DeviceCtrlDll& device = main.sensorDevice();
  main.showSettingDialog(nullptr);
  ASSERT_NE(main.currentPopup(), nullptr);
  ASSERT_EQ(main.currentPopup()->kind(), 1);
  main.SendMessage(WM_COMMAND, 32875);
  auto* calibration = dynamic_cast<setting::Qm8Calibration*>(main.currentPopup());
  ASSERT_NE(calibration, nullptr);
  EXPECT_EQ(calibration->kind(), 5);
  EXPECT_EQ(device.headSink, calibration);
  POINT cursor = {};
  GetCursorPos(&cursor);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT shown = {};
  GetWindowRect(calibration->GetSafeHwnd(), &shown);
  EXPECT_TRUE(EqualRect(&shown, &monitor.rcMonitor));
  EXPECT_TRUE(GetWindowLongPtrW(calibration->GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(library.takeCalls(), "SendCommand instant_mode=MC,1000,0x00000000 0 1000;"
                                 "SendCommand calibration_screen_margin=? 0 1000");
  // Opened again: a new window in place of the old.
  const uint32_t first = calibration->serial();
  main.SendMessage(WM_COMMAND, 32875);
  calibration = dynamic_cast<setting::Qm8Calibration*>(main.currentPopup());
  ASSERT_NE(calibration, nullptr);
  EXPECT_NE(calibration->serial(), first);
  EXPECT_EQ(device.headSink, calibration);
  library.takeCalls();
  // Escape: the window goes and the popup place is free (the settings window opens
  // again); the board hears the sensor again.
  const HWND closing = calibration->GetSafeHwnd();
  ::SendMessageW(closing, WM_KEYUP, VK_ESCAPE, 0);
  ASSERT_TRUE(view::testsupport::pumpUntil([&] { return !IsWindow(closing) && !main.currentPopup(); }));
  EXPECT_EQ(device.headSink, main.sensorSink());
  library.fireAll();
  EXPECT_EQ(library.takeCalls(), "SetReportCommand 1");
  main.showSettingDialog(nullptr);
  ASSERT_NE(main.currentPopup(), nullptr);
  EXPECT_EQ(main.currentPopup()->kind(), 1);
}

// The board's real annotation group takes the sensor's instant mode when its keys become
// current; the idle screen after its end lets go of the view's bits and switches the mode
// off unless another process still needs it.
TEST_F(CMainWndMessagesTest, AnAnnotationHoldsTheSensorsInstantModeUntilItsScreenIsIdleAgain) {
  platform_windows::GdiplusSession gdiplus;  // the band's pictures
  view::testsupport::ViewThread uiThread;    // the pens
  view::testsupport::MemoryUserInfo user;
  groupMaker = [&user](int32_t type) { return makeBoardViewGroup(type, &user.user); };
  const std::string on = "instant_mode=C,1000,0x00000001 async 1000";
  const std::string off = "instant_mode=C,1000,0x00000000 async 1000";
  CMainWnd& main = start();
  // The board's start makes a screen idle (it may do so more than once).
  ASSERT_FALSE(sensor.commands.empty());
  EXPECT_EQ(sensor.commands.back(), off);
  struct Case {
    uint32_t others;  // another process's claim, bit 4
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      {0x00, {on, off}},
      {0x10, {on}},  // the reader still needs the mode
  };
  for (const Case& c : cases) {
    sensor.commands.clear();
    main.sensorStateWord() = c.others | 0xE;
    main.SendMessage(WM_COMMAND, 32774);
    screens::ScreenTable::Record* record = main.screens().currentRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->group, nullptr);
    EXPECT_EQ(main.sensorStateWord(), c.others | 0x1) << std::hex << c.others;
    EXPECT_EQ(sensor.commands, std::vector<std::string>{on});

    ::SendMessageW(reinterpret_cast<HWND>(record->group->window()), WM_CLOSE, 0, 0);
    ASSERT_TRUE(view::testsupport::pumpUntil([&] { return main.screens().currentRecord()->group == nullptr; }));
    EXPECT_EQ(main.screens().currentRecord()->state, screens::kIdle);
    EXPECT_EQ(main.sensorStateWord(), c.others) << std::hex << c.others;
    EXPECT_EQ(sensor.commands, c.commands) << std::hex << c.others;
  }
}

TEST_F(CMainWndMessagesTest, RecordingStartsPausesIsWatchedAndStops) {
  CMainWnd& main = start();
  host.answerRecorder(1, 77);
  main.SendMessage(WM_COMMAND, 32859);
  const std::vector<std::string> started = hostCalls("recorder 1");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].rfind("recorder 1 0 0 1280 800 \"", 0), 0u) << started[0];
  EXPECT_NE(started[0].find(".mp4\""), std::string::npos) << started[0];
  EXPECT_EQ(main.screens().currentRecord()->recorderId, 77);

  // The recorder reports it runs: the watch starts, the clock counts, no new file name.
  host.answerRecorder(6, 0x40000003);
  main.SendMessage(CMainWnd::kRecorderEventMessage, 25153, 77);
  EXPECT_EQ(main.watchedRecorder(), 77);
  EXPECT_GE(main.getRecordingState(), 0x40000003u);
  EXPECT_LT(main.getRecordingState(), 0x40000010u);
  EXPECT_EQ(main.makeRecordingFileName(), CString());
  main.SendMessage(WM_COMMAND, 32873);
  host.answerRecorder(6, static_cast<int32_t>(0xC0000009));
  main.SendMessage(CMainWnd::kRecorderEventMessage, 25153, 77);
  EXPECT_EQ(main.getRecordingState(), 0xC0000009u) << "paused: the word as stored";
  main.SendMessage(WM_COMMAND, 32873);
  main.SendMessage(WM_COMMAND, 32859);
  EXPECT_EQ(hostCalls("recorder 3"), (std::vector<std::string>{"recorder 3 77 1", "recorder 3 77 0", "recorder 3 77 2"}));

  // The recorder process ended while the board thought it recording.
  host.clearCalls();
  HANDLE ended = nullptr;
  {
    std::wstring command = L"\"" + selfPath() + L"\" " + std::wstring(kExitSwitch, kExitSwitch + sizeof kExitSwitch - 1);
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    CloseHandle(process.hThread);
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    ended = process.hProcess;
  }
  host.answerRecorderProcess(ended);
  main.SendMessage(WM_TIMER, CMainWnd::kRecorderWatchTimer);
  EXPECT_EQ(hostCalls("recorder 7"), std::vector<std::string>{"recorder 7 77"});
  ASSERT_EQ(hostCalls("box 3").size(), 1u);
  EXPECT_NE(hostCalls("box 3")[0].find("The recording failed."), std::string::npos);
  EXPECT_EQ(hostCalls("recorder 5"), std::vector<std::string>{"recorder 5 77 0"});
  host.answerRecorderProcess(nullptr);
  CloseHandle(ended);

  // The report that it ended: no watch, the screen lets go of the id.
  host.answerRecorder(6, 0);
  main.SendMessage(CMainWnd::kRecorderEventMessage, 25153, 77);
  EXPECT_EQ(main.watchedRecorder(), 0);
  EXPECT_EQ(main.screens().currentRecord()->recorderId, 0);
  EXPECT_EQ(main.getRecordingState(), 0u);
}

TEST_F(CMainWndMessagesTest, ARecordingNeverReplacesAnOlderOne) {
  CMainWnd& main = start();
  profile.WriteProfileString(CString(L"Record"), CString(L"Filename"), CString(L"..\\lesson"));
  profile.WriteProfileInt(CString(L"Record"), CString(L"Overwrite"), 1);
  const std::filesystem::path recordings = folder / "Recordings";
  EXPECT_EQ(main.makeRecordingFileName(), CString((recordings / "lesson.mp4").wstring().c_str()));
  std::ofstream(recordings / "lesson.mp4") << "older";
  EXPECT_EQ(main.makeRecordingFileName(), CString((recordings / "lesson (1).mp4").wstring().c_str()));
  EXPECT_TRUE(std::filesystem::exists(recordings / "lesson.mp4")) << "the older recording stays";
  EXPECT_FALSE(std::filesystem::exists(folder / "lesson.mp4"));
}

// A 20x22 crop: opaque red with a transparent 4x4 corner.
quillora::JObject::Ptr<quillora::stroke::StrokePictureParam> cropResult(int32_t action) {
  quillora::JObject::Ptr<quillora::stroke::StrokePictureParam> result = new quillora::stroke::StrokePictureParam;
  result->action = action;
  result->backgroundColour = 0x00FF00;  // green, Windows order
  result->picture = quillora::bitmap::wBitmap32::create(20, 22);
  auto* pixels = reinterpret_cast<uint32_t*>(result->picture->pixels());
  for (int y = 0; y < 22; ++y) {
    for (int x = 0; x < 20; ++x) pixels[y * result->picture->pitch() + x] = x < 4 && y < 4 ? 0u : 0xFFFF0000u;
  }
  return result;
}

TEST_F(CMainWndMessagesTest, CropPicturesGoToTheClipboardAndTheSavePopup) {
  platform_windows::GdiplusSession gdiplus;
  CMainWnd& main = start();
  const UINT pngFormat = RegisterClipboardFormatW(L"PNG");
  for (const int32_t action : {2, 3}) {
    main.applyCropResult(cropResult(action).get());
    ASSERT_TRUE(OpenClipboard(nullptr)) << action;
    HANDLE png = GetClipboardData(pngFormat);
    ASSERT_NE(png, nullptr) << action;
    const size_t pngSize = GlobalSize(png);
    std::vector<uint8_t> pngBytes(static_cast<const uint8_t*>(GlobalLock(png)),
                                  static_cast<const uint8_t*>(GlobalLock(png)) + pngSize);
    GlobalUnlock(png);
    GlobalUnlock(png);
    quillora::document::PngPicture decoded;
    platform_windows::GdiplusPngCodec codec;
    EXPECT_EQ(codec.decode(pngBytes.data(), static_cast<int32_t>(pngBytes.size()), decoded),
              quillora::document::PngCodec::Decoded::kPicture);
    HANDLE text = GetClipboardData(CF_TEXT);
    if (action == 2) {
      EXPECT_EQ(text, nullptr) << "no text form for action 2";
    } else {
      ASSERT_NE(text, nullptr);
      const std::string block(static_cast<const char*>(GlobalLock(text)));
      GlobalUnlock(text);
      std::vector<char> expected(base64EncodedSize(pngBytes.size()));
      base64Encode(pngBytes.data(), pngBytes.size(), expected.data());
      EXPECT_EQ(block, std::string("data:image/png;base64,\r") + expected.data());
    }
    const HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    ASSERT_NE(bitmap, nullptr);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof info.bmiHeader, 20, -22, 1, 32, BI_RGB};
    std::vector<uint32_t> pixels(20 * 22);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, 22, pixels.data(), &info, DIB_RGB_COLORS), 22);
    ReleaseDC(nullptr, screen);
    CloseClipboard();
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x00FF00u) << "the background under the transparent corner";
    EXPECT_EQ(pixels[5 * 20 + 10] & 0xFFFFFF, 0xFF0000u);
    if (action == 3) {
      // The picture the user pastes, saved for a look.
      quillora::Bytes saved;
      for (uint32_t& p : pixels) p |= 0xFF000000u;
      ASSERT_TRUE(codec.encode(pixels.data(), 20, 22, 20, saved).ok());
      std::ofstream("crop_clipboard.png", std::ios::binary)
          .write(reinterpret_cast<const char*>(saved.data()), saved.size());
    }
  }
  EXPECT_EQ(hostCalls("box 1").size(), 2u);
  ASSERT_FALSE(hostCalls("box 1").empty());
  EXPECT_NE(hostCalls("box 1")[0].find("Copied to Clipboard."), std::string::npos) << hostCalls("box 1")[0];

  {
    // Action 4 opens the saver (its own test saves through it); the scripted dialog cancels.
    CWinApp app{L"Quillora3"};
    testsupport::ScriptedPrompts prompts;
    app.SetPrompts(&prompts);
    main.applyCropResult(cropResult(4).get());
    ASSERT_NE(main.currentPopup(), nullptr);
    EXPECT_EQ(main.currentPopup()->kind(), 21);
    EXPECT_NE(dynamic_cast<dialogs::DSavePngDialog*>(main.currentPopup()), nullptr);
    EXPECT_TRUE(view::testsupport::pumpUntil([&main] { return !main.currentPopup() && dialogs::DSavePngDialog::runningThreads() == 0; }));
    EXPECT_EQ(prompts.fileRequests().size(), 1u);
  }

  quillora::testsupport::TraceLines trace;
  auto empty = cropResult(2);
  empty->picture = nullptr;
  main.applyCropResult(empty.get());
  EXPECT_EQ(trace.errors(), std::vector<std::string>{"MM: EmptyBmp"});
}

TEST_F(CMainWndMessagesTest, BackupIsOfferedToDeleteOnlyWhenTheArchiveReadsBack) {
  CMainWnd& main = start();
  const std::filesystem::path records = workspace() / "doc_edit";
  std::filesystem::create_directories(records);
  std::ofstream(records / "a.qxa", std::ios::binary) << "first record";
  std::ofstream(records / "b.qxa", std::ios::binary) << std::string(5000, 'b');
  const std::filesystem::path archive = folder / "backup.quillora3";
  std::atomic<int32_t> progress{-1};
  main.backupOrRestoreNotes(TRUE, CString(archive.wstring().c_str()), &progress);
  EXPECT_TRUE(std::filesystem::exists(archive));
  EXPECT_EQ(progress.load(), 100);
  EXPECT_NE(main.noteStorage(), nullptr) << "the store opens again";
  ASSERT_EQ(hostCalls("box 2").size(), 1u);
  EXPECT_NE(hostCalls("box 2")[0].find("32855 0"), std::string::npos) << hostCalls("box 2")[0];
  // Yes: the records go, the folder stays.
  main.SendMessage(WM_COMMAND, 32855);
  EXPECT_FALSE(std::filesystem::exists(records / "a.qxa"));
  EXPECT_FALSE(std::filesystem::exists(records / "b.qxa"));
  EXPECT_NE(main.noteStorage(), nullptr);

  // An archive that cannot be written: an error, and no offer to delete.
  host.clearCalls();
  std::ofstream(records / "c.qxa", std::ios::binary) << "kept";
  main.backupOrRestoreNotes(TRUE, CString((folder / "no folder" / "x.quillora3").wstring().c_str()), nullptr);
  EXPECT_TRUE(hostCalls("box 2").empty());
  EXPECT_EQ(hostCalls("box 1").size(), 1u) << "the error notice";
  EXPECT_TRUE(std::filesystem::exists(records / "c.qxa"));
  EXPECT_NE(main.noteStorage(), nullptr);
}

// 32855 deletes every note record: posted by anyone, it acts only once after a backup
// this session verified, and only while that backup still holds the records.
TEST_F(CMainWndMessagesTest, TheNoteResetActsOnlyOnAVerifiedBackupThatStillHoldsTheNotes) {
  CMainWnd& main = start();
  const std::filesystem::path records = workspace() / "doc_edit";
  std::filesystem::create_directories(records);
  const std::filesystem::path archive = folder / "backup.quillora3";
  quillora::testsupport::TraceLines trace;
  struct Case {
    const char* name;
    bool backup;        // a verified backup first
    bool drawnSince;    // a record changed after it
    bool archiveGone;   // the backup's archive deleted after it
    bool deleted;
  };
  const Case cases[] = {
      {"no backup this session", false, false, false, false},
      {"a stroke drawn after the backup", true, true, false, false},
      {"the backup's archive deleted since", true, false, true, false},
      {"the backup still holds the notes", true, false, false, true},
      {"the same backup once more", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(records / "a.qxa", std::ios::binary) << "first record";
    if (c.backup) main.backupOrRestoreNotes(TRUE, CString(archive.wstring().c_str()), nullptr);
    if (c.drawnSince) std::ofstream(records / "a.qxa", std::ios::binary) << "first record and a stroke";
    if (c.archiveGone) std::filesystem::remove(archive);
    main.PostMessage(WM_COMMAND, 32855);
    pumpPending();
    EXPECT_EQ(std::filesystem::exists(records / "a.qxa"), !c.deleted);
    EXPECT_NE(main.noteStorage(), nullptr) << "the store opens again";
    // A refusal is told: the user who said Yes sees why the notes are still there.
    bool told = false;
    for (const std::string& call : hostCalls("box 1")) told = told || call.find("were not deleted") != std::string::npos;
    EXPECT_EQ(told, !c.deleted);
    host.clearCalls();
  }
  EXPECT_EQ(trace.count("note reset refused"), 4);
}

// A backup made by the board restores the notes as they were; a bad archive changes
// nothing and keeps the path waiting.
TEST_F(CMainWndMessagesTest, ABackupRestoresTheNotesAndABadArchiveKeepsThem) {
  CMainWnd& main = start();
  const std::filesystem::path records = workspace() / "doc_edit";
  std::filesystem::create_directories(records);
  const std::string page(5000, 'p');
  std::ofstream(records / "n.document.bin", std::ios::binary) << "document";
  std::ofstream(records / "n.1.page.bin", std::ios::binary) << page;
  const std::filesystem::path archive = folder / "backup.quillora3";
  main.backupOrRestoreNotes(TRUE, CString(archive.wstring().c_str()), nullptr);
  ASSERT_TRUE(std::filesystem::exists(archive));
  auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // Notes changed after the backup, and a brief page.
  std::ofstream(records / "n.1.page.bin", std::ios::binary) << "changed";
  std::ofstream(records / "later.page.bin", std::ios::binary) << "later";
  std::filesystem::create_directories(workspace() / "doc_brief");
  std::ofstream(workspace() / "doc_brief" / "b.bin", std::ios::binary) << "brief";

  host.clearCalls();
  const std::filesystem::path bad = file("bad.quillora3", "not an archive");
  setPendingNoteDatabase(CString(bad.wstring().c_str()));
  main.backupOrRestoreNotes(FALSE, CString(bad.wstring().c_str()), nullptr);
  EXPECT_EQ(pendingNoteDatabase(), CString(bad.wstring().c_str())) << "a failed restore keeps it";
  ASSERT_EQ(hostCalls("box 1").size(), 1u);
  EXPECT_NE(hostCalls("box 1")[0].find(" 2 0 0"), std::string::npos) << "an error notice: " << hostCalls("box 1")[0];
  EXPECT_EQ(read(records / "n.1.page.bin"), "changed");
  EXPECT_TRUE(std::filesystem::exists(records / "later.page.bin"));
  EXPECT_NE(main.noteStorage(), nullptr);

  host.clearCalls();
  std::atomic<int32_t> progress{-1};
  main.backupOrRestoreNotes(FALSE, CString(archive.wstring().c_str()), &progress);
  EXPECT_EQ(progress.load(), 100);
  EXPECT_EQ(read(records / "n.document.bin"), "document");
  EXPECT_EQ(read(records / "n.1.page.bin"), page);
  EXPECT_FALSE(std::filesystem::exists(records / "later.page.bin"));
  EXPECT_FALSE(std::filesystem::exists(workspace() / "doc_brief" / "b.bin"));
  EXPECT_FALSE(std::filesystem::exists(workspace() / "extract"));
  EXPECT_EQ(pendingNoteDatabase(), CString());
  ASSERT_EQ(hostCalls("box 1").size(), 1u);
  EXPECT_NE(hostCalls("box 1")[0].find(" 1 0 0"), std::string::npos) << hostCalls("box 1")[0];
  EXPECT_NE(main.noteStorage(), nullptr);
  // "Open Database" without a pending path asks nothing.
  main.SendMessage(WM_COMMAND, 32856);
  EXPECT_TRUE(hostCalls("box 2").empty());
}

TEST_F(CMainWndMessagesTest, PhoneBackupsTellTheHostAndReceivedArchivesGoAfterTheRestore) {
  CMainWnd& main = start();
  const std::filesystem::path records = workspace() / "doc_edit";
  std::filesystem::create_directories(records);
  std::ofstream(records / "a.qxa", std::ios::binary) << "record";
  host.clearCalls();  // the launchers' remote state at the start
  main.remoteBackupOrRestoreNotes(TRUE, CString((folder / "phone.quillora3").wstring().c_str()), nullptr, nullptr);
  main.remoteBackupOrRestoreNotes(TRUE, CString((folder / "no folder" / "x.quillora3").wstring().c_str()), nullptr,
                                  nullptr);
  EXPECT_EQ(hostCalls("remote"), (std::vector<std::string>{"remote 10", "remote 3"}));
  EXPECT_TRUE(std::filesystem::exists(folder / "phone.quillora3"));
  EXPECT_NE(main.noteStorage(), nullptr);
  // The server's upload goes after the restore; a file elsewhere that a record named stays.
  const std::filesystem::path received = file("received.quillora3");
  main.remoteBackupOrRestoreNotes(FALSE, CString(received.wstring().c_str()), nullptr, nullptr);
  EXPECT_TRUE(std::filesystem::exists(received));
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  wchar_t upload[MAX_PATH] = {};
  ASSERT_NE(GetTempFileNameW(temp, L"~BQx", 0, upload), 0u);
  main.remoteBackupOrRestoreNotes(FALSE, CString(upload), nullptr, nullptr);
  EXPECT_FALSE(std::filesystem::exists(upload));
  EXPECT_NE(main.noteStorage(), nullptr);
}

TEST_F(CMainWndMessagesTest, ACancelledRemoteTransferSaysSoOnceAndTheNextRecordOpensAnew) {
  CMainWnd& main = start();
  EXPECT_EQ(main.SendMessage(CMainWnd::kRemoteEventMessage, 53597), 0) << "no popup: nothing";
  EXPECT_TRUE(hostCalls("box").empty());
  // A download cancelled: said once, its window gone; the next record opens a new one.
  copyData(5, recordBytes({20}, L"", true));
  ASSERT_NE(main.currentPopup(), nullptr);
  const uint32_t cancelled = main.currentPopup()->serial();
  host.clearCalls();
  main.SendMessage(CMainWnd::kRemoteEventMessage, 53597);
  main.SendMessage(CMainWnd::kRemoteEventMessage, 53597);
  pumpPending();
  EXPECT_EQ(hostCalls("box 1").size(), 1u);
  EXPECT_EQ(main.currentPopup(), nullptr);
  copyData(5, recordBytes({40}, L"", true));
  auto* download = dynamic_cast<dialogs::DRemoteDownload*>(main.currentPopup());
  ASSERT_NE(download, nullptr);
  EXPECT_GT(download->serial(), cancelled);
  EXPECT_EQ(download->progressValue(), 40);
  // Another popup is not cancelled.
  host.clearCalls();
  struct CropPopup : CommonDlg {
    CropPopup() : CommonDlg(21) {}
    void moveToScreen(const RECT*) override {}
    void updateTexts() override {}
  };
  main.openPopup(21, RECT{0, 0, 10, 10}, [] { return new CropPopup; });
  main.SendMessage(CMainWnd::kRemoteEventMessage, 53597);
  ASSERT_NE(main.currentPopup(), nullptr);
  EXPECT_EQ(main.currentPopup()->kind(), 21);
  EXPECT_TRUE(hostCalls("box").empty());
}

std::vector<std::string> gRemoteReceived;

LRESULT CALLBACK recordingRemoteProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 505 || message == host::kQuestionYes || message == host::kQuestionClosed) {
    gRemoteReceived.push_back(std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
  }
  return DefWindowProcW(w, message, wParam, lParam);
}

// The confirm box's answers about a new phone go to the remote server's window as they
// came, with the phone's address and the question's number; the bare commands of old
// carry no question and go nowhere.
TEST_F(CMainWndMessagesTest, ThePresentersAnswerAboutAPhoneReachesTheRemoteServer) {
  CMainWnd& main = start();
  std::vector<std::string>& received = gRemoteReceived;
  received.clear();
  WNDCLASSW remoteClass{};
  remoteClass.lpfnWndProc = recordingRemoteProc;
  remoteClass.hInstance = GetModuleHandleW(nullptr);
  remoteClass.lpszClassName = L"Quillora 3.0 : Remote";
  RegisterClassW(&remoteClass);
  HWND remote = CreateWindowW(L"Quillora 3.0 : Remote", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(remote, nullptr);
  main.SendMessage(WM_COMMAND, 32880);
  main.SendMessage(WM_COMMAND, 32881);
  main.SendMessage(host::kQuestionYes, 0x7F000002u, 7);
  main.SendMessage(host::kQuestionClosed, 0x7F000002u, 7);
  pumpPending();
  const std::string yes = std::to_string(host::kQuestionYes), closed = std::to_string(host::kQuestionClosed);
  EXPECT_EQ(received, (std::vector<std::string>{yes + " 2130706434 7", closed + " 2130706434 7"}));
  DestroyWindow(remote);
  UnregisterClassW(L"Quillora 3.0 : Remote", GetModuleHandleW(nullptr));
}

TEST_F(CMainWndMessagesTest, TheTouchSensorCommandReplacesTheSettingsWithTheSensorReport) {
  CMainWnd& main = start();
  main.SendMessage(CMainWnd::kHostCommandMessage, 32608, 6);
  ASSERT_NE(main.currentPopup(), nullptr);
  ASSERT_EQ(main.currentPopup()->kind(), 1);
  main.SendMessage(WM_COMMAND, 32853);
  ASSERT_NE(main.currentPopup(), nullptr);
  EXPECT_EQ(main.currentPopup()->kind(), 91);
  auto* report = dynamic_cast<qm8_report::DQm8Report*>(main.currentPopup());
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->IsWindowVisible());
  // Its close button's work: the window goes and the board forgets it.
  report->close();
  EXPECT_EQ(main.currentPopup(), nullptr);
}

TEST_F(CMainWndMessagesTest, TheHostsSettingsPageOpensTheSettingsOrMovesTheOpenPopup) {
  CMainWnd& main = start();
  main.SendMessage(CMainWnd::kHostCommandMessage, 32608, 6);
  ASSERT_NE(main.currentPopup(), nullptr);
  EXPECT_EQ(main.currentPopup()->kind(), 1);
  const uint32_t settings = main.currentPopup()->serial();
  setting::DQuilloraSetting& window = static_cast<SettingsPopup*>(main.currentPopup())->window();
  EXPECT_TRUE(window.IsWindowVisible());
  EXPECT_EQ(window.currentKind(), 6);
  // Every kind the host may name: a page the window has is shown, any other changes
  // nothing (5 is no page; 7 only with an open sensor).
  struct Asked {
    LPARAM kind;
    int32_t shown;
  };
  for (const Asked& asked : {Asked{2, 2}, Asked{5, 2}, Asked{7, 2}, Asked{0, 0}, Asked{8, 8}, Asked{1, 1}, Asked{3, 3},
                             Asked{4, 4}, Asked{6, 6}, Asked{9, 6}}) {
    main.SendMessage(CMainWnd::kHostCommandMessage, 32608, asked.kind);
    ASSERT_NE(main.currentPopup(), nullptr);
    EXPECT_EQ(main.currentPopup()->serial(), settings) << "the open settings window only turns the page";
    EXPECT_EQ(window.currentKind(), asked.shown) << "asked for " << asked.kind;
  }
  // The print window stays open and comes to the cursor's monitor; no page.
  struct PrintPopup : CommonDlg {
    PrintPopup() : CommonDlg(11) {}
    void moveToScreen(const RECT* to) override { moves.push_back(to ? to->right : -1); }
    void updateTexts() override {}
    void selectPage(int32_t page) override { pages.push_back(page); }
    std::vector<int32_t> moves, pages;
  };
  auto* print = new PrintPopup;
  const uint32_t printSerial = print->serial();
  main.openPopup(11, RECT{0, 0, 10, 10}, [print] { return print; });
  ASSERT_EQ(main.currentPopup(), print);
  main.SendMessage(CMainWnd::kHostCommandMessage, 32608, 6);
  ASSERT_NE(main.currentPopup(), nullptr);
  ASSERT_EQ(main.currentPopup()->serial(), printSerial) << "still the print window, not a new one";
  POINT cursor = {};
  GetCursorPos(&cursor);
  EXPECT_EQ(print->moves, std::vector<int32_t>{cursor.x < 1280 ? 1280 : 2304});
  EXPECT_TRUE(print->pages.empty());
}

TEST_F(CMainWndMessagesTest, LanDiscoveryStartsOnceAndStopsWhenTheHostLetsIt) {
  // Another listener holds the board's port: the board cannot start and says so.
  quillora::net::testsupport::LoopbackAdapters none;
  quillora::net::wDiscovery::Settings held;
  held.port = 0;
  held.adapters = &none;
  auto holder = std::make_unique<quillora::net::wDiscovery>(held);
  quillora::net::wDiscovery::IDiscovery quiet;
  ASSERT_EQ(holder->start(&quiet), 1);
  discoveryPort = holder->port();
  CMainWnd& main = start();
  host.clearCalls();
  main.SendMessage(CMainWnd::kHostCommandMessage, 32344, 1);
  EXPECT_FALSE(main.discoveryRunning());
  ASSERT_EQ(hostCalls("box 1").size(), 1u);
  EXPECT_NE(hostCalls("box 1")[0].find("Can not find QuilloraScreen on internal network.\" 2"), std::string::npos)
      << hostCalls("box 1")[0];

  // Once the port is free it starts; its own query reaches the host, and so does a peer's
  // announcement with its sender.
  holder.reset();
  host.clearCalls();
  main.SendMessage(CMainWnd::kHostCommandMessage, 32344, 1);
  ASSERT_TRUE(main.discoveryRunning());
  EXPECT_TRUE(quillora::testsupport::awaitTrue([&] { return !hostCalls("notify 13 query").empty(); }));
  main.SendMessage(CMainWnd::kHostCommandMessage, 32344, 1);  // running: nothing new
  EXPECT_TRUE(hostCalls("box").empty());
  quillora::net::wDiscovery::Settings peerSettings;
  peerSettings.port = discoveryPort;
  peerSettings.adapters = &adapters;
  quillora::net::wDiscovery peer(peerSettings);
  ASSERT_EQ(peer.start(nullptr), 1);
  const uint8_t payload[2] = {7, 8};
  ASSERT_EQ(peer.announce(L"teacher", 2, payload), 1);
  EXPECT_TRUE(quillora::testsupport::awaitTrue(
      [&] { return !hostCalls("notify 13 announcement 127.0.0.1").empty(); }));

  // Off: the host keeps it for another process, then lets it go.
  host.answerNotify(12, 1);
  main.SendMessage(CMainWnd::kHostCommandMessage, 32344, 0);
  EXPECT_TRUE(main.discoveryRunning());
  host.answerNotify(12, 0);
  main.SendMessage(CMainWnd::kHostCommandMessage, 32344, 0);
  EXPECT_FALSE(main.discoveryRunning());
  EXPECT_EQ(hostCalls("notify 12").size(), 2u);
}

// A view's notice (the deleted page's, say) lasts its kind's time, as every notice does:
// none stays until it is clicked.
TEST_F(CMainWndMessagesTest, AViewsNoticeLastsItsKindsTime) {
  CMainWnd& main = start();
  host.clearCalls();
  static_cast<view::MainWndServices&>(main).showNotice(CString(L"The page #3 was deleted."), 1);
  ASSERT_EQ(hostCalls("box 1").size(), 1u);
  EXPECT_EQ(hostCalls("box 1")[0], "box 1 0 \"The page #3 was deleted.\" 1 0 0");
}

}  // namespace
}  // namespace main

// As the second process: sends one WM_COPYDATA record and exits with the answer.
int runTestProgram(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], main::kExitSwitch) == 0) return 0;
  if (argc == 7 && std::strcmp(argv[1], main::kMessageSwitch) == 0) {
    const HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(argv[3], nullptr, 10)));
    const UINT message = static_cast<UINT>(std::strtoul(argv[4], nullptr, 10));
    const WPARAM wParam = static_cast<WPARAM>(std::strtoull(argv[5], nullptr, 10));
    const LPARAM lParam = static_cast<LPARAM>(std::strtoull(argv[6], nullptr, 10));
    if (std::strcmp(argv[2], "post") == 0) return PostMessageW(target, message, wParam, lParam) ? 0 : -2;
    return static_cast<int>(SendMessageW(target, message, wParam, lParam));
  }
  if (argc == 6 && std::strcmp(argv[1], main::kSendSwitch) == 0) {
    const HWND target = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(argv[2], nullptr, 10)));
    std::vector<uint8_t> bytes;
    const std::string hex = argv[5];
    for (size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    COPYDATASTRUCT record = {static_cast<ULONG_PTR>(std::strtoul(argv[3], nullptr, 10)),
                             static_cast<DWORD>(std::strtoul(argv[4], nullptr, 10)),
                             bytes.empty() ? nullptr : bytes.data()};
    return static_cast<int>(SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
