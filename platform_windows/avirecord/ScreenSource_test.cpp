// The screen source's pin: the media types it offers and takes, its buffer sizes, and
// the pixels it captures from a window of colour bars (stretched, 8-bit, I420).
#include "platform_windows/avirecord/ScreenSource.h"

#include <gtest/gtest.h>
#include <uuids.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform_windows/avirecord/HalftonePalette.h"
#include "platform_windows/avirecord/TestBars.h"
#include "platform_windows/directshow/ComTestSupport.h"
#include "platform_windows/directshow/MediaType.h"

namespace quillora::record {
namespace {

using directshow::CMediaType;

// The fixture holds the one reference that create returns in source_, while pin_ is only borrowed:
// the source's pin list owns the pin. A test that swaps source_ must therefore fetch pin_ again.
class ScreenSourceTest : public directshow::fake::ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    // Starts as a failure, so a create that never wrote its result would not pass the assertion
    // below.
    HRESULT result = E_FAIL;
    // A 128 x 96 rectangle recorded at 64 x 48.
    source_ = CScreenSource::create(&result, nullptr, 100, 100, 128, 96, SIZE{64, 48});
    ASSERT_EQ(result, S_OK);
    pin_ = source_->pin();
  }
  void TearDown() override {
    if (source_ != nullptr) source_->Release();
    ComTest::TearDown();
  }

  // Each call asks the pin again and returns a type of its own, so a test may alter it without
  // touching the next one.
  CMediaType offered(int position) {
    CMediaType type;
    EXPECT_EQ(pin_->GetMediaType(position, &type), S_OK);
    return type;
  }
  // The reference points into the type's format block: it needs a block to be there and is good
  // only as long as that block.
  static BITMAPINFOHEADER& header(CMediaType& type) {
    return reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
  }
  // The caller releases the allocator; null when it could not be created.
  IMemAllocator* memoryAllocator() {
    IMemAllocator* allocator = nullptr;
    CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                     reinterpret_cast<void**>(&allocator));
    return allocator;
  }
  // Sets the type at position, sizes the buffers and captures one frame.
  std::vector<BYTE> capture(int position) {
    CMediaType type = offered(position);
    EXPECT_EQ(pin_->SetMediaType(&type), S_OK);
    IMemAllocator* allocator = memoryAllocator();
    EXPECT_NE(allocator, nullptr);
    // The ASSERT macros return without a value, so a function that returns a vector has to leave
    // by hand.
    if (allocator == nullptr) return {};
    ALLOCATOR_PROPERTIES request = {};
    EXPECT_EQ(pin_->DecideBufferSize(allocator, &request), S_OK);
    allocator->Release();
    // The 64 bytes of 0xEE behind the image are a guard: for RGB32 the image is 12288 bytes, and
    // byte 12288 must still be 0xEE after the capture.
    std::vector<BYTE> frame(header(type).biSizeImage + 64, 0xEE);
    pin_->captureFrame(frame.data(), header(type));
    return frame;
  }

  CScreenSource* source_ = nullptr;
  CScreenSourcePin* pin_ = nullptr;
};

// A downstream filter that falls behind sends the pin quality messages: the pin has the
// interface and refuses them, and the interface leads back to the pin.
TEST_F(ScreenSourceTest, RefusesQualityMessages) {
  IPin* pin = nullptr;
  ASSERT_EQ(source_->FindPin(L"Output", &pin), S_OK);
  IQualityControl* quality = nullptr;
  ASSERT_EQ(pin->QueryInterface(IID_IQualityControl, reinterpret_cast<void**>(&quality)), S_OK);
  ASSERT_NE(quality, nullptr);
  // The proportion counts in thousandths, so 500 asks for half the rate.
  Quality late = {Famine, 500, -2'000'000, 0};
  EXPECT_EQ(quality->Notify(source_, late), E_FAIL);
  EXPECT_EQ(quality->SetSink(nullptr), S_OK);
  IPin* back = nullptr;
  ASSERT_EQ(quality->QueryInterface(IID_IPin, reinterpret_cast<void**>(&back)), S_OK);
  // Both sides are compared as IPin: the pin inherits the two interfaces from different bases, so
  // its IQualityControl pointer has another address.
  EXPECT_EQ(back, pin);
  // Three references were taken, one by FindPin and two by QueryInterface, hence three releases.
  back->Release();
  quality->Release();
  pin->Release();
}

