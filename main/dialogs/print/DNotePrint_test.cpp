// The print and export window under Wine on a real archive over a memory store, with an
// owner of its own that notes the notices: the export formats and sizes, the strip's
// ticks and taps through the window's mouse routing, the request queue against the
// store, the time-out of a page the store cannot load, damaged notes, the copies box,
// the window without printers, pictures; and the road from the document bar's Print and
// Export As on the real main window.
#include "main/dialogs/print/DNotePrint.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "main/board/BoardMain.h"
#include "main/board/BoardMainWindows.h"
#include "main/hooks/BoardHooks.h"
#include "main/host/HostCalls.h"
#include "main/mainwnd/CMainWnd.h"
#include "main/screens/ScreenTestSupport.h"
#include "main/view/CMainViewGroup.h"
#include "main/view/ViewTestSupport.h"
#include "classlib/MemoryProfileStore.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/dataspace/StorageMemory.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/stroke/Pens.h"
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
using platform_windows::testsupport::savePng;
using quillora::Ptr;
using view::testsupport::pumpFor;

// The window's clock, which its animations and the request time-out run on.
platform_windows::testsupport::TestEnvironment* clockOfTest = nullptr;

// Runs this thread's messages one at a time until done() or the limit; the window's
// clock moves on 16 ms a message, so that fades end as they would on the screen.
bool pumpUntil(const std::function<bool()>& done, DWORD limitMs = 20000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (clockOfTest) clockOfTest->tick += 16;
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }
  return true;
}

std::string narrow(const CString& text) { return text.toUtf8(); }

// A small owner: a real channel on the memory store it holds, the notices noted.
struct PrintOwner : DialogOwner {
  explicit PrintOwner(Ptr<quillora::dataspace::StorageMemory> s) : store(std::move(s)) {}
  Ptr<quillora::dataspace::DirectBinaryIO> getDirectBinaryIO(BOOL) override {
    return new quillora::dataspace::DirectBinaryIO(Ptr<quillora::dataspace::BinaryIO>(store.get()));
  }
  void backupOrRestoreNotes(BOOL, const CString&, std::atomic<int32_t>*) override {}
  void askToRestoreFrom(const CString&) override {}
  CString restoreSource() override { return CString(); }
  CString noteFolder() override { return CString(); }
  void showAdvice(const CString& text, int32_t kind, int32_t duration, int32_t delay) override {
    notices.push_back(std::to_string(kind) + " " + narrow(text) + " " + std::to_string(duration) + " " +
                      std::to_string(delay));
  }
  void popupDestroyed(CommonDlg* popup) override {
    if (popup == window) window = nullptr;
  }
  CString cropFolder() override { return CString(); }
  void rememberCropFolder(const CString&) override {}

  Ptr<quillora::dataspace::StorageMemory> store;
  std::vector<std::string> notices;
  CommonDlg* window = nullptr;
};

// The board's note: 297 x 210 with margins of 5.
Ptr<quillora::dataspace::StorageMemory> boardStore(int32_t pages, float scale = 1, float width = 297,
                                                   float height = 210) {
  return new quillora::dataspace::StorageMemory(nullptr, width, height, scale, 5, 5, 5, 5, pages, 0);
}

class PrintWindowTest : public ::testing::Test {
 protected:
  PrintWindowTest() {
    setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    quillora::stroke::installPens();
    clockOfTest = &environment;
  }
  ~PrintWindowTest() override {
    clockOfTest = nullptr;
    if (owner && owner->window) delete owner->window;
    setHost(nullptr);
  }

  DNotePrint* open(Ptr<quillora::dataspace::StorageMemory> store, BOOL print, PrintStarter starter = nullptr) {
    owner.reset(new PrintOwner(std::move(store)));
    auto* window = new DNotePrint;
    window->setEnvironment(&environment);
    if (!window->create(owner.get(), &screen, print, std::move(starter))) return nullptr;
    owner->window = window;
    return window;
  }
  // Until the note, its pages and the visible thumbnails are in and nothing is loading:
  // painted since the last arrival (painting asks for the visible thumbnails).
  static bool loaded(DNotePrint* window, int pages) {
    return pumpUntil([&] {
      return window->thumbnails().strip().count() == pages && window->archive()->page() &&
             window->archive()->isPageComplete() && window->loader().inFlight() == 0 &&
             window->loader().queue().empty() && !GetUpdateRect(window->GetSafeHwnd(), nullptr, FALSE) &&
             window->thumbnails().rect.right > window->thumbnails().rect.left;
    });
  }
  // Lets the controls' fades end and paints.
  void settle(DNotePrint* window) {
    environment.tick += 1000;
    window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pumpFor(50);
    environment.tick += 1000;
    window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pumpFor(50);
  }
  // A click of the left button at a client point, through the window's routing.
  static void click(DNotePrint* window, int x, int y) {
    window->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    window->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // The client point in entry i of the strip, dx in from its left edge and dy down.
  static POINT inEntry(DNotePrint* window, int i, int dx, int dy) {
    const RECT& r = window->thumbnails().rect;
    const int left = r.left + 1 + window->thumbnails().strip().entryLeft(i, r.right - r.left - 1);
    return POINT{left + dx, r.top + dy};
  }
  std::vector<std::string> formatItems(DNotePrint* window) {
    std::vector<std::string> out;
    for (int i = 0; i < window->formatList().getItemCount(); ++i) out.push_back(narrow(window->formatList().getItemText(i)));
    return out;
  }

  host::TestHost host;
  platform_windows::GdiplusSession gdiplus;
  quillora::document::ZlibPngCodec codec;
  quillora::document::ScopedPngCodec useCodec{&codec};
  view::testsupport::ViewThread thread;
  platform_windows::testsupport::TestEnvironment environment;
  std::unique_ptr<PrintOwner> owner;
  RECT screen = {0, 0, 1280, 800};
};

TEST_F(PrintWindowTest, ExportListsTheFormatsAndTheSizesOfTheNote) {
  DNotePrint* window = open(boardStore(5), FALSE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 5));
  EXPECT_EQ(narrow(window->GetWindowText()), "Note Exporting");
  RECT frame;
  window->GetWindowRect(&frame);
  EXPECT_EQ(frame.right - frame.left, 960);
  EXPECT_EQ(frame.bottom - frame.top, 600);
  MINMAXINFO limits{};
  window->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  EXPECT_EQ(limits.ptMinTrackSize.x, 680);
  EXPECT_EQ(limits.ptMinTrackSize.y, 350);

