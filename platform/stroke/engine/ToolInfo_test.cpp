// Tools from their tool ids: every form the tool bar writes, the refused ones, and the
// eraser, with recording tools standing in for the pens that are installed at mode start.
#include "platform/stroke/engine/ToolInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/stroke/engine/StrokeTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

using testsupport::TraceLog;

// Keeps what its factory was given.
class RecordingTool : public ToolInfo {
 public:
  // The base class gets the family and delay, while the member keeps a full copy, so tests can
  // also see the crop options and the background that ToolInfo itself doesn't store.
  explicit RecordingTool(const Params& params) : ToolInfo(params.family, params.releaseDelay), params(params) {}
  // Has the signature of ToolInfo::Factory, so its address can be installed for any family.
  static Ptr<ToolInfo> make(const Params& params) { return new RecordingTool(params); }
  Ptr<Stroke> createStroke(StrokeWorker*, Ptr<LineInfo>, const Matrix23&) override { return nullptr; }
  const Params params;
};

// The factory table outlives a single test. SetUp therefore fills every family, which also
// restores one that an earlier test removed, and TearDown empties them all so that no recording
// tool stays behind for other tests.
class ToolInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int f = 0; f < ToolInfo::kFamilyCount; ++f) ToolInfo::install(static_cast<ToolInfo::Family>(f), &RecordingTool::make);
  }
  void TearDown() override {
    for (int f = 0; f < ToolInfo::kFamilyCount; ++f) ToolInfo::install(static_cast<ToolInfo::Family>(f), nullptr);
  }
  TraceLog trace;
};

// An empty vector gives Bytes of length 0, the case create refuses before it reads a kind.
Bytes bytesOf(const std::vector<uint8_t>& v) { return Bytes(v.data(), static_cast<int32_t>(v.size())); }

