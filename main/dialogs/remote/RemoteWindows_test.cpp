// The remote transfer windows under Wine, opened by the real main window on a scratch
// workspace. What the host and the remote server send (message 1529, WM_COPYDATA kinds 4
// and 5 to the main window, progress records to the backup window) comes from a second
// process, remote_sender.exe; the stall watch reads a clock the test sets. Pictures of
// the backup at 25 % and 75 % and of a download at 40 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "classlib/wnd/WndTestSupport.h"
#include "main/dialogs/remote/DRemoteDatabaseSync.h"
#include "main/dialogs/remote/DRemoteDownload.h"
#include "main/hooks/BoardHooks.h"
#include "main/host/HostCalls.h"
#include "main/mainwnd/CMainWnd.h"
#include "main/process/QuestionAnswers.h"
#include "main/process/RunningBoard.h"
#include "main/screens/ScreenTestSupport.h"
#include "os/AwaitTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "platform/zip/ZipFolder.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {
namespace {

using platform_windows::CVkBitmap;
using platform_windows::testsupport::pixelAt;
using platform_windows::testsupport::renderWindow;

constexpr UINT kRemoteMessage = CMainWnd::kRemoteEventMessage;
constexpr WPARAM kBackupRequest = 58933;
constexpr WPARAM kCancelRequest = 53597;

bool pumpUntil(const std::function<bool()>& done) {
  return ::testsupport::pumpUntil(done, static_cast<DWORD>(quillora::testsupport::kPatience.count()));
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A little-endian int32, then the UTF-16 text and its terminator when withText.
std::string recordHex(std::initializer_list<int32_t> ints, const std::wstring& text, bool withText) {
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
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const uint8_t b : out) hex += std::string{digits[b >> 4], digits[b & 15]};
  return hex.empty() ? "-" : hex;
}

// A note view: enough for the main window's document mode.
class StubViewGroup : public view::CViewGroup {
 public:
  BOOL create(int32_t, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t, int32_t) override {
    return CreateEx(WS_EX_TOOLWINDOW, nullptr, L"stub group", WS_POPUP, left, top, right - left, bottom - top, nullptr,
                    nullptr);
  }
  BOOL closeGroup() override {
    SendMessage(WM_CLOSE);
    return FALSE;
  }
};

class RemoteWindowsTest : public ::testing::Test {
 protected:
  RemoteWindowsTest() : profile(&store) {
    setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    setUpHooks(GetModuleHandleW(nullptr));
    monitors.add(L"\\\\.\\DISPLAY1", {0, 0, 1920, 1080}, 96);
    folder = std::filesystem::temp_directory_path() / ("remote_windows_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(records());
    std::ofstream(records() / "note1.rec", std::ios::binary) << "the first note";
    std::ofstream(records() / "note2.rec", std::ios::binary) << "the second note";
    setPendingNoteDatabase(CString());
  }
  ~RemoteWindowsTest() override {
    window.reset();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    tearDownHooks();
    setHost(nullptr);
    setPendingNoteDatabase(CString());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    for (const std::filesystem::path& made : temporaryFiles) std::filesystem::remove(made, ignored);
  }

  CMainWnd& start() {
    CMainWnd::Parts p;
    p.profile = &profile;
    p.user = nullptr;
    p.workspace = CString(workspace().wstring().c_str());
    p.makeGroup = [](int32_t) -> view::CViewGroup* { return new StubViewGroup; };
    p.monitors = &monitors;
    p.adviceWindow = [] { return HWND(nullptr); };
    p.resources = GetModuleHandleW(nullptr);
    p.keptNotesFolder = CString((folder / "Kept").wstring().c_str());
    p.launchReader = [this](const wchar_t* file) {
      readerFiles.push_back(file);
      return TRUE;
    };
    // With a minute's packing, the clock jumps a minute once the host has the archive.
    p.transferClock = [this] {
      return tick.load() + (minutePacking.load() && hostCount("remote 10") > 0 ? 60000u : 0u);
    };
    window.reset(new CMainWnd(p));
    EXPECT_TRUE(window->createBoard()) << "no window: is DISPLAY set?";
    ::testsupport::pumpFor(50);
    return *window;
  }
  std::filesystem::path workspace() const { return folder / "Quillora3"; }
  std::filesystem::path records() const { return workspace() / "doc_edit"; }

  // Runs remote_sender.exe (beside this program) while this thread keeps pumping; its
  // exit code, or -1 when it did not end.
  int32_t send(const std::string& arguments) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program = self;
    program = program.substr(0, program.find_last_of(L"\\/") + 1) + L"remote_sender.exe";
    std::wstring command = L"\"" + program + L"\" " + std::wstring(arguments.begin(), arguments.end());
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      return -1;
    }
    CloseHandle(process.hThread);
    DWORD code = static_cast<DWORD>(-1);
    pumpUntil([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; });
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int32_t>(code);
  }
  static std::string handle(HWND target) { return std::to_string(reinterpret_cast<uintptr_t>(target)); }
  // The host's message to the main window, posted as the host does.
  void postRemote(WPARAM command) {
    ASSERT_EQ(send("post " + handle(window->GetSafeHwnd()) + " " + std::to_string(kRemoteMessage) + " " +
                   std::to_string(command)),
              0);
    ::testsupport::pumpFor(100);
  }
  int32_t copyData(HWND target, uint32_t kind, const std::string& hex, size_t size) {
    return send("copydata " + handle(target) + " " + std::to_string(kind) + " " + std::to_string(size) + " " + hex);
  }
  int32_t copyData(HWND target, uint32_t kind, const std::string& hex) {
    return copyData(target, kind, hex, hex == "-" ? 0 : hex.size() / 2);
  }
  // A progress or file record of the phone, as the host forwards it to the main window.
  int32_t phoneRecord(uint32_t kind, int32_t percent, const std::wstring& path = L"") {
    const int32_t answer = copyData(window->GetSafeHwnd(), kind, recordHex({percent}, path, true));
    ::testsupport::pumpFor(50);
    return answer;
  }

