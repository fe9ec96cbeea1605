// The frame with the real PDF engine, the real recent-files store over the registry of
// the Wine prefix, and files the test writes: opening documents (shortcuts, page sizes,
// each file's view state), the drawing worker's tiles and covers, switching documents
// while the worker draws, and hostile files.
#include <objbase.h>
#include <shlguid.h>
#include <shobjidl.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/RegistryProfileStore.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform/CountMutex.h"
#include "platform/TraceTestSupport.h"
#include "platform_windows/gdi/wDC.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/app/EngineDocumentSource.h"
#include "reader/engine/PdfLibraryLoad.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/frame/ReaderCover.h"
#include "reader/model/ViewState.h"
#include "reader/mruwin/SystemMruStore.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace reader {
namespace {

using platform_windows::wDC;
using quillora::Ptr;
namespace fx = quillora::pdf::testsupport;

// A key per test: the tests may run at once in one prefix.
std::wstring testName() {
  const char* name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return std::wstring(name, name + std::strlen(name));
}
const wchar_t kTitleTail[] = L" - Quillora3 Reader 3.12.5.4363";

std::wstring exeFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder = path;
  return folder.substr(0, folder.rfind(L'\\') + 1);
}

std::wstring narrowToWide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

uint32_t pixel(const wDC& dc, int32_t x, int32_t y) {
  return dc.bits()[static_cast<size_t>(dc.height - 1 - y) * dc.width + x] & 0xFFFFFF;
}

bool similar(uint32_t a, uint32_t b, int tolerance = 6) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) {
      return false;
    }
  }
  return true;
}

// A page that draws until its render is cancelled, and what happened to it.
struct SlowPage {
  std::atomic<bool> drawing{false};
  std::atomic<bool> cancelled{false};
  std::atomic<bool> closed{false};
  std::atomic<bool> closedWhileDrawing{false};
};

struct SlowDocument : ReaderDocument {
  explicit SlowDocument(SlowPage& p) : page(p) { pages = {{612, 792}}; }
  ~SlowDocument() override {
    page.closedWhileDrawing.store(page.drawing.load());
    page.closed.store(true);
  }
  int32_t renderTile(int32_t, int32_t, double, int32_t, int32_t, int32_t, int32_t, uint8_t*, int32_t,
                     PdfCancel* cancel) override {
    page.drawing.store(true);
    while (!cancel || !cancel->raised) Sleep(5);
    page.cancelled.store(true);
    Sleep(50);  // a render takes its time to wind up
    page.drawing.store(false);
    return kPdfCancelled;
  }
  SlowPage& page;
};

// The engine's documents, and the slow one for any path naming it.
class TestSource : public EngineDocumentSource {
 public:
  std::unique_ptr<ReaderDocument> open(const std::wstring& path) override {
    if (path.find(L"slow page") != std::wstring::npos) return std::make_unique<SlowDocument>(slow);
    return EngineDocumentSource::open(path);
  }
  SlowPage slow;
};

// The render as a BMP file beside the test, to be looked at.
void saveBmp(const wDC& dc, const std::wstring& path) {
  BITMAPFILEHEADER file = {};
  BITMAPINFOHEADER info = {};
  const DWORD bytes = static_cast<DWORD>(dc.width) * static_cast<DWORD>(dc.height) * 4;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + bytes;
  info.biSize = sizeof info;
  info.biWidth = dc.width;
  info.biHeight = dc.height;  // bottom-up, as the section
  info.biPlanes = 1;
  info.biBitCount = 32;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(h, &file, sizeof file, &written, nullptr);
  WriteFile(h, &info, sizeof info, &written, nullptr);
  WriteFile(h, dc.bits(), bytes, &written, nullptr);
  CloseHandle(h);
}

class ReaderDocumentOpenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(quillora::pdf::loadPdfLibraryFrom(exeFolder().c_str())) << "QuilloraPdf.dll beside the test";
  }

  void SetUp() override {
    platform_windows::LoadLanguage(L"EN_US");
    RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
    folder_ = exeFolder() + L"open-" + testName() + L"\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
    app_.SetPrompts(&prompts_);
    ReaderFrameParts parts;
    parts.profile = &profile_;
    parts.documents = &source_;
    parts.recentFiles = &recent_.store();
    frame_ = std::make_unique<CReaderFrame>(parts);
    ASSERT_TRUE(frame_->LoadFrame());
    frame_->SetWindowPos(nullptr, 40, 30, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    frame_->ShowWindow(SW_SHOWNORMAL);
    ::testsupport::pumpFor(30);
  }
  void TearDown() override {
    frame_.reset();
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
  }

  std::wstring file(const std::wstring& name, const std::string& bytes) {
    const std::wstring path = folder_ + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return path;
  }
  std::wstring letter(const std::wstring& name, int32_t pages = 3) {
    return file(name, fx::plain(std::vector<fx::PlainPage>(static_cast<size_t>(pages))));
  }
  model::StateWords stored(const std::wstring& path) {
    model::StateWords words = {};
    model::StateWordTargets targets;
    for (size_t i = 0; i < words.size(); ++i) targets[i] = &words[i];
    recent_.store().getReaderFileState(CString(path.c_str()), targets);
    return words;
  }
  HWND view() { return frame_->pageView().GetSafeHwnd(); }
  // Pumps until the render of the tile is finished; null when it never is.
  Ptr<wDC> rendered(int32_t width, int32_t height, float page, int32_t x, int32_t y, float zoom, int32_t rotation = 0) {
    Ptr<wDC> got;
    ::testsupport::pumpUntil(
        [&] {
          got = frame_->requestRender(width, height, page, x, y, zoom, rotation, view(), 1);
          return got && got->ownerFlag == 0;
        },
        20000);
    return got && got->ownerFlag == 0 ? got : nullptr;
  }
  Ptr<CReaderFrame::wDCThumbnail> cover(const std::wstring& path, int32_t width, int32_t height) {
    Ptr<CReaderFrame::wDCThumbnail> got;
    ::testsupport::pumpUntil(
        [&] {
          got = frame_->requestFileCover(width, height, path.c_str(), view());
          return got && got->ownerFlag == 0;
        },
        20000);
    return got;
  }

  quillora::CountMutexScope countMutex_;
  CWinApp app_;
  ::testsupport::ScriptedPrompts prompts_;
  std::wstring root_ = L"Software\\Varnoke\\QuilloraTest\\" + testName();
  RegistryProfileStore store_{CString(root_.c_str())};
  CProfile profile_{&store_};
  mruwin::SystemMruStore recent_{profile_};
  TestSource source_;
  std::wstring folder_;
  std::unique_ptr<CReaderFrame> frame_;
};

