// The fixtures are what the engine's tests take them for: sound files (qpdf finds no
// fault) with the boxes and rotations they were written with (pdfinfo).
#include <gtest/gtest.h>

#include <filesystem>

#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfOracles.h"

namespace quillora::pdf::testsupport {
namespace {

class PdfFixtures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!oraclesInstalled()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
    // A folder per test: the tests run in parallel and write files of the same names.
    folder_ = std::string("pdf-fixtures/") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(folder_);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    writeFileBytes(path, bytes);
    return path;
  }

  std::string folder_;
};

TEST_F(PdfFixtures, SoundFixturesPassQpdfCheck) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {{"plain.pdf", plain({PlainPage{}, PlainPage{}})}, {"busy.pdf", busy()}, {"many.pdf", many(500)},
               {"inherited.pdf", inherited()}};
  for (const Case& c : cases) {
    std::string report;
    EXPECT_TRUE(qpdfCheckClean(write(c.name, c.bytes), &report)) << c.name << "\n" << report;
  }
}

TEST_F(PdfFixtures, PlainPagesCarryTheirBoxesAndRotations) {
  std::vector<PlainPage> pages(3);
  pages[1].media = {0, 0, 842, 595};
  pages[1].rotate = -450;
  pages[2].hasCrop = true;
  pages[2].crop = {100, 150, 400, 650};
  std::vector<PdfinfoPage> info = pdfinfoPages(write("plain.pdf", plain(pages)));
  ASSERT_EQ(info.size(), 3u);
  EXPECT_EQ(info[0].width, 612);
  EXPECT_EQ(info[1].width, 842);
  EXPECT_EQ(info[1].rotation, 270);
  EXPECT_EQ(info[2].crop.x0, 100);
  EXPECT_EQ(info[2].width, 300);
  EXPECT_EQ(info[2].media.x1, 612);
}

TEST_F(PdfFixtures, PlainDrawsItsCornerSquareInItsColour) {
  std::string path = write("plain.pdf", plain({PlainPage{}, PlainPage{}}));
  RgbImage page2 = pdftoppm(path, 2, 612, 792);
  ASSERT_EQ(page2.width, 612);
  EXPECT_EQ(page2.at(50, 50), plainSquareColor(1));
  EXPECT_EQ(page2.at(300, 700), 0xFFFFFFu);
}

}  // namespace
}  // namespace quillora::pdf::testsupport
