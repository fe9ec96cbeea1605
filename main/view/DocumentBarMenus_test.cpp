// The document bar's logo menu, record button and touch-mode popup on the real bar (memory
// surfaces, a hand-set clock, the resource pictures and GDI fonts), with a fake host for
// the host's queries and a fake main window: the press cross-fade, the rows through the
// bar, the entries whose windows are not built yet, the reader, the host's logo files and their
// limits, the record button's states and flash, and the touch-mode popup. Pictures:
// logo_menu.png, touch_mode_popup.png.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "main/view/CMainControlBar.h"
#include "main/view/DocumentBarTestSupport.h"
#include "main/view/ViewTestSupport.h"
#include "main/view/controlbar/CBarWindowStandIn.h"
#include "main/view/controlbar/CPalmSizeSetting.h"
#include "main/view/controlbar/HostQueries.h"
#include "platform/document/PictureTestSupport.h"
#include "platform_windows/gdi/GdiCanvasFonts.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace view {
namespace {

namespace cb = quillora::view::controlbar;
using controlbar::MainMenuPopup;
using controlbar::MenuRow;
using Strings = std::vector<std::string>;

// The host's side: branding files by sub-code, the remote word, whether the reader starts.
class FakeHost : public controlbar::HostQueries {
 public:
  FakeHost() { controlbar::setHostQueries(this); }
  ~FakeHost() { controlbar::setHostQueries(nullptr); }
  CString plainFile, colouredFile;
  uint32_t remote = 0;
  BOOL readerStarts = TRUE;
  Strings calls;

  CString queryHostString(const CString& defaultText, int32_t subCode) override {
    calls.push_back("query 41 " + std::to_string(subCode));
    return subCode == kPlainLogoFile ? plainFile : subCode == kColouredLogoFile ? colouredFile : defaultText;
  }
  uint32_t remoteState() override { return remote; }
  BOOL launchReader(const wchar_t* file) override {
    calls.push_back(file ? "reader with a file" : "reader");
    return readerStarts;
  }
};

class RecordingMainWnd : public testsupport::FakeMainWnd {
 public:
  uint32_t recording = 0;
  uint32_t getRecordingState() override { return recording; }
};

// The test services with GDI fonts, so that the menus show their texts.
class FontServices : public testsupport::TestServices {
 public:
  using TestServices::TestServices;
  quillora::CanvasFontFactory* fonts() override { return &fonts_; }

 private:
  platform_windows::GdiCanvasFonts fonts_;
};

class DeleteListener : public testsupport::UndoListener {
 public:
  int32_t canDelete = 1;
  int32_t query(int32_t what) override { return what == 40 ? canDelete : UndoListener::query(what); }
};

// A PNG file of only its signature and header chunk, for the header check.
void writePngHeader(const std::wstring& path, uint32_t width, uint32_t height) {
  uint8_t bytes[33] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  const auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  put32(16, width);
  put32(20, height);
  bytes[24] = 8;  // depth
  bytes[25] = 6;  // RGBA
  uint32_t crc = 0xFFFFFFFFu;
  for (int i = 12; i < 29; ++i) {
    crc ^= bytes[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  put32(29, crc ^ 0xFFFFFFFFu);
  FILE* file = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(file, nullptr);
  fwrite(bytes, 1, sizeof bytes, file);
  fclose(file);
}

std::wstring tempPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + name;
}

// The bar's pixels (premultiplied) over a light page, from (left, top), width x height.
quillora::Ptr<quillora::bitmap::wBitmap32> pictureOf(const cb::MemoryLayeredSurface& surface, int32_t left,
                                                     int32_t top, int32_t width, int32_t height) {
  auto picture = quillora::bitmap::wBitmap32::create(width, height);
  for (int32_t y = 0; y < height; ++y) {
    uint32_t* row = picture->row(y);
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t s = surface.pixel(left + x, top + y);
      const uint32_t a = s >> 24;
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) out |= (((s >> shift) & 0xFF) + 0xF4u * (255 - a) / 255) << shift;
      row[x] = out;
    }
  }
  return picture;
}

class DocumentBarMenusTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280, kHeight = 800;
  static constexpr float kRatio = 0.06f;  // a band of 48 rows on 800

  void SetUp() override { bar = makeBar(); }
  void TearDown() override { bar.reset(); }

  std::unique_ptr<CMainControlBar> makeBar() {
    auto made = std::make_unique<CMainControlBar>(&listener, kRatio, std::make_unique<FontServices>(dispatcher, &surface));
    made->setPalmSizeUse(1);
    return made;
  }
  uint32_t now() const { return dispatcher.now.load(); }
  void advance(uint32_t ms) {
    dispatcher.now += ms;
    dispatcher.onTimer();
  }
  void place() {
    bar->setBounds(0, 0, kWidth, kHeight);
    bar->applyToolsInfo(quillora::view::ToolsInfo::defaultBlob());
    advance(0);
    advance(cb::ControlBar::kSlideMs);
    listener.calls.clear();
  }
  // A down and an up at a point of bar coordinates (y from the band's top).
  void tap(float x, float y) {
    const float top = static_cast<float>(kHeight - bar->barHeight());
    bar->onDown(x, top + y);
    bar->onUp(x, top + y);
  }
  // Opens the logo menu with a click on the logo.
  MainMenuPopup* openMenu() {
    tap(static_cast<float>(bar->barHeight() / 2), static_cast<float>(bar->barHeight() / 2));
    return bar->mainMenuButton()->popup();
  }
  void tapRow(MenuRow row) {
    const controlbar::MainMenuMetrics m(bar->barHeight());
    tap(20, static_cast<float>(m.rowTop(row) + m.rowHeight / 2));
  }
  Strings actions() const {
    Strings out;
    for (const std::string& call : listener.calls) {
      if (call.rfind("action", 0) == 0) out.push_back(call);
    }
    return out;
  }

  FakeHost host;
  RecordingMainWnd mainWindow;
  quillora::testsupport::UiDispatcher dispatcher;
  platform_windows::GdiplusSession gdiplus;
  cb::MemoryLayeredSurface* surface = nullptr;
  DeleteListener listener;
  std::unique_ptr<CMainControlBar> bar;
};

TEST_F(DocumentBarMenusTest, APressCrossFadesTheLogoAndTheReleaseOpensTheMenu) {
  place();
  ASSERT_EQ(bar->barHeight(), 48);
  controlbar::QuilloraButton* logo = bar->mainMenuButton();
  const float y = static_cast<float>(kHeight - 24);
  ASSERT_TRUE(bar->onDown(24, y));
  EXPECT_EQ(logo->pressState(), cb::PushButton::kPressed);
  EXPECT_EQ(controlbar::logoCrossFade(logo->rippleAlphaAt(now())), 0);  // plain logo
  EXPECT_EQ(controlbar::logoCrossFade(logo->rippleAlphaAt(now() + 500)), 128);
  advance(1000);
  EXPECT_EQ(controlbar::logoCrossFade(logo->rippleAlphaAt(now())), 256);  // coloured logo
  ASSERT_TRUE(bar->onUp(24, y));
  ASSERT_TRUE(logo->popupOpen());
  EXPECT_EQ(logo->popup()->metrics().height(), 384);
  EXPECT_EQ(logo->rippleAlphaAt(now() + 200), 64);  // held coloured while the menu is open
  EXPECT_TRUE(actions().empty());                   // the logo sends nothing itself

  // A tap on the band elsewhere reaches the menu first: nothing done, the menu fades out.
  tap(600, 24);
  EXPECT_EQ(logo->pressState(), cb::PushButton::kIdle);
  advance(300);
  bar->redraw();
  EXPECT_FALSE(logo->popupOpen());
}

TEST_F(DocumentBarMenusTest, RowsReachTheListenerAndCameraTheMainWindow) {
  place();
  struct Case {
    MenuRow row;
    Strings actions;
  };
  const Case cases[] = {{MenuRow::kSettings, {"action 18"}}, {MenuRow::kPrint, {"action 41"}},
                        {MenuRow::kNewNote, {"action 32"}},   {MenuRow::kRecord, {"action 24"}},
                        {MenuRow::kClose, {"action 12"}},    {MenuRow::kCamera, {}}};
  for (const Case& c : cases) {
    ASSERT_NE(openMenu(), nullptr);
    listener.calls.clear();
    tapRow(c.row);
    EXPECT_EQ(actions(), c.actions) << static_cast<int>(c.row);
    advance(400);
    bar->redraw();
  }
  EXPECT_TRUE(mainWindow.saw("command 32846"));
}

