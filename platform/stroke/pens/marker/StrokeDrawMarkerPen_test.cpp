// The marker's live stroke on its real parts: a worker thread renders it, a view on the
// test's thread takes its updates, and released strokes are committed into a real archive
// of a memory store. Its tool, a repeated input point stored once and drawing nothing,
// the cancel that clears a contact's rim, and a stroke read back byte for byte through a
// second archive that erases as the stroke committed does.
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/archive/NullObject.h"
#include "platform/stroke/PenTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using document::QuilloraArchive;
using document::QuilloraObject;
using document::QuilloraWidthPoint;
using Object = StrokeDrawMarkerPen::MyObject;
using testsupport::bytesOf;
using testsupport::ByteVector;
using testsupport::PenRig;

const Bytes kGreen = SolidLineInfo::toBytes(6.0f, 0xFF208040);

// Makes a stroke the way the tool does and registers it with the rig, which keeps a reference in
// its list and in the view. prepare comes before createStroke because it creates the calcBitmap.
Ptr<StrokeDrawMarkerPen> markerStroke(PenRig& rig, const Bytes& lineBytes, int width = 160, int height = 120) {
  Ptr<ToolInfo> tool = StrokeDrawMarkerPen::createToolInfo(StrokeDrawMarkerPen::kReleaseDelay);
  tool->prepare(rig.worker.get(), width, height);
  Ptr<Stroke> made = tool->createStroke(rig.worker.get(), LineInfo::fromBytes(lineBytes), Matrix23());
  // Callers check for null with ASSERT_TRUE, so a refused stroke is never registered.
  if (!made) return nullptr;
  rig.strokes.push_back(made);
  rig.view.toolStroke = made;
  // The static cast relies on the tool coming from this pen's own createToolInfo.
  return static_cast<StrokeDrawMarkerPen*>(made.get());
}

// Waits until the contact holds n points (the worker has rendered them).
bool awaitPoints(StrokeDrawMarkerPen& stroke, uint32_t id, int n) {
  // The worker adds points on its own thread, so the list is polled. At least n is enough, since
  // more input may already be queued behind it.
  return testsupport::awaitTrue([&] { return stroke.pointsOf(id).GetSize() >= n; });
}

std::string pointsText(const CArray<QuilloraWidthPoint>& points) {
  std::string out;
  for (const QuilloraWidthPoint& p : points) {
    char text[48];
    // An ending flag prints as a bar, so one string comparison covers positions, widths and where
    // each run ends.
    std::snprintf(text, sizeof text, "%s%g,%g,%g%s", out.empty() ? "" : " ", p.x, p.y, p.width, p.flag ? "|" : "");
    out += text;
  }
  return out;
}

