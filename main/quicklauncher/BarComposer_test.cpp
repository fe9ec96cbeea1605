/*
 * Checks the choice of icons against a table of states, then composes whole bars from picture
 * files and compares their size and checksum with pinned values. The whole bars go through the
 * real LauncherBar for their layout, with a host that does nothing, so no window or timer is
 * needed. Pictures loads and trims the art and hands it to composeBar as its picture source.
 */
#include "main/quicklauncher/BarComposer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "main/quicklauncher/LauncherTestSupport.h"
#include "platform/document/PictureTestSupport.h"

namespace main::quicklauncher {
namespace {

using quillora::bitmap::wBitmap32;

const Rect kScreen = {0, 0, 1920, 1080};

// Time stands still at 0 and no timer ever fires, so a bar's look depends only on the calls the
// test makes.
struct NoHost : Host {
  void startTimer() override {}
  void stopTimer() override {}
  uint32_t tickCount() override { return 0; }
  void raise() override {}
  void reassertTopmost() override {}
  void redraw() override {}
  bool windowAt(int32_t, int32_t) override { return true; }
  void postCommand(uint32_t) override {}
  void postMessage(uint32_t, uintptr_t, intptr_t) override {}
  void sendKeys(const std::vector<Key>&) override {}
  void storePosition(uint32_t) override {}
  void controlRecorder(int32_t) override {}
  void castAt(int32_t, int32_t, int32_t) override {}
};

// The build's pictures at scale 1, the pieces cut to the rows a bar uses.
class Pictures {
 public:
  // Loads a picture at its first use and keeps it. The map owns the bitmap, so the pointer
  // returned is good while this object lives. A missing file fails the test and is not remembered,
  // so the next request reports it again.
  const wBitmap32* get(int32_t id) {
    auto found = loaded_.find(id);
    if (found != loaded_.end()) return found->second.get();
    quillora::document::PngPicture png;
    const std::string path = std::string(QUILLORA_LAUNCHER_PICTURE_DIR) + "/ql_" + std::to_string(id) + ".png";
    if (!quillora::document::testsupport::readPngFile(path, png)) {
      ADD_FAILURE() << "no picture " << path;
      return nullptr;
    }
    // The bottom piece loses its first row, the top piece its last, the middle piece both; icons
    // keep all their rows. A middle picture 50 rows high gives rows 1 to 48.
    const int32_t first = id == 1107 || id == 1108 ? 1 : 0;
    const int32_t rows = png.height - (id == 1107 || id == 1109 ? 1 : id == 1108 ? 2 : 0);
    quillora::Ptr<wBitmap32> bitmap = wBitmap32::create(png.width, rows);
    for (int32_t y = 0; y < rows; ++y) {
      for (int32_t x = 0; x < png.width; ++x) bitmap->row(y)[x] = png.pixels[(y + first) * png.width + x];
    }
    return (loaded_[id] = bitmap).get();
  }

 private:
  std::map<int32_t, quillora::Ptr<wBitmap32>> loaded_;
};

// The rows include the clashes: a recorder word with its top bit set while the blink is on must
// still give 1052, and the remote words 0 and 0xC0000000 must both give 1154.
TEST(BarComposer, IconsFollowTheStateWords) {
  const struct {
    int32_t button;
    BarLook look;
    int32_t icon, underlay;
  } cases[] = {
      {kRecorder, {0x40000000u, 0, 0, false, false, true, true}, 1050, 0},
      {kRecorder, {0x40000000u, 0, 0, true, false, true, true}, 1051, 0},
      {kRecorder, {0xC0000000u, 0, 0, true, false, true, true}, 1052, 0},
      {kRecorder, {0x40000000u, 0, 0, false, false, false, true}, 1050, 1053},
      {kCast, {0, 0x80000000u, 0, false, false, true, true}, 1140, 0},
      {kCast, {0, 0x80000000u, 0, false, true, true, false}, 1141, 1053},
      {kRemoteSettings, {0, 0, 0x40000000u}, 1152, 0},
      {kRemoteSettings, {0, 0, 0x80000000u}, 1153, 0},
      {kRemoteSettings, {0, 0, 0xC0000000u}, 1154, 0},
      {kRemoteSettings, {0, 0, 0}, 1154, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(iconFor(c.button, c.look), c.icon);
    EXPECT_EQ(underlayFor(c.button, c.look), c.underlay);
  }
}

// The four bars a user sees most, composed in-process at scale 1, saved for a look and
// pinned by checksum: any change to the art, the stacking, the mirroring or the slide
// shows here.
TEST(BarComposer, FixturesComposeAsPinned) {
  Pictures pictures;
  // Holds pictures by reference, so pictures has to outlive it.
  const PictureSource source = [&](int32_t id) { return pictures.get(id); };
  // Flags 31 sets the five lowest button flags; together with the recording and cast words it
  // makes the bar 424 rows high instead of 136.
  const struct {
    const char* file;
    int32_t side, mode, flags;
    uint32_t recording, cast;
    bool castHere;
    int32_t width, height;
    uint32_t sum;
  } cases[] = {
      {"bar_flags0.png", 1, 0, 0, 0, 0, true, 56, 136, testsupport::kPlainBarChecksum},
      {"bar_flags31.png", 1, 0, 31, 0xC0000000u, 0x80000000u, false, 56, 424, 0xBA2DF397u},
      {"bar_minimised.png", 1, kAutoMinimise, 0, 0, 0, true, 56, 136, 0x282083B6u},
      {"bar_side0.png", 0, 0, 0, 0, 0, true, 56, 136, 0xD987328Bu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A new host and bar for each case, so no state or slide carries over from the one before.
    NoHost host;
    LauncherBar bar(c.side, host);
    bar.start(c.mode);
    bar.place(kScreen, kScreen, 96, c.flags, kDefaultStoredPosition);
    bar.setRecordingState(c.recording, true);
    bar.setCastState(c.cast, c.castHere);
    const LauncherBar::Layout layout = bar.layout();
    quillora::Ptr<wBitmap32> composed = composeBar(layout, c.side, lookOf(bar, 0), source);
    // Stops here on null, since the lines below dereference the image.
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->width(), c.width);
    EXPECT_EQ(composed->height(), c.height);
    // Written before the checksum is compared, so a mismatch still leaves the picture to look at.
    EXPECT_TRUE(quillora::document::testsupport::writePngFile(*composed,
                                                               quillora::document::testsupport::inWorkingFolder(c.file)));
    EXPECT_EQ(testsupport::barChecksum(*composed), c.sum) << std::hex << testsupport::barChecksum(*composed);
  }
}

}  // namespace
}  // namespace main::quicklauncher