// At a width of 64 the row lengths (256, 192, 128 and 64 bytes) are multiples of four already, so
// the sizes are plain products without padding. For I420 it is 3072 bytes of luma and two planes
// of 32 x 24, 4608 in all.
TEST_F(ScreenSourceTest, OffersSixTypesAtTheOutputSize) {
  struct Row {
    int position;
    WORD bits;
    DWORD compression;
    GUID subtype;
    DWORD imageSize;
  };
  const Row rows[] = {
      {0, 32, BI_RGB, MEDIASUBTYPE_RGB32, 64 * 48 * 4},  // 0 is 1
      {1, 32, BI_RGB, MEDIASUBTYPE_RGB32, 64 * 48 * 4},
      {2, 24, BI_RGB, MEDIASUBTYPE_RGB24, 64 * 48 * 3},
      {3, 16, BI_BITFIELDS, MEDIASUBTYPE_RGB565, 64 * 48 * 2},
      {4, 16, BI_BITFIELDS, MEDIASUBTYPE_RGB555, 64 * 48 * 2},
      {5, 8, BI_RGB, MEDIASUBTYPE_RGB8, 64 * 48},
      {6, 12, kFourCCI420, kSubtypeI420, 64 * 48 * 3 / 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    CMediaType type = offered(row.position);
    ASSERT_NE(type.pbFormat, nullptr);
    // VIDEOINFO is read instead of VIDEOINFOHEADER because it also names the masks and the palette
    // that follow the bitmap header.
    const auto* info = reinterpret_cast<const VIDEOINFO*>(type.pbFormat);
    EXPECT_EQ(type.majortype, MEDIATYPE_Video);
    EXPECT_EQ(type.formattype, FORMAT_VideoInfo);
    EXPECT_EQ(type.subtype, row.subtype);
    EXPECT_EQ(info->bmiHeader.biWidth, 64);
    EXPECT_EQ(info->bmiHeader.biHeight, 48);
    EXPECT_EQ(info->bmiHeader.biBitCount, row.bits);
    EXPECT_EQ(info->bmiHeader.biCompression, row.compression);
    EXPECT_EQ(info->bmiHeader.biSizeImage, row.imageSize);
    EXPECT_EQ(type.lSampleSize, static_cast<ULONG>(row.imageSize));
    // In units of 100 ns: 10,000,000 / 30, rounded down.
    EXPECT_EQ(info->AvgTimePerFrame, 333333);
    EXPECT_EQ(type.bTemporalCompression, FALSE);
  }
  // The masks of the two 16-bit types, and the palette of the 8-bit one in the type itself.
  CMediaType rgb565 = offered(3);
  // The two 16-bit types have the same bit count and compression in their headers, so the red mask
  // tells them apart: bits 15 to 11 here, bits 14 to 10 for RGB555.
  EXPECT_EQ(reinterpret_cast<const VIDEOINFO*>(rgb565.pbFormat)->dwBitMasks[0], 0xF800u);
  CMediaType rgb555 = offered(4);
  EXPECT_EQ(reinterpret_cast<const VIDEOINFO*>(rgb555.pbFormat)->dwBitMasks[0], 0x7C00u);
  CMediaType rgb8 = offered(5);
  const auto* palettized = reinterpret_cast<const VIDEOINFO*>(rgb8.pbFormat);
  EXPECT_EQ(palettized->bmiHeader.biClrUsed, 256u);
  EXPECT_EQ(std::memcmp(palettized->bmiColors, halftonePalette(), 256 * sizeof(RGBQUAD)), 0);

  CMediaType none;
  EXPECT_EQ(pin_->GetMediaType(-1, &none), E_INVALIDARG);
  // The end of the list is a success code, so only an exact comparison tells it from a type that
  // was delivered.
  EXPECT_EQ(pin_->GetMediaType(7, &none), VFW_S_NO_MORE_ITEMS);
}

TEST_F(ScreenSourceTest, ChecksWhatACodecProposes) {
  struct Row {
    const char* what;
    void (*change)(CMediaType&);
    HRESULT expected;
  };
  const Row rows[] = {
      {"offered", [](CMediaType&) {}, S_OK},
      {"any major type", [](CMediaType& t) { t.majortype = GUID_NULL; }, S_OK},
      {"any subtype", [](CMediaType& t) { t.subtype = GUID_NULL; }, S_OK},
      {"sound", [](CMediaType& t) { t.majortype = MEDIATYPE_Audio; }, E_INVALIDARG},
      {"YUY2", [](CMediaType& t) { t.subtype = MEDIASUBTYPE_YUY2; }, E_INVALIDARG},
      {"no format", [](CMediaType& t) { t.ResetFormatBuffer(); }, E_INVALIDARG},
      {"no width", [](CMediaType& t) { header(t).biWidth = 0; }, E_INVALIDARG},
      {"top-down", [](CMediaType& t) { header(t).biHeight = -48; }, E_INVALIDARG},
  };
  // Every row changes a fresh RGB32 offer, so a refusal comes from that one change. The top-down
  // row keeps the size of 64 x 48 and turns only the sign of the height, which in a DIB means rows
  // from the top.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    CMediaType type = offered(1);
    row.change(type);
    EXPECT_EQ(pin_->CheckMediaType(&type), row.expected);
  }
  CMediaType i420 = offered(6);
  EXPECT_EQ(pin_->CheckMediaType(&i420), S_OK);
  // I420 takes 12 bits a pixel, so 16 is refused although subtype and compression still say I420.
  header(i420).biBitCount = 16;
  EXPECT_EQ(pin_->CheckMediaType(&i420), E_INVALIDARG);
}

