// The crop picture's save under Wine, started as the board starts it (crop action 4
// through the real main window): the dialog's request and its anchor, the file read back
// byte for byte, the remembered folder arriving on the UI thread, failed saves told and
// asked again, and the dialog closed by the board (by another popup, or with the board
// itself) while its thread still runs. One road with the system's own dialog.
#include "main/dialogs/cropsave/DSavePngDialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/UserPrompts.h"
#include "classlib/wnd/WndTestSupport.h"
#include "main/hooks/BoardHooks.h"
#include "main/host/HostCalls.h"
#include "main/mainwnd/CMainWnd.h"
#include "main/screens/ScreenTestSupport.h"
#include "os/AwaitTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "platform/stroke/engine/StrokePictureParam.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {
namespace {

bool pumpUntil(const std::function<bool()>& done) {
  return ::testsupport::pumpUntil(done, static_cast<DWORD>(quillora::testsupport::kPatience.count()));
}

// Waits without taking the UI thread's messages.
bool waitUntil(const std::function<bool()>& done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > static_cast<DWORD>(quillora::testsupport::kPatience.count())) return false;
    Sleep(5);
  }
  return true;
}

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// EnumThreadWindows: the thread's shown dialog box into *found.
BOOL CALLBACK findShownDialog(HWND hwnd, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(hwnd, name, 16);
  if (wcscmp(name, L"#32770") || !IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(found) = hwnd;
  return FALSE;
}

// The scripted dialog, which can be held shown until the test lets it answer.
class HeldPrompts : public testsupport::ScriptedPrompts {
 public:
  HeldPrompts() : shown_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), answer_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~HeldPrompts() override {
    CloseHandle(shown_);
    CloseHandle(answer_);
  }
  void hold() { held_ = true; }
  bool waitShown() { return WaitForSingleObject(shown_, static_cast<DWORD>(quillora::testsupport::kPatience.count())) == WAIT_OBJECT_0; }
  void letAnswer() { SetEvent(answer_); }
  BOOL fileDialog(BOOL open, OPENFILENAMEW& request) override {
    if (held_) {
      SetEvent(shown_);
      WaitForSingleObject(answer_, static_cast<DWORD>(quillora::testsupport::kPatience.count()));
    }
    return ScriptedPrompts::fileDialog(open, request);
  }

 private:
  std::atomic<bool> held_{false};
  HANDLE shown_, answer_;
};

