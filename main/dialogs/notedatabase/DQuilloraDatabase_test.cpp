// The note database window under Wine, opened by the real main window on a scratch
// %APPDATA% workspace: the window and its lock on the store, the backup through a
// scripted save dialog (names, endings, the overwrite question, the archive read back
// with unzip and zipinfo), the restore through the open dialog and the main window's
// question, the overlay (pictures at 0 % and 50 %), and the end-to-end road from the
// document bar's action 43 of a real page view.
#include "main/dialogs/notedatabase/DQuilloraDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "main/hooks/BoardHooks.h"
#include "main/board/BoardMain.h"
#include "main/board/BoardMainWindows.h"
#include "main/mainwnd/CMainWnd.h"
#include "main/host/HostCalls.h"
#include "main/screens/ScreenTestSupport.h"
#include "main/view/CMainViewGroup.h"
#include "main/view/ViewTestSupport.h"
#include "os/AwaitTestSupport.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/stroke/Pens.h"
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
using testsupport::ScriptedPrompts;

bool pumpUntil(const std::function<bool()>& done) {
  return ::testsupport::pumpUntil(done, static_cast<DWORD>(quillora::testsupport::kPatience.count()));
}

void pumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DatabaseWindowTest : public ::testing::Test {
 protected:
  DatabaseWindowTest() : profile(&store) {
    setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    setUpHooks(GetModuleHandleW(nullptr));
    monitors.add(L"\\\\.\\DISPLAY1", {0, 0, 1280, 800}, 96);
    folder = std::filesystem::temp_directory_path() / ("database_window_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(records());
    app.SetPrompts(&prompts);
    setPendingNoteDatabase(CString());
  }
  ~DatabaseWindowTest() override {
    window.reset();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    tearDownHooks();
    setHost(nullptr);
    setPendingNoteDatabase(CString());
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  CMainWnd::Parts parts() {
    CMainWnd::Parts p;
    p.profile = &profile;
    p.user = nullptr;
    p.workspace = CString(workspace().wstring().c_str());
    p.makeGroup = [](int32_t) -> view::CViewGroup* { return nullptr; };
    p.monitors = &monitors;
    p.adviceWindow = [] { return HWND(nullptr); };
    p.resources = GetModuleHandleW(nullptr);
    return p;
  }
  CMainWnd& start() {
    window.reset(new CMainWnd(parts()));
    EXPECT_TRUE(window->createBoard()) << "no window: is DISPLAY set?";
    pumpPending();
    return *window;
  }
  // The window through the main window's own opening, on the test's screen.
  DQuilloraDatabase* open(CMainWnd& main) {
    main.showDatabaseDialog(&screen);
    auto* popup = dynamic_cast<DQuilloraDatabase*>(main.currentPopup());
    if (popup) {
      popup->localTime = [this] {
        LocalTime t = now;
        now.second += 1;
        return t;
      };
    }
    return popup;
  }
  std::filesystem::path workspace() const { return folder / "Quillora3"; }
  std::filesystem::path records() const { return workspace() / "doc_edit"; }
  // Four files of 256 KB each that do not compress, beside the store's own records: long
  // enough to be seen packing. Names the store does not read, so it keeps them as they are.
  static constexpr const char* kFour[] = {"note1.rec", "note2.rec", "note3.rec", "note4.rec"};
  void writeFourRecords() {
    std::mt19937 random(7);
    for (const char* name : kFour) {
      std::string bytes(256 * 1024, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      std::ofstream(records() / name, std::ios::binary) << bytes;
    }
  }
  std::vector<std::string> hostCalls(const std::string& starting) {
    std::vector<std::string> found;
    for (const std::string& call : host.calls()) {
      if (call.rfind(starting, 0) == 0) found.push_back(call);
    }
    return found;
  }
  bool told(const std::string& part) {
    for (const std::string& call : host.calls()) {
      if (call.find(part) != std::string::npos) return true;
    }
    return false;
  }

  CWinApp app{L"Quillora3"};
  ScriptedPrompts prompts;
  MemoryProfileStore store;
  CProfile profile;
  host::TestHost host;
  screens::testsupport::FakeMonitors monitors;
  platform_windows::GdiplusSession gdiplus;
  std::filesystem::path folder;
  std::unique_ptr<CMainWnd> window;
  RECT screen = {0, 0, 1280, 800};
  LocalTime now = {2026, 12, 16, 7, 5, 9};
};

// Idle: the framed window on the screen's centre, its two buttons one above the other,
// the lock on the store held until the window closes from its caption's message.
TEST_F(DatabaseWindowTest, TheWindowHoldsTheStoreWhileOpenAndClosesFromTheScreen) {
  CMainWnd& main = start();
  DQuilloraDatabase* dialog = open(main);
  ASSERT_NE(dialog, nullptr);
  const HWND hwnd = dialog->GetSafeHwnd();
  ASSERT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(dialog->kind(), 31);
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  EXPECT_STREQ(title, L"Note Database");
  RECT r{};
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 250);
  EXPECT_EQ(r.bottom - r.top, 150);
  EXPECT_EQ((r.left + r.right) / 2, 640);
  EXPECT_EQ((r.top + r.bottom) / 2, 400);
  EXPECT_TRUE(dialog->backupButton().hasPicture());
  EXPECT_TRUE(dialog->restoreButton().hasPicture());
  EXPECT_EQ(dialog->backupButton().getText(), CString(L"Backup"));
  EXPECT_EQ(dialog->restoreButton().getText(), CString(L"Restore"));

  pumpPending();
  CVkBitmap shot;
  ASSERT_TRUE(renderWindow(hwnd, shot));
  EXPECT_TRUE(platform_windows::testsupport::savePng(shot, L"database_idle.png"));
  const RECT content = dialog->contentRect();
  const int middle = content.top + (content.bottom - content.top) / 2;
  // The buttons halve the content: Backup above, Restore below, each framed.
  EXPECT_EQ(dialog->backupButton().rect.top, content.top);
  EXPECT_EQ(dialog->backupButton().rect.bottom, middle);
  EXPECT_EQ(dialog->restoreButton().rect.top, middle);
  EXPECT_EQ(dialog->restoreButton().rect.bottom, content.bottom);
  EXPECT_EQ(dialog->backupButton().rect.left, dialog->restoreButton().rect.left);

  // The board refuses a document mode while the window holds the store.
  EXPECT_TRUE(dialog->holdsEditChannel());
  host.clearCalls();
  EXPECT_EQ(main.getDirectBinaryIO(FALSE), nullptr);
  EXPECT_TRUE(told("Note-database is in use."));

  dialog->SendMessage(WM_CLOSE);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(main.currentPopup(), nullptr);
  EXPECT_NE(main.getDirectBinaryIO(FALSE), nullptr) << "the lock went with the window";
}

// A window asked for without a screen (the restore-now command when the monitor is not
// found) stands in the primary monitor's work area.
TEST_F(DatabaseWindowTest, WithoutAScreenTheWindowStandsInThePrimaryWorkArea) {
  CMainWnd& main = start();
  auto* dialog = new DQuilloraDatabase;
  ASSERT_TRUE(dialog->create(&main, FALSE, nullptr));
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT r{};
  dialog->GetWindowRect(&r);
  EXPECT_EQ((r.left + r.right) / 2, (work.left + work.right) / 2);
  EXPECT_EQ((r.top + r.bottom) / 2, (work.top + work.bottom) / 2);
  dialog->close();
}

// The save dialog: the name from the local time, the ending fixed, the archive readable
// by the Unix tools; the saved notice naming the file, then the question whose Yes is 32855.
TEST_F(DatabaseWindowTest, BackupSavesAWholeArchiveUnderOneEnding) {
  CMainWnd& main = start();
  writeFourRecords();
  struct Case {
    const char* chosen;
    const char* saved;
  };
  const Case cases[] = {
      {"lesson.QUILLORA3", "lesson.quillora3"},
      {"lesson.txt", "lesson.txt.quillora3"},
      {"plain", "plain.quillora3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    host.clearCalls();
    const size_t asked = prompts.fileRequests().size();
    DQuilloraDatabase* dialog = open(main);
    ASSERT_NE(dialog, nullptr);
    prompts.answerFile((folder / c.chosen).wstring());
    dialog->SendMessage(WM_COMMAND, DQuilloraDatabase::kBackupCommand);
    EXPECT_EQ(main.currentPopup(), nullptr) << "the window closes after the backup";
    const std::filesystem::path saved = folder / c.saved;
    ASSERT_TRUE(std::filesystem::exists(saved));
    bool savedAsNamed = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      savedAsNamed = savedAsNamed || entry.path().filename().string() == c.saved;
    }
    EXPECT_TRUE(savedAsNamed) << "the ending in its own case";
    const ScriptedPrompts::FileRequest request = prompts.fileRequests()[asked];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.defaultExtension, L"quillora3");
    std::wstring filter = L"Quillora3 database (*.quillora3)";
    filter += L'\0';
    filter += L"*.quillora3";
    filter += L'\0';
    EXPECT_EQ(request.filter, filter);
    EXPECT_TRUE(request.flags & OFN_HIDEREADONLY);
    EXPECT_EQ(request.initialName.substr(0, 17), L"2026-12-16 07.05.");
    EXPECT_EQ(request.initialName.substr(request.initialName.size() - 10), L".quillora3");
    EXPECT_TRUE(told("The backup has been saved as\n" + saved.string())) << "the whole path";
    EXPECT_TRUE(told("start with empty notes?\" 32855 0"));
  }
  // The first archive stays in the working folder for unzip -t and zipinfo (CMakeLists).
  std::filesystem::copy_file(folder / "lesson.quillora3", "database_backup.quillora3",
                             std::filesystem::copy_options::overwrite_existing);
}

// An existing file: Cancel asks again with a fresh name, OK backs up; the old file is
// replaced only by a whole new archive.
TEST_F(DatabaseWindowTest, AnExistingBackupIsReplacedOnlyByAWholeOne) {
  CMainWnd& main = start();
  writeFourRecords();
  const std::filesystem::path old = folder / "old.quillora3";
  std::ofstream(old, std::ios::binary) << "the older backup";

  DQuilloraDatabase* dialog = open(main);
  ASSERT_NE(dialog, nullptr);
  prompts.answerFile(old.wstring());
  prompts.answerBox(IDCANCEL);
  prompts.answerFile(old.wstring());
  prompts.answerBox(IDOK);
  dialog->SendMessage(WM_COMMAND, DQuilloraDatabase::kBackupCommand);
  const std::vector<ScriptedPrompts::FileRequest> requests = prompts.fileRequests();
  ASSERT_EQ(requests.size(), 2u) << "Cancel shows the dialog again";
  EXPECT_NE(requests[0].initialName, requests[1].initialName) << "with a fresh name";
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[0].caption, L"Note Database");
  EXPECT_EQ(prompts.boxes()[0].type, static_cast<UINT>(MB_ICONWARNING | MB_OKCANCEL));
  EXPECT_EQ(readFile(old).substr(0, 2), "PK");

  // The new archive cannot be written (its scratch place is taken): the older one stays.
  std::ofstream(old, std::ios::binary) << "the older backup";
  std::filesystem::create_directories(old.wstring() + L".new");
  std::filesystem::create_directories(old.wstring() + L".tmp");
  std::filesystem::create_directories(old.wstring() + L"~");
  host.clearCalls();
  dialog = open(main);
  ASSERT_NE(dialog, nullptr);
  prompts.answerFile(old.wstring());
  prompts.answerBox(IDOK);
  dialog->SendMessage(WM_COMMAND, DQuilloraDatabase::kBackupCommand);
  EXPECT_EQ(readFile(old), "the older backup");
  EXPECT_TRUE(told("The backup failed. (error 1)"));
  EXPECT_FALSE(told("32855"));
  for (const char* name : kFour) EXPECT_TRUE(std::filesystem::exists(records() / name));
}

