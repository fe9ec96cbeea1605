/*
 * Puts the annotation bar's crop tool into the third tool slot that the base class HistoryModeBar
 * provides. The one piece of state added here, cropMode_, decides which tool starts applied when
 * the buttons are built, and a tool reload clears it. Commands other than crop selection go on to
 * the shared tool command handler.
 */
#include "main/view/CInstantModeControlBar.h"

#include "main/view/ViewHotkeys.h"

namespace main {
namespace view {

using quillora::view::ToolsInfo;
namespace cb = quillora::view::controlbar;

IMPLEMENT_DYNAMIC(CInstantModeControlBar, CWnd)

CInstantModeControlBar::CInstantModeControlBar(Listener* listener, float heightRatio, BOOL cropMode)
    : HistoryModeBar(listener, heightRatio, ToolsInfo::kCrop), cropMode_(cropMode) {}

CInstantModeControlBar::CInstantModeControlBar(Listener* listener, float heightRatio, BOOL cropMode,
                                               quillora::gui::AnimationClock& clock)
    : HistoryModeBar(listener, heightRatio, ToolsInfo::kCrop, clock), cropMode_(cropMode) {}

BOOL CInstantModeControlBar::create(CWnd* owner, const RECT& rect) {
  static const CString className = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
  return CreateEx(WS_EX_LAYERED | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className, L"",
                  WS_POPUP | WS_VISIBLE, rect, owner, 0);
}

BOOL CInstantModeControlBar::raiseAboveOwner() {
  if (!GetSafeHwnd()) return FALSE;
  return SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

BOOL CInstantModeControlBar::handleCommand(uint32_t id) {
  if (id == hotkey::kSelectCrop) {
    selectToolSlot(kCropSlot);
    return TRUE;
  }
  return handleToolCommand(id, kCloseAction);
}

void CInstantModeControlBar::buildButtons() {
  makeButtons(cropMode_);
  const MiddleLayout middle = layoutEndsAndTools();
  const int32_t b = barHeight();
  // Centred one and a half band heights from the right edge: at width 1920 and b = 50 that is
  // 1845.
  if (TouchModeButton* touch = touchModeButton()) touch->layout(static_cast<float>(width() - b / 2 - b), b);
  // Seven band heights past the eraser leave a six-band gap for the panels: eraser at 885, b = 50,
  // crop at 1235.
  cropButton()->layout(static_cast<float>(middle.eraserLeft + 7 * b), middle.panelLeft, middle.panelWidth, b);
}

std::unique_ptr<cb::ToolButton> CInstantModeControlBar::makeThirdTool(int32_t index, ToolsInfo::ToolItem* entry) {
  return std::make_unique<CropToolButton>(this, index, dynamic_cast<ToolsInfo::CropItem*>(entry));
}

bool CInstantModeControlBar::startsApplied(int32_t kind, bool selected) const {
  return kind == ToolsInfo::kCrop ? cropMode_ != FALSE : !cropMode_ && selected;
}

void CInstantModeControlBar::reloadTools() {
  // buildButtons and startsApplied read this flag, so it has to be down before the base class
  // reloads.
  cropMode_ = FALSE;
  HistoryModeBar::reloadTools();
}

}  // namespace view
}  // namespace main