TEST_F(DocumentBarMenusTest, GreyDeleteThisPageDoesNothing) {
  place();
  listener.canDelete = 0;
  ASSERT_NE(openMenu(), nullptr);
  tapRow(MenuRow::kDeletePage);
  EXPECT_TRUE(actions().empty());
  advance(400);
  bar->redraw();
  listener.canDelete = 1;
  openMenu();
  tapRow(MenuRow::kDeletePage);
  EXPECT_EQ(actions(), Strings{"action 40"});
}

// Note Properties and Remote Settings ask the main window for their windows over this
// bar; neither puts anything over the bar itself.
TEST_F(DocumentBarMenusTest, NotePropertiesAndRemoteSettingsAskTheMainWindow) {
  ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
  ASSERT_TRUE(bar->create(nullptr));
  place();
  const struct {
    MenuRow row;
    const char* notice;
  } cases[] = {{MenuRow::kNoteProperties, "note properties"},
               {MenuRow::kRemote, "remote settings"}};
  for (const auto& c : cases) {
    mainWindow.calls.clear();
    ASSERT_NE(openMenu(), nullptr);
    tapRow(c.row);
    EXPECT_EQ(mainWindow.calls, Strings{c.notice});
    EXPECT_EQ(bar->windowOnBarSlot().get(), nullptr);
    EXPECT_TRUE(actions().empty()) << "the page view is not asked to close";
    advance(400);
    bar->redraw();
  }
  bar->DestroyWindow();
}

// A window over the bar (here the stand-in they will have) keeps both rows from opening
// another or saying anything.
TEST_F(DocumentBarMenusTest, AWindowOverTheBarKeepsTheRowsFromActing) {
  ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
  ASSERT_TRUE(bar->create(nullptr));
  place();
  controlbar::CBarWindowStandIn::open(bar.get(), bar.get(), L"Note Properties");
  auto* window = dynamic_cast<CWnd*>(bar->windowOnBarSlot().get());
  ASSERT_NE(window, nullptr);
  RECT rect;
  ::GetWindowRect(window->GetSafeHwnd(), &rect);
  EXPECT_EQ(rect.right - rect.left, 370);
  EXPECT_EQ(rect.bottom - rect.top, 400);
  for (MenuRow row : {MenuRow::kRemote, MenuRow::kNoteProperties}) {
    mainWindow.calls.clear();
    openMenu();
    tapRow(row);
    EXPECT_EQ(dynamic_cast<CWnd*>(bar->windowOnBarSlot().get()), window);
    EXPECT_TRUE(mainWindow.calls.empty());
    advance(400);
    bar->redraw();
  }
  bar->windowOnBarSlot().get()->close();
  EXPECT_EQ(bar->windowOnBarSlot().get(), nullptr);
  bar->DestroyWindow();
}

// The Reader row through the real bar and its board host: the host is asked to start the
// reader, and the page view closes only once the reader has started; a reader that fails
// to start leaves the page view open. No notice either way.
TEST_F(DocumentBarMenusTest, TheReaderRowStartsTheReaderAndThenClosesThePageView) {
  ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
  ASSERT_TRUE(bar->create(nullptr));
  place();
  const struct {
    BOOL starts;
    Strings actions;
  } cases[] = {{TRUE, {"action 12"}}, {FALSE, {}}};
  for (const auto& c : cases) {
    host.readerStarts = c.starts;
    host.calls.clear();
    listener.calls.clear();
    mainWindow.calls.clear();
    ASSERT_NE(openMenu(), nullptr);
    tapRow(MenuRow::kReader);
    EXPECT_EQ(host.calls, Strings{"reader"}) << c.starts;
    EXPECT_EQ(actions(), c.actions) << c.starts;
    EXPECT_TRUE(mainWindow.calls.empty()) << "no notice: " << (mainWindow.calls.empty() ? "" : mainWindow.calls[0]);
    advance(400);
    bar->redraw();
  }
  bar->DestroyWindow();
}