// Targets and sources in the note folders, and paths too long, are refused with a
// notice; nothing is written or deleted.
TEST_F(DatabaseWindowTest, PathsInTheNoteFoldersAreRefused) {
  CMainWnd& main = start();
  writeFourRecords();
  const std::filesystem::path inside = records() / "self.quillora3";
  // Within the dialog's limit as chosen, beyond the system's once the ending is added.
  const std::wstring tooLong = folder.wstring() + L"\\" + std::wstring(254 - folder.wstring().size(), L'x');

  const auto countRecords = [this] {
    return std::distance(std::filesystem::directory_iterator(records()), std::filesystem::directory_iterator());
  };
  const auto recordsBefore = countRecords();
  DQuilloraDatabase* dialog = open(main);
  ASSERT_NE(dialog, nullptr);
  prompts.answerFile(inside.wstring());
  prompts.answerFile(tooLong);
  dialog->SendMessage(WM_COMMAND, DQuilloraDatabase::kBackupCommand);  // then cancelled
  EXPECT_FALSE(std::filesystem::exists(inside));
  EXPECT_TRUE(told("cannot be saved in the note folders"));
  EXPECT_TRUE(told("too long"));
  EXPECT_EQ(prompts.fileRequests().size(), 3u) << "each refusal shows the dialog again";
  ASSERT_EQ(main.currentPopup(), dialog) << "a cancelled dialog leaves the window open";

  // A restore from extract would empty its own source first.
  std::filesystem::create_directories(workspace() / "extract");
  const std::filesystem::path staged = workspace() / "extract" / "in.quillora3";
  std::ofstream(staged, std::ios::binary) << "PK";
  host.clearCalls();
  prompts.answerFile(staged.wstring());
  dialog->SendMessage(WM_COMMAND, DQuilloraDatabase::kRestoreCommand);
  EXPECT_TRUE(told("nor restored from them"));
  EXPECT_FALSE(told("32854"));
  EXPECT_TRUE(std::filesystem::exists(staged));
  EXPECT_EQ(countRecords(), recordsBefore);
  dialog->SendMessage(WM_CLOSE);
}