bool hasCall(const std::vector<std::string>& calls, const std::string& prefix) {
  // Matches at the start only. Callers end the prefix with a space, so that contact 1 does not
  // match a contact 10.
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

std::vector<Ptr<Object>> objectsShown(QuilloraArchive& archive) {
  std::vector<Ptr<Object>> out;
  for (int i = 0; archive.page() && i < archive.page()->count(); ++i) {
    // An object of another type becomes a null entry instead of being skipped, so the size of the
    // result still counts everything on the page.
    out.push_back(dynamic_cast<Object*>(archive.page()->get(i).get()));
  }
  return out;
}

// Another pen's tool, for the tool check.
class OtherPenInfo : public PenToolInfo {
 public:
  // The release delay is the marker's own 700, so only the family and name can make the tool check
  // fail.
  OtherPenInfo() : PenToolInfo(kNormal, 700, "Normal") {}
  Ptr<Stroke> createStroke(StrokeWorker*, Ptr<LineInfo>, const Matrix23&) override { return nullptr; }
};

TEST(StrokeDrawMarkerPenTool, ItsToolIdItsStyleAndItsStrokes) {
  PenRig rig;
  // The last two bytes are the release delay, high byte first: 0x02BC = 2 * 256 + 188 = 700, as
  // the tool made from them reports below.
  EXPECT_EQ(bytesOf(StrokeDrawMarkerPen::toolBytes()), (ByteVector{11, 0x02, 0xBC}));
  Ptr<ToolInfo> tool = ToolInfo::create(StrokeDrawMarkerPen::toolBytes());
  ASSERT_TRUE(dynamic_cast<StrokeDrawMarkerPen::StrokeDrawMarkerPenToolInfo*>(tool.get()));
  EXPECT_EQ(tool->family(), ToolInfo::kMarker);
  EXPECT_EQ(tool->releaseDelay(), 700);
  // A negative delay is raised to 0.
  EXPECT_EQ(StrokeDrawMarkerPen::createToolInfo(-5)->releaseDelay(), 0);

  testsupport::TraceLog trace;
  tool->prepare(rig.worker.get(), 160, 120);
  EXPECT_EQ(trace.count("I MarkerPen: create calcBitmap"), 1);
  // Without a line style, or with an eraser's style, the tool gives no stroke.
  EXPECT_EQ(tool->createStroke(rig.worker.get(), nullptr, Matrix23()), nullptr);
  EXPECT_EQ(tool->createStroke(rig.worker.get(), LineInfo::fromBytes(EraserLineInfo::toBytes(4)), Matrix23()), nullptr);

  Ptr<StrokeDrawMarkerPen> stroke = markerStroke(rig, kGreen);
  ASSERT_TRUE(stroke);
  Ptr<ToolInfo> slower = StrokeDrawMarkerPen::createToolInfo(500);
  Ptr<ToolInfo> other = new OtherPenInfo;
  struct Case {
    int code;
    JObject* arg;
    int result;
  };
  // Code -1 asks whether the stroke fits the tool. The stroke came from another tool object made
  // inside markerStroke, so the match goes by value and not by identity. A delay of 500 or another
  // family gives 0, and so does code 0 even with the matching tool.
  const Case kCases[] = {{-1, tool.get(), 1}, {-1, slower.get(), 0}, {-1, other.get(), 0}, {0, tool.get(), 0}};
  for (const Case& c : kCases) EXPECT_EQ(stroke->control(c.code, c.arg), c.result);
}

TEST(StrokeDrawMarkerPenLive, ARepeatedInputPointIsStoredOnceAndDrawsNothing) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawMarkerPen> stroke = markerStroke(rig, kGreen);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 50, 40, -1, t);
  ASSERT_TRUE(awaitPoints(*stroke, 1, 1));
  // The first update must have arrived before the calls are cleared. A late one would otherwise
  // look as if the repeated point had posted it.
  ASSERT_TRUE(rig.note.pumpUntil([&] { return hasCall(rig.view.calls, "update 1 "); }));
  rig.view.calls.clear();

  stroke->move(1, 50, 40, -1, t);  // the same raw position: smoothed, the same point
  // Serves as a marker in the queue: once contact 2 has its point and its update, the repeat
  // before it has been handled, so a missing update for contact 1 is conclusive without a timed
  // wait.
  stroke->down(2, 120, 90, -1, t);  // behind it in the queue
  ASSERT_TRUE(awaitPoints(*stroke, 2, 1));
  ASSERT_TRUE(rig.note.pumpUntil([&] { return hasCall(rig.view.calls, "update 2 "); }));
  EXPECT_FALSE(hasCall(rig.view.calls, "update 1 ")) << "the repeat posted nothing";
  EXPECT_EQ(pointsText(stroke->pointsOf(1)), "50,40,6");

  stroke->move(1, 70, 40, -1, t);
  stroke->up(1, 70, 40, -1, t);
  // Unlike the repeated move, an up at the same position is stored, because the run needs a last
  // point to carry its flag. Contact 2 therefore ends with two equal points.
  stroke->up(2, 120, 90, -1, t);
  ASSERT_TRUE(awaitPoints(*stroke, 1, 3));
  ASSERT_TRUE(awaitPoints(*stroke, 2, 2));
  // Each stored point lies halfway between the last stored one and the input: 50 and 70 give 60,
  // then 60 and 70 give 65.
  EXPECT_EQ(pointsText(stroke->pointsOf(1)), "50,40,6 60,40,6 65,40,6|");
  // What contact 1 drew: a disc and two pieces, each drawn once.
  Ptr<wCalcBitmap8> alone = wCalcBitmap8::create(160, 120);
  // A second drawable with its own coverage bitmap renders the stored points in one pass. Equal
  // checksums then show that the worker's piecewise drawing left the same coverage.
  Ptr<StrokeDrawMarkerPen::Drawable> drawable =
      new StrokeDrawMarkerPen::Drawable(0xFF208040, PenDrawable::kColourEdge, alone, Matrix23());
  IRect box = IRect::unbounded();
  StrokeDrawMarkerPen::renderPoints(-1, 0, drawable.get(), stroke->pointsOf(1), box);
  // The box is passed by reference and may have been narrowed by the first contact, so it is
  // opened again for the second.
  box = IRect::unbounded();
  StrokeDrawMarkerPen::renderPoints(-1, 0, drawable.get(), stroke->pointsOf(2), box);
  EXPECT_EQ(bitmap::testsupport::checksum(*rig.coverage()), bitmap::testsupport::checksum(*alone));

  ASSERT_TRUE(rig.release(*stroke, 2));
  // Both contacts become one object: their points follow each other, and the flags keep the two
  // runs apart.
  const std::vector<Ptr<Object>> shown = objectsShown(*rig.note.archive);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(pointsText(shown[0]->points()), "50,40,6 60,40,6 65,40,6| 120,90,6 120,90,6|");
  EXPECT_EQ(rig.view.ink()->row(40)[60], 0xFF208040u) << "drawn into the view's layer at the release";
}

