// The grain textures: made once even when several threads ask first at the same time,
// the flat grain with one trace when the image cannot be had, and the native source
// reading the build's grain files through the project's PNG codec.
#include "platform/stroke/pens/grain/GrainTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/stroke/pens/grain/GrainPenTestSupport.h"
#include "platform/stroke/pens/grain/PngFileGrainSource.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::TraceLog;

// A source that counts its loads and holds the first one until every asking thread has
// arrived at the texture, so that the others ask while it is being made.
class GatedSource : public GrainSource {
 public:
  // The count includes the loading thread, which also calls arrive() before it asks for the tile.
  explicit GatedSource(int askers) : askers_(askers) {}

  bool loadGrain(int32_t resourceId, uint8_t* tile) override {
    // Counted before the wait, so a second load shows even while the first is held. The counter is
    // atomic because such a load would run on another thread at the same time.
    loads.fetch_add(1);
    std::unique_lock<std::mutex> lock(mutex_);
    // Bounded: a texture that serialised its askers wrongly fails the count, never hangs.
    arrivedAll_.wait_for(lock, testsupport::kPatience, [this] { return arrived_ == askers_; });
    // A pattern that depends on index and id, cut to 8 bits: chalk's texel 1 is 7 + 1127 = 1134,
    // stored as 110.
    for (int i = 0; i < kTexels; ++i) tile[i] = static_cast<uint8_t>(i * 7 + resourceId);
    return true;
  }
  // Can take the mutex while a load is held, since the wait releases it.
  void arrive() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++arrived_;
    arrivedAll_.notify_all();
  }

  std::atomic<int> loads{0};

 private:
  const int askers_;
  std::mutex mutex_;
  std::condition_variable arrivedAll_;
  // Guarded by mutex_; the load's wait reads it in its predicate.
  int arrived_ = 0;
};

class FailingSource : public GrainSource {
 public:
  // Leaves the tile untouched, so the flat values a test finds come from the texture's own fill.
  bool loadGrain(int32_t, uint8_t*) override {
    ++loads;
    return false;
  }
  int loads = 0;
};

// Swaps the process-wide source for one scope. Declare it after the source it installs: it is then
// destroyed first, and the global pointer never outlives that source.
class ScopedGrainSource {
 public:
  // The old source is read in the initialiser, before the body replaces it.
  explicit ScopedGrainSource(GrainSource* source) : previous_(grainSource()) { setGrainSource(source); }
  ~ScopedGrainSource() { setGrainSource(previous_); }

 private:
  GrainSource* previous_;
};

