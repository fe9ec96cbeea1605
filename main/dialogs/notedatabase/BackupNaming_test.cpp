// The backup window's names and refusals, and the overlay's arithmetic.
#include "main/dialogs/notedatabase/BackupNaming.h"

#include <gtest/gtest.h>

#include "main/dialogs/notedatabase/OverlayProgress.h"

namespace main {
namespace dialogs {
namespace {

TEST(BackupNamingTest, TheOfferedNameIsTheLocalTimeWithPaddedFields) {
  // The extension brings its own dot here. In the second line the year 987 is padded to four
  // digits.
  EXPECT_EQ(defaultBackupName({2026, 12, 16, 7, 5, 9}, CString(L".quillora3")), CString(L"2026-12-16 07.05.09.quillora3"));
  EXPECT_EQ(defaultBackupName({987, 1, 2, 23, 59, 0}, CString(L".q3")), CString(L"0987-01-02 23.59.00.q3"));
}

TEST(BackupNamingTest, EveryBackupEndsInExactlyOneExtension) {
  struct Case {
    const wchar_t* chosen;
    const wchar_t* saved;
  };
  // The cases tell a real ending from a lookalike: one in another case is rewritten in the given
  // spelling, a doubled one stays doubled, and one on a folder is left alone. A name ending in a
  // bare dot has an empty ending, which does not match, so two dots result.
  const Case cases[] = {
      {L"C:\\b\\name", L"C:\\b\\name.quillora3"},
      {L"C:\\b\\name.quillora3", L"C:\\b\\name.quillora3"},
      {L"C:\\b\\name.QUILLORA3", L"C:\\b\\name.quillora3"},
      {L"C:\\b\\name.txt", L"C:\\b\\name.txt.quillora3"},
      {L"C:\\b\\name.quillora3.quillora3", L"C:\\b\\name.quillora3.quillora3"},
      {L"C:\\b.quillora3\\name", L"C:\\b.quillora3\\name.quillora3"},
      {L"C:\\b\\name.", L"C:\\b\\name..quillora3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withBackupExtension(CString(c.chosen), CString(L"quillora3")), CString(c.saved))
        << CString(c.chosen).toUtf8();
  }
}

TEST(BackupNamingTest, TheFilterNamesTheExtensionTwice) {
  // The extension is passed with its dot, unlike in withBackupExtension, because the function puts
  // only "*" before it.
  EXPECT_EQ(backupFilter(CString(L"Quillora3"), CString(L".quillora3")),
            CString(L"Quillora3 database (*.quillora3)|*.quillora3||"));
}

// A backup packed into the note folders would pack itself or go with the notes; a
// restore from them would be emptied before it is read.
TEST(BackupNamingTest, PathsInTheNoteFoldersOrTooLongAreRefused) {
  const CString notes(L"C:\\Users\\t\\AppData\\Roaming\\Quillora3");
  struct Case {
    CString path;
    PathRefusal refusal;
  };
  // The note folder itself is allowed, as is "doc_edit_old"; only what lies below the three
  // subfolders is refused, whatever the case or slash. The last two paths sit around the limit of
  // 259: 3 + 249 + 10 = 262 units is too long, while 3 + 246 + 10 = 259 just fits.
  const Case cases[] = {
      {CString(L"C:\\Users\\t\\Desktop\\a.quillora3"), PathRefusal::kNone},
      {CString(L"C:\\Users\\t\\AppData\\Roaming\\Quillora3\\a.quillora3"), PathRefusal::kNone},
      {CString(L"C:\\Users\\t\\AppData\\Roaming\\Quillora3\\doc_edit_old\\a.quillora3"), PathRefusal::kNone},
      {CString(L"C:\\Users\\t\\AppData\\Roaming\\Quillora3\\doc_edit\\a.quillora3"), PathRefusal::kInsideNoteFolders},
      {CString(L"c:\\users\\T\\appdata\\roaming\\QUILLORA3\\Doc_Brief\\a.quillora3"), PathRefusal::kInsideNoteFolders},
      {CString(L"C:/Users/t/AppData/Roaming/Quillora3/extract/a.quillora3"), PathRefusal::kInsideNoteFolders},
      {CString(L"C:\\") + CString(u'x', 249) + CString(L".quillora3"), PathRefusal::kTooLong},
      {CString(L"C:\\") + CString(u'x', 246) + CString(L".quillora3"), PathRefusal::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusePath(c.path, notes), c.refusal) << c.path.toUtf8();
  }
}

TEST(OverlayProgressTest, TheTextShowsThePercentHeldToItsRange) {
  // Only the $PERCENT$ mark is replaced; the "%" after it is plain text and stays.
  const CString backup(L"Backup processing ... $PERCENT$%");
  EXPECT_EQ(overlayText(backup, 0), CString(L"Backup processing ... 0%"));
  EXPECT_EQ(overlayText(backup, 50), CString(L"Backup processing ... 50%"));
  EXPECT_EQ(overlayText(backup, 140), CString(L"Backup processing ... 100%"));
  EXPECT_EQ(overlayText(backup, -3), CString(L"Backup processing ... 0%"));
}

TEST(OverlayProgressTest, TheLineSweepsDownOnceASecond) {
  struct Case {
    int32_t height;
    uint32_t elapsed;
    int32_t row;
  };
  // The row is the height times the part of the current second gone by, rounded down: at 2250 ms,
  // 150 * 250 / 1000 gives 37. The largest tick value, 4294967295, leaves 295 ms and so row 44,
  // which also shows that the product must not overflow. A height of 0 stays at row 0.
  const Case cases[] = {
      {150, 0, 0}, {150, 500, 75}, {150, 999, 149}, {150, 1000, 0}, {150, 2250, 37},
      {0, 500, 0}, {150, 0xFFFFFFFFu, 150 * 295 / 1000},
  };
  for (const Case& c : cases) EXPECT_EQ(sweepRow(c.height, c.elapsed), c.row) << c.height << " " << c.elapsed;
  EXPECT_FLOAT_EQ(overlayTextPoints(150), 10.0f);
  // Even without any height the text size is expected to stay above zero.
  EXPECT_FLOAT_EQ(overlayTextPoints(0), 1.0f);
}

}  // namespace
}  // namespace dialogs
}  // namespace main