  ASSERT_EQ(window->deviceList().getItemCount(), 2);
  EXPECT_EQ(narrow(window->deviceList().getItemText(0)), "PNG File");
  EXPECT_EQ(narrow(window->deviceList().getItemText(1)), "JPEG File");
  EXPECT_EQ(window->deviceList().itemData(1), 1u);
  EXPECT_EQ(formatItems(window),
            (std::vector<std::string>{"800 pixels x 565 pixels", "1024 pixels x 724 pixels", "1920 pixels x 1357 pixels",
                                      "2048 pixels x 1448 pixels", "3072 pixels x 2172 pixels",
                                      "4096 pixels x 2896 pixels"}));
  EXPECT_EQ(window->formatData()[0], (565 << 16) | 800);
  EXPECT_EQ(window->printable(), (IntRect{13, 13, 787, 552}));
  EXPECT_EQ(window->paperWidth(), 800);
  // Another size: its own printable rectangle.
  window->formatList().setCurSel(5);
  window->SendMessage(WM_COMMAND, MAKEWPARAM(DNotePrint::kFormatCommand, 1));
  EXPECT_EQ(window->printable(), (IntRect{68, 68, 4028, 2828}));
  EXPECT_EQ(narrow(window->statusLine().getText()), "1 Page(s) Seleted   1 / 5");
  EXPECT_TRUE(window->printButton().isEnabled());

  // Two more pages ticked in their corners: three of five.
  for (int i : {1, 2}) {
    const POINT p = inEntry(window, i, 10, 10);
    click(window, p.x, p.y);
  }
  EXPECT_EQ(narrow(window->statusLine().getText()), "3 Page(s) Seleted   1 / 5");
  settle(window);
  CVkBitmap shot;
  ASSERT_TRUE(renderWindow(window->GetSafeHwnd(), shot));
  EXPECT_TRUE(savePng(shot, L"print_export_sizes.png"));
  // The sheet is white with its shadow beside it; the preview area around it grey.
  const SheetLayout& sheet = window->sheet();
  ASSERT_GT(sheet.sheet.width(), 0);
  POINT origin{0, 0};
  window->ClientToScreen(&origin);
  const int ox = origin.x - frame.left;
  const int oy = origin.y - frame.top;
  EXPECT_EQ(pixelAt(shot, ox + sheet.sheet.left + 2, oy + sheet.sheet.top + 2), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(shot, ox + sheet.sheet.right + 2, oy + sheet.sheet.bottom + 2), 0x666666u);
  // The tick boxes on the screen: a mark in the three ticked ones, none in the fourth.
  for (int i = 0; i < 4; ++i) {
    const POINT corner = inEntry(window, i, 5 + 2, 5 + 2);
    int ink = 0;
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 9; ++x) ink += pixelAt(shot, ox + corner.x + x, oy + corner.y + y) != 0xFFFFFFu;
    }
    EXPECT_EQ(ink > 0, i < 3) << "entry " << i << ": " << ink << " dark pixels";
  }
}

TEST_F(PrintWindowTest, ANoteOfItsOwnScaleOffersTheOriginalSizeFirst) {
  DNotePrint* window = open(boardStore(1, 2), FALSE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 1));
  const std::vector<std::string> items = formatItems(window);
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[0], "Original Size 594 pixels x 420 pixels");
  EXPECT_EQ(window->formatData()[0], (420 << 16) | 594);
}

// A damaged meta document: no sizes, no sheet, nothing divided by zero.
TEST_F(PrintWindowTest, ANoteWithoutUsableSizesListsNoSizesAndDrawsNoSheet) {
  for (float width : {0.0f, -297.0f, NAN}) {
    DNotePrint* window = open(boardStore(2, 1, width), FALSE);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return window->thumbnails().strip().count() == 2; })) << width;
    pumpFor(100);
    settle(window);
    EXPECT_EQ(window->formatList().getItemCount(), 0) << width;
    EXPECT_EQ(window->sheet().sheet.width(), 0) << width;
    EXPECT_EQ(window->previewPage(), nullptr) << width;
    delete window;
  }
}

