/*
 * Runs the GDI+ codec directly and through picture records, and checks it against the zlib codec.
 * The fixture starts GDI+ and makes this codec the current one, so records built or parsed in a
 * test go through it as well. The cases cover the encoder lookup, round trips with alpha, input
 * that is no PNG, the size limit and refused arguments.
 */
#include "platform_windows/gdi/GdiplusPngCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/document/PngTestSupport.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform_windows/gdi/GdiplusTestSupport.h"

namespace platform_windows {
namespace {

using quillora::Bytes;
using quillora::Ptr;
using quillora::document::PngCodec;
using quillora::document::PngPicture;
using quillora::document::QuilloraResource;
using quillora::document::QuilloraResourceBitmap;

class GdiplusPngCodecTest : public testsupport::GdiplusCodecTest {};

// 7 x 5 pixels, every alpha and colour channel different, no pixel fully transparent
// (whose colour an encoder may drop).
std::vector<uint32_t> sample() {
  std::vector<uint32_t> pixels;
  // Alpha runs from 16 to 16 + 34 * 7 = 254, so it stays within its byte and never reaches zero.
  // The first pixel is 0x100000FF.
  for (uint32_t i = 0; i < 35; ++i) pixels.push_back((0x10 + i * 7) << 24 | (i * 71 % 256) << 16 | (i * 13) << 8 | (255 - i));
  return pixels;
}

TEST_F(GdiplusPngCodecTest, FindsThePngEncoder) {
  CLSID clsid{};
  EXPECT_GE(getPngEncoderClsid(&clsid), 0);
  // The id started zeroed, so this shows that it was written.
  EXPECT_NE(clsid.Data1, 0u);
}

TEST_F(GdiplusPngCodecTest, APictureWithAlphaRoundTripsThroughARealPng) {
  Ptr<quillora::bitmap::wBitmap32> source = quillora::bitmap::wBitmap32::create(2, 1);
  source->row(0)[0] = 0x80FF2010u;
  // Low alpha shows up any premultiplying on the way: red 0x12 is 18, which at alpha 0x40 becomes
  // about 4.5, and neither 4 nor 5 scales back to 18.
  source->row(0)[1] = 0x40123456u;
  Ptr<QuilloraResourceBitmap> picture = QuilloraResourceBitmap::create(*source);
  ASSERT_TRUE(picture);
  picture->setId(77);
  const Bytes record = picture->toBin();
  // Head, id, then a PNG of 8-bit RGBA: 32 bits per pixel with alpha.
  ASSERT_GT(record.size(), 8 + 33);
  EXPECT_EQ(record.data()[0], 0x30);
  EXPECT_EQ(record.data()[1], 0x10);
  EXPECT_EQ(record.data()[8 + 1], 'P');
  // The PNG starts at byte 8 of the record. Its signature takes 8 bytes, the IHDR chunk's length
  // and type 8 more, and width and height another 8, which puts the bit depth at 24 and the colour
  // type at 25; type 6 is RGBA.
  EXPECT_EQ(record.data()[8 + 24], 8);
  EXPECT_EQ(record.data()[8 + 25], 6);

  Ptr<QuilloraResource> back = quillora::document::CreateQuilloraResource(record);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->id(), 77);
  ASSERT_EQ(back->width(), 2);
  ASSERT_EQ(back->height(), 1);
  const auto* pixels = static_cast<const QuilloraResourceBitmap*>(back.get());
  EXPECT_EQ(pixels->pixel(0, 0), 0x80FF2010u);
  EXPECT_EQ(pixels->pixel(1, 0), 0x40123456u);
}

TEST_F(GdiplusPngCodecTest, GarbageIsAnEmptyPictureNotAFailure) {
  // Head and id are well formed, and only the 7 bytes after them are no PNG.
  const uint8_t record[] = {0x30, 0x10, 0, 0, 0, 0, 0, 9, 'n', 'o', 't', ' ', 'P', 'N', 'G'};
  Ptr<QuilloraResource> r = quillora::document::CreateQuilloraResource(record, sizeof record);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state(), QuilloraResource::kLoaded);
  EXPECT_EQ(r->width(), 0);
  EXPECT_EQ(r->height(), 0);
  PngPicture out;
  // Null data of size 0 is reported as a bad file, not as a missing decoder.
  EXPECT_EQ(codec_.decode(nullptr, 0, out), PngCodec::Decoded::kNotAnImage);
}

