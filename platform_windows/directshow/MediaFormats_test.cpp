// The audio media type and the bitmap size and subtype helpers.
#include "platform_windows/directshow/MediaFormats.h"

#include <gtest/gtest.h>
#include <uuids.h>

#include "platform_windows/directshow/MediaType.h"

namespace quillora::directshow {
namespace {

TEST(MediaFormatsTest, AudioTypeCarriesTheWaveFormat) {
  // The derived fields agree with each other: 2 channels of 16 bits make a block of 4 bytes, and
  // 44100 blocks a second make 176400 bytes.
  WAVEFORMATEX wave = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0xBEEF};  // cbSize left unset
  AM_MEDIA_TYPE type;
  ASSERT_EQ(CreateAudioMediaType(&wave, &type, TRUE), S_OK);
  EXPECT_EQ(type.majortype, MEDIATYPE_Audio);
  EXPECT_EQ(type.subtype, MEDIASUBTYPE_PCM);
  EXPECT_EQ(type.formattype, FORMAT_WaveFormatEx);
  EXPECT_TRUE(type.bFixedSizeSamples);
  EXPECT_EQ(type.lSampleSize, 4u);
  ASSERT_EQ(type.cbFormat, sizeof(WAVEFORMATEX));
  const auto* copied = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
  EXPECT_EQ(copied->nSamplesPerSec, 44100u);
  EXPECT_EQ(copied->cbSize, 0);  // PCM has no extra bytes, whatever the caller left there
  // The record is used again below and CreateAudioMediaType does not free an old format block, so
  // the block must go here or it would leak.
  FreeMediaType(type);

  ASSERT_EQ(CreateAudioMediaType(&wave, &type, FALSE), S_OK);
  EXPECT_EQ(type.pbFormat, nullptr);
  EXPECT_EQ(type.cbFormat, 0u);
  EXPECT_EQ(CreateAudioMediaType(nullptr, &type, TRUE), E_POINTER);
}

TEST(MediaFormatsTest, BitmapSizeAndSubtype) {
  // Builds a subtype from a FOURCC: the code fills the first field and the remaining fields are
  // the fixed tail shared by such GUIDs.
  auto fourCC = [](DWORD code) { return GUID{code, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}}; };
  const GUID kMrle = fourCC(MAKEFOURCC('M', 'R', 'L', 'E'));
  const GUID kI420 = fourCC(MAKEFOURCC('I', '4', '2', '0'));
  // Sizes are worked out by hand: 33 pixels of 24 bits take 99 bytes, padded to 100, and 5 pixels
  // of 16 bits take 10, padded to 12. The 7-bit case still has a size (35 bits, 5 bytes, padded to
  // 8) although it has no subtype.
  struct {
    LONG width, height;
    WORD bits;
    DWORD compression, sizeImage;
    DWORD redMask;
    DWORD size;
    GUID subtype;
  } cases[] = {
      {33, 10, 24, BI_RGB, 0, 0, 100 * 10, MEDIASUBTYPE_RGB24},  // rows padded to 4 bytes
      {33, -10, 32, BI_RGB, 0, 0, 132 * 10, MEDIASUBTYPE_RGB32},  // top-down counts the same
      {5, 3, 8, BI_RGB, 0, 0, 8 * 3, MEDIASUBTYPE_RGB8},
      {7, 2, 1, BI_RGB, 0, 0, 4 * 2, MEDIASUBTYPE_RGB1},
      {5, 2, 16, BI_RGB, 0, 0, 12 * 2, MEDIASUBTYPE_RGB555},
      {5, 2, 16, BI_BITFIELDS, 0, 0xF800, 12 * 2, MEDIASUBTYPE_RGB565},
      {5, 2, 16, BI_BITFIELDS, 0, 0x7C00, 12 * 2, MEDIASUBTYPE_RGB555},
      {64, 48, 16, MAKEFOURCC('Y', 'U', 'Y', '2'), 6144, 0, 6144, MEDIASUBTYPE_YUY2},
      {64, 48, 12, MAKEFOURCC('I', '4', '2', '0'), 4608, 0, 4608, kI420},
      {64, 48, 8, MAKEFOURCC('M', 'R', 'L', 'E'), 999, 0, 999, kMrle},  // a codec's own code
      {5, 2, 7, BI_RGB, 0, 0, 8 * 2, GUID_NULL},
  };
  for (const auto& c : cases) {
    // The masks lie directly behind the header, where a BI_BITFIELDS header needs them.
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[3];
    } info = {};
    info.header = {sizeof(BITMAPINFOHEADER), c.width, c.height, 1, c.bits, c.compression, c.sizeImage, 0, 0, 0, 0};
    // The red mask alone tells the two 16-bit layouts apart here: 0xF800 gives RGB565 and 0x7C00
    // gives RGB555. The other two masks stay zero.
    info.masks[0] = c.redMask;
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits << " " << c.compression);
    EXPECT_EQ(GetBitmapSize(&info.header), c.size);
    EXPECT_EQ(GetBitmapSubtype(&info.header), c.subtype);
  }
  EXPECT_EQ(GetBitmapSize(nullptr), 0u);
  EXPECT_EQ(GetBitmapSubtype(nullptr), GUID_NULL);
}

}  // namespace
}  // namespace quillora::directshow