class CropSaveTest : public ::testing::Test {
 protected:
  CropSaveTest() : profile(&store) {
    setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    setUpHooks(GetModuleHandleW(nullptr));
    monitors.add(L"\\\\.\\DISPLAY1", {0, 0, 1280, 800}, 96);
    folder = std::filesystem::temp_directory_path() / ("crop_save_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder / "Quillora3");
    app.SetPrompts(&prompts);
  }
  ~CropSaveTest() override {
    EXPECT_TRUE(waitUntil([] { return DSavePngDialog::runningThreads() == 0; })) << "a save thread still runs";
    window.reset();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    tearDownHooks();
    setHost(nullptr);
    app.SetPrompts(nullptr);
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
      SetFileAttributesW(entry.path().wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(folder, ignored);
  }

  CMainWnd& start() {
    CMainWnd::Parts p;
    p.profile = &profile;
    p.user = nullptr;
    p.workspace = CString((folder / "Quillora3").wstring().c_str());
    p.makeGroup = [](int32_t) -> view::CViewGroup* { return nullptr; };
    p.monitors = &monitors;
    p.adviceWindow = [] { return HWND(nullptr); };
    p.resources = GetModuleHandleW(nullptr);
    window.reset(new CMainWnd(p));
    EXPECT_TRUE(window->createBoard()) << "no window: is DISPLAY set?";
    return *window;
  }

  // A 20x22 crop, opaque red with a transparent corner, and the PNG the board makes of it.
  static quillora::JObject::Ptr<quillora::stroke::StrokePictureParam> cropResult() {
    quillora::JObject::Ptr<quillora::stroke::StrokePictureParam> result = new quillora::stroke::StrokePictureParam;
    result->action = quillora::stroke::StrokePictureParam::kSaveFile;
    result->picture = quillora::bitmap::wBitmap32::create(20, 22);
    auto* pixels = reinterpret_cast<uint32_t*>(result->picture->pixels());
    for (int y = 0; y < 22; ++y) {
      for (int x = 0; x < 20; ++x) pixels[y * result->picture->pitch() + x] = x < 4 && y < 4 ? 0u : 0xFFFF0000u;
    }
    return result;
  }
  static std::string pngOf(const quillora::stroke::StrokePictureParam& result) {
    quillora::Bytes png;
    platform_windows::GdiplusPngCodec codec;
    EXPECT_TRUE(codec.encode(reinterpret_cast<const uint32_t*>(result.picture->pixels()), 20, 22,
                             result.picture->pitch(), png).ok());
    return std::string(png.data(), png.data() + png.size());
  }

  // Crop action 4 on the main window; the saver it made.
  DSavePngDialog* cropAction(CMainWnd& main) {
    main.applyCropResult(cropResult().get());
    return dynamic_cast<DSavePngDialog*>(main.currentPopup());
  }
  bool saveEnded(CMainWnd& main) {
    return pumpUntil([&main] { return DSavePngDialog::runningThreads() == 0 && !main.currentPopup(); });
  }
  std::wstring at(const char* name) const { return (folder / name).wstring(); }
  std::vector<std::string> hostCalls(const std::string& part) {
    std::vector<std::string> found;
    for (const std::string& call : host.calls()) {
      if (call.find(part) != std::string::npos) found.push_back(call);
    }
    return found;
  }

  CWinApp app{L"Quillora3"};
  HeldPrompts prompts;
  MemoryProfileStore store;
  CProfile profile;
  host::TestHost host;
  screens::testsupport::FakeMonitors monitors;
  platform_windows::GdiplusSession gdiplus;
  std::filesystem::path folder;
  std::unique_ptr<CMainWnd> window;
};

const std::wregex kTimedName(LR"(Crop \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.png)");
const std::wregex kTimedNameAtEnd(LR"((^|\\)Crop \d{4}-\d\d-\d\d \d\d\.\d\d\.\d\d\.png$)");

// The first save: the dialog on a thread of its own, owned by a visible zero-size anchor
// at the work area's top-left, the timed name, PNG filter and the overwrite question; a
// name without ending saved as ".png", holding the board's PNG byte for byte. Its folder
// reaches the main window through the UI thread's queue, and the second save proposes it.
TEST_F(CropSaveTest, SavesThePictureAndProposesItsFolderNextTime) {
  CMainWnd& main = start();
  std::filesystem::create_directories(folder / "first");
  std::filesystem::create_directories(folder / "second");
  prompts.hold();
  prompts.answerFile(at("first") + L"\\lesson");
  DSavePngDialog* saver = cropAction(main);
  ASSERT_NE(saver, nullptr);
  EXPECT_EQ(saver->kind(), 21);
  ASSERT_TRUE(prompts.waitShown());
  const HWND anchor = saver->anchorWindow();
  ASSERT_TRUE(IsWindow(anchor));
  EXPECT_TRUE(IsWindowVisible(anchor));
  EXPECT_NE(GetWindowThreadProcessId(anchor, nullptr), GetCurrentThreadId());
  RECT r{};
  GetWindowRect(anchor, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, 0);
  EXPECT_EQ(r.bottom - r.top, 0);
  wchar_t title[64] = {};
  InternalGetWindowText(anchor, title, 64);  // no message to the held thread
  EXPECT_STREQ(title, L"Save to File");
  prompts.letAnswer();

  // The thread ends and posts the folder; until the UI thread takes its messages the
  // main window has not heard of it.
  ASSERT_TRUE(waitUntil([] { return DSavePngDialog::runningThreads() == 0; }));
  EXPECT_EQ(main.cropFolder(), CString());
  ASSERT_TRUE(saveEnded(main));
  EXPECT_FALSE(IsWindow(anchor));
  EXPECT_EQ(main.cropFolder(), CString((at("first") + L"\\").c_str()));
  EXPECT_EQ(readFile(folder / "first" / "lesson.png"), pngOf(*cropResult()));
  EXPECT_TRUE(hostCalls("box").empty()) << "no notice for a save";

  ASSERT_EQ(prompts.fileRequests().size(), 1u);
  const auto asked = prompts.fileRequests()[0];
  EXPECT_FALSE(asked.open);
  EXPECT_EQ(asked.owner, anchor);
  EXPECT_TRUE(std::regex_match(asked.initialName, kTimedName)) << CString(asked.initialName.c_str()).toUtf8();
  EXPECT_EQ(asked.filter, std::wstring(L"PNG (*.png)\0*.png\0", 18));
  EXPECT_EQ(asked.defaultExtension, L"png");
  EXPECT_EQ(asked.flags & (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY), DWORD(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY));

  // The second save starts in the first one's folder; an existing file is replaced.
  std::ofstream(folder / "second" / "again.png", std::ios::binary) << "older";
  prompts.answerFile(at("second") + L"\\again.png");
  ASSERT_NE(cropAction(main), nullptr);
  ASSERT_TRUE(saveEnded(main));
  ASSERT_EQ(prompts.fileRequests().size(), 2u);
  const std::wstring proposed = prompts.fileRequests()[1].initialName;
  const std::wstring firstFolder = at("first") + L"\\";
  EXPECT_EQ(proposed.substr(0, firstFolder.size()), firstFolder);
  EXPECT_TRUE(std::regex_match(proposed.substr(firstFolder.size()), kTimedName));
  EXPECT_EQ(readFile(folder / "second" / "again.png"), pngOf(*cropResult()));
  EXPECT_EQ(main.cropFolder(), CString((at("second") + L"\\").c_str()));
}

// A target that cannot be written: the notice, the dialog again with a fresh timed name,
// and an existing file left as it was; then the user's next choice is saved.
TEST_F(CropSaveTest, AFailedSaveIsToldAndTheDialogComesAgain) {
  CMainWnd& main = start();
  const std::filesystem::path kept = folder / "kept.png";
  std::ofstream(kept, std::ios::binary) << "older";
  ASSERT_TRUE(SetFileAttributesW(kept.wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char* what;
    std::wstring path;
  };
  const Case cases[] = {
      {"a read-only file", kept.wstring()},
      {"a missing folder", at("missing") + L"\\crop.png"},
      {"longer than the path limit", at("") + std::wstring(MAX_PATH, L'x') + L".png"},
  };
  for (const Case& c : cases) {
    host.clearCalls();
    const size_t before = prompts.fileRequests().size();
    prompts.answerFile(c.path);
    prompts.answerFile(at("good.png"));
    ASSERT_NE(cropAction(main), nullptr) << c.what;
    ASSERT_TRUE(saveEnded(main)) << c.what;
    const auto notices = hostCalls("Failed to Save to File.");
    EXPECT_EQ(readFile(kept), "older") << c.what;
    ASSERT_EQ(notices.size(), 1u) << c.what << " " << ::testing::PrintToString(host.calls());
    EXPECT_NE(notices[0].find("box 1 "), std::string::npos) << notices[0];
    EXPECT_EQ(notices[0].substr(notices[0].size() - 6), " 2 0 0") << notices[0];
    const auto requests = prompts.fileRequests();
    ASSERT_EQ(requests.size(), before + 2) << c.what;
    EXPECT_TRUE(std::regex_search(requests.back().initialName, kTimedNameAtEnd)) << c.what;
    EXPECT_EQ(readFile(folder / "good.png"), pngOf(*cropResult())) << c.what;
    EXPECT_EQ(readFile(kept), "older") << c.what;
    std::filesystem::remove(folder / "good.png");
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

// The board closes the saver while the dialog is shown, by opening another popup or by
// ending itself: the dialog's answer arrives after, and nothing is written. The thread
// works on what it owns, so it ends cleanly after the popup and the main window are gone.
TEST_F(CropSaveTest, ClosedByTheBoardWhileShownWritesNothing) {
  for (const bool boardEnds : {false, true}) {
    CMainWnd& main = start();
    HeldPrompts held;
    app.SetPrompts(&held);
    held.hold();
    held.answerFile(at("late.png"));
    DSavePngDialog* saver = cropAction(main);
    ASSERT_NE(saver, nullptr);
    ASSERT_TRUE(held.waitShown());
    const HWND anchor = saver->anchorWindow();
    if (boardEnds) {
      window.reset();
    } else {
      RECT screen = {0, 0, 1280, 800};
      main.showDatabaseDialog(&screen);
      ASSERT_NE(main.currentPopup(), nullptr);
      EXPECT_EQ(main.currentPopup()->kind(), 31) << "the other popup is the current one";
    }
    held.letAnswer();
    ASSERT_TRUE(pumpUntil([] { return DSavePngDialog::runningThreads() == 0; })) << boardEnds;
    EXPECT_FALSE(IsWindow(anchor)) << boardEnds;
    EXPECT_FALSE(std::filesystem::exists(folder / "late.png")) << boardEnds;
    EXPECT_TRUE(hostCalls("Failed to Save").empty());
    if (window) {
      Sleep(100);
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);  // nothing left to arrive
      EXPECT_EQ(window->cropFolder(), CString());
    }
    app.SetPrompts(&prompts);
    window.reset();
  }
}

TEST_F(CropSaveTest, AnEmptyPictureAsksNothing) {
  CMainWnd& main = start();
  quillora::testsupport::TraceLines trace;
  RECT screen = {0, 0, 1280, 800};
  EXPECT_EQ(DSavePngDialog::start(main, {}, screen), nullptr);
  EXPECT_EQ(trace.errors(), std::vector<std::string>{"MM: EmptyBmp"});
  auto empty = cropResult();
  empty->picture = nullptr;
  main.applyCropResult(empty.get());
  EXPECT_EQ(main.currentPopup(), nullptr);
  EXPECT_TRUE(prompts.fileRequests().empty());
}

// The system's own save dialog over its anchor (a picture of the screen), closed by the
// board when another popup opens: the dialog ends as cancelled and nothing is written.
TEST_F(CropSaveTest, TheSystemDialogClosesWhenAnotherPopupOpens) {
  SystemPrompts system;
  app.SetPrompts(&system);
  CMainWnd& main = start();
  DSavePngDialog* saver = cropAction(main);
  ASSERT_NE(saver, nullptr);
  HWND anchor = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (anchor = saver->anchorWindow()) != nullptr; }));
  HWND dialog = nullptr;
  ASSERT_TRUE(pumpUntil([&] {
    const DWORD saveThread = GetWindowThreadProcessId(anchor, nullptr);
    dialog = nullptr;
    EnumThreadWindows(saveThread, findShownDialog, reinterpret_cast<LPARAM>(&dialog));
    return dialog != nullptr;
  })) << "no save dialog over the anchor";
  EXPECT_EQ(GetAncestor(dialog, GA_ROOTOWNER), anchor);
  const DWORD shown = GetTickCount();
  pumpUntil([shown] { return GetTickCount() - shown > 1500; });  // the dialog paints its folder view
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(platform_windows::testsupport::captureScreen({0, 0, 1280, 800}, shot));
  EXPECT_TRUE(platform_windows::testsupport::savePng(shot, L"crop_save_dialog.png"));

  RECT screen = {0, 0, 1280, 800};
  main.showDatabaseDialog(&screen);
  ASSERT_TRUE(pumpUntil([] { return DSavePngDialog::runningThreads() == 0; }));
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(IsWindow(anchor));
  EXPECT_EQ(main.currentPopup()->kind(), 31);
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 0u);
  app.SetPrompts(&prompts);
}

}  // namespace
}  // namespace dialogs
}  // namespace main
