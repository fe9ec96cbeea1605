// Record throughput of a note: every pen's stored object, the unrecognised stroke, the
// page and the document record, each parsed and written for a page of 1,000 records,
// beside a memcpy of the same bytes. Every row counts the record bytes it handles
// (bytes_per_second), so a row reads against its memcpy row directly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/BinHead.h"
#include "platform/BytesWriter.h"
#include "platform/RecordKind.h"
#include "platform/document/QuilloraDocument.h"
#include "platform/document/QuilloraPage.h"
#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"
#include "platform/stroke/pens/unknown/QuilloraUnknownStroke.h"
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraObject;

constexpr int kObjects = 1000;
constexpr int kPoints = 50;

// One kind of record: its records for a page, how a record is parsed and how the parsed
// thing writes its record again (made by parseToWrite when parse leaves out what is
// written).
struct RecordKindCase {
  std::string name;
  std::vector<Bytes> records;
  std::function<Ptr<JObject>(const Bytes&)> parse;
  std::function<Bytes(JObject*)> write;
  std::function<Ptr<JObject>(const Bytes&)> parseToWrite;
};

// Point i of object n: wavy lines spread over the page, two runs of 25 points each.
struct Wave {
  int32_t flag;
  float x, y, width;
  uint8_t opacity;
};
Wave waveAt(int n, int i) {
  const float t = static_cast<float>(i);
  return Wave{i % 25 == 24 ? 1 : 0, static_cast<float>(n % 25) * 75.0f + 1.4f * t,
              static_cast<float>(n / 25) * 26.0f + 8.0f * std::sin(t * 0.3f), 2.0f + std::sin(t * 0.1f),
              static_cast<uint8_t>(40 + i)};
}

// A pen's case: newObject() makes an empty object, pointOf(wave) its point.
template <class Object, class NewObject, class PointOf>
RecordKindCase penCase(const char* name, NewObject newObject, PointOf pointOf) {
  RecordKindCase c;
  c.name = name;
  for (int n = 0; n < kObjects; ++n) {
    Ptr<Object> o = newObject();
    o->setId(1000 + n);
    for (int i = 0; i < kPoints; ++i) o->addPoint(pointOf(waveAt(n, i)));
    o->addErasePoint(document::QuilloraWidthPoint{0, 3.0f, 4.0f, 12.0f});
    o->addErasePoint(document::QuilloraWidthPoint{1, 9.0f, 7.0f, 12.0f});
    c.records.push_back(o->toBin());
  }
  c.parse = [](const Bytes& record) -> Ptr<JObject> {
    return Object::fromBytes(static_cast<uint16_t>(record.data()[0] << 8 | record.data()[1]), record);
  };
  c.write = [](JObject* o) { return static_cast<QuilloraObject*>(o)->toBin(); };
  return c;
}

document::QuilloraPoint plain(const Wave& w) { return document::QuilloraPoint{w.flag, w.x, w.y}; }
document::QuilloraWidthPoint widthPoint(const Wave& w) { return document::QuilloraWidthPoint{w.flag, w.x, w.y, w.width}; }

constexpr int64_t kFirstObjectId = 0x0000123400000000LL;

// The objects a page record names, for the pages the write row writes.
class ObjectPool : public document::QuilloraObject::IResourcePool {
 public:
  ObjectPool() {
    for (int i = 0; i < kObjects; ++i) {
      Ptr<QuilloraObject> o = new StrokeDrawNormal::MyObject(0, 3.0f, 0xFF203040, 0);
      o->setId(kFirstObjectId + i);
      objects_.push_back(o);
    }
  }
  Ptr<QuilloraObject> ResourcePool_GetObject(int64_t id) override {
    const int64_t i = id - kFirstObjectId;
    return i >= 0 && i < kObjects ? objects_[static_cast<size_t>(i)] : nullptr;
  }
  Ptr<document::QuilloraResource> ResourcePool_GetResource(int64_t) override { return nullptr; }

 private:
  std::vector<Ptr<QuilloraObject>> objects_;
};

// A page of kObjects ids, and a document of as many pages. The page parse row resolves
// no ids (no pool), which leaves the record's own cost; the pages its write row writes
// hold their objects.
Bytes pageRecord(int64_t id) {
  Bytes record(document::QuilloraPage::kRecordFixedSize + 8 * kObjects);
  BytesWriter w(record);
  putHeadAndId(w, 0, recordkind::kPage, id);
  w.putFloat(8, 1920.0f);
  w.putFloat(12, 1080.0f);
  w.putInt32(16, kObjects);
  for (int i = 0; i < kObjects; ++i) w.putInt64(w.position(), kFirstObjectId + i);
  return record;
}

Bytes documentRecord(int64_t id) {
  Bytes record(document::QuilloraDocument::kRecordFixedSize + 8 * kObjects);
  BytesWriter w(record);
  putHeadAndId(w, 0, recordkind::kDocument, id);
  w.putInt64(8, 0);
  for (int i = 0; i < 5; ++i) w.putFloat(16 + 4 * i, static_cast<float>(i));
  w.putInt32(36, kObjects);
  for (int i = 0; i < kObjects; ++i) w.putInt64(w.position(), 0x0000567800000000LL + i);
  return record;
}