// Restore: a missing file gives the notice and the dialog again; a chosen archive goes
// to the main window's question; its Yes restores in a new window with the overlay.
TEST_F(DatabaseWindowTest, RestoreAsksFirstAndReplacesTheNotesOnYes) {
  CMainWnd& main = start();
  writeFourRecords();
  const std::filesystem::path archive = folder / "saved.quillora3";
  {
    DQuilloraDatabase* dialog = open(main);
    ASSERT_NE(dialog, nullptr);
    prompts.answerFile(archive.wstring());
    dialog->SendMessage(WM_COMMAND, DQuilloraDatabase::kBackupCommand);
    ASSERT_TRUE(std::filesystem::exists(archive));
  }
  const std::string page = readFile(records() / "note2.rec");
  std::ofstream(records() / "note2.rec", std::ios::binary) << "changed since";
  std::ofstream(records() / "later.rec", std::ios::binary) << "later";

  host.clearCalls();
  DQuilloraDatabase* dialog = open(main);
  ASSERT_NE(dialog, nullptr);
  prompts.answerFile((folder / "missing.quillora3").wstring());
  prompts.answerFile(archive.wstring());
  dialog->SendMessage(WM_COMMAND, DQuilloraDatabase::kRestoreCommand);
  ASSERT_EQ(prompts.fileRequests().size(), 3u);
  EXPECT_TRUE(prompts.fileRequests()[1].open);
  EXPECT_TRUE(prompts.fileRequests()[1].initialName.empty());
  EXPECT_TRUE(told("\"The selected file does not exist.\" 2 4000 250"));
  EXPECT_TRUE(told("restore?\" 32854 32857"));
  EXPECT_EQ(main.currentPopup(), nullptr) << "the window closes after the question";
  EXPECT_EQ(readFile(records() / "note2.rec"), "changed since") << "nothing before the Yes";

  // Yes: a restore-now window with the overlay, gone when done.
  host.clearCalls();
  main.SendMessage(WM_COMMAND, 32854);
  EXPECT_EQ(main.currentPopup(), nullptr);
  EXPECT_EQ(readFile(records() / "note2.rec"), page);
  EXPECT_FALSE(std::filesystem::exists(records() / "later.rec"));
  EXPECT_TRUE(told("The restore has been completed."));

  // An archive of unrelated files: code 7, the notes unchanged.
  const std::filesystem::path unrelated = folder / "unrelated";
  std::filesystem::create_directories(unrelated);
  std::ofstream(unrelated / "a.txt") << "a";
  std::ofstream(unrelated / "b.txt") << "b";
  ASSERT_EQ(quillora::zip::zipFolder(CString((unrelated.wstring() + L"\\").c_str()),
                                     (folder / "unrelated.quillora3").wstring().c_str(), nullptr),
            1);
  host.clearCalls();
  dialog = open(main);
  ASSERT_NE(dialog, nullptr);
  prompts.answerFile((folder / "unrelated.quillora3").wstring());
  dialog->SendMessage(WM_COMMAND, DQuilloraDatabase::kRestoreCommand);
  main.SendMessage(WM_COMMAND, 32854);
  EXPECT_TRUE(told("The restore failed. (error 7)"));
  EXPECT_EQ(readFile(records() / "note2.rec"), page);
}