  template <class Window>
  Window* popup() {
    CommonDlg* current = window ? window->currentPopup() : nullptr;
    return current && current->kind() == Window::kKind ? static_cast<Window*>(current) : nullptr;
  }
  std::vector<std::string> notices() {
    std::vector<std::string> found;
    for (const std::string& call : host.calls()) {
      if (call.rfind("box 1", 0) == 0) found.push_back(call);
    }
    return found;
  }
  bool noticed(const std::string& text) {
    for (const std::string& call : notices()) {
      if (call.find(text) != std::string::npos) return true;
    }
    return false;
  }
  // The question's Yes as its box gives it, on the presenter's press.
  static void sayYes(CMainWnd& main) {
    answeredYes(32854);
    main.SendMessage(WM_COMMAND, 32854);
  }
  size_t hostCount(const std::string& starting) {
    size_t n = 0;
    for (const std::string& call : host.calls()) n += call.rfind(starting, 0) == 0;
    return n;
  }
  // An archive of the phone's notes, where the remote server puts its uploads.
  std::filesystem::path phoneUpload() {
    const std::filesystem::path phone = folder / "phone";
    std::filesystem::create_directories(phone);
    std::ofstream(phone / "n.document.bin", std::ios::binary) << "the phone's document";
    std::ofstream(phone / "n.1.page.bin", std::ios::binary) << "the phone's page";
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    wchar_t name[MAX_PATH] = {};
    EXPECT_NE(GetTempFileNameW(temp, L"~BQx", 0, name), 0u);
    temporaryFiles.push_back(name);
    EXPECT_EQ(quillora::zip::zipFolder(CString((phone.wstring() + L"\\").c_str()), name, nullptr), 1);
    return name;
  }
  void savePicture(HWND target, const wchar_t* file) {
    CVkBitmap shot;
    ASSERT_TRUE(renderWindow(target, shot));
    EXPECT_TRUE(platform_windows::testsupport::savePng(shot, file));
  }

  MemoryProfileStore store;
  CProfile profile;
  host::TestHost host;
  screens::testsupport::FakeMonitors monitors;
  platform_windows::GdiplusSession gdiplus;
  std::filesystem::path folder;
  std::vector<std::filesystem::path> temporaryFiles;
  std::vector<std::wstring> readerFiles;
  std::atomic<uint32_t> tick{500000};
  std::atomic<bool> minutePacking{false};
  std::unique_ptr<CMainWnd> window;
};

