// Helpers of the bar button tests: a bar on a hand-set clock with the build's pictures
// (the files in bar_pictures beside the test), a listener that answers the view's zoom,
// and the pen button of a tool-list kind. Test code only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "os/FileSystem.h"
#include "os/Utf16.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/gui/AnimationClock.h"
#include "platform/stroke/engine/StrokeTestSupport.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/AirbrushToolButton.h"
#include "platform/view/controlbar/ChalkToolButton.h"
#include "platform/view/controlbar/ControlBarTestSupport.h"
#include "platform/view/controlbar/CrayonToolButton.h"
#include "platform/view/controlbar/HighlighterToolButton.h"
#include "platform/view/controlbar/IndicatorToolButton.h"
#include "platform/view/controlbar/MarkerPenToolButton.h"
#include "platform/view/controlbar/MemoryBarServices.h"
#include "platform/view/controlbar/OutlinePenToolButton.h"
#include "platform/view/controlbar/PngFileBarPictures.h"
#include "platform/view/controlbar/UnknownPenToolButton.h"
#include "platform/view/controlbar/WatercolorBrushToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace testsupport {

// The bar's time is the dispatcher's: one hand moves both.
class DispatcherClock : public gui::AnimationClock {
 public:
  explicit DispatcherClock(stroke::testsupport::UiDispatcher& dispatcher) : dispatcher_(dispatcher) {}
  uint32_t now() override { return dispatcher_.now.load(); }

 private:
  stroke::testsupport::UiDispatcher& dispatcher_;
};

// Answers query(3) with zoom x 1000 and query(4) with the selection flags.
class ZoomListener : public RecordingListener {
 public:
  int32_t zoomPermille = 1000;
  int32_t selectionFlags = 0;
  int32_t query(int32_t what) override { return what == 3 ? zoomPermille : what == 4 ? selectionFlags : 0; }
};

// The pictures the build made beside the test.
inline PngFileBarPictures& buildPictures() {
  static document::ZlibPngCodec codec;
  static PngFileBarPictures pictures(os::nativeFileSystem(), os::utf8ToUtf16("bar_pictures"), codec);
  return pictures;
}

// The button of a pen kind with item (null: item-less; else of that kind's class).
inline std::unique_ptr<PenButton> makePenButton(ControlBar* bar, uint8_t kind, int32_t index,
                                                ToolsInfo::ToolItem* item) {
  switch (kind) {
    case ToolsInfo::kAirbrush:
      return std::make_unique<AirbrushToolButton>(bar, index, static_cast<ToolsInfo::AirbrushItem*>(item));
    case ToolsInfo::kChalk:
      return std::make_unique<ChalkToolButton>(bar, index, static_cast<ToolsInfo::ChalkItem*>(item));
    case ToolsInfo::kCrayon:
      return std::make_unique<CrayonToolButton>(bar, index, static_cast<ToolsInfo::CrayonItem*>(item));
    case ToolsInfo::kHighlighter:
      return std::make_unique<HighlighterToolButton>(bar, index, static_cast<ToolsInfo::HighlighterItem*>(item));
    case ToolsInfo::kIndicator:
      return std::make_unique<IndicatorToolButton>(bar, index, static_cast<ToolsInfo::IndicatorItem*>(item));
    case ToolsInfo::kMarkerPen:
      return std::make_unique<MarkerPenToolButton>(bar, index, static_cast<ToolsInfo::MarkerPenItem*>(item));
    case ToolsInfo::kOutlinePen:
      return std::make_unique<OutlinePenToolButton>(bar, index, static_cast<ToolsInfo::OutlinePenItem*>(item));
    case ToolsInfo::kWatercolorBrush:
      return std::make_unique<WatercolorBrushToolButton>(bar, index,
                                                         static_cast<ToolsInfo::WatercolorBrushItem*>(item));
    default:
      return std::make_unique<UnknownPenToolButton>(bar, index, static_cast<ToolsInfo::UnknownPenItem*>(item));
  }
}

// The nine pen kinds.
constexpr uint8_t kPenKinds[] = {ToolsInfo::kAirbrush,   ToolsInfo::kChalk,      ToolsInfo::kCrayon,
                                 ToolsInfo::kHighlighter, ToolsInfo::kIndicator,  ToolsInfo::kMarkerPen,
                                 ToolsInfo::kOutlinePen,  ToolsInfo::kPlainPen,   ToolsInfo::kWatercolorBrush};

// A bar of the given buttons on a hand-set clock whose tools header is the default
// list's, with the build's pictures (or those given). Not placed: the buttons are laid
// out by hand.
class ButtonBarRig {
 public:
  // pictures: not owned, outlives the rig; null: buildPictures(). fonts and texts: not
  // owned, may be null (no text measured, English texts), outlive the rig.
  explicit ButtonBarRig(BarPictures* pictures = nullptr, CanvasFontFactory* fonts = nullptr,
                        BarTexts* texts = nullptr)
      : bar(std::make_unique<TestBar>(
            &listener, 0.25f,
            std::make_unique<MemoryBarServices>(clock, pictures ? pictures : &buildPictures(), fonts, texts), &log)) {
    bar->applyToolsInfo(ToolsInfo::defaultBlob());
  }

  // Moves the time on by ms and delivers what has come due.
  void advance(uint32_t ms) {
    dispatcher.now += ms;
    dispatcher.onTimer();
  }
  uint32_t now() { return dispatcher.now.load(); }
  // The header's state bytes of tool index as "s0 s1" in hex.
  std::string stateBytes(int index) {
    const uint8_t* header = bar->toolsHeader().data();
    char text[8];
    std::snprintf(text, sizeof text, "%02x %02x", header[2 + 2 * index], header[3 + 2 * index]);
    return text;
  }

  stroke::testsupport::UiDispatcher dispatcher;  // first: the bar registers with it
  DispatcherClock clock{dispatcher};
  std::vector<std::string> log;
  ZoomListener listener;
  std::unique_ptr<TestBar> bar;
};

}  // namespace testsupport
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