TEST_F(PrintWindowTest, TapsChooseTheCurrentPageAndTicksChooseThePages) {
  DNotePrint* window = open(boardStore(3), FALSE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 3));
  const std::vector<int64_t> ids = {window->thumbnails().strip().entries()[0].pageId,
                                    window->thumbnails().strip().entries()[1].pageId,
                                    window->thumbnails().strip().entries()[2].pageId};
  // Elsewhere on the thumbnail: the current page and the preview change, the ticks do not.
  POINT p = inEntry(window, 1, 40, 60);
  click(window, p.x, p.y);
  ASSERT_TRUE(pumpUntil([&] { return window->archive()->page()->id() == ids[1] && window->archive()->isPageComplete(); }));
  EXPECT_EQ(window->thumbnails().strip().current(), 1);
  EXPECT_EQ(narrow(window->statusLine().getText()), "1 Page(s) Seleted   2 / 3");
  EXPECT_FALSE(window->selectCurrentCheck().isChecked);
  // Unticking the only ticked page: nothing to print, the button is disabled.
  p = inEntry(window, 0, 8, 8);
  click(window, p.x, p.y);
  EXPECT_EQ(window->thumbnails().strip().selectedCount(), 0);
  EXPECT_FALSE(window->printButton().isEnabled());
  // Select All ticks all; clicking it again cannot untick them.
  window->selectAllCheck().isChecked = TRUE;
  window->SendMessage(WM_COMMAND, DNotePrint::kSelectAllCommand);
  EXPECT_EQ(window->thumbnails().strip().selectedCount(), 3);
  window->selectAllCheck().isChecked = FALSE;  // the click's own toggle
  window->SendMessage(WM_COMMAND, DNotePrint::kSelectAllCommand);
  EXPECT_TRUE(window->selectAllCheck().isChecked);
  EXPECT_EQ(window->thumbnails().strip().selectedCount(), 3);
  // Only the current page.
  window->SendMessage(WM_COMMAND, DNotePrint::kSelectCurrentCommand);
  EXPECT_EQ(window->thumbnails().strip().selectedPages(), std::vector<int64_t>{ids[1]});
  EXPECT_TRUE(window->selectCurrentCheck().isChecked);
  EXPECT_FALSE(window->selectAllCheck().isChecked);
  // The wheel does not scroll.
  const double before = window->thumbnails().strip().position();
  POINT screenPoint = inEntry(window, 1, 10, 10);
  window->ClientToScreen(&screenPoint);
  window->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA * 3), MAKELPARAM(screenPoint.x, screenPoint.y));
  EXPECT_EQ(window->thumbnails().strip().position(), before);
}

// Three taps while a page loads: the pages come one after the other in tap order.
TEST_F(PrintWindowTest, TapsWhileAPageLoadsLoadThePagesInTapOrder) {
  DNotePrint* window = open(boardStore(5), FALSE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 5));
  std::vector<int64_t> shown;
  window->onPageComplete = [&] { shown.push_back(window->archive()->page()->id()); };
  const auto id = [&](int i) { return window->thumbnails().strip().entries()[static_cast<size_t>(i)].pageId; };
  // No message is handled between the taps: the first is still in flight.
  for (int i : {3, 1, 2}) {
    const POINT p = inEntry(window, i, 40, 60);
    click(window, p.x, p.y);
  }
  EXPECT_EQ(window->loader().inFlight(), static_cast<uint64_t>(id(3)));
  EXPECT_EQ(window->loader().queue(), (std::vector<uint64_t>{static_cast<uint64_t>(id(3)), static_cast<uint64_t>(id(1)),
                                                             static_cast<uint64_t>(id(2))}));
  ASSERT_TRUE(pumpUntil([&] { return shown.size() >= 3 && window->loader().inFlight() == 0; }));
  EXPECT_EQ(shown, (std::vector<int64_t>{id(3), id(1), id(2)}));
  EXPECT_EQ(window->archive()->page()->id(), id(2));
}

// The document's page position chooses the first page shown, which the store sends by
// itself: it is the request in flight until it arrives.
TEST_F(PrintWindowTest, TheDocumentPositionIsTheFirstPageInFlight) {
  auto store = Ptr<quillora::dataspace::StorageMemory>(
      new quillora::dataspace::StorageMemory(nullptr, 297, 210, 1, 5, 5, 5, 5, 4, 2));
  DNotePrint* window = open(store, FALSE);
  ASSERT_NE(window, nullptr);
  std::vector<int64_t> shown;
  window->onPageComplete = [&] { shown.push_back(window->archive()->page()->id()); };
  ASSERT_TRUE(loaded(window, 4));
  EXPECT_EQ(window->thumbnails().strip().current(), 2);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], window->thumbnails().strip().entries()[2].pageId);
  EXPECT_EQ(narrow(window->statusLine().getText()), "1 Page(s) Seleted   3 / 4");
}