// The phone asks for a backup while a note view is open: the view closes, the notes are
// packed (the first half), the server's records carry the second half, and at both full
// the window says so, closes, the view comes back and the temporary archive is gone.
TEST_F(RemoteWindowsTest, ABackupPacksThenSendsAndEndsCompleted) {
  CMainWnd& main = start();
  main.SendMessage(WM_COMMAND, DRemoteDatabaseSync::kGoDocumentCommand);
  ::testsupport::pumpFor(50);
  ASSERT_EQ(main.screens().currentRecord()->state, screens::kDocument);
  postRemote(kBackupRequest);
  DRemoteDatabaseSync* sync = popup<DRemoteDatabaseSync>();
  ASSERT_NE(sync, nullptr);
  const HWND hwnd = sync->GetSafeHwnd();
  EXPECT_EQ(main.screens().currentRecord()->group, nullptr) << "the view closed for the packing";
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  EXPECT_STREQ(title, L"Note Database");
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 384);
  EXPECT_EQ(r.bottom - r.top, 129);
  EXPECT_EQ((r.left + r.right) / 2, 960);
  EXPECT_NEAR((r.top + r.bottom) / 2, 540, 1);
  // Packed and verified: the host has the archive, a "~BQx" file in the temporary folder.
  EXPECT_EQ(hostCount("remote 10"), 1u);
  const std::filesystem::path archive = sync->temporaryFile().GetString();
  EXPECT_EQ(archive.filename().wstring().rfind(L"~BQ", 0), 0u) << archive;
  EXPECT_TRUE(quillora::zip::zipHoldsFolder(quillora::os::nativeFileSystem(), sync->temporaryFile(),
                                            CString((records().wstring() + L"\\").c_str())));
  EXPECT_EQ(sync->progress().base.load(), 100);
  EXPECT_EQ(sync->progress().shownPercent(), 50);
  EXPECT_FALSE(sync->holdsEditChannel());

  // 25 %: halfway through the packing (set here: the packing itself is over).
  sync->progress().base = 50;
  EXPECT_EQ(sync->progress().textTemplate(), CString(L"Backup processing ... $PERCENT$%"));
  savePicture(hwnd, L"remote_backup_25.png");
  sync->progress().base = 100;
  // 75 %: half sent, reported by the server to this window.
  EXPECT_EQ(copyData(hwnd, 1, recordHex({50}, L"", false)), 1);
  EXPECT_EQ(sync->progress().shownPercent(), 75);
  savePicture(hwnd, L"remote_backup_75.png");
  CVkBitmap shot;
  ASSERT_TRUE(renderWindow(hwnd, shot));
  const RECT content = sync->contentRect();
  EXPECT_NE(pixelAt(shot, content.left + 2, content.bottom - 3), 0xFFFFFFu) << "the overlay paints in a print";

  // Closing from the screen does nothing while the transfer runs.
  ASSERT_EQ(send("post " + handle(hwnd) + " " + std::to_string(WM_CLOSE) + " 0"), 0);
  ::testsupport::pumpFor(100);
  EXPECT_TRUE(IsWindow(hwnd));

  host.clearCalls();
  EXPECT_EQ(copyData(hwnd, 1, recordHex({100}, L"", false)), 1);
  EXPECT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(main.currentPopup(), nullptr);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_TRUE(noticed("The backup has been completed.")) << notices()[0];
  EXPECT_FALSE(std::filesystem::exists(archive)) << "the temporary archive goes with the window";
  EXPECT_TRUE(pumpUntil([&] { return main.screens().currentRecord()->group != nullptr; })) << "the view again";
}