TEST_F(ReaderDocumentOpenTest, OpeningGivesPageSizesAsDisplayedTheTitleAndTheDefaultsOfANewFile) {
  std::vector<fx::PlainPage> pages(4);
  pages[1].rotate = 90;
  pages[2].rotate = -450;  // 270
  pages[3].media = {0, 0, 842, 595};
  pages[3].rotate = 180;
  const std::wstring path = file(L"Sizes.pdf", fx::plain(pages));
  RECT before;
  frame_->GetWindowRect(&before);
  ASSERT_EQ(frame_->OpenFile(path.c_str()), 1);
  const auto& sizes = frame_->pageSizes();
  ASSERT_EQ(sizes.size(), 4u);
  const float expected[4][2] = {{612, 792}, {792, 612}, {792, 612}, {842, 595}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(sizes[i].width, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(sizes[i].height, expected[i][1]) << i;
  }
  EXPECT_FALSE(frame_->startPageShown());
  EXPECT_EQ(frame_->GetWindowText().toWide(), std::wstring(L"Sizes") + kTitleTail);
  const model::StateWords defaults = {0x11118049, 0x70FFFFFF, 0x001F0000, 0, 0, 0, 0, 0};
  EXPECT_EQ(frame_->viewStateWords(), defaults);
  EXPECT_EQ(frame_->emphasisLevel(), 0);
  EXPECT_FALSE(frame_->panelShownOn(false) || frame_->panelShownOn(true));
  // Word 7 = 0: the window stays where it was.
  RECT after;
  frame_->GetWindowRect(&after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_TRUE(prompts_.boxes().empty());
}

TEST_F(ReaderDocumentOpenTest, ShortcutsAreFollowedAndABrokenOneShowsTheStartPageWithoutABox) {
  const std::wstring target = letter(L"Target.pdf");
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                         reinterpret_cast<void**>(&link))));
  link->SetPath(target.c_str());
  IPersistFile* persist = nullptr;
  ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))));
  const std::wstring shortcut = folder_ + L"To Target.LNK";
  ASSERT_TRUE(SUCCEEDED(persist->Save(shortcut.c_str(), TRUE)));
  persist->Release();
  link->Release();
  if (SUCCEEDED(com)) CoUninitialize();

  ASSERT_EQ(frame_->OpenFile(shortcut.c_str()), 1);
  EXPECT_EQ(lowerCasePath(frame_->documentPath().GetString()), lowerCasePath(target.c_str()));
  EXPECT_EQ(frame_->GetWindowText().toWide(), std::wstring(L"Target") + kTitleTail);

  quillora::testsupport::TraceLines traces;
  const std::wstring broken = file(L"broken.lnk", "not a shortcut");
  EXPECT_EQ(frame_->OpenFile(broken.c_str()), 0);
  EXPECT_TRUE(traces.has("E Reader: OpenFile - Load lnk error"));
  EXPECT_TRUE(frame_->startPageShown());
  EXPECT_TRUE(prompts_.boxes().empty());
  // The document stays open behind the start page.
  EXPECT_EQ(lowerCasePath(frame_->documentPath().GetString()), lowerCasePath(target.c_str()));
}

TEST_F(ReaderDocumentOpenTest, EachFilesViewStateIsRestoredAndStoredBitForBit) {
  const std::wstring first = letter(L"First.pdf");
  const std::wstring second = letter(L"Second.pdf");
  // Panel docked on the right, width 250, 3 rows, rotated once, emphasis -3, page 2,
  // anchor and zoom floats, a window at negative coordinates (wider than the tool bar's
  // least width, which the frame keeps).
  const model::StateWords words = {
      0x21000000u | ((250u - 120u) << 12) | 0x400 | 0x200 | 0x10 | 0x49, (4u << 28) | 0x00C0C0C0u, 0x001F0002,
      0x3F000000, 0x3E800000, 0x3FC00000, (static_cast<uint32_t>(-12 & 0xFFFF) << 16) | (static_cast<uint32_t>(-30) & 0xFFFF),
      (500u << 16) | 960u};
  recent_.store().addReaderRecent(CString(first.c_str()), words);

  ASSERT_EQ(frame_->OpenFile(first.c_str()), 1);
  EXPECT_TRUE(frame_->panelShownOn(true));
  EXPECT_TRUE(frame_->pinned());
  EXPECT_EQ(frame_->emphasisLevel(), -3);
  WINDOWPLACEMENT placement = {sizeof placement};
  GetWindowPlacement(frame_->GetSafeHwnd(), &placement);
  EXPECT_EQ(placement.rcNormalPosition.left, -30);
  EXPECT_EQ(placement.rcNormalPosition.top, -12);
  EXPECT_EQ(placement.rcNormalPosition.right - placement.rcNormalPosition.left, 960);
  EXPECT_EQ(placement.rcNormalPosition.bottom - placement.rcNormalPosition.top, 500);

  // Opening the next file stores this one's words first, unchanged.
  ASSERT_EQ(frame_->OpenFile(second.c_str()), 1);
  EXPECT_EQ(stored(first), words);
  // The second file has no state: defaults, and the panel goes.
  EXPECT_EQ(frame_->emphasisLevel(), 0);
  EXPECT_FALSE(frame_->panelShownOn(true));

  // What the user changes is what is stored.
  frame_->setEmphasisLevel(5);
  frame_->floatPanel(false);
  ASSERT_EQ(frame_->OpenFile(first.c_str()), 1);
  const model::StateWords secondWords = stored(second);
  EXPECT_EQ(secondWords[1] >> 28, 12u);
  EXPECT_EQ(secondWords[0] & 0x700u, 0x100u);  // left, floating
  EXPECT_EQ(secondWords[0] & ~0x700u, model::kDefaultFlags & ~0x700u);
}

