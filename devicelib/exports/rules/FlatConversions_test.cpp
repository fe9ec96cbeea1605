// What the plain interface makes of the sensor's records: touch contacts and their
// flags, screen coordinates, image lines, the preview picture and its camera, range
// arrays, gesture and version records, and the caller's table as a copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devicelib/exports/rules/LineAssembler.h"
#include "devicelib/exports/rules/PreviewAssembler.h"
#include "devicelib/exports/rules/PreviewCamera.h"
#include "devicelib/exports/rules/Qm80CallbackSink.h"
#include "devicelib/exports/rules/TouchTracker.h"

namespace qm8_hid_library {
namespace {

struct Point {
  uint16_t x, y, width, height, status;
};

std::vector<uint8_t> Points(const std::vector<Point>& points) {
  std::vector<uint8_t> bytes;
  for (const Point& p : points)
    for (uint16_t v : {p.x, p.y, p.width, p.height, p.status}) {
      bytes.push_back(static_cast<uint8_t>(v));
      bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
  return bytes;
}

const ScreenArea kSecondMonitor{1920, 0, 1920, 1080};

TEST(TouchTracker, TheFirstContactTakesTheLargestStatusOfTheOthers) {
  TouchTracker tracker;
  std::vector<Qm80TouchPoint> out;
  const auto five = Points({{100, 100, 10, 10, 0},
                            {200, 200, 10, 10, 0},
                            {300, 300, 10, 10, 0},
                            {16384, 16384, 16384, 16384, 2},
                            {500, 500, 10, 10, 0}});
  ASSERT_TRUE(tracker.Update(five.data(), 5, true, kSecondMonitor, out));
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].Flag, tfDown);
  EXPECT_EQ(out[3].Flag, tfDown);
  EXPECT_EQ(out[1].Flag, tfUp);
  EXPECT_EQ(out[4].Flag, tfUp);
  EXPECT_EQ(out[3].X, 2880);
  EXPECT_EQ(out[3].Y, 540);
  EXPECT_EQ(out[3].Width, 960);
  EXPECT_EQ(out[3].Height, 540);
}

TEST(TouchTracker, ContactsGoDownMoveAndComeUpAtTheirLastPosition) {
  TouchTracker tracker;
  std::vector<Qm80TouchPoint> out;
  struct Step {
    uint16_t x, status;
    bool changed;
    int32_t flag, reportedX;
  };
  // Contact 1 of two; contact 0 follows it.
  const Step steps[] = {
      {1000, 2, true, tfDown, 1000}, {1200, 2, true, tfMove, 1200}, {5000, 0, true, tfUp, 1200},
      {5000, 0, false, tfUp, 5000},  {7000, 3, false, tfUp, 7000},   {7000, 3, true, tfMove, 7000},
  };
  for (const Step& step : steps) {
    const auto two = Points({{0, 0, 0, 0, 0}, {step.x, 10, 5, 5, step.status}});
    EXPECT_EQ(tracker.Update(two.data(), 2, false, ScreenArea{}, out), step.changed) << step.x;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].Flag, step.flag) << step.x;
    EXPECT_EQ(out[1].X, step.reportedX) << step.x;
  }
}

TEST(TouchTracker, ASinglePointNeverReportsAChange) {
  TouchTracker tracker;
  std::vector<Qm80TouchPoint> out;
  for (uint16_t status : {2, 2, 0, 1}) {
    const auto one = Points({{100, 100, 1, 1, status}});
    EXPECT_FALSE(tracker.Update(one.data(), 1, true, kSecondMonitor, out));
  }
}

TEST(ScreenArea, DeviceUnitsTruncateOntoTheMonitor) {
  EXPECT_EQ(ScreenX(0x7FFF, kSecondMonitor), 1920 + 1919);
  EXPECT_EQ(ScreenY(0x7FFF, kSecondMonitor), 1079);
  EXPECT_EQ(ScreenWidth(0xFFFF, ScreenArea{0, 0, 1 << 20, 0}), 0xFFFF * 32);  // no overflow
}

TEST(LineAssembler, ALineComesOnceAfterItsLastChunk) {
  LineAssembler line;
  std::vector<uint8_t> data(1024);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  EXPECT_EQ(line.Add(1024, 0, data.data(), 400), nullptr);
  EXPECT_EQ(line.Add(1024, 400, data.data() + 400, 400), nullptr);
  const uint8_t* whole = line.Add(1024, 800, data.data() + 800, 224);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(std::memcmp(whole, data.data(), 1024), 0);
}

