// The grainy pens' grain under Wine: the PNG resources 1127 and 1128 of the test program
// drawn with GDI+ give the very grains the native build reads from the same files, and
// the sheet of chalk and crayon strokes is the native build's pixel for pixel.
#include "platform_windows/gdi/GdiplusGrainSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/document/PictureTestSupport.h"
#include "platform/stroke/pens/grain/GrainPenSheet.h"
#include "platform/stroke/pens/grain/GrainPenTestSupport.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace platform_windows {
namespace {

using quillora::stroke::GrainSource;
namespace stroke = quillora::stroke;

class GdiplusGrainSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session_.ok());
    stroke::setGrainSource(&source_);
  }
  void TearDown() override { stroke::setGrainSource(nullptr); }

  GdiplusSession session_;
  GdiplusGrainSource source_;
};

TEST_F(GdiplusGrainSourceTest, TheResourcesGiveTheGrainsTheNativeBuildReadsFromTheFiles) {
  const struct {
    int32_t id;
    uint32_t checksum;
  } kCases[] = {{GrainSource::kChalkGrain, stroke::testsupport::kChalkGrainChecksum},
                {GrainSource::kCrayonGrain, stroke::testsupport::kCrayonGrainChecksum}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.id);
    uint8_t tile[GrainSource::kTexels];
    ASSERT_TRUE(source_.loadGrain(c.id, tile));
    EXPECT_EQ(stroke::testsupport::grainChecksum(tile), c.checksum);
  }
  EXPECT_TRUE(stroke::StrokeDrawChalk::texture().fromImage());
  EXPECT_TRUE(stroke::StrokeDrawCrayon::texture().fromImage());
}

TEST_F(GdiplusGrainSourceTest, AMissingResourceIsRefusedAndThePenDrawsWithTheFlatGrain) {
  stroke::testsupport::TraceLog trace;
  uint8_t tile[GrainSource::kTexels];
  EXPECT_FALSE(source_.loadGrain(1129, tile));
  const std::vector<std::string> lines = trace.take();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "E Grain: PNG resource 1129 not loaded"), lines.end())
      << ::testing::PrintToString(lines);
  // A module without the pens' images: the texture falls back, traced once.
  GdiplusGrainSource elsewhere(GetModuleHandleW(L"kernel32.dll"));
  stroke::setGrainSource(&elsewhere);
  stroke::GrainTexture texture(GrainSource::kChalkGrain, "Chalk");
  EXPECT_FALSE(texture.fromImage());
  EXPECT_EQ(texture.tile()[0], stroke::GrainTexture::kFlatGrain);
  EXPECT_EQ(trace.count("E Chalk: grain 1127 cannot be read: drawing with a flat grain"), 1);
}

TEST_F(GdiplusGrainSourceTest, TheSheetOfChalkAndCrayonIsTheNativeBuildsPixelForPixel) {
  stroke::testsupport::GrainPenSheet sheet;
  quillora::Ptr<quillora::bitmap::wBitmap32> drawn = sheet.draw();
  // The native build's reference: the same pixels from the resources.
  EXPECT_TRUE(quillora::document::testsupport::looksLikeReference(*drawn, "grain_pen_sheet.png",
                                                                  "grain_pen_sheet_wine.png"));
  EXPECT_TRUE(stroke::StrokeDrawChalk::texture().fromImage());
  EXPECT_TRUE(stroke::StrokeDrawCrayon::texture().fromImage());
  EXPECT_EQ(quillora::bitmap::testsupport::checksum(*drawn), stroke::testsupport::GrainPenSheet::kChecksum);
}

}  // namespace
}  // namespace platform_windows