// The server's records to the backup window come from any process: only a record of
// four bytes with a percent of 0..100 moves it; another kind gets the default answer.
TEST_F(RemoteWindowsTest, TheBackupWindowRefusesRecordsOfTheWrongSizeOrRange) {
  CMainWnd& main = start();
  postRemote(kBackupRequest);
  DRemoteDatabaseSync* sync = popup<DRemoteDatabaseSync>();
  ASSERT_NE(sync, nullptr);
  const HWND hwnd = sync->GetSafeHwnd();
  ASSERT_EQ(copyData(hwnd, 1, recordHex({40}, L"", false)), 1);
  quillora::testsupport::TraceLines trace;
  struct Case {
    const char* what;
    uint32_t kind;
    std::string hex;
    size_t size;
  };
  const Case cases[] = {
      {"short", 1, recordHex({100}, L"", false), 3},
      {"long", 1, recordHex({100, 100}, L"", false), 8},
      {"empty", 1, "-", 0},
      {"above 100", 1, recordHex({101}, L"", false), 4},
      {"negative", 1, recordHex({-1}, L"", false), 4},
      {"another kind", 2, recordHex({100}, L"", false), 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(copyData(hwnd, c.kind, c.hex, c.size), 0) << c.what;
    EXPECT_EQ(sync->progress().transfer.load(), 40) << c.what;
  }
  EXPECT_EQ(trace.count("progress record refused"), 5);
  EXPECT_TRUE(IsWindow(hwnd));
  // A second request while the transfer runs leaves it alone.
  const uint32_t serial = sync->serial();
  postRemote(kBackupRequest);
  ASSERT_NE(main.currentPopup(), nullptr);
  EXPECT_EQ(main.currentPopup()->serial(), serial);
  EXPECT_EQ(hostCount("remote 10"), 1u);
  // So does a restore record from the phone meanwhile.
  EXPECT_EQ(phoneRecord(4, 30), 0);
  EXPECT_EQ(main.currentPopup()->serial(), serial);
  EXPECT_EQ(sync->progress().transfer.load(), 40);
  // The board ends meanwhile: the temporary archive goes with the window.
  const std::filesystem::path archive = sync->temporaryFile().GetString();
  ASSERT_TRUE(std::filesystem::exists(archive));
  window.reset();
  EXPECT_FALSE(std::filesystem::exists(archive));
}

// The stall watch: the packing, however long, is no stall (the time jumps a minute as it
// ends); 10 s without a change of the transfer is not yet one, more is: the host hears
// of it, the user reads the network notice, both windows close.
TEST_F(RemoteWindowsTest, AStalledTransferEndsWithTheNetworkNoticeButALongPackingDoesNot) {
  start();
  minutePacking = true;
  postRemote(kBackupRequest);
  DRemoteDatabaseSync* sync = popup<DRemoteDatabaseSync>();
  ASSERT_NE(sync, nullptr);
  const HWND hwnd = sync->GetSafeHwnd();
  ::testsupport::pumpFor(200);
  EXPECT_TRUE(IsWindow(hwnd)) << "the packing counts for nothing";
  tick += 10000;
  ::testsupport::pumpFor(200);
  EXPECT_TRUE(IsWindow(hwnd)) << "10 s is not more than 10 s";
  EXPECT_EQ(hostCount("remote 11"), 0u);
  tick += 1;
  EXPECT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(hostCount("remote 11"), 1u);
  EXPECT_TRUE(noticed("The network is not stable."));
  EXPECT_EQ(window->currentPopup(), nullptr);
}

// The phone sends notes to restore: its percent fills the first half; the arrived file
// waits for the user's answer (the watch stopped meanwhile); Yes unpacks it and the main
// window, not this one, tells the result; the server's file goes. No keeps the notes.
TEST_F(RemoteWindowsTest, ARestoreAsksThenUnpacksAndRemovesTheReceivedFile) {
  CMainWnd& main = start();
  EXPECT_EQ(phoneRecord(4, 30), 0);
  DRemoteDatabaseSync* sync = popup<DRemoteDatabaseSync>();
  ASSERT_NE(sync, nullptr);
  ASSERT_TRUE(sync->restoring());
  const HWND hwnd = sync->GetSafeHwnd();
  EXPECT_EQ(sync->progress().textTemplate(), CString(L"Restoring ... $PERCENT$%"));
  EXPECT_EQ(sync->progress().shownPercent(), 15);
  EXPECT_EQ(phoneRecord(4, 60), 0);
  EXPECT_EQ(sync->progress().shownPercent(), 30);
  EXPECT_EQ(phoneRecord(4, 101), 0);
  EXPECT_EQ(phoneRecord(4, -5), 0);
  EXPECT_EQ(sync->progress().shownPercent(), 30) << "out of range: refused";
  // A file that does not exist is no arrival.
  EXPECT_EQ(phoneRecord(4, 0, (folder / "missing.tmp").wstring()), 0);
  EXPECT_FALSE(sync->awaitingAnswer());

  const std::filesystem::path upload = phoneUpload();
  host.clearCalls();
  EXPECT_EQ(phoneRecord(4, 0, upload.wstring()), 0);
  ASSERT_TRUE(sync->awaitingAnswer());
  EXPECT_EQ(sync->progress().shownPercent(), 50);
  EXPECT_EQ(hostCount("box 2"), 1u) << "the restore question";
  tick += 60000;
  ::testsupport::pumpFor(200);
  EXPECT_TRUE(IsWindow(hwnd)) << "the user may take a minute to answer";
  EXPECT_EQ(readFile(records() / "note1.rec"), "the first note");

  host.clearCalls();
  sayYes(main);
  EXPECT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(readFile(records() / "n.1.page.bin"), "the phone's page");
  EXPECT_FALSE(std::filesystem::exists(records() / "note2.rec"));
  ASSERT_EQ(notices().size(), 1u) << "the main window's result only";
  EXPECT_TRUE(noticed("The restore has been completed")) << notices()[0];
  EXPECT_FALSE(noticed("The backup"));
  // The phone is another program: the notes it replaced are kept in a backup.
  ASSERT_EQ(std::distance(std::filesystem::directory_iterator(folder / "Kept"), std::filesystem::directory_iterator()),
            1);
  EXPECT_TRUE(noticed(std::filesystem::directory_iterator(folder / "Kept")->path().filename().string()));
  EXPECT_FALSE(std::filesystem::exists(upload));
  EXPECT_EQ(pendingNoteDatabase(), CString());

  // Again, answered No: the notes stay, the file goes, the window says so and closes.
  EXPECT_EQ(phoneRecord(4, 80), 0);
  sync = popup<DRemoteDatabaseSync>();
  ASSERT_NE(sync, nullptr);
  const HWND second = sync->GetSafeHwnd();
  const std::filesystem::path another = phoneUpload();
  std::ofstream(records() / "note3.rec", std::ios::binary) << "drawn since";
  EXPECT_EQ(phoneRecord(4, 0, another.wstring()), 0);
  host.clearCalls();
  main.SendMessage(WM_COMMAND, 32857);  // No
  EXPECT_TRUE(pumpUntil([&] { return !IsWindow(second); }));
  EXPECT_TRUE(noticed("The restore has been canceled."));
  EXPECT_EQ(readFile(records() / "note3.rec"), "drawn since");
  EXPECT_FALSE(std::filesystem::exists(another));
}

// An archive a record names outside the server's uploads is restored from on Yes but
// never deleted: any process may send the record. A file with no progress before it
// opens the window all the same.
TEST_F(RemoteWindowsTest, ARestoredFileOutsideTheServersUploadsIsKept) {
  CMainWnd& main = start();
  const std::filesystem::path upload = phoneUpload();
  const std::filesystem::path mine = folder / "mine.quillora3";
  std::filesystem::copy_file(upload, mine);
  EXPECT_EQ(phoneRecord(4, 0, mine.wstring()), 0);
  DRemoteDatabaseSync* sync = popup<DRemoteDatabaseSync>();
  ASSERT_NE(sync, nullptr);
  EXPECT_TRUE(sync->awaitingAnswer());
  EXPECT_EQ(hostCount("box 2"), 1u) << "the restore question";
  const HWND hwnd = sync->GetSafeHwnd();
  sayYes(main);
  EXPECT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_EQ(readFile(records() / "n.1.page.bin"), "the phone's page");
  EXPECT_TRUE(std::filesystem::exists(mine));
}

// The phone cancels: each window says what was cancelled (a download that arrived says
// nothing) and closes; a cancel with no window, or a second one, does nothing.
TEST_F(RemoteWindowsTest, CancelClosesEachWindowWithItsNotice) {
  CMainWnd& main = start();
  postRemote(kCancelRequest);
  EXPECT_EQ(notices().size(), 0u) << "no window: nothing";
  struct Case {
    const char* name;
    std::function<void()> open;
    const char* notice;  // "" for none
  };
  const Case cases[] = {
      {"backup", [&] { postRemote(kBackupRequest); }, "The backup has been canceled."},
      {"restore", [&] { phoneRecord(4, 20); }, "The restore has been canceled."},
      {"download under way", [&] { phoneRecord(5, 20); }, "Download has been canceled."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    ASSERT_NE(main.currentPopup(), nullptr);
    auto* transfer = dynamic_cast<RemoteTransferWindow*>(main.currentPopup());
    ASSERT_NE(transfer, nullptr);
    const HWND hwnd = transfer->GetSafeHwnd();
    host.clearCalls();
    postRemote(kCancelRequest);
    postRemote(kCancelRequest);
    EXPECT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }));
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_TRUE(noticed(c.notice)) << notices()[0];
    EXPECT_EQ(main.currentPopup(), nullptr);
  }
  // A restore cancelled while its question is up: the received file goes, and a Yes
  // given afterwards restores nothing.
  const std::filesystem::path upload = phoneUpload();
  phoneRecord(4, 0, upload.wstring());
  ASSERT_NE(popup<DRemoteDatabaseSync>(), nullptr);
  host.clearCalls();
  postRemote(kCancelRequest);
  EXPECT_TRUE(pumpUntil([&] { return main.currentPopup() == nullptr; }));
  EXPECT_TRUE(noticed("The restore has been canceled."));
  EXPECT_FALSE(std::filesystem::exists(upload));
  sayYes(main);
  ::testsupport::pumpFor(100);
  EXPECT_EQ(readFile(records() / "note1.rec"), "the first note");
  EXPECT_FALSE(noticed("The restore failed")) << "no restore tried";

  // A download whose file arrived: the cancel says nothing.
  phoneRecord(5, 20);
  DRemoteDownload* download = popup<DRemoteDownload>();
  ASSERT_NE(download, nullptr);
  download->setProgress(100);
  host.clearCalls();
  download->cancel();
  EXPECT_TRUE(pumpUntil([&] { return main.currentPopup() == nullptr; }));
  EXPECT_TRUE(notices().empty());
}