// A band tall for its window (the windowed note's short frame): the menu is laid out
// smaller, so that its top rows lie inside the bar's window, and a tap on each row, from
// the top one to Close, reaches it.
TEST_F(DocumentBarMenusTest, TheMenuFitsAShortWindowAndEachRowIsReached) {
  bar = std::make_unique<CMainControlBar>(&listener, 0.2f, std::make_unique<FontServices>(dispatcher, &surface));
  bar->setBounds(0, 0, kWidth, kHeight);
  bar->applyToolsInfo(quillora::view::ToolsInfo::defaultBlob());
  advance(0);
  advance(cb::ControlBar::kSlideMs);
  const int32_t band = bar->barHeight(), room = kHeight - band;
  const int32_t size = controlbar::fittedMenuSize(band, room);
  ASSERT_LT(size, band) << "the case needs a menu that would not fit";
  const controlbar::MainMenuMetrics m(size);
  const struct {
    MenuRow row;
    Strings actions;
  } cases[] = {{MenuRow::kNewNote, {"action 32"}}, {MenuRow::kPrint, {"action 41"}}, {MenuRow::kClose, {"action 12"}}};
  for (const auto& c : cases) {
    listener.calls.clear();
    ASSERT_NE(openMenu(), nullptr);
    tap(20, static_cast<float>(m.rowTop(c.row) + m.rowHeight / 2));
    EXPECT_EQ(actions(), c.actions) << static_cast<int>(c.row);
    advance(400);
    bar->redraw();
  }
}

TEST_F(DocumentBarMenusTest, ARecorderReportClosesTheOpenMenuAtOnce) {
  place();
  ASSERT_NE(openMenu(), nullptr);
  bar->setRecordState(0x40000000, static_cast<int32_t>(now()), 1);
  EXPECT_FALSE(bar->mainMenuButton()->popupOpen());
}

TEST_F(DocumentBarMenusTest, HostLogoFilesWithinThePictureLimitsOnly) {
  const std::wstring small = tempPath(L"quillora_logo_small.png");
  const std::wstring huge = tempPath(L"quillora_logo_huge.png");
  auto sample = quillora::bitmap::wBitmap32::create(20, 22);
  for (int32_t y = 0; y < 22; ++y) {
    for (int32_t x = 0; x < 20; ++x) sample->row(y)[x] = 0xFF2080C0u;
  }
  char narrow[MAX_PATH];
  WideCharToMultiByte(CP_ACP, 0, small.c_str(), -1, narrow, MAX_PATH, nullptr, nullptr);
  ASSERT_TRUE(quillora::document::testsupport::writePngFile(*sample, narrow));
  struct Case {
    std::wstring plain, coloured;
    bool plainShown, colouredShown;
  };
  const Case cases[] = {
      {small, small, true, true},
      // Over 8192 a side, and over 2^24 pixels: refused, the picture left empty.
      {tempPath(L"quillora_logo_huge.png"), L"", false, true},
      {L"", huge, true, false},
      {tempPath(L"quillora_logo_missing.png"), L"", false, true},
  };
  for (const auto& size : {std::pair<uint32_t, uint32_t>{9000, 16}, std::pair<uint32_t, uint32_t>{5000, 5000}}) {
    writePngHeader(huge, size.first, size.second);
    for (const Case& c : cases) {
      host.plainFile = c.plain.c_str();
      host.colouredFile = c.coloured.c_str();
      bar = makeBar();
      place();
      controlbar::QuilloraButton* logo = bar->mainMenuButton();
      EXPECT_EQ(logo->plainBitmap() != nullptr, c.plainShown) << size.first;
      EXPECT_EQ(logo->logoBitmap() != nullptr, c.colouredShown) << size.first;
    }
  }
  DeleteFileW(small.c_str());
  DeleteFileW(huge.c_str());
}