// Painting drops the brief requests of thumbnails that are no longer visible, and drawing
// asks again only for the visible ones.
TEST_F(PrintWindowTest, OnlyVisibleThumbnailsAskForTheirBriefPages) {
  DNotePrint* window = open(boardStore(40), FALSE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 40));
  const ThumbnailView& view = window->thumbnails();
  int withPicture = 0;
  for (int i = 0; i < 40; ++i) withPicture += view.picture(i) ? 1 : 0;
  EXPECT_GT(withPicture, 0);
  EXPECT_LT(withPicture, 20) << "the strip is about nine thumbnails wide";
  EXPECT_EQ(view.picture(39), nullptr);
  // Queued briefs go at the next paint.
  window->loader().queuePage(0);
  window->requestBriefPage(view.strip().entries()[39].pageId);
  window->requestBriefPage(view.strip().entries()[38].pageId);
  window->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  for (uint64_t v : window->loader().queue()) {
    if (v != window->loader().inFlight()) EXPECT_FALSE(PageLoader::isBrief(v) && PageLoader::pageOf(v) >= view.strip().entries()[38].pageId);
  }
}

// A page the store cannot load is given up after the time-out on the window's clock, and
// the next tap loads.
TEST_F(PrintWindowTest, APageTheStoreNeverSendsDoesNotBlockLaterRequests) {
  DNotePrint* window = open(boardStore(3), FALSE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 3));
  uint64_t givenUp = 0;
  window->onRequestGivenUp = [&](uint64_t v) { givenUp = v; };
  window->showPage(999);  // no such page in the store
  window->showPage(window->thumbnails().strip().entries()[2].pageId);
  pumpFor(300);
  EXPECT_EQ(window->loader().inFlight(), 999u);
  window->SendMessage(WM_TIMER, DNotePrint::kStallTimer);
  EXPECT_EQ(window->loader().inFlight(), 999u) << "not before its time";
  environment.tick += PageLoader::kTimeoutMs;
  window->SendMessage(WM_TIMER, DNotePrint::kStallTimer);
  EXPECT_EQ(givenUp, 999u);
  const int64_t third = window->thumbnails().strip().entries()[2].pageId;
  EXPECT_TRUE(pumpUntil([&] { return window->archive()->page()->id() == third && window->loader().inFlight() == 0; }));
}

// The board's page colour (the profile's "Quillora"\"ViewStyle", a COLORREF) while it
// lives; the value before it comes back.
class ScopedPageColour {
 public:
  explicit ScopedPageColour(COLORREF colour) {
    DWORD size = sizeof kept_;
    had_ = RegGetValueW(HKEY_CURRENT_USER, kKey, L"ViewStyle", RRF_RT_REG_DWORD, nullptr, &kept_, &size) ==
           ERROR_SUCCESS;
    write(colour);
  }
  ~ScopedPageColour() {
    if (had_) {
      write(kept_);
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"ViewStyle");
    }
  }

 private:
  static void write(DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"ViewStyle", REG_DWORD, &value, sizeof value);
  }
  static constexpr const wchar_t* kKey = L"Software\\Varnoke\\Quillora3\\Quillora";
  DWORD kept_ = 0;
  bool had_ = false;
};

// The preview and the thumbnails show the pages on the board's page colour, as the page
// view and the exported files do: a yellow note shows yellow pages.
TEST_F(PrintWindowTest, ThePreviewAndTheThumbnailsShowTheBoardsPageColour) {
  const ScopedPageColour yellow(RGB(0xFF, 0xFF, 0x00));
  DNotePrint* window = open(boardStore(2), FALSE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 2));
  settle(window);
  CVkBitmap shot;
  ASSERT_TRUE(renderWindow(window->GetSafeHwnd(), shot));
  EXPECT_TRUE(savePng(shot, L"export_yellow.png"));
  RECT frame{};
  window->GetWindowRect(&frame);
  POINT origin{0, 0};
  window->ClientToScreen(&origin);
  const int dx = origin.x - frame.left, dy = origin.y - frame.top;
  const IntRect& picture = window->sheet().picture;
  ASSERT_GT(picture.width(), 10);
  EXPECT_EQ(pixelAt(shot, dx + (picture.left + picture.right) / 2, dy + (picture.top + picture.bottom) / 2), 0xFFFF00u)
      << "the preview's page";
  const platform_windows::CVkBitmap* thumbnail = window->thumbnails().picture(0);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(pixelAt(*thumbnail, thumbnail->width() / 2, thumbnail->height() / 2), 0xFFFF00u) << "the thumbnail";
}

TEST_F(PrintWindowTest, WithoutPrintersThePrintWindowListsNoneAndCannotPrint) {
  DNotePrint* window = open(boardStore(2), TRUE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 2));
  EXPECT_EQ(narrow(window->GetWindowText()), "Note Printing");
  if (window->deviceList().getItemCount() != 0) GTEST_SKIP() << "this prefix has printers";
  EXPECT_FALSE(window->printer().valid());
  EXPECT_EQ(window->formatList().getItemCount(), 0);
  EXPECT_FALSE(window->printButton().isEnabled());
  EXPECT_EQ(narrow(window->statusLine().getText()), "No printer is installed.");
  // The note shows all the same: the page on a sheet of its own shape, the thumbnails.
  EXPECT_GT(window->sheet().picture.width(), 10) << "the preview's page";
  EXPECT_NE(window->thumbnails().picture(0), nullptr);
  EXPECT_NE(window->thumbnails().picture(1), nullptr);
  // Pressing Print anyway does nothing.
  bool started = false;
  window->SendMessage(WM_COMMAND, DNotePrint::kPrintCommand);
  EXPECT_FALSE(started);
  settle(window);
  CVkBitmap shot;
  ASSERT_TRUE(renderWindow(window->GetSafeHwnd(), shot));
  EXPECT_TRUE(savePng(shot, L"print_no_printer.png"));
}

