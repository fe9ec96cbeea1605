// The comparison of a drawn picture with its reference: a mismatch names the files and
// leaves a sheet whose panels show the reference, the drawing and where they differ.
#include "platform/document/PictureTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quillora {
namespace document {
namespace {

using testsupport::looksLikeReference;

constexpr int kWidth = 20;
constexpr int kHeight = 22;

Ptr<bitmap::wBitmap32> picture(int width = kWidth, int height = kHeight) {
  Ptr<bitmap::wBitmap32> b = bitmap::wBitmap32::create(width, height);
  for (int y = 0; y < height; ++y) {
    // Each pixel encodes its place: at (5, 7) red is 5 * 12 = 0x3C and blue is 7 * 11 = 0x4D,
    // giving 0xFF3C004D. At the default size the largest values are 228 and 231, so neither spills
    // out of its byte.
    for (int x = 0; x < width; ++x) b->row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 12) << 16 | static_cast<uint32_t>(y * 11);
  }
  b->row(3)[4] = 0x40123456u;  // translucent pixels keep their colour through the file
  return b;
}

class PictureTestSupportTest : public ::testing::Test {
 protected:
  // Files named after the test: the tests of this program run side by side in one folder.
  void SetUp() override {
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories("pictures");
    ASSERT_TRUE(testsupport::writePngFile(*picture(), "pictures/" + reference()));
    // A sheet left by an earlier run would make the check that no comparison was written fail.
    std::filesystem::remove(compared());
  }
  // The same name serves twice: the reference lies in pictures/, while the drawn picture is saved
  // under this name in the working folder itself.
  std::string reference() const { return name_ + ".png"; }
  std::string compared() const { return name_ + "_compared.png"; }
  PngPicture comparison() const {
    PngPicture sheet;
    EXPECT_TRUE(testsupport::readPngFile(compared(), sheet));
    return sheet;
  }

  std::string name_;
};

TEST_F(PictureTestSupportTest, TheSamePicturePassesAndLeavesNoComparison) {
  EXPECT_TRUE(looksLikeReference(*picture(), reference()));
  // A full match returns before the sheet is written.
  EXPECT_FALSE(std::filesystem::exists(compared()));
  PngPicture saved;
  ASSERT_TRUE(testsupport::readPngFile(reference(), saved));
  EXPECT_EQ(saved.pixels[3 * kWidth + 4], 0x40123456u);
}

TEST_F(PictureTestSupportTest, OneChangedPixelFailsNamingTheFilesAndShowsWhereItDiffers) {
  Ptr<bitmap::wBitmap32> drawn = picture();
  drawn->row(7)[5] = 0xFFFFFFFFu;
  const ::testing::AssertionResult result = looksLikeReference(*drawn, reference());
  ASSERT_FALSE(result);
  const std::string message = result.message();
  // 440 is 20 * 22, the pixel count of the whole picture; the expected value is the one the
  // pattern gives at (5, 7).
  EXPECT_NE(message.find("at 1 of 440 pixels, first at (5, 7): drawn FFFFFFFF, expected FF3C004D"), std::string::npos)
      << message;
  for (const std::string& file : {reference(), "pictures/" + reference(), compared()}) {
    EXPECT_NE(message.find(testsupport::inWorkingFolder(file)), std::string::npos) << file << "\n" << message;
  }
  const PngPicture sheet = comparison();
  // Three panels of 20 and two gaps of 4 make 68 columns.
  ASSERT_EQ(sheet.width, 3 * kWidth + 8);
  ASSERT_EQ(sheet.height, kHeight);
  auto at = [&](int x, int y) { return sheet.pixels[static_cast<size_t>(y * sheet.width + x)]; };
  EXPECT_EQ(at(5, 7), 0xFF3C004Du) << "the reference";
  // The second panel starts at column 24 and the third at 48, so the changed pixel shows again at
  // columns 29 and 53.
  EXPECT_EQ(at(kWidth + 4 + 5, 7), 0xFFFFFFFFu) << "the drawing";
  EXPECT_EQ(at(2 * (kWidth + 4) + 5, 7), 0xFFFF0000u) << "the difference";
  // The neighbour is equal in both pictures, so it turns pale grey: (72 + 0 + 77) / 3 / 4 = 12 on
  // top of 0xC0, which is 0xFFCCCCCC.
  EXPECT_NE(at(2 * (kWidth + 4) + 6, 7), 0xFFFF0000u);
}

TEST_F(PictureTestSupportTest, AMissingReferenceOrAnotherSizeFails) {
  EXPECT_TRUE(looksLikeReference(*picture(), reference(), "saved_elsewhere.png"))
      << "the reference is found by its own name whatever the drawing is saved as";
  const ::testing::AssertionResult none = looksLikeReference(*picture(), "no_such_reference.png");
  ASSERT_FALSE(none);
  EXPECT_NE(std::string(none.message()).find("no reference picture"), std::string::npos) << none.message();

  // Differing sizes skip the pixel count but still produce the sheet. It takes the larger height,
  // 22, so the drawing's panel keeps the grey background in its last two rows and the difference
  // panel is red there.
  const ::testing::AssertionResult smaller = looksLikeReference(*picture(kWidth, kHeight - 2), reference());
  ASSERT_FALSE(smaller);
  EXPECT_NE(std::string(smaller.message()).find("is 20 x 20, its reference 20 x 22"), std::string::npos)
      << smaller.message();
  EXPECT_EQ(comparison().width, 3 * kWidth + 8) << "the sheet is as wide as the larger of the two";
}

}  // namespace
}  // namespace document
}  // namespace quillora