// Read on to page 4: the tool bar's page boxes say 4, and the file opened again from the
// recent files (after another one was open) shows page 4 again.
TEST_F(ReaderDocumentOpenTest, TheCurrentPageShowsInThePageBoxesAndIsWhereTheFileOpensAgain) {
  const std::wstring reading = letter(L"Reading.pdf", 6);
  const std::wstring other = letter(L"Other.pdf", 2);
  ASSERT_EQ(frame_->OpenFile(reading.c_str()), 1);
  CReaderToolBar& bar = frame_->toolBar();
  // The page boxes take their text at the frame's idle update.
  const auto pageBoxes = [&] {
    bar.OnUpdateCmdUI(frame_.get(), FALSE);
    return bar.leftPageCount.GetWindowText().toWide() + L"|" + bar.rightPageCount.GetWindowText().toWide();
  };
  EXPECT_EQ(pageBoxes(), L"1|1");
  frame_->pageView().selectRow(3);
  EXPECT_EQ(pageBoxes(), L"4|4");

  ASSERT_EQ(frame_->OpenFile(other.c_str()), 1);
  EXPECT_EQ(stored(reading)[2] & 0xFFFu, 3u);
  EXPECT_EQ(pageBoxes(), L"1|1");
  ASSERT_EQ(frame_->OpenFile(reading.c_str()), 1);
  EXPECT_EQ(static_cast<model::PageLayout&>(frame_->pageView()).rows().currentRow, 3);
  EXPECT_EQ(pageBoxes(), L"4|4");
}

TEST_F(ReaderDocumentOpenTest, AStoredPageBeyondTheDocumentIsClampedAndBadStateTextsGiveDefaults) {
  const std::wstring path = letter(L"Short.pdf", 3);
  recent_.store().addReaderRecent(CString(path.c_str()),
                                  {model::kDefaultFlags, model::kDefaultColourWord, 0x001F0000 | 50, 0, 0, 0, 0, 0});
  ASSERT_EQ(frame_->OpenFile(path.c_str()), 1);
  EXPECT_EQ(frame_->viewStateWords()[2], 0x001F0002u);

  // Item texts that hold no state: the defaults.
  for (const wchar_t* text : {L"1234|", L"zzzzzzzz70ffffff|", L"|"}) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(text)));
    const std::wstring other = letter(L"Other.pdf", 2);
    RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
    profile_.WriteProfileString(CString(L"Reader MRU"), CString(L"Item1"), CString(text) + CString(other.c_str()));
    ASSERT_EQ(frame_->OpenFile(other.c_str()), 1);
    EXPECT_EQ(frame_->viewStateWords()[0], model::kDefaultFlags);
    EXPECT_EQ(frame_->viewStateWords()[1], model::kDefaultColourWord);
  }
}

