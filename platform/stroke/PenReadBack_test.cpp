// What a user saw while drawing is what the note shows later: a stroke of each pen is
// drawn on the real worker (two contacts, one sample of each run repeated, a slow and a
// fast part), committed through the archive into the memory store, and the record the
// store got, read back through the pen readers, draws the very pixels the live stroke
// left on the view's ink layer.
#include <gtest/gtest.h>

#include <string>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/bitmap/DrawBitmapCache.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::bytesOf;
using testsupport::PenRig;
using testsupport::toBytes;

constexpr int kWidth = 200;
constexpr int kHeight = 120;

// The pixels where two bitmaps differ, and the first of them.
std::string differences(const bitmap::wBitmap32& a, const bitmap::wBitmap32& b) {
  int count = 0;
  std::string first;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.row(y)[x] == b.row(y)[x]) continue;
      if (count++ == 0) {
        char text[80];
        std::snprintf(text, sizeof text, " first at (%d, %d): %08X live, %08X read back", x, y, a.row(y)[x],
                      b.row(y)[x]);
        first = text;
      }
    }
  }
  return std::to_string(count) + " pixels differ" + first;
}

TEST(PenReadBack, ARecordReadBackDrawsThePixelsOfTheLiveStroke) {
  struct Case {
    const char* what;
    Bytes toolId;
    Bytes style;
    uint16_t kind;
    float size;  // of every sample: -1 a mouse, above 0 a touch
  };
  const Case kCases[] = {
      {"airbrush", StrokeDrawAirbrush::toolBytes(), FogLineInfo::toBytes(6.0f, 0xFF2050C0, 160), 0x206, -1.0f},
      {"airbrush, wide and at full flow", StrokeDrawAirbrush::toolBytes(),
       FogLineInfo::toBytes(18.0f, 0xFFC02020, 255), 0x206, -1.0f},
      {"outline pen", StrokeDrawOutlinePen::toolBytes(), TwoColorSolidLineInfo::toBytes(8.0f, 0xFF202020, 0xFFE0C000),
       0x208, -1.0f},
      {"outline pen, thin", StrokeDrawOutlinePen::toolBytes(),
       TwoColorSolidLineInfo::toBytes(1.0f, 0xFF0000FF, 0xFF00FF00), 0x208, -1.0f},
      {"watercolour brush", StrokeDrawWatercolorBrush::toolBytes(), SolidLineInfo::toBytes(6.0f, 0xFF2080C0),
       0x209, -1.0f},
      {"watercolour brush, a touch", StrokeDrawWatercolorBrush::toolBytes(), SolidLineInfo::toBytes(3.0f, 0xFFA02060),
       0x209, 4.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    PenRig rig(kWidth, kHeight);
    ASSERT_TRUE(rig.note.attach());
    Ptr<Stroke> stroke = rig.penStroke<Stroke>(c.toolId, c.style);
    ASSERT_TRUE(stroke);
    const uint32_t t = rig.clock.now();
    stroke->down(1, 20, 30, c.size, t);
    stroke->down(2, 20, 90, c.size, t);
    for (int i = 1; i <= 30; ++i) {
      // Slow for the first half, then fast; every fifth sample repeated.
      const float x = 20.0f + (i <= 15 ? 3.0f * i : 45.0f + 9.0f * (i - 15));
      const float wave = static_cast<float>(i % 6) * 4.0f;
      const uint32_t tick = t + static_cast<uint32_t>(i) * 8;
      for (int again = 0; again < (i % 5 == 0 ? 2 : 1); ++again) {
        stroke->move(1, x, 30.0f + wave, c.size, tick);
        stroke->move(2, x, 90.0f - wave, c.size, tick);
      }
    }
    stroke->up(1, 190, 40, c.size, t + 260);
    stroke->up(2, 190, 80, c.size, t + 262);
    ASSERT_TRUE(rig.release(*stroke, 2));

    const std::vector<testsupport::ByteVector> records = rig.note.store->receivedOf(c.kind);
    ASSERT_EQ(records.size(), 1u);
    const Bytes record = toBytes(records[0]);
    Ptr<document::QuilloraObject> read =
        document::PenRecordReaders::read(static_cast<uint16_t>(record.data()[0] << 8 | record.data()[1]), record);
    ASSERT_TRUE(read);
    EXPECT_EQ(bytesOf(read->toBin()), records[0]);

    Ptr<bitmap::wBitmap32> drawn = bitmap::testsupport::filledBitmap32(kWidth, kHeight, 0);
    bitmap::DrawBitmapCache cache;
    IRect area(0, 0, kWidth, kHeight);
    read->Draw(drawn.get(), -1, Matrix23(), area, &cache);
    const bitmap::wBitmap32& live = *rig.view.ink();
    EXPECT_NE(bitmap::testsupport::checksum(live),
              bitmap::testsupport::checksum(*bitmap::testsupport::filledBitmap32(kWidth, kHeight, 0)))
        << "the live stroke drew";
    EXPECT_EQ(bitmap::testsupport::checksum(live), bitmap::testsupport::checksum(*drawn)) << differences(live, *drawn);
  }
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