TEST(LineAssembler, BadChunksAndStaleBytesGiveNoLine) {
  std::vector<uint8_t> data(4096, 1);
  struct Case {
    uint16_t line, offset, length;
  };
  // Nothing, a line of 0 or more than 2048 bytes, a chunk past the line's end.
  const Case ignored[] = {{100, 0, 0}, {0, 0, 10}, {2049, 0, 2049}, {100, 50, 60}, {100, 0xFFFF, 2}};
  for (const Case& c : ignored) {
    LineAssembler line;
    EXPECT_EQ(line.Add(c.line, c.offset, data.data(), c.length), nullptr) << c.line << " " << c.offset;
  }
  LineAssembler line;
  EXPECT_NE(line.Add(2048, 0, data.data(), 2048), nullptr);
  // The next line's first chunk is lost: its last chunk alone would carry the old bytes.
  EXPECT_EQ(line.Add(2048, 1024, data.data(), 1024), nullptr);
  EXPECT_EQ(line.Add(2048, 0, data.data(), 1024), nullptr);
  EXPECT_NE(line.Add(2048, 1024, data.data(), 1024), nullptr);
}

TEST(PreviewAssembler, FiveRowsInAnyOrderMakeOneBottomUpPicture) {
  VectorPreviewPixels pixels;
  PreviewAssembler preview(pixels);
  const uint8_t rows[5][2] = {{10, 11}, {20, 21}, {30, 31}, {40, 41}, {50, 51}};  // top row first
  EXPECT_EQ(preview.AddRow(5, 2, rows[0], 2), PreviewAssembler::kTaken);
  EXPECT_EQ(preview.AddRow(5, 2, rows[0], 2), PreviewAssembler::kTaken);  // a row twice counts once
  EXPECT_EQ(preview.AddRow(5, 9, rows[0], 2), PreviewAssembler::kIgnored);  // no such row
  EXPECT_EQ(preview.AddRow(5, -2, rows[4], 2), PreviewAssembler::kTaken);
  EXPECT_EQ(preview.AddRow(5, 0, rows[2], 2), PreviewAssembler::kTaken);
  EXPECT_EQ(preview.AddRow(5, 1, rows[1], 2), PreviewAssembler::kTaken);
  ASSERT_EQ(preview.AddRow(5, -1, rows[3], 2), PreviewAssembler::kComplete);
  const uint32_t* p = preview.Pixels();
  EXPECT_EQ(p[0], 50u * 0x010101u);  // bottom-up: the bottom row first
  EXPECT_EQ(p[1], 51u * 0x010101u);
  EXPECT_EQ(p[8], 10u * 0x010101u);
  // The next picture starts with no rows.
  EXPECT_EQ(preview.AddRow(5, -1, rows[3], 2), PreviewAssembler::kTaken);
}

TEST(PreviewAssembler, PicturesTooLargeAreRefusedBeforeAnyMemory) {
  struct Case {
    uint16_t width, height;
    PreviewAssembler::Result result;
  };
  const Case cases[] = {
      {4, 4097, PreviewAssembler::kTooLarge},
      {1025, 4096, PreviewAssembler::kTooLarge},  // 4 M pixels and one row more
      {4076, 65535, PreviewAssembler::kTooLarge},
      {1024, 4096, PreviewAssembler::kTaken},
      {4, 4096, PreviewAssembler::kTaken},
  };
  std::vector<uint8_t> grey(4076, 9);
  for (const Case& c : cases) {
    VectorPreviewPixels pixels;
    PreviewAssembler preview(pixels);
    EXPECT_EQ(preview.AddRow(c.height, 0, grey.data(), c.width), c.result) << c.width << "x" << c.height;
  }
}