TEST_F(ReaderDocumentOpenTest, TilesAreDrawnByTheWorkerFromTheEngine) {
  const std::wstring path = letter(L"Tiles.pdf", 2);
  ASSERT_EQ(frame_->OpenFile(path.c_str()), 1);
  // The page's top-left corner holds its square (100 points): at zoom 1 the first tile
  // shows it; a tile 200 pixels to the right shows the white page.
  const Ptr<wDC> corner = rendered(150, 150, 0.0f, 0, 0, 1.0f);
  ASSERT_TRUE(corner);
  EXPECT_TRUE(similar(pixel(*corner, 50, 50), fx::plainSquareColor(0))) << std::hex << pixel(*corner, 50, 50);
  const Ptr<wDC> right = rendered(100, 100, 0.0f, -300, -200, 1.0f);
  ASSERT_TRUE(right);
  EXPECT_TRUE(similar(pixel(*right, 50, 50), 0xFFFFFF));
  // Page 2 (index 1) turned a quarter: its square is now at the top-right corner.
  const Ptr<wDC> turned = rendered(792, 150, 1.0f, 0, 0, 1.0f, 1);
  ASSERT_TRUE(turned);
  saveBmp(*turned, folder_ + L"turned-tile.bmp");
  EXPECT_EQ(turned->width, 792);
  EXPECT_TRUE(similar(pixel(*turned, 792 - 50, 50), fx::plainSquareColor(1))) << std::hex << pixel(*turned, 742, 50);
  EXPECT_TRUE(similar(pixel(*turned, 50, 50), 0xFFFFFF));
}

