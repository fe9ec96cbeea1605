// The print window's arithmetic, with the board's own note (297 x 210, margins 5) and
// damaged notes whose sizes a restored archive may carry.
#include "main/dialogs/print/PrintGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace main {
namespace dialogs {
namespace {

// The margins are equal on all sides, so tests that must tell the sides or axes apart change one
// of them.
NoteSize boardNote(float scale = 1) {
  NoteSize note;
  note.width = 297;
  note.height = 210;
  note.scale = scale;
  note.left = note.top = note.right = note.bottom = 5;
  return note;
}

TEST(PrintGeometryTest, TheBoardNoteOffersSixWidthsWithTheirHeightsAndItemData) {
  const std::vector<ExportSize> sizes = exportSizes(boardNote());
  // The heights are cut, not rounded: 1920 * 210 / 297 = 1357.58 gives 1357.
  const int32_t expected[][2] = {{800, 565}, {1024, 724}, {1920, 1357}, {2048, 1448}, {3072, 2172}, {4096, 2896}};
  // An assertion that ends the test, because the loop below indexes the six expected rows by the
  // size of the result.
  ASSERT_EQ(sizes.size(), 6u);
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(sizes[i].width, expected[i][0]);
    EXPECT_EQ(sizes[i].height, expected[i][1]);
    EXPECT_FALSE(sizes[i].original);
    EXPECT_EQ(sizes[i].itemData(), (expected[i][1] << 16) | expected[i][0]);
    EXPECT_EQ(exportSizeOf(sizes[i].itemData()).height, expected[i][1]);
  }
}

TEST(PrintGeometryTest, AScaleOtherThanOneOffersTheOriginalSizeFirst) {
  // Scale 2 gives 2 * 297 = 594 by 2 * 210 = 420, placed before the six fixed widths.
  const std::vector<ExportSize> sizes = exportSizes(boardNote(2));
  ASSERT_EQ(sizes.size(), 7u);
  EXPECT_TRUE(sizes[0].original);
  EXPECT_EQ(sizes[0].width, 594);
  EXPECT_EQ(sizes[0].height, 420);
  EXPECT_EQ(sizes[1].width, 800);
}

TEST(PrintGeometryTest, DamagedOrExtremeNotesOfferOnlySizesThatCanBeMade) {
  struct Case {
    float width, height, scale;
    size_t count;
  };
  // The last number is how many sizes remain. The 100 x 600 strip keeps heights 4800, 6144, 11520
  // and 12288, and loses the two widest. Scale 100 would make an original 29700 wide, so only the
  // six fixed widths stay.
  const Case cases[] = {
      {0, 210, 1, 0}, {297, 0, 1, 0}, {-297, 210, 1, 0}, {NAN, 210, 1, 0}, {297, INFINITY, 1, 0}, {297, 210, NAN, 0},
      // A strip taller than the cap at the wider widths (3072 x 6 = 18432 high and more).
      {100, 600, 1, 4},
      // An original size above the cap, or below a pixel, is left out.
      {297, 210, 100, 6}, {297, 210, 0.001f, 6},
  };
  for (const Case& c : cases) {
    NoteSize note = boardNote(c.scale);
    note.width = c.width;
    note.height = c.height;
    const std::vector<ExportSize> sizes = exportSizes(note);
    EXPECT_EQ(sizes.size(), c.count) << c.width << " x " << c.height << " S " << c.scale;
    for (const ExportSize& s : sizes) {
      EXPECT_LE(s.width, kMaxExportSide);
      EXPECT_LE(s.height, kMaxExportSide);
    }
  }
  // A width of 0 would be a divisor for the left and right margins, so the expected answer is the
  // empty rectangle.
  EXPECT_EQ(exportPrintable(800, 565, [] {
              NoteSize n = boardNote();
              n.width = 0;
              return n;
            }()),
            IntRect());
}

TEST(PrintGeometryTest, TheExportPrintableRectangleFollowsTheMargins) {
  EXPECT_EQ(exportPrintable(800, 565, boardNote()), (IntRect{13, 13, 787, 552}));
  // The margins come to 68.96 across and 68.95 down, both cut to 68, which leaves 4096 - 68 = 4028
  // and 2896 - 68 = 2828.
  EXPECT_EQ(exportPrintable(4096, 2896, boardNote()), (IntRect{68, 68, 4028, 2828}));
}

TEST(PrintGeometryTest, CopiesFromOneToAHundredAreTakenAndEverythingElseRefused) {
  struct Case {
    const wchar_t* text;
    int32_t copies;
  };
  // The two long numbers fail in different ways: 99999999999 fits a long long but exceeds
  // kMaxCopies, while the 23-digit one overflows and sets ERANGE. The leading blank in " 7" is
  // skipped by wcstoll.
  const Case cases[] = {{L"5", 5},   {L"1", 1},      {L"100", 100},       {L"0", 0},   {L"101", 0},
                        {L"", 0},    {L"-3", 0},     {L"99999999999", 0}, {L"abc", 0}, {L"99999999999999999999999", 0},
                        {L"5abc", 5}, {L" 7", 7},    {nullptr, 0}};
  for (const Case& c : cases) EXPECT_EQ(parseCopies(c.text), c.copies) << (c.text ? c.text : L"(null)");
}

TEST(PrintGeometryTest, ThePreviewBitmapHasTheNoteRatioAndTheTargetUsesEachAxisOwnScale) {
  // 400 x 300 free: the 297 x 210 note is width-limited.
  const IntSize bitmap = previewBitmapSize(400, 300, boardNote());
  EXPECT_EQ(bitmap.width, 400);
  // 400 * 210 / 297 = 282.8, cut to 282.
  EXPECT_EQ(bitmap.height, 282);
  NoteSize tall = boardNote();
  tall.width = 210;
  tall.height = 297;
  // A bottom margin unlike the others makes a mix-up of sides or axes show in the target below.
  tall.bottom = 40;
  const IntSize tallBitmap = previewBitmapSize(400, 300, tall);
  EXPECT_EQ(tallBitmap.height, 300);
  // The page's ratio of 1.414 is above the area's 0.75, so the height limits the bitmap and the
  // width is 300 / 1.414 = 212.1, cut to 212.
  EXPECT_EQ(tallBitmap.width, 212);
  // The bottom margin scales with the height (210 / 297 of the width scale would
  // put it 11 pixels too high here).
  const FloatRect target = previewTarget(tallBitmap, tall);
  EXPECT_NEAR(target.bottom, 300.0f * 257 / 297, 1e-3);
  EXPECT_NEAR(target.right, 212.0f * 205 / 210, 1e-3);
  // A default NoteSize has width and height 0 and is refused as unusable; the next line has a good
  // note but no area.
  EXPECT_EQ(previewBitmapSize(400, 300, NoteSize()).width, 0);
  EXPECT_EQ(previewBitmapSize(0, 300, boardNote()).width, 0);
}

TEST(PrintGeometryTest, ALandscapePageTurnsPortraitPaper) {
  const IntRect a4{75, 75, 2404, 3433};
  // The printable part is 2329 x 3358, ratio 1.44, and the content inside the margins is 287 x
  // 200, ratio 0.70. They lie on different sides of 1, so the paper turns.
  EXPECT_TRUE(turnsPaper(a4, boardNote()));
  NoteSize portrait = boardNote();
  portrait.width = 210;
  portrait.height = 297;
  EXPECT_FALSE(turnsPaper(a4, portrait));
  NoteSize damaged = boardNote();
  // 297 - 400 - 5 = -108 is no usable content width, so the paper stays as it is.
  damaged.left = 400;  // no content left
  EXPECT_FALSE(turnsPaper(a4, damaged));
  int32_t w = 2479, h = 3508;
  IntRect printable = a4;
  turnPaper(&w, &h, &printable);
  EXPECT_EQ(w, 3508);
  EXPECT_EQ(h, 2479);
  // The new top is 2479 - 2404 = 75 and the new bottom 2479 - 75 = 2404; the old top and bottom
  // become left and right unchanged.
  EXPECT_EQ(printable, (IntRect{75, 75, 3433, 2404}));
}

TEST(PrintGeometryTest, TheSheetKeepsThePaperRatioAndFitsThePageIntoThePrintablePart) {
  const IntRect area{280, 0, 1280, 650};
  // After 5 is taken from each side, 990 x 640 remains. The height limits the sheet to 452 x 640,
  // with its left edge at 285 + 538 / 2 = 554.
  const SheetLayout layout = sheetLayout(area, 2479, 3508, IntRect{75, 75, 2404, 3433}, 210.0f / 297.0f);
  EXPECT_EQ(layout.sheet.height(), 640);
  EXPECT_NEAR(static_cast<double>(layout.sheet.width()) / layout.sheet.height(), 2479.0 / 3508, 0.005);
  EXPECT_EQ(layout.sheet.left - area.left, area.right - layout.sheet.right + ((area.width() - 10 - layout.sheet.width()) % 2));
  EXPECT_GT(layout.printable.left, layout.sheet.left);
  EXPECT_LT(layout.printable.bottom, layout.sheet.bottom);
  // A landscape page on portrait paper: width-limited, centred vertically.
  EXPECT_EQ(layout.picture.left, layout.printable.left);
  EXPECT_EQ(layout.picture.right, layout.printable.right);
  // The printable part is 425 x 613 and the picture 425 x 300. The 313 spare rows split into 156
  // above and 157 below, hence the tolerance of 1.
  EXPECT_NEAR(layout.picture.top - layout.printable.top, layout.printable.bottom - layout.picture.bottom, 1);
  // No paper, no sheet.
  EXPECT_EQ(sheetLayout(area, 0, 0, IntRect(), 1).sheet, IntRect());
  // NaN as the page ratio must leave the picture empty even though the paper itself is good.
  EXPECT_EQ(sheetLayout(area, 2479, 3508, IntRect{75, 75, 2404, 3433}, NAN).picture, IntRect());
}

}  // namespace
}  // namespace dialogs
}  // namespace main
