// The device library's small services under Wine: the DIB-section bitmap, the monitor
// list (the system's and an injected one), the byte arrays of COM clients and the trace.
// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicelib/client/ByteArrayVariant.h"
#include "devicelib/client/CMultimonSupport.h"
#include "devicelib/client/CVkBitmap.h"
#include "devicelib/client/DebugTrace.h"

namespace qm8_hid_library {
namespace {

TEST(CVkBitmap, CreateGivesTheStrideOfItsDepthAndAGreyPalette) {
  struct Case {
    int32_t width, height, bits, stride;
  };
  // Five pixels at 8 bits take 5 bytes, rounded up to 8; at 32 bits they take 20, already a
  // multiple of 4. A depth of 16 is still created, but with a stride of 0.
  for (const Case& c : {Case{5, 2, 8, 8}, Case{5, 2, 32, 20}, Case{5, 2, 16, 0}}) {
    CVkBitmap bitmap;
    ASSERT_EQ(bitmap.Create(c.width, c.height, c.bits), 1) << c.bits;
    EXPECT_EQ(bitmap.GetStride(), c.stride) << c.bits;
    EXPECT_NE(bitmap.GetBits(), nullptr);
    EXPECT_NE(bitmap.GetDC(), nullptr);
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);  // positive: bottom-up
    EXPECT_EQ(bitmap.BitCount(), c.bits);
    // The system's own rows have the same stride for 8 and 32 bits.
    DIBSECTION section{};
    ASSERT_NE(GetObjectW(GetCurrentObject(bitmap.GetDC(), OBJ_BITMAP), sizeof(section), &section), 0);
    if (c.stride) {
      EXPECT_EQ(section.dsBm.bmWidthBytes, c.stride);
    }
  }
  CVkBitmap grey;
  ASSERT_EQ(grey.Create(4, 4, 8), 1);
  const RGBQUAD& entry = grey.GetHeader()->bmiColors[200];
  EXPECT_EQ(entry.rgbRed, 200);
  EXPECT_EQ(entry.rgbGreen, 200);
  EXPECT_EQ(entry.rgbBlue, 200);
  // Index 200 paints as that grey through the DC.
  grey.GetBits()[0] = 200;  // bottom row: y = 3
  // GDI may batch its work, so it is flushed between direct access to the pixel memory and a GDI
  // call that reads it.
  GdiFlush();
  const COLORREF pixel = GetPixel(grey.GetDC(), 0, 3);
  EXPECT_EQ(pixel, RGB(200, 200, 200));
  // The destructor calls Release once more; with every handle already null that second call has
  // nothing to free.
  EXPECT_EQ(grey.Release(), 1);
  EXPECT_EQ(grey.GetBits(), nullptr);
  EXPECT_EQ(grey.GetStride(), 0);
}

TEST(CVkBitmap, ClearRectClearsOnlyTheClippedPixelsAndCopyFromCopiesThem) {
  CVkBitmap bitmap;
  ASSERT_EQ(bitmap.Create(5, 3, 32), 1);
  // Every byte starts as 0xFF, so a cleared pixel differs from an untouched white one.
  std::fill(bitmap.GetBits(), bitmap.GetBits() + bitmap.GetStride() * 3, 0xFF);
  // Clipped to the bitmap this leaves x 0 to 1 and y 0: right and bottom are exclusive, and y
  // counts from the top although the rows lie bottom-up in memory.
  EXPECT_EQ(bitmap.ClearRect(-3, -3, 2, 1), 1);
  GdiFlush();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(GetPixel(bitmap.GetDC(), x, y) == RGB(0, 0, 0), x < 2 && y < 1) << x << "," << y;
  CVkBitmap copy;
  ASSERT_EQ(copy.CopyFrom(bitmap), 1);
  EXPECT_EQ(copy.Width(), 5);
  EXPECT_EQ(copy.BitCount(), 32);
  // 60 bytes are the whole picture: a stride of 20 times 3 rows.
  EXPECT_EQ(std::vector<uint8_t>(copy.GetBits(), copy.GetBits() + 60),
            std::vector<uint8_t>(bitmap.GetBits(), bitmap.GetBits() + 60));
  EXPECT_EQ(bitmap.Clear(), 1);
  // Byte 59 is the last one, so Clear has reached the end of the final row.
  EXPECT_EQ(bitmap.GetBits()[59], 0);
  CVkBitmap empty;
  EXPECT_EQ(copy.CopyFrom(empty), 0);
  EXPECT_EQ(empty.ClearRect(0, 0, 1, 1), 0);
}

// Monitors given by a test: each with its rectangle and whether its information is read.
class GivenMonitors : public CMultimonSupport::IMonitorSource {
 public:
  struct Entry {
    RECT rect;
    bool primary;
    bool readable;
  };
  explicit GivenMonitors(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  std::vector<HMONITOR> Monitors() override {
    std::vector<HMONITOR> list;
    // A handle is the entry's index plus one, so the first monitor does not get a null handle;
    // Info subtracts the one again.
    for (size_t i = 0; i < entries_.size(); ++i) list.push_back(reinterpret_cast<HMONITOR>(i + 1));
    return list;
  }
  bool Info(HMONITOR monitor, MONITORINFOEXW& info) override {
    const Entry& e = entries_[reinterpret_cast<size_t>(monitor) - 1];
    // Stands for a monitor whose information cannot be read; info stays untouched then.
    if (!e.readable) return false;
    info.rcMonitor = e.rect;
    info.rcWork = e.rect;
    info.dwFlags = e.primary ? MONITORINFOF_PRIMARY : 0;
    return true;
  }

 private:
  std::vector<Entry> entries_;
};

TEST(CMultimonSupport, TheTargetIsTheIndexWithinTheListElseThePrimary) {
  // The primary monitor is second, so falling back to it cannot be confused with falling back to
  // index 0. The other one lies to its left and has negative coordinates.
  GivenMonitors two({{{-1920, 0, 0, 1200}, false, true}, {{0, 0, 1920, 1080}, true, true}});
  CMultimonSupport list(two);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetTarget(), -1);
  EXPECT_EQ(list.GetPrimaryOrFirst(), 1);
  list.SetTarget(0);
  EXPECT_EQ(list.GetTarget(), 0);
  list.SetTarget(7);
  // 7 is outside the list of two, so the target becomes the primary at index 1.
  EXPECT_EQ(list.GetTarget(), 1);
  EXPECT_EQ(list.GetSize(0).cx, 1920);
  EXPECT_EQ(list.GetSize(0).cy, 1200);
  // The left edge comes from the first monitor, the right edge from the second, and the bottom is
  // the larger of 1200 and 1080.
  const RECT all = list.Union();
  EXPECT_EQ(all.left, -1920);
  EXPECT_EQ(all.right, 1920);
  EXPECT_EQ(all.bottom, 1200);
  // Index 2 is one past the end and gives an empty size.
  EXPECT_EQ(list.GetSize(2).cx, 0);

