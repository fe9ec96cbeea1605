// Helpers of the tests of the airbrush, the outline pen and the watercolour brush: their
// records written field by field, and the reader's refusals checked the same way for
// each. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/PenTestSupport.h"

namespace quillora {
namespace stroke {
namespace testsupport {

// A count, then the points in groups of up to 8, each group's flag byte first;
// fields(record, point) writes one point's fields.
template <class Point, class Fields>
void putPointGroups(RecordBytes& r, const std::vector<Point>& points, Fields fields) {
  r.u32(static_cast<uint32_t>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) {
    if (i % 8 == 0) {
      uint8_t flags = 0;
      for (size_t k = i; k < points.size() && k < i + 8; ++k) flags |= points[k].flag ? 0x80 >> (k - i) : 0;
      r.u8(flags);
    }
    fields(r, points[i]);
  }
}

inline void putErasePoints(RecordBytes& r, const std::vector<document::QuilloraWidthPoint>& path) {
  putPointGroups(r, path, [](RecordBytes& out, const document::QuilloraWidthPoint& p) {
    out.f32(p.x).f32(p.y).f32(p.width);
  });
}

// What the reader of a pen makes of a record.
struct RecordCase {
  const char* what;
  uint16_t head;
  ByteVector record;
  bool accepted;
  const char* trace;  // a text the refusal's one trace holds; null: no trace
};

// Runs the cases through read (a pen's fromBytes); the refusals trace once under the
// pen's category. An accepted record writes back as written.
template <class Read>
void expectRecordCases(Read read, const char* category, const std::vector<RecordCase>& cases,
                       const ByteVector& written) {
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.what);
    TraceLog trace;
    Ptr<document::QuilloraObject> object = read(c.head, toBytes(c.record));
    EXPECT_EQ(object != nullptr, c.accepted);
    const std::vector<std::string> lines = trace.take();
    if (c.trace) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].find(c.trace), std::string::npos) << lines[0];
      EXPECT_EQ(lines[0].rfind(std::string("E ") + category + ": ", 0), 0u) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty());
    }
    if (object) {
      EXPECT_EQ(bytesOf(object->toBin()), written);
    }
  }
}

// A record cut short anywhere before its closing byte (which is not read) is refused
// with one trace.
template <class Read>
void expectEveryCutRefused(Read read, uint16_t head, const ByteVector& good) {
  for (size_t n = 0; n + 1 < good.size(); ++n) {
    SCOPED_TRACE(n);
    TraceLog trace;
    const ByteVector cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(read(head, toBytes(cut)), nullptr);
    EXPECT_EQ(trace.take().size(), 1u);
  }
}

}  // namespace testsupport
}  // namespace stroke
}  // namespace quillora
