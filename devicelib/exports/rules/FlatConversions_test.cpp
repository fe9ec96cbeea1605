// What the plain interface makes of the sensor's records: the preview picture and its
// camera, touch-point lists, range arrays, gesture and version records, and the caller's
// table as a copy. The tracking and line rules it shares with the control are tested with
// them in devicelib/client/rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devicelib/exports/rules/PreviewAssembler.h"
#include "devicelib/exports/rules/PreviewCamera.h"
#include "devicelib/exports/rules/Qm80CallbackSink.h"

namespace qm8_hid_library {
namespace {

// The last two numbers are width and height, not right and bottom edges; read as edges they would
// leave an area of no width.
const ScreenArea kSecondMonitor{1920, 0, 1920, 1080};

TEST(PreviewAssembler, FiveRowsInAnyOrderMakeOneBottomUpPicture) {
  VectorPreviewPixels pixels;
  PreviewAssembler preview(pixels);
  // Row positions +2 .. -2; memory row (height - 1) / 2 - position, so +2 is the bottom row.
  const uint8_t rows[5][2] = {{10, 11}, {20, 21}, {30, 31}, {40, 41}, {50, 51}};
  EXPECT_EQ(preview.AddRow(5, 2, rows[0], 2), PreviewAssembler::kTaken);
  EXPECT_EQ(preview.AddRow(5, 2, rows[0], 2), PreviewAssembler::kTaken);    // a row twice counts once
  // With five rows, position 9 gives memory row 2 - 9 = -7, which is dropped without counting
  // toward the picture.
  EXPECT_EQ(preview.AddRow(5, 9, rows[0], 2), PreviewAssembler::kIgnored);  // no such row
  EXPECT_EQ(preview.AddRow(5, -2, rows[4], 2), PreviewAssembler::kTaken);
  EXPECT_EQ(preview.AddRow(5, 0, rows[2], 2), PreviewAssembler::kTaken);
  EXPECT_EQ(preview.AddRow(5, 1, rows[1], 2), PreviewAssembler::kTaken);
  // The sixth call but only the fifth different row: the repeat and the row out of range must not
  // bring completion forward.
  ASSERT_EQ(preview.AddRow(5, -1, rows[3], 2), PreviewAssembler::kComplete);
  const uint32_t* p = preview.Pixels();
  EXPECT_EQ(p[0], 10u * 0x010101u);  // bottom-up: the bottom row first
  EXPECT_EQ(p[1], 11u * 0x010101u);
  // Index 8 is memory row 4 times a width of 2, so it holds the first pixel of position -2, the
  // top row.
  EXPECT_EQ(p[8], 50u * 0x010101u);
  // The next picture starts with no rows.
  EXPECT_EQ(preview.AddRow(5, -1, rows[3], 2), PreviewAssembler::kTaken);
}

TEST(PreviewAssembler, PicturesTooLargeAreRefusedBeforeAnyMemory) {
  struct Case {
    uint16_t width, height;
    PreviewAssembler::Result result;
  };
  // Height has a limit of its own: 4 x 4097 is only 16388 pixels and is still refused. 1025 x 4096
  // keeps to that height but has 4198400 pixels, over the 4194304 that 1024 x 4096 reaches and is
  // allowed.
  const Case cases[] = {
      {4, 4097, PreviewAssembler::kTooLarge},
      {1025, 4096, PreviewAssembler::kTooLarge},  // 4 M pixels and one row more
      {4076, 65535, PreviewAssembler::kTooLarge},
      {1024, 4096, PreviewAssembler::kTaken},
      {4, 4096, PreviewAssembler::kTaken},
  };
  // As wide as the widest case, so AddRow stays inside the buffer even if it takes a row the test
  // expects it to refuse.
  std::vector<uint8_t> grey(4076, 9);
  for (const Case& c : cases) {
    // A new assembler for each case, so the size of one picture cannot affect the answer for the
    // next.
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
  // Even cameras want digit 1 and odd ones digit 2; from camera 2 on the "-1" suffix is required,
  // below that it is forbidden. So "PRV1-1" fails for camera 0 and "PRV1" for camera 2. The bare
  // "PRV" has no digit at all.
  const Case cases[] = {
      {"PRV1", 0, true},    {"PRV2", 1, true},  {"PRV1-1", 2, true},  {"PRV2-1", 3, true},
      {"PRV1-1", 0, false}, {"PRV1", 2, false}, {"PRV3", 2, false},   {"PRV2-1", 1, false},
      {"PRV", 0, false},    {"IRD1", 0, false}, {"PRV1-2", 2, false}, {"PRV1", -1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(PreviewRowMatches(c.name, c.camera), c.matches) << c.name << " " << c.camera;
  EXPECT_EQ(SideViewCamera("cam1/mode=sideview"), 0);
  EXPECT_EQ(SideViewCamera("cam2/mode=sideview"), 1);
  EXPECT_EQ(SideViewCamera("cam1/sub/mode=sideview"), 2);
  EXPECT_EQ(SideViewCamera("cam2/sub/mode=sideview"), 3);
  // These two give -1 for different reasons: 9 is no camera digit, and "cam" is too short to have
  // a fourth character.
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
  // Starts at a number the sink does not pass for a camera, so a callback that fails to set it
  // shows up in the checks.
  uint8_t camera = 9;
  Qm80GestureRecord gesture{};
  Qm80VersionRecord version{};
  std::vector<Qm80TouchPoint> touches;
};

// Builds a table whose callbacks record into `seen`. The lambdas capture nothing, since they must
// convert to plain function pointers, so the record travels through the user pointer. Entries not
// set here stay null and the sink skips them. `seen` must outlive the sink.
Qm80DeviceCallbacks Table(Seen& seen) {
  Qm80DeviceCallbacks t{};
  t.user = &seen;
  t.Open = [](const Qm80DeviceInfo*, void* u) { ++static_cast<Seen*>(u)->open; };
  t.PRV = [](const Qm80DeviceInfo*, uint16_t, const char* name, int, int, uint16_t, const uint32_t*, void* u) {
    ++static_cast<Seen*>(u)->prv;
    static_cast<Seen*>(u)->prvName = name;
  };
  t.OBC = [](const Qm80DeviceInfo*, uint16_t, const char*, uint8_t camera, const Qm80RangeF* r, uint16_t n, void* u) {
    Seen& s = *static_cast<Seen*>(u);
    ++s.obc;
    s.camera = camera;
    s.count = n;
    // Reads past the reported count on purpose: the sink hands over at least four entries here,
    // and the unused ones are to be checked too.
    s.floats.assign(r, r + std::max<size_t>(n, 4));
  };
  t.DTC = [](const Qm80DeviceInfo*, uint16_t, const char*, uint8_t camera, const Qm80RangeI* r, uint16_t n, void* u) {
    Seen& s = *static_cast<Seen*>(u);
    ++s.dtc;
    s.camera = camera;
    s.count = n;
    // The integer arrays have at least three entries, so a count of 2 still copies a third, unused
    // one.
    s.ints.assign(r, r + std::max<size_t>(n, 3));
  };
  t.IRD = [](const Qm80DeviceInfo*, uint16_t, const char*, uint8_t, uint16_t, const uint8_t*, void* u) {
    ++static_cast<Seen*>(u)->ird;
  };
  t.TPT = [](const Qm80DeviceInfo*, uint16_t, int, const Qm80TouchPointList* l, void* u) {
    // The points are copied because the list refers to the sink's own buffer, which the next touch
    // record refills.
    static_cast<Seen*>(u)->touches.assign(l->points, l->points + l->count);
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
  // Set by a test to place the target monitor; the sink asks for it again at each record that
  // needs screen units.
  ScreenArea area{};

 protected:
  ScreenArea TargetArea() const override { return area; }
};

TEST(Qm80CallbackSink, TheTableIsACopy) {
  Seen seen, other;
  Qm80DeviceCallbacks table = Table(seen);
  VectorPreviewPixels pixels;
  TestSink sink(&table, pixels);
  // Overwrites the caller's table after the sink was built. A sink that kept the pointer would now
  // find a null Open and leave seen.open at 0.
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
  // Height 3 needs positions 1, 0 and -1. Each main-camera row comes just before the sub-camera's,
  // so if both counted, the picture would complete on a "PRV1" row. The count would still be 1;
  // the name check below tells the two apart.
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
  // One element each, so reading a second pair for the count of 6 would run past these arrays.
  const float start[1] = {1.5f}, end[1] = {2.5f};
  // An OBC record carries one pair whatever its count says.
  sink.OnOBC(nullptr, 0, "OBC2-1", 0, start, end, 6);
  ASSERT_EQ(seen.obc, 1);
  // The camera comes from the digit in "OBC2-1", 2 - 1 = 1, and not from the 0 passed as the
  // camera argument.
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
  // A whole line in one chunk, so only the missing camera digit keeps the callback from being
  // called.
  const uint8_t line[4] = {};
  sink.OnIRD(nullptr, 0, "IRD", 4, 0, line, 4);
  EXPECT_EQ(seen.dtc, 1);
  EXPECT_EQ(seen.ird, 0);
}

// A sink whose target monitor is the second one, right of a 1920-pixel first.
struct Qm80CallbackSinkOnSecondMonitor : ::testing::Test {
  Qm80CallbackSinkOnSecondMonitor() { sink.area = kSecondMonitor; }
  Seen seen;
  // Member order matters: the table points at `seen`, and the sink is built from the table and the
  // pixels, so it must stay declared after them.
  const Qm80DeviceCallbacks table = Table(seen);
  VectorPreviewPixels pixels;
  TestSink sink{&table, pixels};
};

TEST_F(Qm80CallbackSinkOnSecondMonitor, TouchPointsInScreenAndDeviceUnits) {
  // Two points of X, Y, Width, Height, Status; point 1 goes down, point 0 follows it.
  const uint8_t down[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0x40, 0, 0x40, 0, 0x40, 2, 0};
  sink.OnTPT(nullptr, 1, "TPT", 2, 1, down);
  ASSERT_EQ(seen.touches.size(), 2u);
  // Byte pairs 0, 0x40 are 0x4000 = 16384, half the range: 960 pixels across a monitor that starts
  // at 1920 gives 2880, and half of 1080 gives 540. The width is a length, so no left edge is
  // added.
  EXPECT_EQ(seen.touches[1].X, 2880);
  EXPECT_EQ(seen.touches[1].Y, 540);
  EXPECT_EQ(seen.touches[1].Width, 960);
  EXPECT_EQ(seen.touches[1].Flag, tfDown);
  EXPECT_EQ(seen.touches[0].Flag, tfDown);
  sink.SetCoordinate(NormalizedDeviceCoordinate);
  // The same bytes again, now in device units: the coordinates come through unscaled.
  sink.OnTPT(nullptr, 2, "TPT", 2, 1, down);
  ASSERT_EQ(seen.touches.size(), 2u);
  EXPECT_EQ(seen.touches[1].X, 16384);
  // Changing the unit does not reset the tracking: point 1 was already down, so the repeated
  // status is now a move.
  EXPECT_EQ(seen.touches[1].Flag, tfMove);
}

TEST_F(Qm80CallbackSinkOnSecondMonitor, GestureAndVersionRecords) {
  const std::string message(150, 'm');
  const float zoom = 0.25f;
  uint32_t zoomBits;
  // The record carries zoom as the raw bits of a float, so the test passes the bits and not a
  // converted integer.
  std::memcpy(&zoomBits, &zoom, 4);
  sink.OnGST(nullptr, 3, "GST", 2, 0x85, 0x3F, 16384, 16384, 3276, 1638, zoomBits, message.c_str());
  ASSERT_EQ(seen.gst, 1);
  // Type 0x85 is the zoom bit 0x80 plus gesture 5. The unary plus makes a copy, since the check
  // macros take references and a packed field may not be aligned for one.
  EXPECT_EQ(+seen.gesture.Gesture, 5);
  EXPECT_EQ(+seen.gesture.IsZoom, 1);
  EXPECT_EQ(+seen.gesture.X, 2880);
  // 3276 of 32768 across 1920 pixels is 191.95, cut to 191.
  EXPECT_EQ(+seen.gesture.Width, 191);
  EXPECT_EQ(+seen.gesture.Zoom, 0.25f);
  // The 150 characters are cut to 99, leaving room for the terminator.
  EXPECT_EQ(std::strlen(seen.gesture.Message), 99u);
  sink.SetCoordinate(NormalizedDeviceCoordinate);
  // Without bit 0x80 the same gesture is no zoom, and in device units X stays as sent.
  sink.OnGST(nullptr, 3, "GST", 2, 0x05, 0, 16384, 16384, 3276, 1638, zoomBits, "");
  EXPECT_EQ(+seen.gesture.X, 16384);
  EXPECT_EQ(+seen.gesture.IsZoom, 0);

  // As sent: NV 7, minor 3, major 4, model 0x3100, then the texts without terminators.
  const uint8_t sent[27] = {7,   0,   3,   0,   4,   0,   0,   0x31, 'D', 'e', 'c', ' ', '1', '6',
                            ' ', '2', '0', '2', '6', '2', '1', ':',  '5', '9', ':', '0', '0'};
  sink.OnVER(nullptr, 0, "VER2-1", sent);
  ASSERT_EQ(seen.ver, 1);
  EXPECT_EQ(+seen.version.nvVersion, 7);
  EXPECT_EQ(+seen.version.major, 4);
  EXPECT_EQ(+seen.version.minor, 3);
  // Low byte first: 0x00, 0x31 reads as 0x3100.
  EXPECT_EQ(+seen.version.modelNumber, 0x3100);
  // The lengths are given because the texts have no terminator: 8 bytes of numbers, 11 of date and
  // 8 of time make up the 27.
  EXPECT_EQ(std::string(seen.version.date, 11), "Dec 16 2026");
  EXPECT_EQ(std::string(seen.version.time, 8), "21:59:00");
}

}  // namespace
}  // namespace qm8_hid_library
