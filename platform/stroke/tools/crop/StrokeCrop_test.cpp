// The crop tool on its real worker thread: the tool id and options, drags and taps, the
// result the view asks for on release and its refusals, the action and the profile value
// CropBase64, the transparent background, snapping, a second finger and cancels, the
// overlay with its dashes and their pace, and the pictures of a crop under way and of
// the cut-out picture.
#include "platform/stroke/tools/crop/StrokeCrop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "classlib/CProfile.h"
#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/document/PictureTestSupport.h"
#include "platform/stroke/PenTestSupport.h"
#include "platform/stroke/Pens.h"
#include "platform/stroke/tools/select/StrokeSelect.h"
#include "platform/stroke/engine/StrokeTestSupport.h"
#ifdef _WIN32
#include "classlib/RegistryProfileStore.h"
#else
#include "classlib/MemoryProfileStore.h"
#endif

namespace quillora {
namespace stroke {
namespace {

using bitmap::testsupport::filledBitmap32;
using bitmap::testsupport::pixel;
using document::QuilloraPoint;
using testsupport::boxText;
using testsupport::bytesOf;
using testsupport::ByteVector;
using testsupport::toBytes;

constexpr int kWidth = 200;
constexpr int kHeight = 160;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// White dimmed: black at alpha 128 over it.
constexpr uint32_t kDimmedWhite = 0xFF7F7F7Fu;

// The crop stroke with a probe that tells when its worker has handled every point given.
class ProbeCrop : public StrokeCrop {
 public:
  using StrokeCrop::StrokeCrop;

  // A point is counted as it is queued (under the probe's mutex), so that process sees
  // either both or neither.
  void down(uint32_t id, float x, float y, float size, uint32_t tick) override {
    std::lock_guard<std::mutex> lock(mutex_);
    StrokeCrop::down(id, x, y, size, tick);
    ++given_;
  }
  void move(uint32_t id, float x, float y, float size, uint32_t tick) override {
    std::lock_guard<std::mutex> lock(mutex_);
    StrokeCrop::move(id, x, y, size, tick);
    ++given_;
  }
  void up(uint32_t id, float x, float y, float size, uint32_t tick) override {
    std::lock_guard<std::mutex> lock(mutex_);
    StrokeCrop::up(id, x, y, size, tick);
    ++given_;
  }
  // Waits until every point given so far has been handled; false after kPatience.
  bool awaitHandled() {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t given = given_;
    return handledChanged_.wait_for(lock, testsupport::kPatience, [&] { return handled_ >= given; });
  }

 protected:
  int process() override {
    uint64_t given;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      given = given_;
    }
    const int result = StrokeCrop::process();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      handled_ = std::max(handled_, given);
    }
    handledChanged_.notify_all();
    return result;
  }

 private:
  std::mutex mutex_;
  std::condition_variable handledChanged_;
  uint64_t given_ = 0;    // mutex_
  uint64_t handled_ = 0;  // mutex_
};

// A board view as far as the crop needs one: on a crop's release it asks for the result
// with its picture and background colour (control 100), then commits, draws and frees the
// stroke as every view does. Its ink layer holds the picture the user sees.
class CropView : public testsupport::FakeView {
 public:
  using FakeView::FakeView;

  void Stroke_OnStroke(Stroke* stroke, BOOL released) override {
    auto* crop = dynamic_cast<StrokeCrop*>(stroke);
    if (released && crop) {
      param = new StrokePictureParam();
      param->backgroundColour = backgroundColour;
      param->picture = picture;
      result = crop->control(StrokeCrop::kFillResult, param.get());
      calls.push_back("crop " + std::to_string(result));
    }
    FakeView::Stroke_OnStroke(stroke, released);
  }

  Ptr<bitmap::wBitmap32> picture;  // counted; handed to control(100)
  int32_t backgroundColour = 0xFFFFFF;
  Ptr<StrokePictureParam> param;  // counted; the last result asked for
  int result = -1;
};

// A view with its select worker on a hand-moved clock, the test's thread playing the UI
// thread; the worker's clock (the dashes' phase) and the dispatcher's (the frames) move
// together. The background is white with a block of "text" at columns 60-139, rows
// 50-89 (every row and column of it holds dark pixels), and the view shows it.
class CropRig {
 public:
  CropRig() : view(kWidth, kHeight), worker(new StrokeWorker(&view, StrokeWorker::kSelectWorker, &clock)) {
    installPens();
    dispatcher.now.store(clock.now());
    background = filledBitmap32(kWidth, kHeight, kWhite);
    for (int y = 50; y < 90; ++y) {
      for (int x = 60; x < 140; ++x) {
        if ((x + 2 * y) % 5 == 0) background->row(y)[x] = 0xFF203040;
      }
    }
    view.picture = background;
    bitmap::wBitmap::copy(view.ink(), 0, 0, kWidth, kHeight, background.get(), 0, 0);
  }
  ~CropRig() {
    view.toolStroke = nullptr;
    for (Ptr<Stroke>& stroke : strokes) stroke->free();
    strokes.clear();
    worker->detachNotify();
  }
  CropRig(const CropRig&) = delete;
  CropRig& operator=(const CropRig&) = delete;