  // Every monitor failing its information: an empty list.
  GivenMonitors failing({{{0, 0, 1920, 1080}, true, false}, {{1920, 0, 3840, 1080}, false, false}});
  CMultimonSupport none(failing);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(none.GetSize(0).cx, 0);
  EXPECT_EQ(none.GetSize(0).cy, 0);
  const RECT nothing = none.GetRect(0);
  EXPECT_TRUE(IsRectEmpty(&nothing) != FALSE);
  // With no monitor to fall back to, the target still ends as 0 and not as the -1 of a list whose
  // target was never set.
  none.SetTarget(3);
  EXPECT_EQ(none.GetTarget(), 0);

  // Under Xvfb: one primary monitor of the screen's size.
  CMultimonSupport system;
  ASSERT_EQ(system.Count(), 1);
  system.SetTarget(7);
  EXPECT_EQ(system.GetTarget(), 0);
  EXPECT_EQ(system.GetSize(0).cx, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(system.GetSize(0).cy, GetSystemMetrics(SM_CYSCREEN));
}

TEST(ByteArrayVariant, BytesRoundTripAndAnEmptyArrayGivesNone) {
  // The zero in the middle shows that the length comes from the array and not from a terminator.
  const uint8_t bytes[] = {0x01, 0xAB, 0x00, 0xFF};
  VARIANT v;
  ASSERT_EQ(ByteArrayToVariant(bytes, sizeof(bytes), &v), 1);
  EXPECT_EQ(v.vt, VT_ARRAY | VT_UI1);
  // Starts at -1 so that a failed call cannot pass for a lower bound of 0.
  LONG lower = -1;
  SafeArrayGetLBound(v.parray, 1, &lower);
  EXPECT_EQ(lower, 0);
  uint8_t* back = nullptr;
  uint32_t length = 0;
  ASSERT_EQ(VariantToByteArray(&v, &back, &length), 1);
  EXPECT_EQ(std::vector<uint8_t>(back, back + length), std::vector<uint8_t>(bytes, bytes + sizeof(bytes)));
  // The bytes read back are a new[] array that belongs to the caller, apart from the VARIANT's own
  // array.
  delete[] back;
  VariantClear(&v);

  ASSERT_EQ(ByteArrayToVariant(nullptr, 0, &v), 1);
  EXPECT_EQ(VariantToByteArray(&v, &back, &length), 0);
  // The pointer still held the address freed above, so null here proves that the failing call
  // resets it.
  EXPECT_EQ(back, nullptr);
  VariantClear(&v);

  // Not a byte array.
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 5;
  EXPECT_EQ(VariantToByteArray(&number, &back, &length), 0);
  VARIANT words;
  VariantInit(&words);
  // The array flag alone is not enough: elements of four bytes are refused as well.
  words.vt = VT_ARRAY | VT_I4;
  words.parray = SafeArrayCreateVector(VT_I4, 0, 2);
  EXPECT_EQ(VariantToByteArray(&words, &back, &length), 0);
  VariantClear(&words);
}

TEST(DebugTrace, ANullFormatAndALongTextAreHarmless) {
  DebugTrace(nullptr);
  const std::wstring longText(3000, L'x');
  // 3000 characters exceed the 1024 of the buffer, which takes the path where formatting fails and
  // the text is cut.
  DebugTrace(L"%ls", longText.c_str());
  DebugTrace(L"Error: %d\r\n", 5);
}

}  // namespace
}  // namespace qm8_hid_library