TEST_F(ScreenSourceTest, SetMediaTypeTakesFrameRateAndSizeAndRefusesOddBitCounts) {
  CMediaType type = offered(2);
  // 400000 units of 100 ns are 25 frames a second.
  reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)->AvgTimePerFrame = 400000;
  header(type).biWidth = 32;
  header(type).biHeight = 24;
  ASSERT_EQ(pin_->SetMediaType(&type), S_OK);
  // The rectangle keeps the region's corner (100, 100) and takes its size from the type: 132 and
  // 124 here, where the offered 64 x 48 would give 164 and 148.
  EXPECT_EQ(pin_->outputRect().right, 100 + 32);
  EXPECT_EQ(pin_->outputRect().bottom, 100 + 24);

  CMediaType fourBits = offered(1);
  header(fourBits).biBitCount = 4;
  EXPECT_EQ(pin_->SetMediaType(&fourBits), E_INVALIDARG);
}

TEST_F(ScreenSourceTest, BufferSizes) {
  struct Row {
    int position;
    long bytes;
  };
  // 40 + stride x height x 2 + 14; I420 exactly its planes.
  const Row rows[] = {{1, 40 + 256 * 48 * 2 + 14}, {2, 40 + 192 * 48 * 2 + 14}, {5, 40 + 64 * 48 * 2 + 14},
                      {6, 64 * 48 * 3 / 2}};
  // Worked for RGB32: a stride of 64 x 4 = 256 bytes gives 40 + 24576 + 14 = 24630.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    CMediaType type = offered(row.position);
    ASSERT_EQ(pin_->SetMediaType(&type), S_OK);
    IMemAllocator* allocator = memoryAllocator();
    ASSERT_NE(allocator, nullptr);
    // The request is all zeros, so the count and size checked below come from the pin and not from
    // the caller.
    ALLOCATOR_PROPERTIES request = {};
    EXPECT_EQ(pin_->DecideBufferSize(allocator, &request), S_OK);
    ALLOCATOR_PROPERTIES granted = {};
    // Read back from the allocator, since it may settle on other figures than it was asked for.
    allocator->GetProperties(&granted);
    EXPECT_EQ(granted.cBuffers, 1);
    EXPECT_EQ(granted.cbBuffer, row.bytes);
    allocator->Release();
  }
  // A stride of 3 x 21 bytes is padded to 64.
  HRESULT result;
  // Without an output size the stream takes the rectangle's, 21 x 10. A 24-bit row is then 63
  // bytes, padded to 64, and the buffer 40 + 1280 + 14 = 1334 bytes; unpadded rows would give
  // 1314.
  CScreenSource* odd = CScreenSource::create(&result, nullptr, 0, 0, 21, 10);
  CMediaType type;
  ASSERT_EQ(odd->pin()->GetMediaType(2, &type), S_OK);
  ASSERT_EQ(odd->pin()->SetMediaType(&type), S_OK);
  IMemAllocator* allocator = memoryAllocator();
  ALLOCATOR_PROPERTIES request = {};
  EXPECT_EQ(odd->pin()->DecideBufferSize(allocator, &request), S_OK);
  ALLOCATOR_PROPERTIES granted = {};
  allocator->GetProperties(&granted);
  EXPECT_EQ(granted.cbBuffer, 40 + 64 * 10 * 2 + 14);
  allocator->Release();
  // TearDown releases source_ only, so this second source is let go here.
  odd->Release();
}