// A file from the phone: its percent, then the file, which only as a PDF goes to the
// reader; the window says the download is complete and closes. A stall ends it too.
TEST_F(RemoteWindowsTest, ADownloadShowsItsPercentAndEndsWhenTheFileArrives) {
  CMainWnd& main = start();
  EXPECT_EQ(phoneRecord(5, 40), 0);
  DRemoteDownload* download = popup<DRemoteDownload>();
  ASSERT_NE(download, nullptr);
  const HWND hwnd = download->GetSafeHwnd();
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  EXPECT_STREQ(title, L"Download");
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 384);
  EXPECT_EQ(r.bottom - r.top, 129);
  EXPECT_EQ(download->progress().textTemplate(), CString(L"Downloading ... $PERCENT$%"));
  EXPECT_EQ(download->progressValue(), 40);
  savePicture(hwnd, L"remote_download_40.png");
  EXPECT_EQ(phoneRecord(5, 140), 0);
  EXPECT_EQ(download->progressValue(), 40) << "out of range: refused";
  EXPECT_EQ(phoneRecord(5, 0, L"C:\\in\\run me.exe"), 0);
  EXPECT_TRUE(readerFiles.empty());
  EXPECT_TRUE(IsWindow(hwnd));
  host.clearCalls();
  EXPECT_EQ(phoneRecord(5, 0, L"C:\\in\\a b.pdf"), 0);
  EXPECT_EQ(readerFiles, std::vector<std::wstring>{L"C:\\in\\a b.pdf"});
  EXPECT_TRUE(pumpUntil([&] { return !IsWindow(hwnd); }));
  EXPECT_TRUE(noticed("Download has been completed."));
  EXPECT_EQ(main.currentPopup(), nullptr);

  // Stalled at 70 for more than 10 s.
  EXPECT_EQ(phoneRecord(5, 70), 0);
  download = popup<DRemoteDownload>();
  ASSERT_NE(download, nullptr);
  const HWND stalled = download->GetSafeHwnd();
  host.clearCalls();
  tick += 10001;
  EXPECT_TRUE(pumpUntil([&] { return !IsWindow(stalled); }));
  EXPECT_EQ(hostCount("remote 11"), 1u);
  EXPECT_TRUE(noticed("The network is not stable."));
}

}  // namespace
}  // namespace dialogs
}  // namespace main