// The overlay while the work runs: WM_CLOSE does nothing, the painting thread reads the
// routine's progress (0, 25, 50, 75, 100 for four files), and it has ended once the
// window is gone.
TEST_F(DatabaseWindowTest, TheOverlayShowsTheProgressAndTheWindowWaitsForTheWork) {
  CMainWnd& main = start();
  writeFourRecords();
  DQuilloraDatabase* dialog = open(main);
  ASSERT_NE(dialog, nullptr);
  const HWND hwnd = dialog->GetSafeHwnd();
  std::vector<int32_t> seen;
  std::atomic<bool> watching{true};
  std::thread watcher;
  bool closeIgnored = false;
  bool painting = false;
  CString overlayTemplate;
  dialog->onOverlay = [&](ProgressWnd& overlay) {
    painting = overlay.painting();
    overlayTemplate = overlay.textTemplate();
    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);
    closeIgnored = IsWindow(hwnd) && dialog->working();
    std::atomic<int32_t>* progress = &overlay.progress;
    seen.push_back(progress->load());
    watcher = std::thread([&seen, &watching, progress] {
      while (watching.load()) {
        const int32_t value = progress->load();
        if (seen.empty() || seen.back() != value) seen.push_back(value);
        std::this_thread::yield();
      }
    });
  };
  prompts.answerFile((folder / "watched.quillora3").wstring());
  dialog->SendMessage(WM_COMMAND, DQuilloraDatabase::kBackupCommand);
  watching = false;
  if (watcher.joinable()) watcher.join();
  EXPECT_TRUE(painting) << "the overlay paints from its own thread";
  EXPECT_EQ(overlayTemplate, CString(L"Backup processing ... $PERCENT$%"));
  EXPECT_TRUE(closeIgnored);
  EXPECT_FALSE(IsWindow(hwnd)) << "closed once the work ended";
  // The routine's steps for the files in the order it lists them: file i starts at
  // i x 100 / n (each step itself is checked in ZipFolder_test; here, on a busy machine,
  // the watcher may miss a short one).
  std::vector<int32_t> steps;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((records().wstring() + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  int32_t n = 0;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (int32_t i = 0; i < n; ++i) steps.push_back(i * 100 / n);
  steps.push_back(100);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0) << "the overlay starts at 0";
  EXPECT_EQ(seen.back(), 100);
  for (const int32_t value : seen) EXPECT_NE(std::find(steps.begin(), steps.end(), value), steps.end()) << value;
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// Pictures of the overlay over the window at 0 % and 50 %, the line halfway down.
TEST_F(DatabaseWindowTest, OverlayPictures) {
  CMainWnd& main = start();
  DQuilloraDatabase* dialog = open(main);
  ASSERT_NE(dialog, nullptr);
  RECT client{};
  dialog->GetClientRect(&client);
  ProgressWnd overlay;
  std::atomic<uint32_t> tick{0};
  overlay.clock = [&tick] { return tick.load(); };
  ASSERT_TRUE(overlay.create(TRUE, dialog, client));
  struct Case {
    int32_t percent;
    const wchar_t* file;
  };
  for (const Case c : {Case{0, L"database_overlay_0.png"}, Case{50, L"database_overlay_50.png"}}) {
    overlay.progress = c.percent;
    tick = 500;
    CVkBitmap shot;
    ASSERT_TRUE(shot.create(32, client.right, client.bottom));
    overlay.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(shot.dc()), PRF_CLIENT);
    GdiFlush();
    EXPECT_TRUE(platform_windows::testsupport::savePng(shot, c.file));
    // Above the line the gradient has reached white; just below it, it starts grey again.
    const int line = client.bottom / 2;
    EXPECT_GT(pixelAt(shot, 2, line - 1) & 0xFF, 0xF0u);
    EXPECT_LT(pixelAt(shot, 2, line + 1) & 0xFF, 0xE8u);
  }
  overlay.DestroyWindow();
  EXPECT_FALSE(overlay.painting()) << "joined in WM_DESTROY";
  dialog->close();
}

