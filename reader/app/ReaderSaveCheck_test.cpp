// After check-save-output: pdftoppm's render of each page of the file the reader saved
// shows ink along every stroke where the reader showed it, and agrees with the render
// of the source everywhere else (the pixel rule's mean, and flat spots away from ink).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PixelRule.h"

namespace reader {
namespace {

using namespace quillora::pdf::testsupport;

constexpr char kOutput[] = "reader-save/";

RgbImage read(const std::string& name) { return readPpm(readFileBytes(kOutput + name)); }

int difference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return most;
}

struct Span {
  int page;
  double x0, y0, x1, y1;
};

std::vector<Span> strokes() {
  std::vector<Span> spans;
  std::ifstream in(std::string(kOutput) + "strokes.txt");
  Span s;
  while (in >> s.page >> s.x0 >> s.y0 >> s.x1 >> s.y1) spans.push_back(s);
  return spans;
}

TEST(ReaderSaveCheck, InkWhereTheReaderShowedItAndThePageElsewhere) {
  const std::vector<Span> spans = strokes();
  ASSERT_EQ(spans.size(), 3u);
  for (const Span& s : spans) {
    SCOPED_TRACE("page " + std::to_string(s.page));
    const RgbImage saved = read("saved-" + std::to_string(s.page) + ".ppm");
    const RgbImage source = read("source-" + std::to_string(s.page) + ".ppm");
    ASSERT_GT(saved.width, 0);
    ASSERT_EQ(saved.width, source.width);
    ASSERT_EQ(saved.height, source.height);
    // Along the stroke: ink within a few pixels of each point (the default pen is grey,
    // 95 levels below white). The drawn stroke ends a little short of the pointer's last
    // place, as the reader shows it too. The reader showed the page at 0.3 pixels a point:
    // 20 pixels here are two of its pixels.
    for (double t : {0.1, 0.4, 0.7}) {
      const int x = static_cast<int>((s.x0 + (s.x1 - s.x0) * t) * saved.width);
      const int y = static_cast<int>((s.y0 + (s.y1 - s.y0) * t) * saved.height);
      int most = 0;
      for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -20; dx <= 20; ++dx) {
          const int px = std::clamp(x + dx, 0, saved.width - 1), py = std::clamp(y + dy, 0, saved.height - 1);
          most = std::max(most, difference(saved.at(px, py), source.at(px, py)));
        }
      EXPECT_GT(most, 48) << "no ink at " << t << " of the stroke (" << x << ", " << y << ")";
    }
    // Away from the stroke the page is as it was.
    for (auto [fx, fy] : {std::pair{0.8, 0.85}, {0.15, 0.9}, {0.9, 0.1}}) {
      const int x = static_cast<int>(fx * saved.width), y = static_cast<int>(fy * saved.height);
      EXPECT_LE(difference(saved.at(x, y), source.at(x, y)), 4) << fx << ", " << fy;
    }
    EXPECT_LT(pixelRule(saved, source, {}).meanDifference, 12);
  }
  // The page without strokes is unchanged.
  const RgbImage saved = read("saved-2.ppm"), source = read("source-2.ppm");
  EXPECT_TRUE(pixelRule(saved, source, {}).agrees());
  EXPECT_EQ(saved.rgb, source.rgb);
}

}  // namespace
}  // namespace reader