TEST_F(PrintWindowTest, CopiesOutsideOneToAHundredAreRefusedWithTheNotice) {
  DNotePrint* window = open(boardStore(1), TRUE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 1));
  const std::string refusal = "2 Please enter a number between 1 and 100. 4000 250";
  struct Case {
    const wchar_t* typed;
    const char* shown;
    bool refused;
  };
  // Without a printer nothing keeps the count: a refusal shows 1 again.
  const Case cases[] = {{L"0", "1", true},   {L"101", "1", true},         {L"", "1", true},
                        {L"-3", "1", true},  {L"99999999999", "1", true}, {L"5abc", "5", false},
                        {L"100", "100", false}};
  for (const Case& c : cases) {
    owner->notices.clear();
    window->copiesBox().setText(c.typed);
    window->SendMessage(WM_COMMAND, MAKEWPARAM(DNotePrint::kCopiesCommand, 1));
    EXPECT_EQ(narrow(window->copiesBox().getText()), c.shown) << narrow(CString(c.typed));
    EXPECT_EQ(owner->notices, c.refused ? std::vector<std::string>{refusal} : std::vector<std::string>{})
        << narrow(CString(c.typed));
  }
}

// Print hands the job the ticked pages in strip order and the chosen size.
TEST_F(PrintWindowTest, ExportAsHandsTheJobTheTickedPagesInStripOrder) {
  PrintChoice handed;
  int calls = 0;
  DNotePrint* window = open(boardStore(4), FALSE, [&](DNotePrint&, const PrintChoice& choice) {
    handed = choice;
    ++calls;
  });
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 4));
  for (int i : {3, 1}) {
    const POINT p = inEntry(window, i, 8, 8);
    click(window, p.x, p.y);
  }
  window->SendMessage(WM_COMMAND, DNotePrint::kPrintCommand);
  ASSERT_EQ(calls, 1);
  const auto& entries = window->thumbnails().strip().entries();
  EXPECT_EQ(handed.pages, (std::vector<int64_t>{entries[0].pageId, entries[1].pageId, entries[3].pageId}));
  EXPECT_FALSE(handed.print);
  EXPECT_EQ(handed.format, 0);
  EXPECT_EQ(handed.paperWidth, 800);
  EXPECT_EQ(handed.paperHeight, 565);
  EXPECT_EQ(handed.printable, (IntRect{13, 13, 787, 552}));
}

TEST_F(PrintWindowTest, TheCloseButtonOfTheCaptionClosesTheWindow) {
  DNotePrint* window = open(boardStore(1), FALSE);
  ASSERT_NE(window, nullptr);
  const HWND hwnd = window->GetSafeHwnd();
  window->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(owner->window, nullptr);
}

// Printers of the test's own in the Wine spooler: the Wine PostScript driver with the
// test's PPD (A4, Letter, A3 at 300 dpi, 1/4 inch margins), printers on the FILE: port,
// made in the order given and deleted again at the end, the system's default restored.
class FixturePrinters {
 public:
  static constexpr const wchar_t* kDriver = L"Quillora Test PostScript";

  explicit FixturePrinters(const std::vector<std::wstring>& names) {
    previousDefault_ = PrinterRecord::defaultPrinter();
    wchar_t folder[MAX_PATH] = {};
    DWORD size = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &size)) return;
    const std::wstring ppd = std::wstring(folder) + L"\\quillora_fixture.ppd";
    if (!CopyFileW(L"quillora_fixture.ppd", ppd.c_str(), FALSE)) return;
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<wchar_t*>(kDriver);
    driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
    driver.pDataFile = const_cast<wchar_t*>(L"quillora_fixture.ppd");
    driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) && GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
      return;
    }
    for (const std::wstring& name : names) {
      PRINTER_INFO_2W info{};
      info.pPrinterName = const_cast<wchar_t*>(name.c_str());
      info.pPortName = const_cast<wchar_t*>(L"FILE:");
      info.pDriverName = const_cast<wchar_t*>(kDriver);
      info.pPrintProcessor = const_cast<wchar_t*>(L"winprint");
      info.pDatatype = const_cast<wchar_t*>(L"RAW");
      HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
      if (!printer) return;
      ClosePrinter(printer);
      made_.push_back(name);
    }
    ok_ = true;
  }
  ~FixturePrinters() {
    for (const std::wstring& name : made_) remove(name);
    if (!previousDefault_.IsEmpty()) SetDefaultPrinterW(previousDefault_.GetString());
  }
  bool ok() const { return ok_; }
  static bool remove(const std::wstring& name) {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &printer, &access)) return false;
    const BOOL removed = DeletePrinter(printer);
    ClosePrinter(printer);
    return removed != FALSE;
  }

 private:
  std::vector<std::wstring> made_;
  CString previousDefault_;
  bool ok_ = false;
};

