// The split pane's bar on memory surfaces: one pen and the eraser in a centred block,
// what it makes of a tool list, a second full list that replaces the first.
#include "main/view/CSplitInstantControlBar.h"

#include <gtest/gtest.h>

#include <memory>

#include "main/view/DocumentBarTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "platform/dataspace/SplitUserInfo.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/ChalkToolButton.h"
#include "platform/view/controlbar/MarkerPenToolButton.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace main {
namespace view {
namespace {

using quillora::Bytes;
using quillora::view::ToolsInfo;
using testsupport::TestServices;
using testsupport::UndoListener;

class SplitBarTest : public ::testing::Test {
 protected:
  static Bytes listOf(std::initializer_list<uint8_t> kinds, int32_t selected) {
    ToolsInfo list;
    for (const uint8_t kind : kinds) list.insertItem(ToolsInfo::createDefaultItem(kind), list.count());
    list.setSelected(selected);
    return list.serialize();
  }

  quillora::testsupport::UiDispatcher dispatcher;
  platform_windows::GdiplusSession gdiplus;
  quillora::view::controlbar::MemoryLayeredSurface* surface = nullptr;
  UndoListener listener;
  CSplitInstantControlBar bar{&listener, 0.078125f, std::make_unique<TestServices>(dispatcher, &surface)};
};

// A pane's starting list: its marker pen and the eraser, one centred block whose panels
// open to the right of it.
TEST_F(SplitBarTest, AStartingListShowsOneMarkerPenAndTheEraserInACentredBlock) {
  quillora::dataspace::SplitUserInfo user;
  user.UserInfo_loadToolsInfo();  // the second pane's list: red
  bar.setBounds(0, 0, 960, 1080);
  ASSERT_EQ(bar.barHeight(), 84);
  bar.applyToolsInfo(user.UserInfo_loadToolsInfo());
  ASSERT_NE(bar.penButton(), nullptr);
  EXPECT_NE(dynamic_cast<quillora::view::controlbar::MarkerPenToolButton*>(bar.penButton()), nullptr);
  EXPECT_EQ(bar.penButton()->index(), 0);
  ASSERT_NE(bar.eraserButton(), nullptr);
  EXPECT_EQ(bar.eraserButton()->index(), 1);
  // c = (960 - 84 - 7 x 84) / 2 = 144: the pen at 186, the eraser at 270.
  const auto centre = [](const quillora::view::controlbar::ToolButton* b) {
    return (b->bounds().left + b->bounds().right) / 2;
  };
  EXPECT_FLOAT_EQ(centre(bar.penButton()), 186.0f);
  EXPECT_FLOAT_EQ(centre(bar.eraserButton()), 270.0f);
  EXPECT_EQ(bar.penSlot(1), nullptr);
}

// Crop entries are skipped without a word, select entries traced; the first pen after
// them is the bar's pen, and no later pen ever shows.
TEST_F(SplitBarTest, CropIsSkippedSilentlySelectIsTracedAndTheFirstPenIsThePen) {
  quillora::testsupport::TraceLines traces;
  bar.setBounds(0, 0, 960, 1080);
  bar.applyToolsInfo(
      listOf({ToolsInfo::kCrop, ToolsInfo::kSelect, ToolsInfo::kChalk, ToolsInfo::kMarkerPen, ToolsInfo::kEraser}, 2));
  ASSERT_NE(bar.penButton(), nullptr);
  EXPECT_NE(dynamic_cast<quillora::view::controlbar::ChalkToolButton*>(bar.penButton()), nullptr);
  EXPECT_EQ(bar.penButton()->index(), 2);
  EXPECT_TRUE(traces.has("Don't use Select-Tool"));
  EXPECT_FALSE(traces.has("Crop-Tool"));
  EXPECT_EQ(bar.toolList().count(), 5);
}

// Reading a second full list in place of adding it: the note's list stays as long as it was.
TEST_F(SplitBarTest, ASecondFullListReplacesTheFirst) {
  quillora::dataspace::SplitUserInfo user;
  bar.setBounds(0, 0, 960, 1080);
  const Bytes first = user.UserInfo_loadToolsInfo();
  bar.applyToolsInfo(first);
  const int32_t count = bar.toolList().count();
  bar.applyToolsInfo(user.UserInfo_loadToolsInfo());
  EXPECT_EQ(bar.toolList().count(), count);
  EXPECT_EQ(bar.penButton()->index(), 0);
}

}  // namespace
}  // namespace view
}  // namespace main
