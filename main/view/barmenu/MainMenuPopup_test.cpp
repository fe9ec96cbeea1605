// The logo button's menu on a bar of memory services at a hand-set time: its layout from
// the band, the row under a point with its strict bounds, what each row does, the rows
// that refuse (grey Delete This Page, a second window on the bar, a reader that did not
// start), the texts that show the state of the moment and the fades.
#include "main/view/barmenu/MainMenuPopup.h"

#include <gtest/gtest.h>

#include "main/view/barmenu/BarMenuTestSupport.h"
#include "platform/view/controlbar/BarTextsTestSupport.h"

namespace main {
namespace view {
namespace controlbar {
namespace {

using testsupport::DeleteListener;
using testsupport::FakeHost;
using testsupport::HandClock;
using Strings = std::vector<std::string>;

TEST(MainMenuMetricsTest, SizesFollowTheBand) {
  struct Case {
    int32_t size, R, G, F, T, height;
  };
  // T = R + 3 (F - R) / 5 + G / 2, truncating toward zero (F - R is negative).
  for (const Case& c : {Case{48, 24, 12, 13, 24, 384}, Case{40, 20, 10, 11, 20, 320}, Case{70, 35, 17, 20, 34, 556}}) {
    const MainMenuMetrics m(c.size);
    EXPECT_EQ(m.rowHeight, c.R) << c.size;
    EXPECT_EQ(m.gap, c.G) << c.size;
    EXPECT_EQ(m.fontHeight, c.F) << c.size;
    EXPECT_EQ(m.textOffset, c.T) << c.size;
    EXPECT_EQ(m.height(), c.height) << c.size;
  }
}

TEST(MainMenuMetricsTest, TheRowUnderAPointHasStrictBounds) {
  const MainMenuMetrics m(48);  // R 24, G 12: half gap 6
  struct Case {
    float y;
    MenuRow row;
  };
  const Case cases[] = {
      {0, MenuRow::kClose},           {-35, MenuRow::kClose},         {-36, MenuRow::kSettings},
      {-65, MenuRow::kSettings},      {-66, MenuRow::kBackup},        {-95, MenuRow::kBackup},
      {-96, MenuRow::kPrint},         {-125, MenuRow::kPrint},        {-126, MenuRow::kExport},
      {-156, MenuRow::kRemote},       {-191, MenuRow::kRemote},       {-192, MenuRow::kCamera},
      {-228, MenuRow::kRecord},       {-264, MenuRow::kReader},       {-299, MenuRow::kReader},
      {-300, MenuRow::kNoteProperties}, {-329, MenuRow::kNoteProperties}, {-330, MenuRow::kDeletePage},
      {-353, MenuRow::kDeletePage},   {-354, MenuRow::kNewNote},      {-383, MenuRow::kNewNote},
      {-384, MenuRow::kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(m.rowAt(c.y), c.row) << c.y;
}

TEST(MainMenuMetricsTest, RecordTimeAndRemoteWord) {
  EXPECT_EQ(recordTimeText(61), "   1:01");
  EXPECT_EQ(recordTimeText(7265), " 121:05");
  // Recording: the seconds run on from the opening; paused: they stay.
  EXPECT_EQ(recordSecondsAt(0x40000000u | 61, 5000, 5999), 61);
  EXPECT_EQ(recordSecondsAt(0x40000000u | 61, 5000, 7000), 63);
  EXPECT_EQ(recordSecondsAt(0x80000000u | 61, 5000, 9000), 61);
  struct Case {
    uint32_t word;
    RemoteKind kind;
    int32_t picture;
  };
  for (const Case& c : {Case{0x40000005u, RemoteKind::kConnected, 1148}, Case{0x80000000u, RemoteKind::kDisconnected, 1149},
                        Case{0xC0000000u, RemoteKind::kNeither, 1150}, Case{0x00000007u, RemoteKind::kNeither, 1150}}) {
    EXPECT_EQ(remoteKind(c.word), c.kind) << std::hex << c.word;
    EXPECT_EQ(remotePicture(c.word), c.picture) << std::hex << c.word;
  }
}

TEST(MainMenuMetricsTest, LogoCrossFade) {
  struct Case {
    int32_t v, coloured;
  };
  // A press starts at 128 (plain), settles at 64 (coloured); a release fades to 0 (plain).
  for (const Case& c : {Case{128, 0}, Case{96, 128}, Case{64, 256}, Case{32, 128}, Case{0, 0}}) {
    EXPECT_EQ(logoCrossFade(c.v), c.coloured) << c.v;
  }
}

class MainMenuPopupTest : public ::testing::Test {
 protected:
  std::unique_ptr<MainMenuPopup> open() {
    return std::make_unique<MainMenuPopup>(&bar, &host, 48, clock.tick);
  }
  // Taps the middle of a row.
  bool tap(MainMenuPopup& menu, MenuRow row) {
    const MainMenuMetrics& m = menu.metrics();
    return menu.down(10, static_cast<float>(m.rowTop(row) + 12), 0, 0, clock.tick);
  }
  Strings actions() const { return listener.calls; }

  FakeHost host;  // before the bar: the bar closes the window it holds as it goes
  HandClock clock;
  quillora::view::controlbar::testsupport::RecordingFonts fonts;
  Strings log;
  DeleteListener listener;
  quillora::view::controlbar::testsupport::TestBar bar{
      &listener, 0.25f, std::make_unique<quillora::view::controlbar::MemoryBarServices>(clock, nullptr, &fonts),
      &log};
};

TEST_F(MainMenuPopupTest, EachRowDoesItsOwnThing) {
  struct Case {
    MenuRow row;
    Strings listenerCalls;
    Strings hostCalls;
  };
  const Case cases[] = {
      {MenuRow::kClose, {"action 12"}, {}},
      {MenuRow::kSettings, {"action 18"}, {}},
      {MenuRow::kBackup, {"action 43"}, {}},
      {MenuRow::kPrint, {"action 41"}, {}},
      {MenuRow::kExport, {"action 42"}, {}},
      {MenuRow::kRemote, {}, {"remote settings"}},
      {MenuRow::kCamera, {}, {"camera"}},
      {MenuRow::kRecord, {"action 24"}, {}},
      {MenuRow::kReader, {"action 12"}, {"reader"}},
      {MenuRow::kNoteProperties, {}, {"note properties"}},
      {MenuRow::kDeletePage, {"action 40"}, {}},
      {MenuRow::kNewNote, {"action 32"}, {}},
  };
  for (const Case& c : cases) {
    bar.windowOnBarSlot().set(nullptr);
    listener.calls.clear();
    host.calls.clear();
    auto menu = open();
    EXPECT_TRUE(tap(*menu, c.row)) << static_cast<int>(c.row);
    EXPECT_EQ(listener.calls, c.listenerCalls) << static_cast<int>(c.row);
    EXPECT_EQ(host.calls, c.hostCalls) << static_cast<int>(c.row);
  }
}

TEST_F(MainMenuPopupTest, AGreyRowDoesNothing) {
  listener.canDelete = 0;
  auto menu = open();
  EXPECT_TRUE(menu->rowDisabled(MenuRow::kDeletePage));
  EXPECT_TRUE(tap(*menu, MenuRow::kDeletePage));  // inside: taken, though it does nothing
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_LT(menu->fadeAt(clock.tick + 299), menu->fadeAt(clock.tick));  // and it still fades out
}

TEST_F(MainMenuPopupTest, AtMostOneWindowOpensOnTheBar) {
  for (MenuRow first : {MenuRow::kNoteProperties, MenuRow::kRemote}) {
    bar.windowOnBarSlot().set(nullptr);
    host.calls.clear();
    tap(*open(), first);
    auto again = open();
    EXPECT_TRUE(again->rowDisabled(MenuRow::kNoteProperties));
    tap(*again, MenuRow::kNoteProperties);
    tap(*open(), MenuRow::kRemote);
    EXPECT_EQ(host.calls.size(), 1u) << static_cast<int>(first);
  }
}

TEST_F(MainMenuPopupTest, AReaderThatDidNotStartKeepsTheDocumentMode) {
  host.readerStarts = false;
  tap(*open(), MenuRow::kReader);
  EXPECT_EQ(host.calls, Strings{"reader"});
  EXPECT_TRUE(listener.calls.empty());
}

TEST_F(MainMenuPopupTest, RecordingRowRunsEachSecondAndStopsWhenPaused) {
  host.recording = 0x40000000u | 61;
  auto menu = open();
  EXPECT_EQ(menu->rowText(MenuRow::kRecord, clock.tick), "Stop Recording (Ctrl+Alt+Shift+R)   1:01");
  EXPECT_EQ(menu->rowText(MenuRow::kRecord, clock.tick + 1000), "Stop Recording (Ctrl+Alt+Shift+R)   1:02");
  tap(*menu, MenuRow::kRecord);
  EXPECT_EQ(listener.calls, Strings{"action 26"});

  host.recording = 0x80000000u | 61;
  auto paused = open();
  EXPECT_EQ(paused->rowText(MenuRow::kRecord, clock.tick + 5000), "Stop Recording (Ctrl+Alt+Shift+R)   1:01");

  host.recording = 0;
  EXPECT_EQ(open()->rowText(MenuRow::kRecord, clock.tick), "Record (Ctrl+Alt+Shift+R)");
}

TEST_F(MainMenuPopupTest, RemoteAndCameraTextsShowTheStateAtOpening) {
  struct Case {
    uint32_t word;
    const char* text;
  };
  for (const Case& c : {Case{0x40000000u, "Remote Settings Remote Settings (Connected)"},
                        Case{0x80000000u, "Remote Settings Remote Settings (Disconnected)"},
                        Case{0xC0000000u, "Remote Settings"}, Case{0u, "Remote Settings"}}) {
    host.remote = c.word;
    EXPECT_EQ(open()->rowText(MenuRow::kRemote, clock.tick), c.text) << std::hex << c.word;
  }
  host.camera = true;
  EXPECT_EQ(open()->rowText(MenuRow::kCamera, clock.tick), "Turn off the camera (Ctrl+Alt+Shift+C)");
}

TEST_F(MainMenuPopupTest, WidthFollowsTheWidestMeasuredText) {
  // The fonts advance 6 a character; the camera text with "-----" is the widest: 42 characters.
  EXPECT_EQ(open()->right(), 42 * 6 + 36);
  quillora::view::controlbar::testsupport::TestBar bare{
      &listener, 0.25f, std::make_unique<quillora::view::controlbar::MemoryBarServices>(clock), &log};
  EXPECT_EQ(MainMenuPopup(&bare, &host, 48, clock.tick).right(), 70 + 36);  // nothing measured: at least 70
  // A connected remote app: the row's two texts side by side are the widest.
  host.remote = 0x40000000u;
  EXPECT_EQ(open()->right(), static_cast<int32_t>(std::string("Remote Settings Remote Settings (Connected)-----").size()) * 6 + 36);
}

TEST_F(MainMenuPopupTest, FadesInThenOutAfterADownAnywhere) {
  auto menu = open();
  const uint32_t t0 = clock.tick;
  EXPECT_EQ(menu->fadeAt(t0), 1);
  EXPECT_EQ(menu->fadeAt(t0 + 150), 128);
  EXPECT_EQ(menu->fadeAt(t0 + 300), 255);
  EXPECT_FALSE(menu->down(500, -10, 1, 0, t0 + 400));  // outside: not taken
  EXPECT_TRUE(listener.calls.empty());
  EXPECT_EQ(menu->fadeAt(t0 + 550), 127);
  auto picture = quillora::bitmap::wBitmap32::create(400, 420);
  quillora::Canvas canvas(picture.get(), &fonts);
  canvas.setOrigin(0, 400);
  EXPECT_TRUE(menu->draw(canvas, t0 + 550));
  EXPECT_FALSE(menu->finished());
  EXPECT_FALSE(menu->draw(canvas, t0 + 700));
  EXPECT_TRUE(menu->finished());
}

TEST(MainMenuPopupLayoutTest, PicturesAndTextsFollowTheReadingOrder) {
  // Pictures of one colour: the Close row's picture is found by its pixels.
  for (bool rtl : {false, true}) {
    HandClock clock;
    quillora::view::controlbar::testsupport::RecordingFonts fonts;
    quillora::view::controlbar::testsupport::PackTexts texts;
    texts.rtl = rtl;
    quillora::view::controlbar::testsupport::SolidBarPictures pictures(0xFF00FF00u);
    Strings log;
    quillora::view::controlbar::testsupport::RecordingListener listener;
    quillora::view::controlbar::testsupport::TestBar bar{
        &listener, 0.25f,
        std::make_unique<quillora::view::controlbar::MemoryBarServices>(clock, &pictures, &fonts, &texts), &log};
    MainMenuPopup menu(&bar, nullptr, 48, clock.tick);
    auto picture = quillora::bitmap::wBitmap32::create(menu.right() + 10, 400);
    quillora::Canvas canvas(picture.get(), &fonts);
    canvas.setOrigin(0, 390);
    menu.draw(canvas, clock.tick + 300);
    // The Close row: its picture 24 wide from R / 4 (6) of its edge, 6 rows below the row's top.
    const int32_t y = 390 + menu.metrics().closeRowTop + 6 + 12;
    const int32_t pictureLeft = rtl ? menu.right() - 6 - 24 : 6;
    EXPECT_EQ(picture->row(y)[pictureLeft + 1] & 0x00FFFFFFu, 0x00FF00u) << rtl;
    EXPECT_NE(picture->row(y)[pictureLeft - 2] & 0x00FFFFFFu, 0x00FF00u) << rtl;
    ASSERT_FALSE(fonts.drawn.empty());
    for (const auto& drawn : fonts.drawn) EXPECT_EQ(drawn.rtl, rtl) << drawn.text;
  }
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace main