std::wstring fixtureName(const wchar_t* stem) { return std::wstring(stem) + L" " + std::to_wstring(GetCurrentProcessId()); }

TEST_F(PrintWindowTest, PrintersAreListedLastMadeFirstWithTheDefaultChosenAndTheirPapers) {
  const std::wstring first = fixtureName(L"first"), second = fixtureName(L"second"), third = fixtureName(L"third");
  FixturePrinters printers({first, second, third});
  ASSERT_TRUE(printers.ok()) << "the spooler refused the fixture printers";
  ASSERT_TRUE(SetDefaultPrinterW(second.c_str()));
  DNotePrint* window = open(boardStore(3), TRUE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 3));
  // Other printers of the prefix may be listed too: ours in the reverse of their making.
  std::vector<std::wstring> ours;
  for (int i = 0; i < window->deviceList().getItemCount(); ++i) {
    const std::wstring name = window->deviceList().getItemText(i).GetString();
    if (name == first || name == second || name == third) ours.push_back(name);
  }
  EXPECT_EQ(ours, (std::vector<std::wstring>{third, second, first}));
  EXPECT_EQ(std::wstring(window->deviceList().getItemText(window->deviceList().getCurSel()).GetString()), second);
  EXPECT_EQ(std::wstring(window->printer().name().GetString()), second);
  EXPECT_EQ(narrow(DeviceList::statusText(window->deviceList().itemData(window->deviceList().getCurSel()))), "Ready");
  // The papers from DeviceCapabilities, A4 chosen by the DEVMODE; the geometry from the
  // information context.
  std::vector<std::string> papers = formatItems(window);
  EXPECT_EQ(papers, (std::vector<std::string>{"A4", "Letter", "A3"}));
  EXPECT_EQ(narrow(window->formatList().getItemText(window->formatList().getCurSel())), "A4");
  EXPECT_EQ(window->formatData()[0], DMPAPER_A4);
  EXPECT_EQ(window->paperWidth(), 2479);
  EXPECT_EQ(window->paperHeight(), 3508);
  EXPECT_EQ(window->printable(), (IntRect{75, 75, 2404, 3433}));
  EXPECT_TRUE(window->printButton().isEnabled());
  EXPECT_EQ(narrow(window->statusLine().getText()), "1 Page(s) Seleted   1 / 3");
  // Letter: the DEVMODE's paper and the geometry follow.
  window->formatList().setCurSel(1);
  window->SendMessage(WM_COMMAND, MAKEWPARAM(DNotePrint::kFormatCommand, 1));
  EXPECT_EQ(window->printer().paperSize(), DMPAPER_LETTER);
  EXPECT_EQ(window->paperWidth(), 2550);
  EXPECT_EQ(narrow(window->formatList().getItemText(window->formatList().getCurSel())), "Letter");
  settle(window);
  CVkBitmap shot;
  ASSERT_TRUE(renderWindow(window->GetSafeHwnd(), shot));
  EXPECT_TRUE(savePng(shot, L"print_printers.png"));
}

TEST_F(PrintWindowTest, TheStatusWordNamesThePrinterState) {
  const struct {
    uint32_t status;
    const char* text;
  } cases[] = {{0, "Ready"},
               {PRINTER_STATUS_OFFLINE, "Offline"},
               {PRINTER_STATUS_OFFLINE | PRINTER_STATUS_WAITING, "Offline"},
               {PRINTER_STATUS_WAITING, "Waiting"},
               {PRINTER_STATUS_PAPER_JAM, "Error"},
               {PRINTER_STATUS_BUSY, "Error"}};
  for (const auto& c : cases) EXPECT_EQ(narrow(DeviceList::statusText(c.status)), c.text) << c.status;
}

