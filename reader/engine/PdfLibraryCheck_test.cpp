// After check-win64-output: the DLL's render of busy against pdftoppm's by the pixel
// rule, and pdftoppm's view of the DLL's saved file with each picture's block in place.
#include <gtest/gtest.h>

#include <string>

#include "reader/engine/Win64Output.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"
#include "reader/testsupport/PixelRule.h"

namespace quillora::pdf {
namespace {

using namespace testsupport;

RgbImage read(const std::string& name) { return readPpm(readFileBytes(std::string(kWin64OutputFolder) + "/" + name)); }

TEST(PdfLibraryCheck, DllRenderAgreesWithPdftoppm) {
  RgbImage engine = read("busy-engine.ppm"), reference = read("busy-reference.ppm");
  ASSERT_EQ(engine.width, 835);
  // The render is 1080 pixels high for a page of 792 points, about 1.364 pixels a point; 612
  // points across give 834.5, hence the width of 835.
  const double zoom = 1080.0 / 792;
  std::vector<PixelSpot> spots;
  // The spots count y upwards from the page's bottom and the image counts rows downwards, so y is
  // flipped before scaling: y = 692 lies 100 points below the top, which is row 136.
  for (const FlatSpot& flat : busyFlatSpots())
    spots.push_back({static_cast<int32_t>(flat.x * zoom), static_cast<int32_t>((792 - flat.y) * zoom), flat.rgb});
  PixelRuleResult rule = pixelRule(engine, reference, spots);
  EXPECT_TRUE(rule.agrees()) << "mean " << rule.meanDifference << " " << (rule.failures.empty() ? "" : rule.failures[0]);
}

TEST(PdfLibraryCheck, SavedPicturesSitWhereTheUserSawThem) {
  std::vector<Win64Shown> sizes = win64ShownSizes();
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::string page = std::to_string(i + 1) + ".ppm";
    RgbImage after = read("saved-" + page), before = read("turned-" + page);
    ASSERT_EQ(after.width, static_cast<int32_t>(sizes[i].width)) << page;
    // Takes fractions of the image's size, so one set of points serves upright and turned pages:
    // 0.2 is column 122 of 612 and column 158 of 792.
    auto at = [&](const RgbImage& image, double rx, double ry) {
      return image.at(static_cast<int32_t>(rx * image.width), static_cast<int32_t>(ry * image.height));
    };
    EXPECT_EQ(at(after, (kBlockX0 + kBlockX1) / 2, (kBlockY0 + kBlockY1) / 2), 0xFF0000u) << page;
    EXPECT_EQ(at(after, kBlockX0 + 0.01, kBlockY0 + 0.01), 0xFF0000u) << page;
    // Points just left, right and below the block, and one far from it, must look as they did
    // before the save, since the picture is transparent there.
    for (auto [rx, ry] : {std::pair{kBlockX0 - 0.02, 0.17}, {kBlockX1 + 0.02, 0.17}, {0.2, kBlockY1 + 0.02}, {0.7, 0.7}})
      EXPECT_EQ(at(after, rx, ry), at(before, rx, ry)) << page << " at " << rx << "," << ry;
  }
}

}  // namespace
}  // namespace quillora::pdf