  // The view's crop stroke, given the background as the board views do.
  Ptr<ProbeCrop> crop(uint8_t flags, uint8_t flags2 = StrokeCrop::kDefaultFlags2, bool withBackground = true) {
    Ptr<ProbeCrop> made = Stroke::make<ProbeCrop>(worker.get(), kWidth, kHeight, flags, flags2, Matrix23());
    strokes.push_back(made.get());
    view.toolStroke = made.get();
    if (withBackground) made->control(StrokeCrop::kSetSource, background.get());
    return made;
  }
  // One finger from (x0, y0) to (x1, y1), lifted unless told otherwise; waits until the
  // worker has handled it and the reports it made have reached the view.
  void drag(ProbeCrop& s, float x0, float y0, float x1, float y1, bool lift = true, uint32_t id = 1) {
    const uint32_t t = clock.now();
    s.down(id, x0, y0, -1, t);
    s.move(id, (x0 + x1) / 2, (y0 + y1) / 2, -1, t + 10);
    s.move(id, x1, y1, -1, t + 20);
    if (lift) s.up(id, x1, y1, -1, t + 30);
    settle(s);
  }
  void settle(ProbeCrop& s) {
    ASSERT_TRUE(s.awaitHandled());
    dispatcher.runWakes();
  }
  // Both clocks on by ms; the frames that came due run, then the messages they posted.
  void advance(uint32_t ms) {
    clock.advance(ms);
    dispatcher.now.store(dispatcher.now.load() + ms);
    dispatcher.onTimer();
    dispatcher.runWakes();
  }
  // The view's updates since the last call, as "update L box".
  std::vector<std::string> takeUpdates() {
    std::vector<std::string> out;
    for (const std::string& call : view.calls) {
      if (call.rfind("update ", 0) == 0) out.push_back(call);
    }
    view.calls.clear();
    return out;
  }
  // The stroke's overlay over a copy of the background, at the clock's now.
  Ptr<bitmap::wBitmap32> overlay(Stroke& s, int dx = 0, int dy = 0) {
    Ptr<bitmap::wBitmap32> target = filledBitmap32(kWidth + dx, kHeight + dy, kWhite);
    bitmap::wBitmap::copy(target.get(), dx, dy, kWidth, kHeight, background.get(), 0, 0);
    IRect area(0, 0, kWidth, kHeight);
    s.draw(target.get(), Stroke::kInkLayer, nullptr, area, dx, dy);
    return target;
  }