// Red on the left half, blue on the right, under the recorded rectangle.
class ScreenCaptureTest : public ScreenSourceTest {
 protected:
  // The window covers exactly the recorded rectangle, and its colours meet at screen x 164, which
  // is column 32 of the 64 wide stream.
  void SetUp() override {
    ScreenSourceTest::SetUp();
    bars_ = std::make_unique<fake::BarsWindow>(RECT{100, 100, 228, 196}, std::vector<COLORREF>{RGB(255, 0, 0),
                                                                                              RGB(0, 0, 255)});
  }
  void TearDown() override {
    bars_.reset();
    ScreenSourceTest::TearDown();
  }
  std::unique_ptr<fake::BarsWindow> bars_;
};

TEST_F(ScreenCaptureTest, SmallerOutputShowsTheWholeRectangleStretched) {
  const std::vector<BYTE> frame = capture(1);  // RGB32, bottom-up, 64 x 48
  auto pixel = [&](int x, int y) {
    // Rows are stored from the bottom, so row y counted from the top lies at 47 - y, and each
    // pixel is blue, green, red and a spare byte. Pixel (8, 24) starts at byte (23 x 64 + 8) x 4 =
    // 5920.
    const BYTE* p = frame.data() + (static_cast<size_t>(47 - y) * 64 + x) * 4;
    return RGB(p[2], p[1], p[0]);
  };
  // Stream column 8 shows screen x 116 and column 56 shows 212, on either side of the border at
  // 164. Without stretching, column 56 would be screen x 156, still in the red half.
  EXPECT_EQ(pixel(8, 24), RGB(255, 0, 0));
  EXPECT_EQ(pixel(56, 24), RGB(0, 0, 255));  // cropped, this would be red
  EXPECT_EQ(frame[64 * 48 * 4], 0xEE);       // nothing past the image
}

TEST_F(ScreenCaptureTest, SixteenBitFramesFollowTheirMasks) {
  struct Row {
    int position;
    WORD red;
    WORD blue;
  };
  // Blue has the same five low bits in both layouts; full red is what differs.
  const Row rows[] = {{3, 0xF800, 0x001F}, {4, 0x7C00, 0x001F}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    const std::vector<BYTE> frame = capture(row.position);
    auto pixel = [&](int x, int y) {
      // Two bytes a pixel, the low byte first.
      const BYTE* p = frame.data() + (static_cast<size_t>(47 - y) * 64 + x) * 2;
      return static_cast<WORD>(p[0] | p[1] << 8);
    };
    EXPECT_EQ(pixel(8, 24), row.red);
    EXPECT_EQ(pixel(56, 24), row.blue);
  }
}