TEST(StrokeDrawMarkerPenLive, CancelOfTheOnlyContactClearsItsRimToo) {
  PenRig rig;
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawMarkerPen> stroke = markerStroke(rig, SolidLineInfo::toBytes(9.0f, 0xFF000000));
  const uint32_t t = rig.clock.now();
  stroke->down(1, 20, 30, -1, t);
  for (int i = 1; i <= 6; ++i) stroke->move(1, 20.0f + 15.0f * i, 30.0f + 7.0f * (i % 2), -1, t);
  // One down and six moves give seven points. Waiting for them makes sure the cancel has a fully
  // drawn contact to clear.
  ASSERT_TRUE(awaitPoints(*stroke, 1, 7));
  // Without this check, a stroke that drew nothing would pass the comparison with the empty bitmap
  // below.
  ASSERT_FALSE(rig.coverage()->touchedBox().isEmpty());
  rig.view.calls.clear();
  stroke->cancel(1, t);
  ASSERT_TRUE(rig.note.pumpUntil([&] { return hasCall(rig.view.calls, "update 0 "); }));
  Ptr<wCalcBitmap8> empty = wCalcBitmap8::create(160, 120);
  empty->Clear();
  // The whole bitmap is compared, so a single faint edge pixel left behind would change the
  // checksum.
  EXPECT_EQ(bitmap::testsupport::checksum(*rig.coverage()), bitmap::testsupport::checksum(*empty));
  ASSERT_TRUE(rig.release(*stroke, 1));
  // The release still succeeds after the cancel, but it puts no object on the page.
  EXPECT_EQ(rig.note.archive->page()->count(), 0);
}