TEST_F(PrintWindowTest, CopiesGoIntoTheDevmodeAndPropertiesReloadThePapers) {
  const std::wstring name = fixtureName(L"copies");
  FixturePrinters printers({name});
  ASSERT_TRUE(printers.ok());
  ASSERT_TRUE(SetDefaultPrinterW(name.c_str()));
  DNotePrint* window = open(boardStore(1), TRUE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 1));
  ASSERT_EQ(std::wstring(window->printer().name().GetString()), name);
  window->copiesBox().setText(L"5");
  window->SendMessage(WM_COMMAND, MAKEWPARAM(DNotePrint::kCopiesCommand, 1));
  EXPECT_EQ(window->printer().devmode()->dmCopies, 5);
  EXPECT_TRUE(owner->notices.empty());
  for (const wchar_t* refused : {L"0", L"101", L"", L"-3", L"99999999999"}) {
    window->copiesBox().setText(refused);
    window->SendMessage(WM_COMMAND, MAKEWPARAM(DNotePrint::kCopiesCommand, 1));
    EXPECT_EQ(narrow(window->copiesBox().getText()), "5") << narrow(CString(refused));
    EXPECT_EQ(window->printer().devmode()->dmCopies, 5);
  }
  EXPECT_EQ(owner->notices.size(), 5u);
  // The properties dialog through its seam: OK with A3 reloads the papers and geometry;
  // Cancel changes nothing.
  int asked = 0;
  window->documentProperties = [&](HWND, HANDLE, const wchar_t*, DEVMODEW* out, DEVMODEW* in, DWORD mode) -> LONG {
    ++asked;
    EXPECT_EQ(mode, static_cast<DWORD>(DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT));
    EXPECT_EQ(in->dmCopies, 5);
    std::memcpy(out, in, in->dmSize + in->dmDriverExtra);
    out->dmPaperSize = DMPAPER_A3;
    return asked == 1 ? IDOK : IDCANCEL;
  };
  window->SendMessage(WM_COMMAND, DNotePrint::kPropertiesCommand);
  EXPECT_EQ(narrow(window->formatList().getItemText(window->formatList().getCurSel())), "A3");
  EXPECT_EQ(window->paperHeight(), 4962);
  window->formatList().setCurSel(0);
  window->SendMessage(WM_COMMAND, MAKEWPARAM(DNotePrint::kFormatCommand, 1));
  window->SendMessage(WM_COMMAND, DNotePrint::kPropertiesCommand);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(narrow(window->formatList().getItemText(window->formatList().getCurSel())), "A4");
  // The copies stay with the printer's record when another printer is chosen again.
  window->SendMessage(WM_COMMAND, MAKEWPARAM(DNotePrint::kDeviceCommand, 1));
  EXPECT_EQ(window->printer().copies(), 5);
}

TEST_F(PrintWindowTest, APrinterDeletedAfterTheListKeepsThePreviousChoice) {
  const std::wstring kept = fixtureName(L"kept"), gone = fixtureName(L"gone");
  FixturePrinters printers({gone, kept});
  ASSERT_TRUE(printers.ok());
  ASSERT_TRUE(SetDefaultPrinterW(kept.c_str()));
  DNotePrint* window = open(boardStore(1), TRUE);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(loaded(window, 1));
  ASSERT_EQ(std::wstring(window->printer().name().GetString()), kept);
  int goneIndex = -1;
  for (int i = 0; i < window->deviceList().getItemCount(); ++i) {
    if (std::wstring(window->deviceList().getItemText(i).GetString()) == gone) goneIndex = i;
  }
  ASSERT_GE(goneIndex, 0);
  ASSERT_TRUE(FixturePrinters::remove(gone));
  window->deviceList().setCurSel(goneIndex);
  window->SendMessage(WM_COMMAND, MAKEWPARAM(DNotePrint::kDeviceCommand, 1));
  EXPECT_EQ(std::wstring(window->printer().name().GetString()), kept);
  EXPECT_EQ(window->paperWidth(), 2479);
  EXPECT_TRUE(window->printButton().isEnabled());
}

// The preview: the page fitted on the sheet; a landscape page turns portrait paper while
// Paper Auto Rotation is ticked, and stays on portrait paper when it is not.
TEST_F(PrintWindowTest, ALandscapePageTurnsThePaperWhileAutoRotationIsTicked) {
  const std::wstring name = fixtureName(L"preview");
  FixturePrinters printers({name});
  ASSERT_TRUE(printers.ok());
  ASSERT_TRUE(SetDefaultPrinterW(name.c_str()));
  struct Case {
    float width, height;
    BOOL autoRotation;
    bool turned;
    const wchar_t* picture;
  };
  const Case cases[] = {{210, 297, TRUE, false, L"print_preview_portrait.png"},
                        {297, 210, TRUE, true, L"print_preview_turned.png"},
                        {297, 210, FALSE, false, L"print_preview_unturned.png"}};
  for (const Case& c : cases) {
    DNotePrint* window = open(boardStore(2, 1, c.width, c.height), TRUE);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(loaded(window, 2));
    window->autoRotationCheck().isChecked = c.autoRotation;
    window->SendMessage(WM_COMMAND, DNotePrint::kAutoRotationCommand);
    settle(window);
    EXPECT_EQ(window->sheetTurned(), c.turned) << c.width;
    const SheetLayout& sheet = window->sheet();
    ASSERT_GT(sheet.sheet.width(), 0);
    EXPECT_EQ(sheet.sheet.width() > sheet.sheet.height(), c.turned) << c.width;
    // The page picture fills the printable part along one side, centred along the other.
    const bool widthLimited = static_cast<double>(sheet.printable.height()) / sheet.printable.width() >
                              static_cast<double>(c.height) / c.width;
    if (widthLimited) {
      EXPECT_EQ(sheet.picture.width(), sheet.printable.width());
    } else {
      EXPECT_EQ(sheet.picture.height(), sheet.printable.height());
    }
    CVkBitmap shot;
    ASSERT_TRUE(renderWindow(window->GetSafeHwnd(), shot));
    EXPECT_TRUE(savePng(shot, c.picture));
    delete window;
  }
}