// The road a user takes: the document bar's action 43 on the real page view closes the
// view and opens the window, which holds the store so that a document mode is refused;
// its backup gives the store back.
TEST_F(DatabaseWindowTest, TheDocumentBarOpensTheWindowInPlaceOfThePageView) {
  quillora::document::ZlibPngCodec codec;
  quillora::document::ScopedPngCodec useCodec{&codec};
  quillora::stroke::installPens();
  view::testsupport::MemoryUserInfo user;
  CMainWnd::Parts p = parts();
  p.monitors = nullptr;
  p.user = &user.user;
  p.makeGroup = [&user](int32_t type) { return makeBoardViewGroup(type, &user.user); };
  window.reset(new CMainWnd(p));
  ASSERT_TRUE(window->createBoard());
  pumpPending();
  CMainWnd& main = *window;

  main.SendMessage(WM_COMMAND, 32776);
  ASSERT_TRUE(pumpUntil([&] { return main.screens().at(0).state == screens::kDocument; }));
  auto* group = dynamic_cast<view::CMainViewGroup*>(main.screen(0).group);
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return group->archive()->page() && group->archive()->isPageComplete(); }));
  group->Main_ControlBar_action(43);
  ASSERT_TRUE(pumpUntil([&] { return main.screen(0).group == nullptr; })) << "the page view closes";
  auto* dialog = dynamic_cast<DQuilloraDatabase*>(main.currentPopup());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsWindowVisible(dialog->GetSafeHwnd()));
  EXPECT_TRUE(main.noteStorage()->HasNotify()) << "the window holds the store";

  host.clearCalls();
  main.SendMessage(WM_COMMAND, 32776);
  pumpPending();
  EXPECT_TRUE(told("Note-database is in use."));
  EXPECT_NE(main.screens().at(0).state, screens::kDocument);
  ASSERT_EQ(main.currentPopup(), dialog) << "the window stays";

  prompts.answerFile((folder / "from the bar.quillora3").wstring());
  dialog->SendMessage(WM_COMMAND, DQuilloraDatabase::kBackupCommand);
  EXPECT_TRUE(std::filesystem::exists(folder / "from the bar.quillora3"));
  EXPECT_EQ(main.currentPopup(), nullptr);
  EXPECT_FALSE(main.noteStorage()->HasNotify()) << "given back";
  main.SendMessage(WM_COMMAND, 32776);
  EXPECT_TRUE(pumpUntil([&] { return main.screens().at(0).state == screens::kDocument; }));
}

}  // namespace
}  // namespace dialogs
}  // namespace main