  testsupport::TraceLog trace;
  testsupport::UiDispatcher dispatcher;  // before the view and the strokes: they register with it
  testsupport::FakeClock clock;
  CropView view;
  Ptr<StrokeWorker> worker;           // counted
  Ptr<bitmap::wBitmap32> background;  // counted
  std::vector<Ptr<Stroke>> strokes;   // counted
};

// ---- The tool. ----

TEST(StrokeCropTool, ToolIdOptionsAndTheToolCheck) {
  CropRig rig;
  EXPECT_EQ(bytesOf(StrokeCrop::toolBytes(16, 7)), (ByteVector{2, 16, 7}));
  Ptr<ToolInfo> tool = ToolInfo::create(toBytes(ByteVector{2, 0x31, 7}));
  auto* crop = dynamic_cast<StrokeCrop::CropToolInfo*>(tool.get());
  ASSERT_TRUE(crop);
  EXPECT_EQ(crop->cropFlags(), 0x31);
  EXPECT_EQ(crop->cropFlags2(), 7);
  EXPECT_EQ(crop->releaseDelay(), 0);
  EXPECT_EQ(ToolInfo::create(toBytes(ByteVector{2, 0x31})), nullptr) << "a short tool id";

  tool->prepare(rig.worker.get(), kWidth, kHeight);
  EXPECT_TRUE(rig.worker->getBitmap(ToolInfo::kCalcBitmapKey, kWidth, kHeight)) << "the select tool's coverage";
  EXPECT_EQ(rig.trace.count("I StrokeCrop: create calcBitmap"), 0);
  Ptr<Stroke> made = tool->createStroke(rig.worker.get(), nullptr, Matrix23());
  ASSERT_TRUE(made) << "no line style needed";
  rig.strokes.push_back(made);
  EXPECT_EQ(made->releaseDelay(), -1);
  EXPECT_EQ(rig.trace.count("I StrokeCrop: create StrokeCrop"), 1);

  Ptr<ToolInfo> same = StrokeCrop::createToolInfo(0x31, 7);
  Ptr<ToolInfo> otherFlags = StrokeCrop::createToolInfo(0x21, 7);
  Ptr<ToolInfo> otherFlags2 = StrokeCrop::createToolInfo(0x31, 6);
  Ptr<ToolInfo> select = StrokeSelect::createToolInfo();
  struct Case {
    int code;
    JObject* arg;
    int result;
  };
  const Case kCases[] = {{-1, same.get(), 1},         {-1, otherFlags.get(), 0}, {-1, otherFlags2.get(), 0},
                         {-1, select.get(), 0},       {-1, nullptr, 0},          {0, nullptr, 0},
                         {0, same.get(), 0},          {100, nullptr, 0},         {100, same.get(), 0},
                         {5, rig.background.get(), 0}};
  for (const Case& c : kCases) EXPECT_EQ(made->control(c.code, c.arg), c.result) << c.code;
  EXPECT_EQ(made->control(StrokeCrop::kSetSource, rig.background.get()), 1);
}

// ---- Drags and taps. ----

TEST(StrokeCropDrag, ADragOf20PixelsCompletesAShorterOneIsATap) {
  struct Case {
    float x;
    float y;
    bool completes;
  };
  const Case kCases[] = {
      {115, 130, true}, {110, 119, false}, {120, 100, true}, {119.9f, 119.9f, false}, {80, 81, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    CropRig rig;
    Ptr<ProbeCrop> s = rig.crop(0x20);
    rig.takeUpdates();
    rig.drag(*s, 100, 100, c.x, c.y);
    EXPECT_EQ(s->isReleased(), c.completes);
    if (c.completes) {
      EXPECT_EQ(rig.view.result, 1);
      EXPECT_TRUE(s->isFreed()) << "the view freed it";
      continue;
    }
    // A tap: back to all dimmed, and the next touch starts a new rectangle.
    EXPECT_TRUE(s->corners().empty());
    const std::vector<std::string> updates = rig.takeUpdates();
    ASSERT_FALSE(updates.empty());
    EXPECT_EQ(updates.back(), "update 0 0,0,200,160");
    rig.drag(*s, 20, 30, 70, 90, false);
    const std::vector<QuilloraPoint> corners = s->corners();
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_EQ(corners[0].x, 20.0f);
    EXPECT_EQ(corners[0].y, 30.0f);
  }
}

TEST(StrokeCropDrag, ASecondFingerIsIgnoredAndOnlyTheDrawingFingersCancelClears) {
  CropRig rig;
  Ptr<ProbeCrop> s = rig.crop(0x20);
  const uint32_t t = rig.clock.now();
  s->down(1, 20, 20, -1, t);
  s->down(2, 150, 150, -1, t + 1);
  s->move(2, 180, 20, -1, t + 2);
  s->move(1, 60, 70, -1, t + 3);
  rig.settle(*s);
  s->cancel(2, t + 4);
  rig.settle(*s);
  std::vector<QuilloraPoint> corners = s->corners();
  ASSERT_EQ(corners.size(), 2u) << "a palm's cancel leaves the rectangle";
  EXPECT_EQ(corners[1].x, 60.0f);
  EXPECT_EQ(corners[1].y, 70.0f);

  rig.takeUpdates();
  s->cancel(1, t + 5);
  EXPECT_TRUE(s->corners().empty());
  EXPECT_EQ(rig.takeUpdates(), std::vector<std::string>{"update 0 0,0,200,160"}) << "all dimmed again";
  s->down(2, 30, 30, -1, t + 6);
  s->move(2, 90, 100, -1, t + 7);
  s->up(2, 90, 100, -1, t + 8);
  rig.settle(*s);
  ASSERT_TRUE(s->isReleased());
  ASSERT_TRUE(rig.view.param);
  EXPECT_EQ(rig.view.param->left, 30);
  EXPECT_EQ(rig.view.param->top, 30);
  ASSERT_TRUE(rig.view.param->picture);
  EXPECT_EQ(rig.view.param->picture->width(), 61);
  EXPECT_EQ(rig.view.param->picture->height(), 71);
}

// ---- The result. ----

TEST(StrokeCropResult, TheRectangleIsCutOutOfTheViewsPicture) {
  struct Case {
    const char* what;
    float x0, y0, x1, y1;
    int left, top, width, height;
  };
  const Case kCases[] = {
      {"corners in any order, truncated", 50.7f, 20.2f, 10.4f, 80.9f, 10, 20, 41, 61},
      {"reaching past the picture", 190, 150, 230, 170, 190, 150, 41, 21},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    CropRig rig;
    // A picture whose every pixel tells where it is.
    Ptr<bitmap::wBitmap32> picture = bitmap::wBitmap32::create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) picture->row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x) << 8 | y;
    }
    rig.view.picture = picture;
    Ptr<ProbeCrop> s = rig.crop(0x20);
    rig.drag(*s, c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(rig.view.result, 1);
    const StrokePictureParam& result = *rig.view.param;
    EXPECT_EQ(result.left, c.left);
    EXPECT_EQ(result.top, c.top);
    EXPECT_EQ(result.sourceWidth, kWidth);
    EXPECT_EQ(result.sourceHeight, kHeight);
    EXPECT_EQ(result.action, StrokePictureParam::kClipboard);
    ASSERT_TRUE(result.picture);
    ASSERT_EQ(result.picture->width(), c.width);
    ASSERT_EQ(result.picture->height(), c.height);
    for (int y = 0; y < c.height; y += 5) {
      for (int x = 0; x < c.width; x += 5) {
        const int px = c.left + x, py = c.top + y;
        const uint32_t expected = px < kWidth && py < kHeight ? picture->row(py)[px] : 0u;
        ASSERT_EQ(pixel(*result.picture, x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST(StrokeCropResult, NoResultWithoutParamRectangleBackgroundOrPicture) {
  {
    SCOPED_TRACE("no param, or the off bit (which ignores input and draws nothing)");
    CropRig rig;
    Ptr<ProbeCrop> s = rig.crop(0x80 | 0x20);
    rig.drag(*s, 20, 20, 120, 120);
    EXPECT_FALSE(s->isReleased());
    EXPECT_TRUE(s->corners().empty());
    Ptr<StrokePictureParam> param = new StrokePictureParam();
    param->picture = rig.background;
    EXPECT_EQ(s->control(StrokeCrop::kFillResult, param.get()), 0);
    EXPECT_EQ(param->picture, rig.background) << "left untouched";
    EXPECT_EQ(s->control(StrokeCrop::kFillResult, nullptr), 0);
    Ptr<bitmap::wBitmap32> drawn = rig.overlay(*s);
    EXPECT_EQ(pixel(*drawn, 5, 5), kWhite);
  }
  {
    SCOPED_TRACE("fewer than two corners");
    CropRig rig;
    Ptr<ProbeCrop> s = rig.crop(0x20);
    Ptr<StrokePictureParam> param = new StrokePictureParam();
    param->picture = rig.background;
    EXPECT_EQ(s->control(StrokeCrop::kFillResult, param.get()), 0);
    EXPECT_EQ(param->picture, nullptr);
  }
  struct Case {
    const char* what;
    bool background;
    bool picture;
    float reach;  // where the drag ends, both ways
    const char* trace;
  };
  const Case kCases[] = {
      {"no background from control(0)", false, true, 120, nullptr},
      {"no picture given", true, false, 120, "E StrokeCrop: no picture to crop"},
      {"a picture that cannot be made", true, true, 30000, "E StrokeCrop: no picture of 29981 x 29981 pixels"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    CropRig rig;
    if (!c.picture) rig.view.picture = nullptr;
    Ptr<ProbeCrop> s = rig.crop(0x20, StrokeCrop::kDefaultFlags2, c.background);
    rig.drag(*s, 20, 20, c.reach, c.reach);
    ASSERT_TRUE(s->isReleased());
    EXPECT_EQ(rig.view.result, 0);
    ASSERT_TRUE(rig.view.param);
    EXPECT_EQ(rig.view.param->picture, nullptr);
    if (c.trace) {
      EXPECT_EQ(rig.trace.count(c.trace), 1);
    }
  }
}

// Reads a profile of the test's own: in memory natively; on Windows a registry key of
// this test beside the application's, which TearDown removes even when the test fails.
class StrokeCropProfile : public ::testing::Test {
 protected:
#ifdef _WIN32
  StrokeCropProfile() : store_(CString(L"Software\\Varnoke\\") + keyName()) {}
  void SetUp() override { ASSERT_TRUE(parent_.deleteSection(keyName())); }
  void TearDown() override { EXPECT_TRUE(parent_.deleteSection(keyName())) << "the test's key was left behind"; }
  static CString keyName() {
    return CString(L"Quillora3Test.") + CString(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  RegistryProfileStore parent_{CString(L"Software\\Varnoke")};
  RegistryProfileStore store_;
#else
  MemoryProfileStore store_;
#endif
  CProfile profile_{&store_};
};

// Action 3 (copy with a Base64 text) only when the profile value CropBase64 of section
// General is set; otherwise the plain copy, 2.
TEST_F(StrokeCropProfile, ActionThreeNeedsCropBase64) {
  enum Stored { kNone, kInt, kText };
  struct Case {
    const char* what;
    uint8_t flags;
    Stored stored;
    int value;
    int action;
  };
  const Case kCases[] = {
      {"snap, action 3, no value", 0x31, kNone, 0, 2},
      {"action 3, 0", 0x31, kInt, 0, 2},
      {"action 3, 1", 0x31, kInt, 1, 3},
      {"action 3, a text", 0x31, kText, 1, 2},
      {"action 4, no value", 0x41, kNone, 0, 4},
      {"action 0", 0x01, kInt, 1, 0},
      {"action 1", 0x11, kInt, 1, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.stored == kNone) {
      profile_.WriteProfileString(L"General", L"CropBase64", nullptr);
    } else if (c.stored == kText) {
      ASSERT_TRUE(profile_.WriteProfileString(L"General", L"CropBase64", CString(L"yes")));
    } else {
      ASSERT_TRUE(profile_.WriteProfileInt(L"General", L"CropBase64", c.value));
    }
    CropRig rig;
    Ptr<ProbeCrop> s = rig.crop(c.flags);
    s->setProfile(&profile_);
    rig.drag(*s, 10, 10, 40, 40);
    ASSERT_EQ(rig.view.result, 1);
    EXPECT_EQ(rig.view.param->action, c.action);
  }
}

// Without a profile of its own the stroke reads the application's (the registry under
// Windows, the memory store natively); the value found there is put back afterwards.
TEST(StrokeCropApplicationProfile, CropBase64IsReadFromTheApplicationsProfile) {
  CProfile& profile = AfxGetProfile();
  const UINT kMissing = 0xA5A5A5A5u;
  const UINT before = profile.GetProfileInt(L"General", L"CropBase64", static_cast<int>(kMissing));
  struct Restore {
    CProfile& profile;
    UINT before;
    UINT missing;
    ~Restore() {
      if (before == missing) {
        profile.WriteProfileString(L"General", L"CropBase64", nullptr);
      } else {
        profile.WriteProfileInt(L"General", L"CropBase64", static_cast<int>(before));
      }
    }
  } restore{profile, before, kMissing};
  for (const int value : {1, 0}) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(profile.WriteProfileInt(L"General", L"CropBase64", value));
    CropRig rig;
    Ptr<ProbeCrop> s = rig.crop(0x30);
    rig.drag(*s, 10, 10, 40, 40);
    ASSERT_EQ(rig.view.result, 1);
    EXPECT_EQ(rig.view.param->action, value ? 3 : 2);
  }
}

// ---- The transparent background. ----

// An 80 x 80 picture has 100 samples (every 8th pixel of every 8th row). group samples
// get the colour given, the others each a colour of a group of its own; the pixels
// between the samples are filler.
Ptr<bitmap::wBitmap32> sampledPicture(int group, uint32_t colour, int second = 0, uint32_t secondColour = 0) {
  Ptr<bitmap::wBitmap32> picture = filledBitmap32(80, 80, 0xFF406080);
  int i = 0;
  for (int y = 0; y < 80; y += 8) {
    for (int x = 0; x < 80; x += 8, ++i) {
      uint32_t c = 0xFF000010u | static_cast<uint32_t>(i & 0xF) << 20 | static_cast<uint32_t>(i >> 4 & 0xF) << 12;
      if (i < group)
        c = colour;
      else if (i < group + second)
        c = secondColour;
      picture->row(y)[x] = c;
    }
  }
  return picture;
}

TEST(StrokeCropTransparency, TheBackgroundTurnsTransparentOnlyWhenItIsFrequentAndNearTheViewsColour) {
  struct Case {
    const char* what;
    int group;
    uint32_t colour;
    int second;
    uint32_t secondColour;
    int32_t background;  // 0x00BBGGRR
    bool transparent;
    uint32_t key;  // the colour made transparent
  };
  const Case kCases[] = {
      {"white at 30 %", 30, 0xFFFFFFFF, 0, 0, 0xFFFFFF, true, 0xFFFFFF},
      {"white at 20 %", 20, 0xFFFFFFFF, 0, 0, 0xFFFFFF, false, 0},
      {"white at 26 %", 26, 0xFFFFFFFF, 0, 0, 0xFFFFFF, true, 0xFFFFFF},
      {"white at 25 %", 25, 0xFFFFFFFF, 0, 0, 0xFFFFFF, false, 0},
      {"red 0x9F: 96 from the background", 30, 0xFF9FFFFF, 0, 0, 0xFFFFFF, false, 0},
      {"red 0xA0: 95 from it", 30, 0xFFA0FFFF, 0, 0, 0xFFFFFF, true, 0xA0FFFF},
      {"blue 0x9F against a background in Windows order", 30, 0xFFFFFF9F, 0, 0, 0xFFFFFF, false, 0},
      {"yellow page, its own colour", 30, 0xFFFFFF80, 0, 0, 0x80FFFF, true, 0xFFFF80},
      {"the most frequent low nibbles of the group", 18, 0xFFFAFAFA, 12, 0xFFF3F3F3, 0xFFFFFF, true, 0xFAFAFA},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ptr<bitmap::wBitmap32> picture = sampledPicture(c.group, c.colour, c.second, c.secondColour);
    // Pixels away from the samples: the key itself, black, grey, and a colour.
    const uint32_t kProbes[] = {0xFF000000u | c.key, 0xFF000000, 0xFF808080, 0xFFC86432};
    for (int i = 0; i < 4; ++i) picture->row(3)[3 + i] = kProbes[i];
    EXPECT_EQ(StrokeCrop::makeBackgroundTransparent(*picture, c.background), c.transparent);
    if (!c.transparent) {
      EXPECT_EQ(pixel(*picture, 3, 3), kProbes[0]) << "left opaque";
      EXPECT_EQ(pixel(*picture, 5, 3), 0xFF808080u);
      continue;
    }
    EXPECT_EQ(pixel(*picture, 3, 3), c.key) << "the key: transparent, its colour kept";
    // Composed over the key again, every pixel gives (nearly) what it was.
    for (int i = 1; i < 4; ++i) {
      const uint32_t p = pixel(*picture, 3 + i, 3);
      const int a = static_cast<int>(p >> 24);
      for (const int shift : {16, 8, 0}) {
        const int k = static_cast<int>(c.key >> shift & 0xFF);
        const int composed = (static_cast<int>(p >> shift & 0xFF) * a + k * (255 - a)) / 255;
        // Truncation, and the clamp to 0..255 where the key is not white, cost a few levels.
        EXPECT_NEAR(composed, static_cast<int>(kProbes[i] >> shift & 0xFF), 5) << i << " channel " << shift;
      }
    }
  }
  // With white as the key: black stays opaque black, grey 128 becomes black at alpha 127.
  Ptr<bitmap::wBitmap32> picture = sampledPicture(30, 0xFFFFFFFF);
  picture->row(3)[3] = 0xFF000000;
  picture->row(3)[4] = 0xFF808080;
  picture->row(3)[5] = 0xFFFFFFFF;
  ASSERT_TRUE(StrokeCrop::makeBackgroundTransparent(*picture, 0xFFFFFF));
  EXPECT_EQ(pixel(*picture, 3, 3), 0xFF000000u);
  EXPECT_EQ(pixel(*picture, 4, 3), 0x7F000000u);
  EXPECT_EQ(pixel(*picture, 5, 3), 0x00FFFFFFu);
}

// ---- Snapping. ----

TEST(StrokeCropSnap, TheRectangleGrowsToPlainRowsAndColumnsWithinOneRectangleSize) {
  CropRig rig;
  struct Case {
    const char* what;
    int ax, ay, cx, cy;
    bool snaps;
    const char* box;  // left, top, right, bottom, inclusive
  };
  const Case kCases[] = {
      {"inside the block", 80, 60, 120, 80, true, "59,49,140,90"},
      {"dragged the other way", 120, 80, 80, 60, true, "59,49,140,90"},
      {"a flat rectangle finds no plain row within its height", 80, 70, 120, 75, true, "59,70,140,75"},
      {"a narrow one no plain column within its width", 90, 55, 95, 85, true, "90,49,95,90"},
      {"on plain paper it stays", 10, 10, 40, 30, true, "10,10,40,30"},
      {"cut to the picture", -20, -20, 300, 40, true, "0,0,199,40"},
      {"wholly outside", 250, 10, 300, 40, false, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    IRect snapped;
    ASSERT_EQ(StrokeCrop::snapToContent(*rig.background, c.ax, c.ay, c.cx, c.cy, snapped), c.snaps);
    if (c.snaps) {
      EXPECT_EQ(boxText(snapped), c.box);
    }
  }
  bitmap::testsupport::UnallocatedBitmap32 none;
  IRect snapped;
  EXPECT_FALSE(StrokeCrop::snapToContent(none, 0, 0, 10, 10, snapped));
}

TEST(StrokeCropSnap, ADragOnTheBlockCutsTheBlockWithItsPlainBorder) {
  CropRig rig;
  Ptr<ProbeCrop> s = rig.crop(0x21);
  rig.drag(*s, 80, 60, 120, 80);
  ASSERT_EQ(rig.view.result, 1);
  EXPECT_EQ(rig.view.param->left, 59);
  EXPECT_EQ(rig.view.param->top, 49);
  EXPECT_EQ(rig.view.param->picture->width(), 82);
  EXPECT_EQ(rig.view.param->picture->height(), 42);

  // Without a background nothing snaps: a drag of 15 pixels is a tap.
  CropRig bare;
  Ptr<ProbeCrop> unsnapped = bare.crop(0x21, StrokeCrop::kDefaultFlags2, false);
  bare.drag(*unsnapped, 85, 60, 100, 75);
  EXPECT_FALSE(unsnapped->isReleased());
  // With one, the same drag snaps out to the plain rows above and below the block (15
  // rows away at most), which makes it tall enough to complete.
  CropRig other;
  Ptr<ProbeCrop> snapped = other.crop(0x21);
  other.drag(*snapped, 85, 60, 100, 75);
  EXPECT_TRUE(snapped->isReleased());
  ASSERT_TRUE(other.view.param);
  EXPECT_EQ(other.view.param->left, 85);
  EXPECT_EQ(other.view.param->top, 49);
  EXPECT_EQ(other.view.param->picture->height(), 42);
}

// ---- The overlay and its pace. ----

TEST(StrokeCropOverlay, DimsOutsideKeepsInsideAndDashesTheFrame) {
  CropRig rig;
  Ptr<ProbeCrop> s = rig.crop(0x20);
  Ptr<bitmap::wBitmap32> drawn = rig.overlay(*s);
  EXPECT_EQ(pixel(*drawn, 30, 30), kDimmedWhite) << "all dimmed before a drag";

  rig.drag(*s, 20, 20, 50, 40, false);
  drawn = rig.overlay(*s);
  struct Pixel {
    int x, y;
    uint32_t value;
  };
  // Kept: rows 21-39, columns 20-49. Frame: rows 20 and 40, columns 19 and 50.
  const Pixel kPixels[] = {{21, 21, kWhite},       {49, 39, kWhite},       {5, 5, kDimmedWhite},
                           {70, 30, kDimmedWhite}, {30, 10, kDimmedWhite}, {30, 41, kDimmedWhite},
                           {18, 30, kDimmedWhite}, {51, 30, kDimmedWhite}};
  for (const Pixel& p : kPixels) EXPECT_EQ(pixel(*drawn, p.x, p.y), p.value) << p.x << "," << p.y;
  // Along the frame: dashes of 8 black pixels between 8 of the dimmed grey.
  int black = 0, grey = 0;
  for (int x = 19; x <= 50; ++x) {
    for (const int y : {20, 40}) {
      const uint32_t p = pixel(*drawn, x, y);
      black += p == 0xFF000000u;
      grey += p == kDimmedWhite;
    }
  }
  for (int y = 21; y < 40; ++y) {
    for (const int x : {19, 50}) {
      const uint32_t p = pixel(*drawn, x, y);
      black += p == 0xFF000000u;
      grey += p == kDimmedWhite;
    }
  }
  EXPECT_EQ(black + grey, 2 * 32 + 2 * 19) << "every frame pixel is a dash";
  EXPECT_GT(black, 40);
  EXPECT_GT(grey, 40);
  // The dashes move one pixel per 50 ms.
  rig.clock.advance(50);
  Ptr<bitmap::wBitmap32> later = rig.overlay(*s);
  for (int x = 19; x < 50; ++x) EXPECT_EQ(pixel(*later, x, 20), pixel(*drawn, x + 1, 20)) << x;

  // Drawn at an offset on a larger screen: the same picture, moved.
  Ptr<bitmap::wBitmap32> shifted = rig.overlay(*s, 7, 9);
  EXPECT_EQ(pixel(*shifted, 21 + 7, 21 + 9), kWhite);
  EXPECT_EQ(pixel(*shifted, 18 + 7, 30 + 9), kDimmedWhite);

  // Transparent and coloured pixels dimmed.
  struct Dim {
    uint32_t in, out;
  };
  const Dim kDims[] = {
      {0x00000000, 0x80000000}, {0x00FF8040, 0x807F4020}, {0xFF204060, 0xFF0F1F2F}, {0x80FFFFFF, 0xC0555555}};
  for (const Dim& d : kDims) EXPECT_EQ(StrokeCrop::dim(d.in), d.out) << std::hex << d.in;
}

TEST(StrokeCropPace, TheDashesAreRedrawnEvery50MsWhileARectangleIsShown) {
  CropRig rig;
  Ptr<ProbeCrop> s = rig.crop(0x20);
  rig.takeUpdates();
  rig.drag(*s, 20, 20, 60, 50, false);
  EXPECT_FALSE(rig.takeUpdates().empty());
  EXPECT_EQ(rig.dispatcher.pendingWakes(), 0u) << "a redraw does not ask for the next one at once";
  EXPECT_TRUE(s->isAnimating());
  rig.advance(49);
  EXPECT_TRUE(rig.takeUpdates().empty()) << "the first frame is due at 1050";
  rig.advance(1);
  EXPECT_EQ(rig.takeUpdates(), std::vector<std::string>{"update 0 19,20,61,51"});
  int frames = 0;
  for (int i = 0; i < 10; ++i) {
    rig.advance(10);
    frames += static_cast<int>(rig.takeUpdates().size());
  }
  EXPECT_EQ(frames, 2);

  // Shrinking the rectangle redraws the part it left too.
  const uint32_t t = rig.clock.now();
  s->move(1, 120, 100, -1, t);
  rig.settle(*s);
  rig.takeUpdates();
  s->move(1, 40, 40, -1, t + 10);
  rig.settle(*s);
  EXPECT_EQ(rig.takeUpdates(), std::vector<std::string>{"update 0 19,20,121,101"});

  // Released: no frame any more, and the whole view is redrawn without the overlay.
  s->up(1, 40, 40, -1, t + 20);
  rig.settle(*s);
  EXPECT_TRUE(s->isFreed());
  const std::vector<std::string> updates = rig.takeUpdates();
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.back(), "update 0 0,0,200,160");
  EXPECT_EQ(pixel(*rig.view.screen(), 5, 5), kWhite);
  EXPECT_EQ(rig.trace.count("I StrokeCrop: free StrokeCrop"), 1);
  rig.advance(200);
  EXPECT_TRUE(rig.takeUpdates().empty());
}

// ---- Pictures. ----

// FNV-1a of the pictures' pixels, the same natively and under Wine.
constexpr uint32_t kOverlayChecksum = 286563117u;
constexpr uint32_t kCutOutChecksum = 839894171u;

// A page with a drawing (a soft red disc, a grey bar, dark text lines) on the view's
// yellowish background; a crop with the transparent option dragged over the disc and the
// bar: the view during the drag, and the cut-out picture, whose background is transparent
// and whose soft edges are partly so.
TEST(StrokeCropPicture, ACropUnderWayAndTheCutOutPicture) {
  CropRig rig;
  const uint32_t kPage = 0xFFFFF8E0;
  Ptr<bitmap::wBitmap32> page = filledBitmap32(kWidth, kHeight, kPage);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float d = std::sqrt(static_cast<float>((x - 70) * (x - 70) + (y - 70) * (y - 70)));
      const int cover = d < 26 ? 255 : d < 34 ? static_cast<int>((34 - d) * 255 / 8) : 0;
      if (cover == 0) continue;
      uint32_t& p = page->row(y)[x];
      const int r = (0xD0 * cover + 0xFF * (255 - cover)) / 255, g = (0x30 * cover + 0xF8 * (255 - cover)) / 255,
                b = (0x20 * cover + 0xE0 * (255 - cover)) / 255;
      p = 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    }
  }
  page->FillRect(100, 50, 50, 14, 0xFF8090A0);
  for (int line = 0; line < 3; ++line) page->FillRect(100, 80 + 10 * line, 60 - 12 * line, 3, 0xFF202020);
  rig.background = page;
  rig.view.picture = page;
  rig.view.backgroundColour = 0xE0F8FF;  // Windows order
  bitmap::wBitmap::copy(rig.view.ink(), 0, 0, kWidth, kHeight, page.get(), 0, 0);

  Ptr<ProbeCrop> s = rig.crop(0x28);  // transparent, to the clipboard
  rig.drag(*s, 30, 30, 175, 120, false);
  Ptr<bitmap::wBitmap32> screen = filledBitmap32(kWidth, kHeight, 0);
  bitmap::wBitmap::copy(screen.get(), 0, 0, kWidth, kHeight, rig.view.screen(), 0, 0);
  EXPECT_TRUE(document::testsupport::looksLikeReference(*screen, "crop_under_way.png"));
  EXPECT_EQ(pixel(*screen, 10, 10), StrokeCrop::dim(kPage));
  EXPECT_EQ(pixel(*screen, 40, 40), kPage);

  s->up(1, 175, 120, -1, rig.clock.now());
  rig.settle(*s);
  ASSERT_EQ(rig.view.result, 1);
  const bitmap::wBitmap32& cut = *rig.view.param->picture;
  EXPECT_TRUE(document::testsupport::looksLikeReference(cut, "crop_cut_out.png"));
  // For the eye: the cut-out over a checkerboard, where its transparency shows.
  Ptr<bitmap::wBitmap32> checks = filledBitmap32(cut.width(), cut.height(), 0xFFFFFFFF);
  for (int y = 0; y < checks->height(); ++y) {
    for (int x = 0; x < checks->width(); ++x) {
      if ((x / 8 + y / 8) % 2) checks->row(y)[x] = 0xFFB0B0B0;
    }
  }
  bitmap::wBitmap32::drawOver(rig.view.param->picture.get(), checks.get(), 0, 0, cut.width(), cut.height(), 0, 0);
  EXPECT_TRUE(document::testsupport::looksLikeReference(*checks, "crop_cut_out_on_checks.png"));
  EXPECT_EQ(cut.width(), 146);
  EXPECT_EQ(cut.height(), 91);
  EXPECT_EQ(pixel(cut, 0, 0) >> 24, 0u) << "the page is transparent";
  // The disc's core, 200 from the page in green: at alpha 200, its colour unmixed from the page's.
  EXPECT_EQ(pixel(cut, 40, 40) >> 24, 200u);
  EXPECT_EQ(bitmap::testsupport::checksum(*screen), kOverlayChecksum);
  EXPECT_EQ(bitmap::testsupport::checksum(cut), kCutOutChecksum);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