TEST_F(ScreenCaptureTest, EightBitFramesIndexTheOfferedPalette) {
  const std::vector<BYTE> frame = capture(5);
  const RGBQUAD* palette = halftonePalette();
  // The colour is compared and not the index, so the test does not depend on where the palette
  // keeps red. The row needs no flipping, as the bars run from top to bottom.
  const RGBQUAD left = palette[frame[24 * 64 + 8]];
  const RGBQUAD right = palette[frame[24 * 64 + 56]];
  EXPECT_EQ(RGB(left.rgbRed, left.rgbGreen, left.rgbBlue), RGB(255, 0, 0));
  EXPECT_EQ(RGB(right.rgbRed, right.rgbGreen, right.rgbBlue), RGB(0, 0, 255));
  EXPECT_EQ(frame[64 * 48], 0xEE);  // no colour table written into the sample
}

TEST_F(ScreenCaptureTest, I420FramesRunFromTheTop) {
  const std::vector<BYTE> frame = capture(6);
  const size_t luma = 64 * 48;
  EXPECT_EQ(frame[24 * 64 + 8], 82);  // red: Y 82, U 90, V 240
  // The U plane starts at 3072 with rows of 32 bytes. Its row 12, column 4 stands for luma rows 24
  // and 25, columns 8 and 9, inside the red half.
  EXPECT_EQ(frame[luma + 12 * 32 + 4], 90);
  // V follows U's 768 bytes, so it starts at 3840.
  EXPECT_EQ(frame[luma + luma / 4 + 12 * 32 + 4], 240);
  EXPECT_EQ(frame[24 * 64 + 56], 41);  // blue
  EXPECT_EQ(frame[luma * 3 / 2], 0xEE);
}

// An odd stream size: chroma for the whole 2 x 2 blocks, luma to the last column and row,
// nothing past the planes.
TEST_F(ScreenCaptureTest, OddSizedI420FramesFillTheirPlanesOnly) {
  // The fixture's source goes before its pointer is overwritten, or its reference would be lost;
  // TearDown then releases the new one.
  source_->Release();
  HRESULT result = E_FAIL;
  source_ = CScreenSource::create(&result, nullptr, 100, 100, 128, 96, SIZE{63, 47});
  ASSERT_EQ(result, S_OK);
  // The old pin belonged to the released source, so the borrowed pointer has to be replaced as
  // well.
  pin_ = source_->pin();
  const std::vector<BYTE> frame = capture(6);
  const size_t luma = 63 * 47;
  // Halves are rounded down: 63 x 47 gives 31 x 23 chroma samples. The planes take 2961 + 2 x 713
  // = 4387 bytes.
  const size_t chroma = 31 * 23;
  EXPECT_EQ(frame[23 * 63 + 8], 82);   // red
  EXPECT_EQ(frame[23 * 63 + 62], 41);  // blue to the last column
  EXPECT_EQ(frame[46 * 63 + 8], 82);   // and the last row
  EXPECT_EQ(frame[luma + 11 * 31 + 4], 90);
  EXPECT_EQ(frame[luma + chroma + 11 * 31 + 4], 240);
  // The last U sample stands for luma columns 60 and 61 in rows 44 and 45; column 62 and row 46
  // have no chroma of their own.
  EXPECT_EQ(frame[luma + chroma - 1], 240);  // blue in the last whole block
  EXPECT_EQ(frame[luma + 2 * chroma - 1], 110);
  for (size_t i = luma + 2 * chroma; i < frame.size(); ++i) ASSERT_EQ(frame[i], 0xEE) << i;
}

}  // namespace
}  // namespace quillora::record
