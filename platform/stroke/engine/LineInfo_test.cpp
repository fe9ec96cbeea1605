// Line styles: every byte form the tool bar writes, read back and written again, the forms
// that are refused, and the fields each kind gives a tool.
#include "platform/stroke/engine/LineInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/stroke/engine/StrokeTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::TraceLog;

Bytes bytesOf(const std::vector<uint8_t>& v) { return Bytes(v.data(), static_cast<int32_t>(v.size())); }

std::vector<uint8_t> vectorOf(const Bytes& b) { return std::vector<uint8_t>(b.data(), b.data() + b.size()); }

// Each row is parsed, its trace compared, and then the class and fields of the result checked.
// Rows marked roundTrip are also written again and compared byte for byte.
TEST(LineInfoBytes, EachKindReadsAndWritesItsFieldsAndBadFormsAreRefused) {
  enum Made { kNone, kEraserMade, kSolidMade, kVolatileMade, kFogMade, kTwoColourMade };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Made made;
    float width;
    uint32_t colour;
    // Holds the duration, the flow or the second colour, depending on the kind, and 0 where the
    // kind has no third word.
    uint32_t third;
    const char* trace;  // null: no trace
    // False for the refused rows and for the one with a trailing byte: its 10 bytes read as a
    // solid style, which writes only 9.
    bool roundTrip;
  };
  // Widths are big-endian floats and the other words big-endian integers: 41 C0 00 00 is 24.0, and
  // 00 00 05 DC is 0x05DC = 1500.
  const Case kCases[] = {
      {"eraser 24", {0x00, 0x41, 0xC0, 0x00, 0x00}, kEraserMade, 24.0f, 0, 0, nullptr, true},
      {"solid 4, FF112233", {0x01, 0x40, 0x80, 0x00, 0x00, 0xFF, 0x11, 0x22, 0x33}, kSolidMade, 4.0f, 0xFF112233, 0,
       nullptr, true},
      {"volatile 0.5, pink, 1500 ms",
       {0x02, 0x3F, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x7F, 0xFF, 0x00, 0x00, 0x05, 0xDC},
       kVolatileMade, 0.5f, 0xFFFF7FFF, 1500, nullptr, true},
      {"fog 2, flow 128", {0x03, 0x40, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, kFogMade, 2.0f,
       0x80000000, 128, nullptr, true},
      {"two colours", {0x04, 0x3F, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, kTwoColourMade,
       1.0f, 0xFF0000FF, 0xFFFFFF00, nullptr, true},
      {"a third word of all bits", {0x02, 0x00, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, kVolatileMade,
       0.0f, 0, 0xFFFFFFFF, nullptr, true},
      {"longer than its kind", {0x01, 0x3F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xAA}, kSolidMade, 1.0f, 1, 0,
       nullptr, false},
      {"empty", {}, kNone, 0, 0, 0, nullptr, false},
      {"kind 5", {0x05, 0x40, 0x80, 0x00, 0x00, 0xFF, 0x11, 0x22, 0x33}, kNone, 0, 0, 0, "E LineInfo: unknown bytes",
       false},
      {"kind 255", {0xFF}, kNone, 0, 0, 0, "E LineInfo: unknown bytes", false},
      {"eraser cut short", {0x00, 0x41, 0xC0, 0x00}, kNone, 0, 0, 0, "E LineInfo: short bytes", false},
      {"solid without its colour", {0x01, 0x40, 0x80, 0x00, 0x00}, kNone, 0, 0, 0, "E LineInfo: short bytes", false},
      {"two colours without the last byte", {0x04, 0x3F, 0x80, 0, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, kNone, 0, 0, 0,
       "E LineInfo: short bytes", false},
      {"a kind byte alone", {0x03}, kNone, 0, 0, 0, "E LineInfo: short bytes", false},
  };
  TraceLog trace;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<LineInfo> info = LineInfo::fromBytes(bytesOf(c.bytes));
    // Taken straight after parsing, so that a row is compared with its own traces and not with
    // those of a later step.
    const std::vector<std::string> traces = trace.take();
    EXPECT_EQ(traces, c.trace ? std::vector<std::string>{c.trace} : std::vector<std::string>{});
    if (c.made == kNone) {
      EXPECT_FALSE(info);
      continue;
    }
    // ASSERT rather than EXPECT, since info is dereferenced next; a failure here ends the test and
    // the remaining rows do not run.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->width(), c.width);
    Bytes written;
    // The bytes are written from the row's expected values, not from the parsed object, so toBytes
    // is tested apart from the field checks in each case.
    switch (c.made) {
      case kEraserMade:
        ASSERT_TRUE(dynamic_cast<EraserLineInfo*>(info.get()));
        written = EraserLineInfo::toBytes(c.width);
        break;
      case kSolidMade: {
        auto* solid = dynamic_cast<SolidLineInfo*>(info.get());
        ASSERT_TRUE(solid);
        // The cast alone would also pass for the volatile, fog and two-colour styles, which derive
        // from SolidLineInfo; typeid pins the exact class.
        EXPECT_EQ(typeid(*solid), typeid(SolidLineInfo));
        EXPECT_EQ(solid->colour(), c.colour);
        written = SolidLineInfo::toBytes(c.width, c.colour);
        break;
      }
      case kVolatileMade: {
        auto* style = dynamic_cast<VolatileSolidLineInfo*>(info.get());
        ASSERT_TRUE(style);
        EXPECT_EQ(style->colour(), c.colour);
        EXPECT_EQ(style->third(), c.third);
        written = VolatileSolidLineInfo::toBytes(c.width, c.colour, c.third);
        break;
      }
      case kFogMade: {
        auto* style = dynamic_cast<FogLineInfo*>(info.get());
        ASSERT_TRUE(style);
        EXPECT_EQ(style->colour(), c.colour);
        EXPECT_EQ(style->flow(), static_cast<int32_t>(c.third));
        written = FogLineInfo::toBytes(c.width, c.colour, c.third);
        break;
      }
      case kTwoColourMade: {
        auto* style = dynamic_cast<TwoColorSolidLineInfo*>(info.get());
        ASSERT_TRUE(style);
        EXPECT_EQ(style->colour(), c.colour);
        EXPECT_EQ(style->secondColour(), c.third);
        written = TwoColorSolidLineInfo::toBytes(c.width, c.colour, c.third);
        break;
      }
      // Not reached, since such rows have already continued; it is listed so that the switch names
      // every Made value.
      case kNone: break;
    }
    if (c.roundTrip) {
      EXPECT_EQ(vectorOf(written), c.bytes);
    }
  }
}

// A tool reads only the fields its style has: an eraser's style has no colour, a solid
// one no second colour, flow or duration. Reading them anyway would read past the object.
TEST(LineInfoFields, AToolGetsTheFieldsItNeedsOrNoneWithATrace) {
  // One style of each kind, in the order of the kind bytes 0 to 4. The given arrays and the
  // indexes 2 and 3 at the end of the test rely on this order.
  const Ptr<LineInfo> styles[] = {
      new EraserLineInfo(24.0f),
      new SolidLineInfo(4.0f, 0xFF000000),
      new VolatileSolidLineInfo(0.5f, 0xFF7FFFFF, 1500),
      new FogLineInfo(8.0f, 0xFF00FF00, 200),
      new TwoColorSolidLineInfo(3.0f, 0xFF000000, 0xFFFFFFFF),
  };
  struct Need {
    // Also the tail of the expected trace: "flow" gives "E Normal: line style without flow".
    const char* lacking;
    // The accessors return different pointer types; a lambda without captures reduces each to a
    // yes or no behind one function pointer type.
    bool (*has)(const LineInfo*);
    bool given[5];  // by style, in the order above
  };
  // Colour is the only need met by several styles, because four of the five are SolidLineInfo or
  // derive from it. The other needs are each met by a single class.
  const Need kNeeds[] = {
      {"colour", [](const LineInfo* i) { return LineInfo::withColour(i, "Normal") != nullptr; },
       {false, true, true, true, true}},
      {"second colour", [](const LineInfo* i) { return LineInfo::withSecondColour(i, "Normal") != nullptr; },
       {false, false, false, false, true}},
      {"flow", [](const LineInfo* i) { return LineInfo::withFlow(i, "Normal") != nullptr; },
       {false, false, false, true, false}},
      {"duration", [](const LineInfo* i) { return LineInfo::withDuration(i, "Normal") != nullptr; },
       {false, false, true, false, false}},
  };
  TraceLog trace;
  for (const Need& need : kNeeds) {
    for (int s = 0; s < 5; ++s) {
      SCOPED_TRACE(std::string(need.lacking) + " of style " + std::to_string(s));
      // A need that is not met must give null and exactly one error; one that is met must leave no
      // trace at all.
      EXPECT_EQ(need.has(styles[s].get()), need.given[s]);
      const std::vector<std::string> traces = trace.take();
      if (need.given[s]) {
        EXPECT_TRUE(traces.empty());
      } else {
        EXPECT_EQ(traces, std::vector<std::string>{std::string("E Normal: line style without ") + need.lacking});
      }
    }
    EXPECT_FALSE(need.has(nullptr));
    EXPECT_TRUE(trace.take().empty()) << "no style is no error (the select tool has none)";
  }
  // The pointer returned is the style itself seen as its derived type, so the third words given
  // above, 1500 and 200, come back unchanged.
  EXPECT_EQ(LineInfo::withDuration(styles[2].get(), "Indicator")->duration(), 1500);
  EXPECT_EQ(LineInfo::withFlow(styles[3].get(), "Airbrush")->flow(), 200);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
