// The job's names, margins, turning and fitting: the arithmetic every exported file and
// printed page depends on.
#include "main/dialogs/printjob/PrintJobRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace main {
namespace dialogs {
namespace {

std::vector<std::string> narrow(const std::vector<CString>& names) {
  std::vector<std::string> out;
  for (const CString& name : names) out.push_back(name.toUtf8());
  return out;
}

TEST(PrintJobRulesTest, ExportNamesFollowTheChosenNameInPageOrder) {
  struct Case {
    const wchar_t* chosen;
    ExportFormat format;
    int32_t pages;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {L"C:\\out\\notes.png",
       ExportFormat::kPng,
       3,
       {"C:\\out\\notes (3.1).png", "C:\\out\\notes (3.2).png", "C:\\out\\notes (3.3).png"}},
      {L"C:\\out\\notes.png", ExportFormat::kPng, 1, {"C:\\out\\notes.png"}},
      {L"C:\\out\\notes", ExportFormat::kPng, 1, {"C:\\out\\notes.png"}},
      {L"C:\\out\\notes.PNG", ExportFormat::kPng, 1, {"C:\\out\\notes.png"}},
      {L"C:\\out\\notes.jpg", ExportFormat::kJpeg, 2, {"C:\\out\\notes (2.1).jpg", "C:\\out\\notes (2.2).jpg"}},
      // Another ending stays part of the name; a dot in a folder is no ending.
      {L"C:\\out\\notes.jpg", ExportFormat::kPng, 1, {"C:\\out\\notes.jpg.png"}},
      {L"C:\\v1.png\\notes", ExportFormat::kPng, 1, {"C:\\v1.png\\notes.png"}},
      // The user's text is never a format: "%s", "%d" and "%n" stay as typed.
      {L"C:\\out\\100% %s %d %n",
       ExportFormat::kPng,
       2,
       {"C:\\out\\100% %s %d %n (2.1).png", "C:\\out\\100% %s %d %n (2.2).png"}},
      {L"C:\\out\\notes", ExportFormat::kPng, 0, {}},
  };
  for (const Case& c : cases) {
    const CString extension = exportExtension(c.format);
    EXPECT_EQ(narrow(exportFileNames(withoutExportExtension(CString(c.chosen), extension), c.pages, extension)),
              c.files)
        << CString(c.chosen).toUtf8() << " x " << c.pages;
  }
  EXPECT_EQ(exportFilter(ExportFormat::kPng), CString(L"PNG (*.png)|*.png||"));
  EXPECT_EQ(exportFilter(ExportFormat::kJpeg), CString(L"JPEG (*.jpg)|*.jpg||"));
}

TEST(PrintJobRulesTest, TheFolderIsThePathBeforeItsLastSeparator) {
  EXPECT_EQ(folderOf(CString(L"C:\\out\\sub\\notes (3.1).png")), CString(L"C:\\out\\sub"));
  EXPECT_EQ(folderOf(CString(L"C:/out/notes.png")), CString(L"C:/out"));
  EXPECT_EQ(folderOf(CString(L"notes.png")), CString());
}

// The board's note: 297 x 210 with margins of 5 all round.
const NoteGeometry kBoardNote{297, 210, 5, 5, 5, 5};

TEST(PrintJobRulesTest, ExportMarginsAreTheNotesFractionsOfThePicture) {
  PixelRect rect;
  ASSERT_TRUE(exportPageRect(kBoardNote, 800, 565, rect));
  EXPECT_EQ(rect, (PixelRect{13, 13, 787, 552}));
  const NoteGeometry uneven{200, 100, 10, 0, 30, 20};
  ASSERT_TRUE(exportPageRect(uneven, 400, 300, rect));
  EXPECT_EQ(rect, (PixelRect{20, 0, 340, 240}));
}

TEST(PrintJobRulesTest, DamagedNoteSizesGiveNoRectangleAndNoTurn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const NoteGeometry damaged[] = {
      {0, 210, 0, 0, 0, 0},       {297, -1, 0, 0, 0, 0},   {nan, 210, 0, 0, 0, 0},   {297, inf, 0, 0, 0, 0},
      {297, 210, 150, 0, 150, 0}, {297, 210, 0, -5, 0, 0}, {297, 210, 0, nan, 0, 0},
  };
  for (const NoteGeometry& note : damaged) {
    PixelRect rect{1, 2, 3, 4};
    EXPECT_FALSE(exportPageRect(note, 800, 565, rect)) << note.width << " x " << note.height;
    EXPECT_EQ(rect, (PixelRect{1, 2, 3, 4}));
    EXPECT_FALSE(turnOnPaper(1000, 2000, note));
  }
  PixelRect rect;
  EXPECT_FALSE(exportPageRect(kBoardNote, 0, 565, rect));
}

TEST(PrintJobRulesTest, APageTurnsOnlyWhenPaperAndContentDisagree) {
  const NoteGeometry portrait{210, 297, 5, 5, 5, 5};
  const NoteGeometry square{100, 100, 0, 0, 0, 0};
  struct Case {
    int32_t horz, vert;
    const NoteGeometry* note;
    bool turn;
  };
  const Case cases[] = {
      {3358, 2329, &portrait, true},     // landscape paper, portrait note
      {2329, 3358, &kBoardNote, true},   // portrait paper, landscape note
      {2329, 3358, &portrait, false},    // both portrait
      {3358, 2329, &kBoardNote, false},  // both landscape
      {2000, 2000, &portrait, false},    // square paper: no side to turn to
      {3358, 2329, &square, false},     {0, 2329, &portrait, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(turnOnPaper(c.horz, c.vert, *c.note), c.turn) << c.horz << " x " << c.vert;
  }
}

TEST(PrintJobRulesTest, APageFitsItsAreaCentredWithItsRatio) {
  struct Case {
    PixelRect area;
    float width, height;
    bool turn;
    PixelRect fitted;
  };
  const Case cases[] = {
      // A portrait page on landscape paper: as high as the area, centred across.
      {{0, 0, 3358, 2329}, 210, 297, false, {856, 0, 2502, 2329}},
      // The same turned: as wide as the area would allow, but the turned page (297 wide,
      // 210 high) is limited by the height again here.
      {{0, 0, 3358, 2329}, 210, 297, true, {32, 0, 3325, 2329}},
      // A landscape page in a portrait area: full width, centred down.
      {{0, 0, 2329, 3358}, 297, 210, false, {0, 856, 2329, 2502}},
      // Inside margins of an export picture.
      {{13, 13, 787, 552}, 287, 200, false, {13, 13, 786, 552}},
  };
  for (const Case& c : cases) {
    PixelRect fitted;
    ASSERT_TRUE(fitPage(c.area, c.width, c.height, c.turn, fitted));
    EXPECT_EQ(fitted, c.fitted) << fitted.left << " " << fitted.top << " " << fitted.right << " " << fitted.bottom;
  }
  PixelRect untouched{1, 1, 2, 2};
  EXPECT_FALSE(fitPage({0, 0, 100, 100}, 0, 10, false, untouched));
  EXPECT_FALSE(fitPage({0, 0, 100, 100}, 10, std::numeric_limits<float>::quiet_NaN(), true, untouched));
  EXPECT_FALSE(fitPage({0, 0, 0, 100}, 10, 10, false, untouched));
  // So thin that nothing of it is drawn.
  EXPECT_FALSE(fitPage({0, 0, 100, 100}, 1000000, 1, false, untouched));
  EXPECT_EQ(untouched, (PixelRect{1, 1, 2, 2}));
}

TEST(PrintJobRulesTest, TheTurnedPageGoesClockwise) {
  // A 210 x 297 page drawn turned into 297 x 210 pixels: its top-left corner lands top
  // right, its top edge on the right edge, its left edge along the top.
  const quillora::Matrix23 m = pageToDrawn(210, 297, 297, 210, true);
  struct Point {
    float x, y, wantX, wantY;
  };
  const Point points[] = {{0, 0, 297, 0}, {210, 0, 297, 210}, {0, 297, 0, 0}, {210, 297, 0, 210}, {105, 0, 297, 105}};
  for (const Point& p : points) {
    const quillora::PointF got = m.map(p.x, p.y);
    EXPECT_NEAR(got.x, p.wantX, 0.01) << p.x << "," << p.y;
    EXPECT_NEAR(got.y, p.wantY, 0.01) << p.x << "," << p.y;
  }
  const quillora::PointF straight = pageToDrawn(210, 297, 105, 148, false).map(210, 297);
  EXPECT_NEAR(straight.x, 105, 0.01);
  EXPECT_NEAR(straight.y, 148, 0.01);
}

TEST(PrintJobRulesTest, TheOverlayCountsFromOne) {
  const CString text(L"Processing ... ($CURRENT$ / $TOTAL$)");
  EXPECT_EQ(progressText(text, 0, 3), CString(L"Processing ... (1 / 3)"));
  EXPECT_EQ(progressText(text, 2, 3), CString(L"Processing ... (3 / 3)"));
}

// The finished export's notice names where the files went: the whole path of one, the
// first whole path and the last name of several; a path holding a token stays as it is.
TEST(PrintJobRulesTest, TheExportNoticeNamesTheFiles) {
  const CString one(L"saved as $FILE$ in $FOLDER$");
  const CString many(L"$COUNT$: $FIRST$ to $LAST$ in $FOLDER$");
  const struct {
    std::vector<CString> names;
    const wchar_t* text;
  } cases[] = {
      {{CString(L"C:\\out\\notes.png")}, L"saved as C:\\out\\notes.png in C:\\out"},
      {{CString(L"C:\\out\\n (3.1).png"), CString(L"C:\\out\\n (3.2).png"), CString(L"C:\\out\\n (3.3).png")},
       L"3: C:\\out\\n (3.1).png to n (3.3).png in C:\\out"},
      {{CString(L"C:\\$LAST$\\a.png")}, L"saved as C:\\$LAST$\\a.png in C:\\$LAST$"},
      {{CString(L"a.png"), CString(L"b.png")}, L"2: a.png to b.png in "},
      {{}, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(exportedText(one, many, c.names), CString(c.text)) << CString(c.text).toUtf8();
}

}  // namespace
}  // namespace dialogs
}  // namespace main