TEST_F(ReaderDocumentOpenTest, CoversFollowTheFilesStoredLayoutAndRotation) {
  const std::wstring other = letter(L"Cover.pdf", 1);
  struct Case {
    const char* name;
    uint32_t flags;
    int32_t width, height;
    double zoom;      // of the page across the box
    int32_t squareX;  // where the square's middle lies, in box pixels
  } cases[] = {
      // Letter 612 x 792 in a 200 x 200 box.
      {"whole page", 0x11118049, 154, 200, 154.0 / 612, 0},
      {"half page: the left half at twice the zoom", 0x11118041, 77, 200, 77.0 / 306, 0},
      {"turned a quarter", 0x11118059, 200, 154, 154.0 / 612, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recent_.store().addReaderRecent(CString(other.c_str()),
                                    {c.flags, model::kDefaultColourWord, model::kDefaultPageWord, 0, 0, 0, 0, 0});
    frame_->renderScheduler().clear();
    const auto got = cover(other, 200, 200);
    ASSERT_TRUE(got);
    saveBmp(*got, folder_ + L"cover-" + std::to_wstring(&c - cases) + L".bmp");
    EXPECT_EQ(got->width, c.width);
    EXPECT_EQ(got->height, c.height);
    const int32_t inSquare = static_cast<int32_t>(50 * c.zoom);
    const int32_t x = c.squareX ? got->width - 1 - inSquare : inSquare;
    EXPECT_TRUE(similar(pixel(*got, x, inSquare), fx::plainSquareColor(0), 12)) << std::hex << pixel(*got, x, inSquare);
  }
}

TEST_F(ReaderDocumentOpenTest, CoversOfUnreadableFilesAreCrossedOutAndOfFilesWithoutPagesEmpty) {
  const std::wstring unreadable = file(L"text.pdf", "just some text, not a PDF");
  const auto crossed = cover(unreadable, 120, 80);
  ASSERT_TRUE(crossed);
  saveBmp(*crossed, folder_ + L"crossed.bmp");
  EXPECT_EQ(crossed->width, 120);
  EXPECT_EQ(crossed->height, 80);
  EXPECT_EQ(pixel(*crossed, 0, 40), 0u);                  // the border
  EXPECT_NE(pixel(*crossed, 60, 20), 0u);                 // inside
  EXPECT_EQ(pixel(*crossed, 30, 20), 0u);                 // a diagonal
  EXPECT_EQ(pixel(*crossed, 89, 20), 0u);                 // the other
  const std::wstring empty = file(L"empty.pdf", fx::plain({}));
  const auto square = cover(empty, 120, 80);
  ASSERT_TRUE(square);
  saveBmp(*square, folder_ + L"empty.bmp");
  EXPECT_EQ(square->width, 80);
  EXPECT_EQ(square->height, 80);
  EXPECT_EQ(pixel(*square, 0, 40), 0u);
  EXPECT_EQ(pixel(*square, 20, 20), 0xFFFFFFu);  // no diagonal
}

// The worker is inside a slow page of the old document when another is opened: the open
// waits for it to let go before the old document is closed, and nothing of the old
// document is cached afterwards. (The slow page is the test's own: it draws until
// cancelled.)
TEST_F(ReaderDocumentOpenTest, SwitchingDocumentsWhileTheWorkerDraws) {
  const std::wstring next = letter(L"Next.pdf");
  ASSERT_EQ(frame_->OpenFile(L"C:\\slow page.pdf"), 1);
  EXPECT_FALSE(frame_->requestRender(600, 600, 0.0f, 0, 0, 1.0f, 0, view(), 1));
  ASSERT_TRUE(source_.slow.drawing.load() || ::testsupport::pumpUntil([&] { return source_.slow.drawing.load(); }));
  ASSERT_EQ(frame_->OpenFile(next.c_str()), 1);
  EXPECT_TRUE(source_.slow.closed.load());
  EXPECT_FALSE(source_.slow.closedWhileDrawing.load());
  EXPECT_TRUE(source_.slow.cancelled.load());
  EXPECT_TRUE(frame_->renderScheduler().cached().empty());
  ::testsupport::pumpFor(200);
  // The page view's own paints fill the cache with the new document; the old request
  // (600 x 600 at zoom 1) never lands.
  for (const auto& render : frame_->renderScheduler().cached()) {
    EXPECT_FALSE(render->width == 600 && render->height == 600 && render->scale == 1.0f) << "the old document's render";
  }
  // The new document draws.
  EXPECT_TRUE(rendered(100, 100, 0.0f, 0, 0, 1.0f));
}

// A process that drew with the engine on a thread of its own ends when it returns (each
// thread's engine context once outlived its thread and held the process's end).
TEST(ReaderEngineThreadTest, AProcessThatDrewOnAnotherThreadEnds) {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder = exe;
  folder = folder.substr(0, folder.rfind(L'\\') + 1);
  std::wstring command = L"\"" + folder + L"reader_app_ReaderOpen_bench.exe\" --engine-thread";
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                             folder.c_str(), &si, &pi));
  const DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
  if (waited != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_EQ(waited, WAIT_OBJECT_0);
  EXPECT_EQ(code, 0u);
}

TEST_F(ReaderDocumentOpenTest, HostileFilesAreRefusedOrShowWhitePagesAndTheOldDocumentStays) {
  const std::wstring good = letter(L"Good.pdf");
  ASSERT_EQ(frame_->OpenFile(good.c_str()), 1);
  int refused = 0;
  for (const fx::HostileFixture& h : fx::hostileSet()) {
    SCOPED_TRACE(h.name);
    const std::wstring path = file(narrowToWide(h.name) + L".pdf", h.bytes);
    const CString before = frame_->documentPath();
    if (frame_->OpenFile(path.c_str()) == 0) {
      ++refused;
      EXPECT_EQ(frame_->documentPath(), before);
      EXPECT_TRUE(frame_->startPageShown());
      ASSERT_FALSE(prompts_.boxes().empty());
      EXPECT_EQ(prompts_.boxes().back().text, L"Can not open the file");
      continue;
    }
    // Its first page renders or stays white; either way the worker comes back.
    EXPECT_TRUE(rendered(64, 64, 0.0f, 0, 0, 0.5f));
  }
  EXPECT_EQ(static_cast<int>(prompts_.boxes().size()), refused);
}

}  // namespace
}  // namespace reader