// The road a user takes: the document bar's Print and Export As on the real page view close
// the view and open the window over its screen, which holds the note store.
class PrintFromTheBoardTest : public ::testing::Test {
 protected:
  PrintFromTheBoardTest() {
    setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    setUpHooks(GetModuleHandleW(nullptr));
    folder = std::filesystem::temp_directory_path() / ("print_window_" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder / "Quillora3" / "doc_edit");
  }
  ~PrintFromTheBoardTest() override {
    window.reset();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    tearDownHooks();
    setHost(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  bool startBoard() {
    quillora::stroke::installPens();
    CMainWnd::Parts p;
    p.profile = &profile;
    p.user = &user.user;
    p.workspace = CString((folder / "Quillora3").wstring().c_str());
    p.makeGroup = [this](int32_t type) { return makeBoardViewGroup(type, &user.user); };
    p.adviceWindow = [] { return HWND(nullptr); };
    p.resources = GetModuleHandleW(nullptr);
    window.reset(new CMainWnd(p));
    return window->createBoard();
  }
  // The page view's action (41 print, 42 export) opens the window; null when it did not.
  DNotePrint* openFromTheDocumentBar(int action) {
    CMainWnd& main = *window;
    main.SendMessage(WM_COMMAND, 32776);
    if (!pumpUntil([&] { return main.screens().at(0).state == screens::kDocument; })) return nullptr;
    auto* group = dynamic_cast<view::CMainViewGroup*>(main.screen(0).group);
    if (!group || !pumpUntil([&] { return group->archive()->page() && group->archive()->isPageComplete(); }))
      return nullptr;
    group->Main_ControlBar_action(action);
    if (!pumpUntil([&] { return main.screen(0).group == nullptr; })) return nullptr;
    return dynamic_cast<DNotePrint*>(main.currentPopup());
  }

  host::TestHost host;
  platform_windows::GdiplusSession gdiplus;
  MemoryProfileStore store;
  CProfile profile{&store};
  std::filesystem::path folder;
  quillora::document::ZlibPngCodec codec;
  quillora::document::ScopedPngCodec useCodec{&codec};
  view::testsupport::MemoryUserInfo user;
  std::unique_ptr<CMainWnd> window;
};

TEST_F(PrintFromTheBoardTest, TheDocumentBarOpensTheWindowInEachMode) {
  ASSERT_TRUE(startBoard());
  CMainWnd& main = *window;
  const struct {
    int action;
    const char* title;
  } cases[] = {{41, "Note Printing"}, {42, "Note Exporting"}};
  for (const auto& c : cases) {
    main.SendMessage(WM_COMMAND, 32776);
    ASSERT_TRUE(pumpUntil([&] { return main.screens().at(0).state == screens::kDocument; })) << c.title;
    auto* group = dynamic_cast<view::CMainViewGroup*>(main.screen(0).group);
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return group->archive()->page() && group->archive()->isPageComplete(); }));
    RECT viewRect;
    group->GetWindowRect(&viewRect);
    group->Main_ControlBar_action(c.action);
    ASSERT_TRUE(pumpUntil([&] { return main.screen(0).group == nullptr; })) << "the page view closes";
    auto* dialog = dynamic_cast<DNotePrint*>(main.currentPopup());
    ASSERT_NE(dialog, nullptr) << c.title;
    EXPECT_EQ(narrow(dialog->GetWindowText()), c.title);
    EXPECT_TRUE(IsWindowVisible(dialog->GetSafeHwnd()));
    RECT frame;
    dialog->GetWindowRect(&frame);
    EXPECT_EQ(frame.right - frame.left, std::max<LONG>(680, (viewRect.right - viewRect.left) * 3 / 4));
    EXPECT_TRUE(main.noteStorage()->HasNotify()) << "the window holds the store";
    EXPECT_TRUE(pumpUntil([&] { return dialog->thumbnails().strip().count() >= 1 && dialog->archive()->page(); }));
    dialog->SendMessage(WM_CLOSE);
    EXPECT_EQ(main.currentPopup(), nullptr);
    EXPECT_FALSE(main.noteStorage()->HasNotify()) << "given back";
  }
}

// Export As on the board: the board's own job writes the ticked page to the chosen file,
// then the window closes itself and gives the note store back.
TEST_F(PrintFromTheBoardTest, ExportAsWritesThePageAndTheWindowClosesItself) {
  CWinApp app{L"Quillora3"};
  ::testsupport::ScriptedPrompts prompts;
  app.SetPrompts(&prompts);
  ASSERT_TRUE(startBoard());
  CMainWnd& main = *window;
  DNotePrint* dialog = openFromTheDocumentBar(42);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return dialog->thumbnails().strip().selectedCount() == 1; }));
  const std::filesystem::path chosen = folder / "board.png";
  prompts.answerFile(chosen.wstring());
  dialog->SendMessage(WM_COMMAND, DNotePrint::kPrintCommand);
  EXPECT_TRUE(pumpUntil([&] { return main.currentPopup() == nullptr; }));
  ASSERT_EQ(prompts.fileRequests().size(), 1u);
  std::ifstream file(chosen, std::ios::binary);
  char signature[8] = {};
  file.read(signature, 8);
  EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_FALSE(main.noteStorage()->HasNotify()) << "given back";
  window.reset();
}

}  // namespace
}  // namespace dialogs
}  // namespace main
