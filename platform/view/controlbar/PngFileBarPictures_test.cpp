// The bar pictures read from the files the build makes, and the box filter that scales
// them.
#include "platform/view/controlbar/PngFileBarPictures.h"

#include <gtest/gtest.h>

#include "os/FileSystemTestSupport.h"
#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/BarPicturesTestSupport.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

TEST(PngFileBarPicturesTest, ReadsEveryPictureTheBuildMakes) {
  testsupport::expectBuildPictures(testsupport::buildPictures());
}

// A 4 x 2 source of opaque red, transparent, half-alpha white and opaque blue halved:
// each target pixel is the mean of the premultiplied colours under it.
TEST(PngFileBarPicturesTest, BoxFilterAveragesPremultipliedColour) {
  const uint32_t source[8] = {0xFFFF0000, 0x00000000, 0x80FFFFFF, 0x80FFFFFF,
                              0xFFFF0000, 0x00000000, 0xFF0000FF, 0xFF0000FF};
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(2, 1);
  PngFileBarPictures::boxScale(source, 4, 2, *target);
  // Half the area red, half transparent: alpha 128, the colour red as it was.
  EXPECT_EQ(target->row(0)[0], 0x80FF0000u);
  // Alpha (128 + 128 + 255 + 255) / 4, colour the alpha-weighted mean of white and blue.
  const uint32_t right = target->row(0)[1];
  EXPECT_EQ(right >> 24, 192u);
  EXPECT_EQ((right >> 16) & 0xFF, 85u);
  EXPECT_EQ(right & 0xFF, 255u);
}

// Upscaling repeats a pixel; a fractional cover weighs the pixels it straddles.
TEST(PngFileBarPicturesTest, BoxFilterUpscalesAndWeighsFractions) {
  const uint32_t source[2] = {0xFF000000, 0xFFFFFFFF};
  Ptr<bitmap::wBitmap32> four = bitmap::wBitmap32::create(4, 1);
  PngFileBarPictures::boxScale(source, 2, 1, *four);
  EXPECT_EQ(four->row(0)[0], 0xFF000000u);
  EXPECT_EQ(four->row(0)[3], 0xFFFFFFFFu);
  Ptr<bitmap::wBitmap32> three = bitmap::wBitmap32::create(3, 1);
  PngFileBarPictures::boxScale(source, 2, 1, *three);
  // The middle third straddles both halves equally.
  const uint32_t middle = three->row(0)[1];
  EXPECT_EQ(middle >> 24, 255u);
  EXPECT_NEAR(static_cast<int>(middle & 0xFF), 128, 1);
  EXPECT_EQ(three->row(0)[0], 0xFF000000u);
}

// Takes every file for a broken picture and counts the calls.
class RefusingCodec : public document::PngCodec {
 public:
  Decoded decode(const uint8_t*, int32_t, document::PngPicture&) override {
    ++decodes;
    return Decoded::kNotAnImage;
  }
  EncodeStatus encode(const uint32_t*, int32_t, int32_t, int32_t, Bytes&) override { return document::kNoPngCodec; }
  int decodes = 0;
};

// A missing or broken picture is looked up by every layout and paint: it is read and
// traced once, and answers nothing every time.
TEST(PngFileBarPicturesTest, AMissingOrBrokenPictureIsReadAndTracedOnce) {
  struct Case {
    int32_t id;
    const char* tracePrefix;
    int decodes;
  };
  const Case cases[] = {{1, "E QX: no bar picture 1 (", 0}, {2, "E QX: bar picture 2 does not decode", 1}};
  os::testsupport::MemoryFileSystem files;
  files.putFolder("C:\\bar");
  files.put("C:\\bar\\bar_2.png", {0x89, 'P', 'N', 'G'});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    RefusingCodec codec;
    PngFileBarPictures pictures(files, os::testsupport::u16("C:\\bar"), codec);
    bitmap::testsupport::TraceRecorder trace;
    for (int i = 0; i < 3; ++i) {
      int32_t w = -1, h = -1;
      EXPECT_FALSE(pictures.pictureSize(c.id, &w, &h));
      EXPECT_EQ(pictures.render(c.id, 20, 22), nullptr);
    }
    const std::vector<std::string> lines = trace.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind(c.tracePrefix, 0), 0u) << lines[0];
    EXPECT_EQ(codec.decodes, c.decodes);
  }
}

}  // namespace
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