TEST_F(GdiplusPngCodecTest, ReadsAndIsReadByTheNativeCodec) {
  const std::vector<uint32_t> pixels = sample();
  quillora::document::ZlibPngCodec native;

  // Here ours is the native codec's file and theirs is the one GDI+ writes.
  Bytes ours;
  ASSERT_TRUE(native.encode(pixels.data(), 7, 5, 7, ours).ok());
  PngPicture viaGdiplus;
  ASSERT_EQ(codec_.decode(ours.data(), ours.size(), viaGdiplus), PngCodec::Decoded::kPicture);
  ASSERT_EQ(viaGdiplus.width, 7);
  ASSERT_EQ(viaGdiplus.height, 5);
  EXPECT_EQ(std::vector<uint32_t>(viaGdiplus.pixels.get(), viaGdiplus.pixels.get() + 35), pixels);

  Bytes theirs;
  ASSERT_TRUE(codec_.encode(pixels.data(), 7, 5, 7, theirs).ok());
  PngPicture viaNative;
  ASSERT_EQ(native.decode(theirs.data(), theirs.size(), viaNative), PngCodec::Decoded::kPicture);
  EXPECT_EQ(std::vector<uint32_t>(viaNative.pixels.get(), viaNative.pixels.get() + 35), pixels);
}

// A 1 x 1 BMP file of 24 bits: file header, info header, one padded row.
std::vector<uint8_t> bmpFile() {
  // The file size is 14 + 40 bytes of headers plus a 4-byte row, 58 in all, and the pixels start
  // at 54.
  std::vector<uint8_t> file = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                               40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0};
  // The literal holds 30 bytes; the other 24 of the info header are zero.
  file.resize(54, 0);
  file.insert(file.end(), {0x10, 0x20, 0x30, 0});
  return file;
}

TEST_F(GdiplusPngCodecTest, OtherImageFormatsNeverReachGdiplus) {
  // GDI+ can read BMP files, so the refusal below has to come from the header check in front of
  // it.
  const std::vector<uint8_t> bmp = bmpFile();
  PngPicture out;
  EXPECT_EQ(codec_.decode(bmp.data(), static_cast<int32_t>(bmp.size()), out), PngCodec::Decoded::kNotAnImage);
  EXPECT_EQ(out.width, 0);
  // As a picture record it is kept byte for byte as a 0 x 0 picture, as natively.
  std::vector<uint8_t> record = {0x30, 0x10, 0, 0, 0, 0, 0, 9};
  record.insert(record.end(), bmp.begin(), bmp.end());
  Ptr<QuilloraResource> r = quillora::document::CreateQuilloraResource(record.data(), static_cast<int32_t>(record.size()));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->width(), 0);
  const Bytes back = r->toBin();
  EXPECT_EQ(std::vector<uint8_t>(back.data(), back.data() + back.size()), record);
}

TEST_F(GdiplusPngCodecTest, PicturesBeyondTheLimitsAreRefusedWithATrace) {
  using quillora::document::kMaxPictureSide;
  PngPicture out;
  const std::vector<uint8_t> widest = quillora::document::testsupport::blackPng(kMaxPictureSide, 1);
  ASSERT_EQ(codec_.decode(widest.data(), static_cast<int32_t>(widest.size()), out), PngCodec::Decoded::kPicture);
  EXPECT_EQ(out.width, kMaxPictureSide);
  // Made after the accepted picture, so that the single line expected below can only come from the
  // refused one.
  quillora::bitmap::testsupport::TraceRecorder trace;
  const std::vector<uint8_t> tooWide = quillora::document::testsupport::blackPng(kMaxPictureSide + 1, 1);
  EXPECT_EQ(codec_.decode(tooWide.data(), static_cast<int32_t>(tooWide.size()), out), PngCodec::Decoded::kNotAnImage);
  const std::vector<std::string> lines = trace.take();
  ASSERT_EQ(lines.size(), 1u);
  // Finding the text at position 0 is a prefix test, which leaves the rest of the message open.
  EXPECT_EQ(lines[0].rfind("E QX: GdiplusPngCodec: a picture of 8193 x 1 refused", 0), 0u) << lines[0];

  // Pixels and pitch suit the width, so the side limit alone is left to refuse the call.
  const std::vector<uint32_t> row(kMaxPictureSide + 1, 0xFF000000u);
  Bytes png;
  EXPECT_FALSE(codec_.encode(row.data(), kMaxPictureSide + 1, 1, kMaxPictureSide + 1, png).ok());
  EXPECT_TRUE(png.empty());
}

TEST_F(GdiplusPngCodecTest, EncodeRefusesWhatIsNoPicture) {
  // Starts with three bytes so that an empty result proves encode cleared it.
  Bytes png(3);
  EXPECT_FALSE(codec_.encode(nullptr, 2, 2, 2, png).ok());
  EXPECT_TRUE(png.empty());
  const uint32_t one = 0;
  // Pointer, width and pitch are fine here; only the height of 0 is wrong.
  EXPECT_FALSE(codec_.encode(&one, 1, 0, 1, png).ok());
}

}  // namespace
}  // namespace platform_windows