TEST_F(ToolInfoTest, EachToolIdGivesItsToolWithItsDelayOrOptions) {
  constexpr int kNoTool = -1;
  struct Case {
    const char* what;
    std::vector<uint8_t> id;
    int family;  // kNoTool: null
    int16_t delay;
    uint8_t crop1, crop2;
    const char* trace;
  };
  // Delays are big-endian: 01 F4 is 500, 02 BC is 700, and 80 00 is -32768, stored as 0. The crop
  // options 16 and 7 differ, so swapping them would show. Select followed by 02 BC must still
  // report delay 0, which proves that those bytes aren't read.
  const Case kCases[] = {
      {"normal pen, 500 ms", {0x09, 0x01, 0xF4}, ToolInfo::kNormal, 500, 0, 0, nullptr},
      {"normal pen, delay -1 stored as 0", {0x09, 0xFF, 0xFF}, ToolInfo::kNormal, 0, 0, 0, nullptr},
      {"normal pen, most negative delay", {0x09, 0x80, 0x00}, ToolInfo::kNormal, 0, 0, 0, nullptr},
      {"highlighter (12) is the normal pen", {0x0C, 0x02, 0xBC}, ToolInfo::kNormal, 700, 0, 0, nullptr},
      {"writing brush (15) is the normal pen", {0x0F, 0x00, 0x00}, ToolInfo::kNormal, 0, 0, 0, nullptr},
      {"an unlisted kind is the normal pen", {0x63, 0x00, 0x64}, ToolInfo::kNormal, 100, 0, 0, nullptr},
      {"kind 0 through create is the normal pen", {0x00, 0x01, 0x00}, ToolInfo::kNormal, 256, 0, 0, nullptr},
      {"select, one byte", {0x01}, ToolInfo::kSelect, 0, 0, 0, nullptr},
      {"select ignores what follows", {0x01, 0x02, 0xBC}, ToolInfo::kSelect, 0, 0, 0, nullptr},
      {"crop with its options", {0x02, 16, 7}, ToolInfo::kCrop, 0, 16, 7, nullptr},
      {"indicator as the tool bar writes it", {0x07, 0x00, 0x00}, ToolInfo::kIndicator, 0, 0, 0, nullptr},
      {"indicator, 700 ms", {0x07, 0x02, 0xBC}, ToolInfo::kIndicator, 700, 0, 0, nullptr},
      {"chalk", {0x0A, 0x02, 0xBC}, ToolInfo::kChalk, 700, 0, 0, nullptr},
      {"marker pen", {0x0B, 0x02, 0xBC}, ToolInfo::kMarker, 700, 0, 0, nullptr},
      {"crayon", {0x0D, 0x02, 0xBC}, ToolInfo::kCrayon, 700, 0, 0, nullptr},
      {"airbrush", {0x0E, 0x00, 0x00}, ToolInfo::kAirbrush, 0, 0, 0, nullptr},
      {"outline pen", {0x10, 0x02, 0xBC}, ToolInfo::kOutline, 700, 0, 0, nullptr},
      {"watercolour brush", {0x11, 0x00, 0x00}, ToolInfo::kWatercolour, 0, 0, 0, nullptr},
      {"no action", {0x08, 0x00, 0x00}, kNoTool, 0, 0, 0, nullptr},
      {"no action, one byte", {0x08}, kNoTool, 0, 0, 0, nullptr},
      {"empty", {}, kNoTool, 0, 0, 0, "E ToolInfo: short tool id"},
      {"a pen kind alone", {0x09}, kNoTool, 0, 0, 0, "E ToolInfo: short tool id"},
      {"half a delay", {0x0A, 0x02}, kNoTool, 0, 0, 0, "E ToolInfo: short tool id"},
      {"crop with one option", {0x02, 16}, kNoTool, 0, 0, 0, "E ToolInfo: short tool id"},
      {"indicator alone", {0x07}, kNoTool, 0, 0, 0, "E ToolInfo: short tool id"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<ToolInfo> tool = ToolInfo::create(bytesOf(c.id));
    // Checked before the branch on kNoTool, so each case's trace is taken even when the loop
    // continues early, and nothing carries over into the next case. A null trace stands for no
    // message at all.
    EXPECT_EQ(trace.take(), c.trace ? std::vector<std::string>{c.trace} : std::vector<std::string>{});
    if (c.family == kNoTool) {
      EXPECT_FALSE(tool);
      continue;
    }
    ASSERT_TRUE(tool);
    // The static cast holds because SetUp installed RecordingTool::make for every family; the
    // assertion above has already stopped on null.
    auto* made = static_cast<RecordingTool*>(tool.get());
    EXPECT_EQ(made->family(), c.family);
    EXPECT_EQ(made->releaseDelay(), c.delay);
    EXPECT_EQ(made->params.cropFlags, c.crop1);
    EXPECT_EQ(made->params.cropFlags2, c.crop2);
    // Nothing has called prepare, so the size is still the initial 1 x 1.
    EXPECT_EQ(made->width(), 1);
    EXPECT_EQ(made->height(), 1);
  }
}

TEST_F(ToolInfoTest, AToolThatIsNotInstalledMakesNothing) {
  // Removes a single factory, so the id is well formed and only the lookup can fail. The 5 in the
  // message is kChalk's place in Family, counting from kEraser as 0.
  ToolInfo::install(ToolInfo::kChalk, nullptr);
  EXPECT_FALSE(ToolInfo::create(bytesOf({0x0A, 0x02, 0xBC})));
  EXPECT_EQ(trace.take(), std::vector<std::string>{"E ToolInfo: no tool of family 5"});
  // createEraser reads no id but goes through the same table, so it too gives null without its
  // factory.
  ToolInfo::install(ToolInfo::kEraser, nullptr);
  EXPECT_FALSE(ToolInfo::createEraser(nullptr));
}

TEST_F(ToolInfoTest, TheEraserKeepsTheBackgroundAndIsToldApart) {
  Ptr<bitmap::wBitmap32> background = bitmap::wBitmap32::create(20, 22);
  Ptr<ToolInfo> eraser = ToolInfo::createEraser(background);
  ASSERT_TRUE(eraser);
  EXPECT_EQ(eraser->family(), ToolInfo::kEraser);
  EXPECT_EQ(eraser->releaseDelay(), 100);
  // Compares pointers: the factory must receive the very bitmap passed in, not a copy. The test's
  // own Ptr keeps it alive for the comparison.
  EXPECT_EQ(static_cast<RecordingTool*>(eraser.get())->params.background.get(), background.get());

  // A real tool of another family, so the 0 expected for it below comes from comparing families
  // and not from the null check.
  Ptr<ToolInfo> chalk = ToolInfo::create(bytesOf({0x0A, 0x02, 0xBC}));
  EXPECT_EQ(isEraserToolInfo(nullptr), 0);
  EXPECT_EQ(isEraserToolInfo(eraser.get()), 1);
  EXPECT_EQ(isEraserToolInfo(chalk.get()), 0);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
