// The crop saver's names, its remembered folder, and the save that keeps an existing file
// unless the new picture is whole.
#include "main/dialogs/cropsave/CropSaveRules.h"

#include <gtest/gtest.h>

#include <string>

#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"

namespace main {
namespace dialogs {
namespace {

using quillora::os::testsupport::MemoryFileSystem;

quillora::os::Utf16String at(const wchar_t* path) { return quillora::os::wideToUtf16(path); }

TEST(CropSaveRulesTest, TheProposedNameIsTheLocalTimeBehindTheRememberedFolder) {
  // The single digits 7, 5 and 9 show the padding; the year 987 below does the same for four
  // places.
  EXPECT_EQ(defaultCropName({2026, 12, 16, 7, 5, 9}), CString(L"Crop 2026-12-16 07.05.09.png"));
  EXPECT_EQ(proposedCropPath(CString(L"D:\\pics\\"), {987, 1, 2, 23, 59, 0}),
            CString(L"D:\\pics\\Crop 0987-01-02 23.59.00.png"));
  EXPECT_EQ(proposedCropPath(CString(), {2026, 12, 16, 7, 5, 9}), CString(L"Crop 2026-12-16 07.05.09.png"));
  EXPECT_EQ(cropFilter(), CString(L"PNG (*.png)|*.png||"));
}

TEST(CropSaveRulesTest, OnlyANameWithoutEndingGetsPng) {
  struct Case {
    const wchar_t* chosen;
    const wchar_t* saved;
  };
  // The cases cover a missing ending, endings kept whatever their case or type, both kinds of
  // separator, and a bare name.
  const Case cases[] = {
      {L"C:\\p\\crop", L"C:\\p\\crop.png"},
      {L"C:\\p\\crop.png", L"C:\\p\\crop.png"},
      {L"C:\\p\\crop.PNG", L"C:\\p\\crop.PNG"},
      {L"C:\\p\\crop.bmp", L"C:\\p\\crop.bmp"},
      {L"C:\\p.d\\crop", L"C:\\p.d\\crop.png"},  // a dot in a folder is no ending
      {L"C:/p.d/crop", L"C:/p.d/crop.png"},
      {L"crop", L"crop.png"},
  };
  for (const Case& c : cases) EXPECT_EQ(withPngExtension(CString(c.chosen)), CString(c.saved)) << CString(c.chosen).toUtf8();
}

TEST(CropSaveRulesTest, TheRememberedFolderEndsInItsBackslash) {
  struct Case {
    const wchar_t* chosen;
    const wchar_t* folder;
  };
  // In the third case the separator is at index 0, which folderOfChoice treats like having none.
  const Case cases[] = {
      {L"C:\\p\\q\\crop.png", L"C:\\p\\q\\"},
      {L"C:/p/crop.png", L"C:/p/"},
      {L"\\crop.png", L""},  // only a backslash after the first character counts
      {L"crop.png", L""},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(folderOfChoice(CString(c.chosen)), CString(c.folder)) << CString(c.chosen).toUtf8();
}

// Each test gets its own file system in memory, so nothing touches the disk. The folder is made up
// front because a save does not create it.
class CropSaveFileTest : public ::testing::Test {
 protected:
  CropSaveFileTest() { EXPECT_EQ(files.makeFolder(at(L"C:\\pics")), 0u); }
  std::string read(const quillora::os::Utf16String& path) {
    std::vector<uint8_t> bytes;
    if (quillora::os::readWholeFile(files, path, bytes)) return "<none>";
    return std::string(bytes.begin(), bytes.end());
  }
  MemoryFileSystem files;
  // The zero in the middle would cut the picture short if it were treated as a C string anywhere
  // on the way.
  const std::vector<uint8_t> picture{0x89, 'P', 'N', 'G', 0, 1, 2, 3};
};

TEST_F(CropSaveFileTest, TheFileHoldsThePictureByteForByte) {
  EXPECT_EQ(saveCropFile(files, CString(L"C:\\pics\\a.png"), picture), 0u);
  EXPECT_EQ(read(at(L"C:\\pics\\a.png")), std::string(picture.begin(), picture.end()));
  // The picture is first written under the path with ".tmp" added; after a successful save that
  // name must be gone.
  EXPECT_EQ(read(at(L"C:\\pics\\a.png.tmp")), "<none>") << "no scratch file left";
  // An existing file is replaced by a whole new one.
  ASSERT_EQ(quillora::os::writeWholeFile(files, at(L"C:\\pics\\b.png"), reinterpret_cast<const uint8_t*>("older"), 5), 0u);
  EXPECT_EQ(saveCropFile(files, CString(L"C:\\pics\\b.png"), picture), 0u);
  EXPECT_EQ(read(at(L"C:\\pics\\b.png")), std::string(picture.begin(), picture.end()));
}

// A save that fails at any step leaves the older file whole and no scratch beside it.
TEST_F(CropSaveFileTest, AFailedSaveKeepsTheOlderFile) {
  using Op = MemoryFileSystem::Op;
  // The steps of a whole-file write in turn: a failure at the last one, replace, comes when the
  // scratch file is already complete.
  for (const Op failing : {Op::create, Op::write, Op::flush, Op::replace}) {
    // Written afresh in each pass, while no failure is set, so that every step is tried against
    // the same older file.
    ASSERT_EQ(quillora::os::writeWholeFile(files, at(L"C:\\pics\\b.png"), reinterpret_cast<const uint8_t*>("older"), 5), 0u);
    // Asked for each operation: the chosen one reports a full disk, and 0 lets the others go
    // ahead.
    files.failWith = [failing](Op op, const std::string&) -> quillora::os::OsError {
      return op == failing ? quillora::os::kErrorDiskFull : 0;
    };
    EXPECT_NE(saveCropFile(files, CString(L"C:\\pics\\b.png"), picture), 0u) << static_cast<int>(failing);
    // Cleared before the checks, which read through the same file system, and before the next pass
    // writes its older file.
    files.failWith = nullptr;
    EXPECT_EQ(read(at(L"C:\\pics\\b.png")), "older") << static_cast<int>(failing);
    EXPECT_EQ(read(at(L"C:\\pics\\b.png.tmp")), "<none>") << static_cast<int>(failing);
  }
}

TEST_F(CropSaveFileTest, RefusedPathsAndPicturesWriteNothing) {
  // The path itself passes saveCropFile's checks; the error comes from the file system, which has
  // no such folder.
  EXPECT_NE(saveCropFile(files, CString(L"C:\\missing\\a.png"), picture), 0u);
  EXPECT_NE(saveCropFile(files, CString(L"C:\\pics\\a.png"), {}), 0u);
  // The empty picture was refused before anything was created, so not even an empty file is there.
  EXPECT_EQ(read(at(L"C:\\pics\\a.png")), "<none>");
  EXPECT_NE(saveCropFile(files, CString(), picture), 0u);
  // The system's path limit: 259 units pass, 260 are refused.
  const std::wstring folder = L"C:\\pics\\";
  // The folder has 8 units and ".png" 4, so 259 - 8 - 4 = 247 fillers reach the limit exactly.
  const CString longest((folder + std::wstring(kMaxPathLength - folder.size() - 4, L'x') + L".png").c_str());
  ASSERT_EQ(longest.GetLength(), kMaxPathLength);
  EXPECT_EQ(saveCropFile(files, longest, picture), 0u);
  // Subtracting 3 instead of 4 gives 248 fillers and a path of 260, one too long.
  EXPECT_NE(saveCropFile(files, CString((folder + std::wstring(kMaxPathLength - folder.size() - 3, L'x') + L".png").c_str()),
                         picture), 0u);
}

}  // namespace
}  // namespace dialogs
}  // namespace main