std::vector<RecordKindCase> cases() {
  std::vector<RecordKindCase> all;
  all.push_back(penCase<StrokeDrawNormal::MyObject>(
      "normal", [] { return new StrokeDrawNormal::MyObject(0, 3.0f, 0xFF203040, 0); }, plain));
  all.push_back(penCase<StrokeDrawMarkerPen::MyObject>(
      "marker", [] { return new StrokeDrawMarkerPen::MyObject(0, 0x80F0E020, 0); }, widthPoint));
  all.push_back(penCase<StrokeDrawOutlinePen::MyObject>(
      "outline", [] { return new StrokeDrawOutlinePen::MyObject(0, 0xFF000000, 0xFFFFFFFF, 1.5f, 0); }, widthPoint));
  all.push_back(penCase<StrokeDrawWatercolorBrush::MyObject>(
      "watercolour", [] { return new StrokeDrawWatercolorBrush::MyObject(0, 0xFF3060C0, 0); }, widthPoint));
  all.push_back(penCase<StrokeDrawAirbrush::MyObject>(
      "airbrush", [] { return new StrokeDrawAirbrush::MyObject(0, 6.0f, 0xFF3060C0, 0); },
      [](const Wave& w) { return document::QuilloraOpacityPoint{w.flag, w.x, w.y, w.opacity}; }));
  const auto grainPoint = [](const Wave& w) {
    return document::QuilloraWidthOpacityPoint{w.flag, w.x, w.y, w.width, w.opacity};
  };
  all.push_back(penCase<StrokeDrawChalk::MyObject>(
      "chalk", [] { return new StrokeDrawChalk::MyObject(0, 0xFFE0E0E0, 0); }, grainPoint));
  all.push_back(penCase<StrokeDrawCrayon::MyObject>(
      "crayon", [] { return new StrokeDrawCrayon::MyObject(0, 0xFFC02020, 0); }, grainPoint));

  // The unrecognised stroke: the marker's records (a width per point in 12-byte points)
  // under a kind no pen reads.
  RecordKindCase unknown = penCase<StrokeDrawMarkerPen::MyObject>(
      "unrecognised", [] { return new StrokeDrawMarkerPen::MyObject(0, 0x80F0E020, 0); }, widthPoint);
  for (Bytes& record : unknown.records) {
    record.data()[0] = 0x2F;
    record.data()[1] = 0xF0;
  }
  unknown.parse = [](const Bytes& record) -> Ptr<JObject> {
    return QuilloraUnknownStroke::fromBytes(0x2FF0, record);
  };
  all.push_back(std::move(unknown));

  RecordKindCase page;
  page.name = "page";
  for (int n = 0; n < kObjects; ++n) page.records.push_back(pageRecord(n + 1));
  page.parse = [](const Bytes& record) -> Ptr<JObject> {
    return document::QuilloraPage::fromBytes(record.data(), record.size(), nullptr);
  };
  page.write = [](JObject* o) { return static_cast<document::QuilloraPage*>(o)->toBin(); };
  page.parseToWrite = [](const Bytes& record) -> Ptr<JObject> {
    static ObjectPool pool;
    return document::QuilloraPage::fromBytes(record.data(), record.size(), &pool);
  };
  all.push_back(std::move(page));

  RecordKindCase doc;
  doc.name = "document";
  for (int n = 0; n < kObjects; ++n) doc.records.push_back(documentRecord(n + 1));
  doc.parse = [](const Bytes& record) -> Ptr<JObject> {
    return document::QuilloraDocument::fromBytes(record.data(), record.size());
  };
  doc.write = [](JObject* o) { return static_cast<document::QuilloraDocument*>(o)->toBin(); };
  all.push_back(std::move(doc));
  return all;
}

int64_t totalBytes(const std::vector<Bytes>& records) {
  int64_t total = 0;
  for (const Bytes& r : records) total += r.size();
  return total;
}

void parseRow(benchmark::State& state, const RecordKindCase& c) {
  for (auto _ : state) {
    for (const Bytes& record : c.records) {
      Ptr<JObject> o = c.parse(record);
      benchmark::DoNotOptimize(o.get());
    }
  }
  state.SetBytesProcessed(state.iterations() * totalBytes(c.records));
}

void writeRow(benchmark::State& state, const RecordKindCase& c) {
  std::vector<Ptr<JObject>> parsed;
  for (const Bytes& record : c.records) parsed.push_back(c.parseToWrite ? c.parseToWrite(record) : c.parse(record));
  for (const Ptr<JObject>& o : parsed) {
    if (!o) {
      state.SkipWithError("a record did not parse");
      return;
    }
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const Ptr<JObject>& o : parsed) {
      const Bytes record = c.write(o.get());
      benchmark::DoNotOptimize(record.data());
      bytes += record.size();
    }
  }
  state.SetBytesProcessed(bytes);
}

// The same bytes copied into buffers of their own, allocated before: the floor a parse
// or write of them is measured against.
void memcpyRow(benchmark::State& state, const RecordKindCase& c) {
  std::vector<Bytes> copies;
  for (const Bytes& record : c.records) copies.emplace_back(record.size());
  for (auto _ : state) {
    for (size_t i = 0; i < c.records.size(); ++i) {
      std::memcpy(copies[i].data(), c.records[i].data(), static_cast<size_t>(c.records[i].size()));
      benchmark::DoNotOptimize(copies[i].data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * totalBytes(c.records));
}

const bool registered = [] {
  static const std::vector<RecordKindCase> all = cases();
  for (const RecordKindCase& c : all) {
    using Row = void (*)(benchmark::State&, const RecordKindCase&);
    const std::pair<const char*, Row> rows[] = {{"BM_Parse/", parseRow}, {"BM_Write/", writeRow}, {"BM_Memcpy/", memcpyRow}};
    for (const auto& row : rows) {
      const Row run = row.second;
      benchmark::RegisterBenchmark((row.first + c.name).c_str(), [&c, run](benchmark::State& s) { run(s, c); })
          ->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace
}  // namespace stroke
}  // namespace quillora