TEST(PreviewCamera, RowsAreTheChosenCameraOrSubCameraOnly) {
  struct Case {
    const char* name;
    int camera;
    bool matches;
  };
  const Case cases[] = {
      {"PRV1", 0, true},    {"PRV2", 1, true},     {"PRV1-1", 2, true},  {"PRV2-1", 3, true},
      {"PRV1-1", 0, false}, {"PRV1", 2, false},    {"PRV3", 2, false},   {"PRV2-1", 1, false},
      {"PRV", 0, false},    {"IRD1", 0, false},    {"PRV1-2", 2, false}, {"PRV1", -1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PreviewRowMatches(c.name, c.camera), c.matches) << c.name << " " << c.camera;
  EXPECT_EQ(SideViewCamera("cam1/mode=sideview"), 0);
  EXPECT_EQ(SideViewCamera("cam2/mode=sideview"), 1);
  EXPECT_EQ(SideViewCamera("cam1/sub/mode=sideview"), 2);
  EXPECT_EQ(SideViewCamera("cam2/sub/mode=sideview"), 3);
  EXPECT_EQ(SideViewCamera("cam9/mode=sideview"), -1);
  EXPECT_EQ(SideViewCamera("cam"), -1);
}

// ---- the sink: records to callbacks ----

struct Seen {
  int prv = 0, obc = 0, dtc = 0, ird = 0, gst = 0, ver = 0, open = 0;
  std::string prvName;
  std::vector<Qm80RangeF> floats;
  std::vector<Qm80RangeI> ints;
  uint16_t count = 0;
  uint8_t camera = 9;
  Qm80GestureRecord gesture{};
  Qm80VersionRecord version{};
};

Qm80DeviceCallbacks Table(Seen& seen) {
  Qm80DeviceCallbacks t{};
  t.user = &seen;
  t.Open = [](const Qm80DeviceInfo*, void* u) { ++static_cast<Seen*>(u)->open; };
  t.PRV = [](const Qm80DeviceInfo*, uint16_t, const char* name, int, int, uint16_t, const uint32_t*, void* u) {
    ++static_cast<Seen*>(u)->prv;
    static_cast<Seen*>(u)->prvName = name;
  };
  t.OBC = [](const Qm80DeviceInfo*, uint16_t, const char*, uint8_t camera, const Qm80RangeF* r, uint16_t n,
             void* u) {
    Seen& s = *static_cast<Seen*>(u);
    ++s.obc;
    s.camera = camera;
    s.count = n;
    s.floats.assign(r, r + std::max<size_t>(n, 4));
  };
  t.DTC = [](const Qm80DeviceInfo*, uint16_t, const char*, uint8_t camera, const Qm80RangeI* r, uint16_t n,
             void* u) {
    Seen& s = *static_cast<Seen*>(u);
    ++s.dtc;
    s.camera = camera;
    s.count = n;
    s.ints.assign(r, r + std::max<size_t>(n, 3));
  };
  t.IRD = [](const Qm80DeviceInfo*, uint16_t, const char*, uint8_t, uint16_t, const uint8_t*, void* u) {
    ++static_cast<Seen*>(u)->ird;
  };
  t.GST = [](const Qm80DeviceInfo*, uint16_t, const Qm80GestureRecord* g, void* u) {
    ++static_cast<Seen*>(u)->gst;
    static_cast<Seen*>(u)->gesture = *g;
  };
  t.VER = [](const Qm80DeviceInfo*, uint16_t, const char*, const Qm80VersionRecord* v, void* u) {
    ++static_cast<Seen*>(u)->ver;
    static_cast<Seen*>(u)->version = *v;
  };
  return t;
}

class TestSink : public Qm80CallbackSink {
 public:
  using Qm80CallbackSink::Qm80CallbackSink;
  ScreenArea area{};

 protected:
  ScreenArea TargetArea() const override { return area; }
};

TEST(Qm80CallbackSink, TheTableIsACopy) {
  Seen seen, other;
  Qm80DeviceCallbacks table = Table(seen);
  VectorPreviewPixels pixels;
  TestSink sink(&table, pixels);
  table = Table(other);
  table.Open = nullptr;
  sink.OnOpen(nullptr);
  EXPECT_EQ(seen.open, 1);
  EXPECT_EQ(other.open, 0);
  TestSink empty(nullptr, pixels);
  empty.OnOpen(nullptr);  // calls nothing
}

TEST(Qm80CallbackSink, ASubCamerasPictureCompletesOnceChosen) {
  Seen seen;
  const Qm80DeviceCallbacks table = Table(seen);
  VectorPreviewPixels pixels;
  TestSink sink(&table, pixels);
  const uint8_t grey[3] = {1, 2, 3};
  sink.SetPreviewCamera(2);  // cam1's sub-camera, as side-view mode 3 chooses it
  for (int16_t position : {1, 0, -1}) {
    sink.OnPRV(nullptr, 0, "PRV1", 3, position, grey, 3);  // the main camera's rows: not these
    sink.OnPRV(nullptr, 0, "PRV1-1", 3, position, grey, 3);
  }
  EXPECT_EQ(seen.prv, 1);
  EXPECT_EQ(seen.prvName, "PRV1-1");
  sink.OnPRV(nullptr, 0, "PRV1-1", 5000, 0, grey, 3);  // too tall: refused
  EXPECT_EQ(sink.RefusedPictures(), 1u);
}

TEST(Qm80CallbackSink, RangesFillWhatCameAndMarkTheRestUnused) {
  Seen seen;
  const Qm80DeviceCallbacks table = Table(seen);
  VectorPreviewPixels pixels;
  TestSink sink(&table, pixels);
  const float start[1] = {1.5f}, end[1] = {2.5f};
  // An OBC record carries one pair whatever its count says.
  sink.OnOBC(nullptr, 0, "OBC2-1", 0, start, end, 6);
  ASSERT_EQ(seen.obc, 1);
  EXPECT_EQ(seen.camera, 1);
  EXPECT_EQ(seen.count, 6);
  ASSERT_EQ(seen.floats.size(), 6u);
  EXPECT_EQ(seen.floats[0].Start, 1.5f);
  EXPECT_EQ(seen.floats[0].End, 2.5f);
  for (size_t j = 1; j < 6; ++j) EXPECT_EQ(seen.floats[j].Start, -1.0f);
  const int32_t istart[2] = {10, 20}, iend[2] = {11, 21};
  sink.OnDTC(nullptr, 0, "DTC1", 0, istart, iend, 2);
  ASSERT_EQ(seen.ints.size(), 3u);
  EXPECT_EQ(seen.ints[1].Start, 20);
  EXPECT_EQ(seen.ints[2].Start, -1);
  // The main module's records name no camera: no range array.
  sink.OnDTC(nullptr, 0, "DTC", 0, istart, iend, 2);
  const uint8_t line[4] = {};
  sink.OnIRD(nullptr, 0, "IRD", 4, 0, line, 4);
  EXPECT_EQ(seen.dtc, 1);
  EXPECT_EQ(seen.ird, 0);
}

TEST(Qm80CallbackSink, GestureAndVersionRecords) {
  Seen seen;
  const Qm80DeviceCallbacks table = Table(seen);
  VectorPreviewPixels pixels;
  TestSink sink(&table, pixels);
  sink.area = kSecondMonitor;
  const std::string message(150, 'm');
  const float zoom = 0.25f;
  uint32_t zoomBits;
  std::memcpy(&zoomBits, &zoom, 4);
  sink.OnGST(nullptr, 3, "GST", 2, 0x85, 0x3F, 16384, 16384, 3276, 1638, zoomBits, message.c_str());
  ASSERT_EQ(seen.gst, 1);
  EXPECT_EQ(+seen.gesture.Gesture, 5);
  EXPECT_EQ(+seen.gesture.IsZoom, 1);
  EXPECT_EQ(+seen.gesture.X, 2880);
  EXPECT_EQ(+seen.gesture.Width, 191);
  EXPECT_EQ(+seen.gesture.Zoom, 0.25f);
  EXPECT_EQ(std::strlen(seen.gesture.Message), 99u);
  sink.SetCoordinate(NormalizedDeviceCoordinate);
  sink.OnGST(nullptr, 3, "GST", 2, 0x05, 0, 16384, 16384, 3276, 1638, zoomBits, "");
  EXPECT_EQ(+seen.gesture.X, 16384);
  EXPECT_EQ(+seen.gesture.IsZoom, 0);

  // As sent: NV 7, minor 3, major 4, model 0x3100, then the texts without terminators.
  const uint8_t sent[27] = {7, 0, 3, 0, 4, 0, 0, 0x31, 'D', 'e', 'c', ' ', '1', '6', ' ', '2',
                            '0', '2', '6', '2', '1', ':', '5', '9', ':', '0', '0'};
  sink.OnVER(nullptr, 0, "VER2-1", sent);
  ASSERT_EQ(seen.ver, 1);
  EXPECT_EQ(+seen.version.nvVersion, 7);
  EXPECT_EQ(+seen.version.major, 4);
  EXPECT_EQ(+seen.version.minor, 3);
  EXPECT_EQ(+seen.version.modelNumber, 0x3100);
  EXPECT_EQ(std::string(seen.version.date, 11), "Dec 16 2026");
  EXPECT_EQ(std::string(seen.version.time, 8), "21:59:00");
}

}  // namespace
}  // namespace qm8_hid_library