TEST(GrainTexture, ThreadsAskingFirstAtOnceMakeItOnceAndAllReadTheSameGrain) {
  constexpr int kAskers = 8;
  testsupport::Watchdog watchdog(std::chrono::seconds(60), "the first texture requests");
  GatedSource source(kAskers);
  ScopedGrainSource use(&source);
  GrainTexture texture(GrainSource::kChalkGrain, "Chalk");
  // Sized before the threads start, so each writes its own element without a lock and nothing
  // reallocates.
  std::vector<const uint8_t*> seen(kAskers);
  std::vector<uint32_t> sums(kAskers);
  std::vector<std::thread> threads;
  for (int i = 0; i < kAskers; ++i) {
    threads.emplace_back([&, i] {
      // Must come before tile(): askers blocked inside the once-flag could not arrive, and the
      // load would wait out its whole time limit.
      source.arrive();
      seen[static_cast<size_t>(i)] = texture.tile();
      // Summed at once in the asking thread, so a tile handed out before it was full would give a
      // different sum.
      sums[static_cast<size_t>(i)] = testsupport::grainChecksum(seen[static_cast<size_t>(i)]);
    });
  }
  // The joins make the threads' writes visible to the checks below.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(source.loads.load(), 1);
  // One address for all: tile() returns the texture's own array, not a copy.
  EXPECT_EQ(std::set<const uint8_t*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(std::set<uint32_t>(sums.begin(), sums.end()).size(), 1u);
  EXPECT_TRUE(texture.fromImage());
  EXPECT_EQ(seen[0][1], static_cast<uint8_t>(7 + GrainSource::kChalkGrain));
}

TEST(GrainTexture, AnImageThatCannotBeHadGivesTheFlatGrainWithOneTrace) {
  FailingSource failing;
  struct Case {
    const char* what;
    GrainSource* source;
    const char* trace;
  };
  const Case kCases[] = {
      {"no source", nullptr, "E Crayon: grain 1128 has no source: drawing with a flat grain"},
      {"source fails", &failing, "E Crayon: grain 1128 cannot be read: drawing with a flat grain"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScopedGrainSource use(c.source);
    TraceLog trace;
    // A new texture for each case, because one that is made keeps its tile whatever source is set
    // later.
    GrainTexture texture(GrainSource::kCrayonGrain, "Crayon");
    for (int i = 0; i < 3; ++i) {
      const uint8_t* tile = texture.tile();
      for (int t = 0; t < GrainSource::kTexels; ++t) ASSERT_EQ(tile[t], GrainTexture::kFlatGrain);
    }
    EXPECT_FALSE(texture.fromImage());
    // Three tile() calls and the one inside fromImage() leave a single trace line.
    EXPECT_EQ(trace.take(), std::vector<std::string>{c.trace});
  }
  // Only the second case reaches this source; the first has a null one.
  EXPECT_EQ(failing.loads, 1) << "not tried again";
}

// The build's grain files, read natively and under Wine alike, give the grains every
// build pins: the same as GDI+ reads from the resources.
TEST(PngFileGrainSource, TheBuildsGrainFilesGiveThePinnedGrains) {
  testsupport::useGrainFiles();
  struct Case {
    int32_t id;
    uint32_t checksum;
  };
  const Case kCases[] = {{GrainSource::kChalkGrain, testsupport::kChalkGrainChecksum},
                         {GrainSource::kCrayonGrain, testsupport::kCrayonGrainChecksum}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    uint8_t tile[GrainSource::kTexels];
    ASSERT_TRUE(grainSource()->loadGrain(c.id, tile));
    EXPECT_EQ(testsupport::grainChecksum(tile), c.checksum);
  }
  // Asked for only after the grain files are in use: a texture first made without a source would
  // stay flat.
  EXPECT_TRUE(StrokeDrawChalk::texture().fromImage());
  EXPECT_TRUE(StrokeDrawCrayon::texture().fromImage());
  EXPECT_NE(testsupport::grainChecksum(StrokeDrawChalk::texture().tile()),
            testsupport::grainChecksum(StrokeDrawCrayon::texture().tile()))
      << "each pen has its own texture";
}

// Straight ARGB pixels as a PNG file.
std::vector<uint8_t> pngOf(const std::vector<uint32_t>& pixels, int width, int height) {
  document::ZlibPngCodec codec;
  Bytes png;
  // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
  EXPECT_TRUE(codec.encode(pixels.data(), width, height, width, png).ok());
  return std::vector<uint8_t>(png.data(), png.data() + png.size());
}

// Grey over black is grey x alpha / 255: 255 at alpha 128 gives 128, opaque 64 stays 64, and 128
// at alpha 64 gives 32.
TEST(PngFileGrainSource, EachTexelIsTheGreyOverBlackAndRowZeroIsTheImagesTop) {
  std::vector<uint32_t> pixels(GrainSource::kTexels, 0xFFFFFFFFu);
  pixels[0] = 0x80FFFFFFu;                   // white at alpha 128, top left
  pixels[1] = 0xFF404040u;                   // opaque grey 64
  pixels[63 * 64 + 5] = 0x40808080u;         // grey 128 at alpha 64, bottom row
  os::testsupport::MemoryFileSystem files;
  files.putFolder("G");
  files.put("G\\chalk_grain.png", pngOf(pixels, 64, 64));
  document::ZlibPngCodec codec;
  PngFileGrainSource source(files, os::utf8ToUtf16("G"), codec);
  uint8_t tile[GrainSource::kTexels];
  ASSERT_TRUE(source.loadGrain(GrainSource::kChalkGrain, tile));
  EXPECT_EQ(tile[0], 128);
  EXPECT_EQ(tile[1], 64);
  // Row 63, column 5. Were the rows flipped, this texel would come from the white top row and read
  // 255.
  EXPECT_EQ(tile[63 * 64 + 5], 32);
  EXPECT_EQ(tile[2], 255);
}

TEST(PngFileGrainSource, AMissingUndecodableOrMisshapenFileIsRefusedWithATrace) {
  os::testsupport::MemoryFileSystem files;
  files.putFolder("G");
  files.put("G\\crayon_grain.png", std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'});
  files.put("G\\chalk_grain.png", pngOf(std::vector<uint32_t>(32 * 64, 0xFFFFFFFFu), 32, 64));
  document::ZlibPngCodec codec;
  PngFileGrainSource source(files, os::utf8ToUtf16("G"), codec);
  struct Case {
    int32_t id;
    const char* trace;
  };
  // One case for each refusal: bytes that are no PNG, a valid PNG of half the width, and an id for
  // which fileNameOf() gives null.
  const Case kCases[] = {
      {GrainSource::kCrayonGrain, "E Grain: crayon_grain.png does not decode"},
      {GrainSource::kChalkGrain, "E Grain: chalk_grain.png is 32 x 64, not 64 x 64"},
      {1129, "E Grain: no grain 1129"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    TraceLog trace;
    uint8_t tile[GrainSource::kTexels];
    EXPECT_FALSE(source.loadGrain(c.id, tile));
    const std::vector<std::string> lines = trace.take();
    // Searched for among all the lines, so further traces do not fail the case.
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.trace), lines.end()) << ::testing::PrintToString(lines);
  }
  // With the misshapen file gone, the same id now meets a missing one.
  files.erase("G\\chalk_grain.png");
  TraceLog trace;
  uint8_t tile[GrainSource::kTexels];
  EXPECT_FALSE(source.loadGrain(GrainSource::kChalkGrain, tile));
  const std::vector<std::string> lines = trace.take();
  ASSERT_EQ(lines.size(), 1u);
  // Only the start is compared; the text inside the parentheses is left open.
  EXPECT_EQ(lines[0].rfind("E Grain: chalk_grain.png not read (", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
