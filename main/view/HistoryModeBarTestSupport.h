// Helpers of the annotation bars' tests under Wine: a view that answers undo and redo as
// the test sets them, a pen slot's tool kind, and the parts every bar rig has (an owner
// window of the given size, the tests' hand-set clock, palm handling on or off). Test
// code only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "classlib/CProfile.h"
#include "classlib/wnd/CWnd.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/BarButtonTestSupport.h"
#include "platform/view/controlbar/HighlighterToolButton.h"
#include "platform/view/controlbar/NullToolButton.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace main {
namespace view {
namespace testsupport {

// Answers undo and redo as the test sets them, besides the zoom.
class UndoRedoListener : public quillora::view::controlbar::testsupport::ZoomListener {
 public:
  int32_t canUndo = 0;
  int32_t canRedo = 0;
  int32_t query(int32_t what) override {
    if (what == 1) return canUndo;
    if (what == 2) return canRedo;
    return ZoomListener::query(what);
  }
};

// The tool-list kind a pen slot's button hands to the view; -1 when empty.
inline int kindOf(quillora::view::controlbar::PenToolButton* slot) {
  using quillora::view::ToolsInfo;
  if (!slot) return -1;
  if (dynamic_cast<quillora::view::controlbar::NullToolButton*>(slot)) return ToolsInfo::kNoAction;
  // The highlighter draws with the plain pen's tool id.
  if (dynamic_cast<quillora::view::controlbar::HighlighterToolButton*>(slot)) return ToolsInfo::kHighlighter;
  auto* pen = dynamic_cast<quillora::view::controlbar::PenButton*>(slot);
  return pen ? pen->toolId().data()[0] : -2;
}

inline float centreOf(const quillora::RectF& box) { return (box.left + box.right) / 2; }

// What a bar rig holds besides its bar and view; the rig deletes its bar first.
class BarWindowRig {
 public:
  // palm: "PalmSize"\"Use", so the bar makes its touch-mode button.
  BarWindowRig(bool palm, int width, int height) : area(0, 0, width, height) {
    AfxGetProfile().WriteProfileInt(L"PalmSize", L"Use", palm ? 1 : 0);
    ownerOk = owner.CreateEx(WS_EX_TOOLWINDOW, nullptr, L"view", WS_POPUP, area, nullptr, 0) != FALSE;
  }
  ~BarWindowRig() {
    owner.DestroyWindow();
    AfxGetProfile().WriteProfileInt(L"PalmSize", L"Use", 0);
  }

  void advance(uint32_t ms) {
    dispatcher.now += ms;
    dispatcher.runWakes();
    dispatcher.onTimer();
  }
  uint32_t now() { return dispatcher.now.load(); }

  const CRect area;
  platform_windows::GdiplusSession gdiplus;
  quillora::stroke::testsupport::UiDispatcher dispatcher;  // before the bar: it registers there
  quillora::view::controlbar::testsupport::DispatcherClock clock{dispatcher};
  CWnd owner;
  bool ownerOk = false;
};

}  // namespace testsupport
}  // namespace view
}  // namespace main