// A stroke drawn on the real worker, committed through the archive and the channel's
// threads into the memory store, reads back byte for byte through a second archive on
// the same store, draws the same, and an eraser path leaves the same of both.
TEST(StrokeDrawMarkerPenEndToEnd, ARecordReadBackDrawsAndErasesLikeTheStrokeCommitted) {
  PenRig rig(200, 150);
  ASSERT_TRUE(rig.note.attach());
  Ptr<StrokeDrawMarkerPen> stroke = markerStroke(rig, SolidLineInfo::toBytes(7.0f, 0x80C02060), 200, 150);
  const uint32_t t = rig.clock.now();
  stroke->down(1, 20, 100, -1, t);
  for (int i = 1; i <= 30; ++i) {
    // The height climbs from 100 towards 46 and falls back at every tenth point, so the stroke
    // crosses the eraser's column while going up and down.
    stroke->move(1, 20.0f + 5.0f * i, 100.0f - 60.0f * static_cast<float>(i % 10) / 10.0f, 0.3f, t + i * 4);
  }
  stroke->up(1, 180, 40, -1, t + 130);
  ASSERT_TRUE(rig.release(*stroke, 2));
  const std::vector<Ptr<Object>> committed = objectsShown(*rig.note.archive);
  ASSERT_EQ(committed.size(), 1u);
  ASSERT_TRUE(committed[0]);
  const ByteVector record = bytesOf(committed[0]->toBin());
  ASSERT_EQ(rig.note.store->receivedOf(0x203).size(), 1u);
  EXPECT_EQ(rig.note.store->receivedOf(0x203)[0], record) << "what the store got";
  // One down, 30 moves and one up make 32 points in four groups: 28 + 32 * 12 + 4 = 416 bytes.
  EXPECT_EQ(record.size(), static_cast<size_t>(Object::recordSize(0, 32)));
  const auto pageDrawn = [](QuilloraArchive& archive) {
    Ptr<bitmap::wBitmap32> target = bitmap::testsupport::filledBitmap32(200, 150, 0xFFFFFFFF);
    IRect area(0, 0, 200, 150);
    archive.drawPage(area, target.get(), Matrix23(), document::QuilloraPage::kDrawAll);
    return bitmap::testsupport::checksum(*target);
  };
  const uint32_t pixels = pageDrawn(*rig.note.archive);
  rig.note.archive->setNotify(nullptr);

  // The second archive has its own channel and shares only the store, so what it shows must come
  // from the stored bytes.
  Ptr<QuilloraArchive> reader = new QuilloraArchive(new dataspace::DirectBinaryIO(rig.note.store));
  document::testsupport::RecordingArchiveListener listener;
  reader->setNotify(&listener);
  // Loading takes several steps: the page may still be null, and its object may first be a
  // NullObject placeholder. The conditions are ordered so that the page is tested before it is
  // used.
  ASSERT_TRUE(rig.note.pumpUntil([&] {
    return reader->page() && reader->isPageComplete() && reader->page()->count() == 1 &&
           !document::NullObject::is(reader->page()->objectAt(0));
  }));
  Ptr<QuilloraObject> readBack = reader->page()->get(0);
  ASSERT_TRUE(dynamic_cast<Object*>(readBack.get()));
  EXPECT_EQ(bytesOf(readBack->toBin()), record);
  EXPECT_EQ(pageDrawn(*reader), pixels);

  CArray<QuilloraWidthPoint> path;
  // A vertical path of 11 points at x 90, flagged at its last point, y 120. Its width of 30 covers
  // x from 75 to 105, well inside the stroke's span from 20 to about 180.
  for (int y = 20; y <= 120; y += 10) path.Add(QuilloraWidthPoint{y == 120 ? 1 : 0, 90.0f, static_cast<float>(y), 30.0f});
  Ptr<bitmap::wBitmap8> work = bitmap::wBitmap8::create(200, 150);
  Ptr<QuilloraObject> fromFresh = committed[0]->erase(path, Matrix23(), work.get());
  // The same work bitmap serves both calls, so equal results also mean that what the first erase
  // left in it does not matter.
  Ptr<QuilloraObject> fromRead = readBack->erase(path, Matrix23(), work.get());
  ASSERT_TRUE(fromFresh && fromRead);
  ASSERT_NE(fromFresh, committed[0]) << "the path cuts the stroke";
  EXPECT_EQ(bytesOf(fromRead->toBin()), bytesOf(fromFresh->toBin()));
  // The cut leaves one region on each side of the path.
  EXPECT_EQ(dynamic_cast<Object*>(fromFresh.get())->regions().GetSize(), 2);
  // The listener was declared after the reader and so is destroyed first. The reader must let go
  // of its pointer before that.
  reader->setNotify(nullptr);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
