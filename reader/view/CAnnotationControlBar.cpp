#include "reader/view/CAnnotationControlBar.h"

namespace reader {

using quillora::view::ToolsInfo;
namespace cb = quillora::view::controlbar;

// The third tool slot is for select, which the reader never makes: crop items then take
// the tool slots' "Don't use Crop-Tool" road.
CAnnotationControlBar::CAnnotationControlBar(Listener* listener, float slideRatio)
    : HistoryModeBar(listener, slideRatio, ToolsInfo::kSelect) {}

CAnnotationControlBar::CAnnotationControlBar(Listener* listener, float slideRatio, quillora::gui::AnimationClock& clock)
    : HistoryModeBar(listener, slideRatio, ToolsInfo::kSelect, clock) {}

BOOL CAnnotationControlBar::create(CWnd* owner) {
  static const CString className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW));
  const RECT cell = {0, 0, 1, 1};
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, className, L"", WS_POPUP | WS_VISIBLE, cell,
                  owner, 0);
}

void CAnnotationControlBar::setEraserColor(int32_t argb) {
  eraserColor_ = argb;
  if (EraserToolButton* eraser = eraserButton()) {
    eraser->updateBitmap();
    invalidate(0);
  }
}

void CAnnotationControlBar::setBounds(int32_t left, int32_t top, int32_t w, int32_t h) {
  moveOnly_ = contentLength_ > 0 && w == width() && h == height();
  HistoryModeBar::setBounds(left, top, w, h);
  moveOnly_ = false;
}

void CAnnotationControlBar::buildButtons() {
  // Only the placement's own layout is skipped: a tool list the listener applies when
  // the placement announces the bar rebuilds and lays out as always.
  if (moveOnly_) {
    moveOnly_ = false;
    return;
  }
  makeButtons(FALSE);
  const MiddleLayout middle = layoutEndsAndTools();
  const int32_t b = barHeight();
  if (TouchModeButton* touch = touchModeButton()) touch->layout(static_cast<float>(middle.eraserLeft + 7 * b), b);
  contentLength_ = 14 * b + filledPenSlots() * b;
  ++layouts_;
}

std::unique_ptr<cb::ToolButton> CAnnotationControlBar::makeThirdTool(int32_t, ToolsInfo::ToolItem*) { return nullptr; }

bool CAnnotationControlBar::startsApplied(int32_t kind, bool selected) const {
  return kind != ToolsInfo::kSelect && selected;
}

}  // namespace reader