TEST_F(DocumentBarMenusTest, RecordButtonStatesAndFlash) {
  place();
  controlbar::RecordButton* record = bar->recordButton();
  struct Case {
    uint32_t word;
    int32_t here, action, picture, fadeAtOnce, fadeLater;
  };
  const Case cases[] = {
      {0x40000005u, 1, 25, controlbar::RecordButton::kPausePicture, 0, 255},  // fades in over 500 ms
      {0x80000005u, 0, 24, controlbar::RecordButton::kPausedPicture, 255, 255},
      {0u, 1, 24, controlbar::RecordButton::kRecordPicture, 0, 0},
  };
  for (const Case& c : cases) {
    record->setRecordingState(0, now(), 0);
    bar->setRecordState(static_cast<int32_t>(c.word), static_cast<int32_t>(now()), c.here);
    EXPECT_EQ(record->actionCode(), c.action) << std::hex << c.word;
    EXPECT_EQ(record->shownPicture(), c.picture) << std::hex << c.word;
    EXPECT_EQ(record->fadeAt(now()), c.fadeAtOnce) << std::hex << c.word;
    EXPECT_EQ(record->fadeAt(now() + 500), c.fadeLater) << std::hex << c.word;
  }
  // A click sends the action: pause while recording.
  bar->setRecordState(0x40000005, static_cast<int32_t>(now()), 1);
  const float x = (record->bounds().left + record->bounds().right) / 2;
  tap(x, 24);
  EXPECT_EQ(actions(), Strings{"action 25"});

  // The flash: the record picture over the pause picture from 1700 ms of each cycle,
  // opaque at first, almost gone at 1999.
  const uint32_t start = record->flashStart();
  auto target = quillora::bitmap::wBitmap32::create(kWidth, 60);
  const auto drawAt = [&](uint32_t t) {
    target->Clear();
    quillora::Canvas canvas(target.get());
    const bool animating = record->draw(canvas, start + t);
    return std::make_pair(animating, target->row(24)[static_cast<int32_t>(x)]);
  };
  const auto before = drawAt(1000);
  const auto flash = drawAt(1700);
  const auto late = drawAt(1999);
  EXPECT_TRUE(late.first);
  const auto nextCycle = drawAt(3000);
  EXPECT_FALSE(before.first);
  EXPECT_TRUE(flash.first);
  EXPECT_NE(flash.second, before.second);
  EXPECT_EQ(nextCycle.second, before.second);
}

TEST_F(DocumentBarMenusTest, TouchModePopupRows) {
  ASSERT_TRUE(bar->create(nullptr));
  place();
  controlbar::TouchModeButton* touch = bar->touchModeButton();
  ASSERT_NE(touch, nullptr);
  const float x = (touch->bounds().left + touch->bounds().right) / 2;
  // Refused while a tool other than a pen is current.
  touch->setToolState(controlbar::TouchModeButton::kEraserTool);
  EXPECT_FALSE(touch->down(x, 24, 0, 0, now()));
  touch->setToolState(controlbar::TouchModeButton::kPenTool);
  bar->setTouchMode(0x21);
  listener.calls.clear();

  tap(x, 24);
  ASSERT_NE(touch->popup(), nullptr);
  const int32_t a = static_cast<int32_t>(2.0f * touch->cellWidth());
  EXPECT_EQ(touch->popup()->touchSizeColour(), 0xFF3030u);  // no palm size yet
  tap(x, static_cast<float>(-a - a / 2));                    // the pen/eraser row
  EXPECT_EQ(touch->touchMode(), 0x12);
  EXPECT_EQ(listener.calls, Strings{"setInputMode 18 1"});
  advance(400);
  bar->redraw();
  EXPECT_EQ(touch->popup(), nullptr);

  bar->setTouchSizes(7.0f, 1048575.0f);
  tap(x, 24);
  ASSERT_NE(touch->popup(), nullptr);
  EXPECT_EQ(touch->popup()->touchSizeColour(), 0xFFFFFFu);
  tap(x, static_cast<float>(-a / 2));  // the bottom row
  EXPECT_NE(dynamic_cast<controlbar::CPalmSizeSetting*>(bar->windowOnBarSlot().get()), nullptr);
  bar->DestroyWindow();
}

// The menu while recording (61 s), a remote app connected, Delete This Page grey.
TEST_F(DocumentBarMenusTest, LogoMenuPicture) {
  mainWindow.recording = 0x40000000u | 61;
  host.remote = 0x40000000u;
  listener.canDelete = 0;
  place();
  ASSERT_NE(openMenu(), nullptr);
  advance(300);
  bar->redraw();
  const int32_t top = kHeight - 48 - 384 - 8;
  auto picture = pictureOf(*surface, 0, top, 480, kHeight - top);
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*picture, "logo_menu.png"));
}

// The touch-mode popup over its button, mode 18, no palm size yet.
TEST_F(DocumentBarMenusTest, TouchModePopupPicture) {
  place();
  controlbar::TouchModeButton* touch = bar->touchModeButton();
  const float x = (touch->bounds().left + touch->bounds().right) / 2;
  tap(x, 24);
  advance(300);
  bar->redraw();
  const int32_t top = kHeight - 48 - 150;
  auto picture = pictureOf(*surface, kWidth - 200, top, 200, kHeight - top);
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*picture, "touch_mode_popup.png"));
}

}  // namespace
}  // namespace view
}  // namespace main
