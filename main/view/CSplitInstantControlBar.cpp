/*
 * Shows one pen and the eraser in a topmost layered popup, as a centred block with room for their
 * panels. buildButtons makes and places the buttons, drawContent paints them and hitTest finds the
 * one under a press. WindowProc turns mouse messages into the bar's down, up and move calls. The
 * window must go while the bar is still whole, because WM_DESTROY calls the listener.
 */
#include "main/view/CSplitInstantControlBar.h"

#include <utility>

#include "main/view/BarMouse.h"
#include "platform/Log.h"
#include "platform_windows/layered/LayeredWindowServices.h"

namespace main {
namespace view {

using quillora::Bytes;
using quillora::view::ToolsInfo;
namespace cb = quillora::view::controlbar;

// The services receive this before the base classes are constructed, so their constructor may keep
// the pointer but must not call through it.
CSplitInstantControlBar::CSplitInstantControlBar(Listener* listener, float heightRatio)
    : CSplitInstantControlBar(listener, heightRatio, std::make_unique<platform_windows::LayeredWindowServices>(this)) {}

CSplitInstantControlBar::CSplitInstantControlBar(Listener* listener, float heightRatio,
                                                 std::unique_ptr<cb::BarServices> services)
    : ModeBarToolSlots(listener, heightRatio, std::move(services), ToolsInfo::kCrop) {
  setShowDelay(0);
}

CSplitInstantControlBar::~CSplitInstantControlBar() {
  // WM_DESTROY reaches the bar part, which must still be whole.
  if (GetSafeHwnd()) DestroyWindow();
  setActive(nullptr);
  dropToolButtons();
}

BOOL CSplitInstantControlBar::create(CWnd* owner) {
  const CString className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW), nullptr);
  return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, className, L"",
                  WS_POPUP | WS_VISIBLE, CRect(0, 0, 1, 1), owner, 0);
}

void CSplitInstantControlBar::buildButtons() {
  makeDefaultToolButtons();
  const int32_t a = barHeight();
  const int32_t w = width();
  PenToolButton* pen = penSlot(0);
  const int32_t p = pen ? a : 0;
  // The block is the optional pen, the eraser and a panel six bar heights wide; c is the space on
  // either side. At width 960 and height 84 with a pen, c is 144 and the panel runs from 312 to
  // 816. Without a pen, c is 186 and the eraser is centred at 228.
  const int32_t c = (w - p - 7 * a) / 2;
  const float panelLeft = static_cast<float>(p + c + a), panelWidth = static_cast<float>(6 * a);
  int32_t x = c + a / 2;
  if (pen) {
    pen->layout(static_cast<float>(x), panelLeft, panelWidth, a);
    x += a;
  }
  eraserButton()->layout(static_cast<float>(x), panelLeft, panelWidth, a);
}

bool CSplitInstantControlBar::drawContent(quillora::Canvas& canvas, uint32_t now) {
  bool animating = false;
  // draw stands left of || so that it runs whatever animating already holds.
  if (PenToolButton* pen = penSlot(0)) animating = pen->draw(canvas, now) || animating;
  if (EraserToolButton* eraser = eraserButton()) animating = eraser->draw(canvas, now) || animating;
  return animating;
}

cb::ControlBar::Touchable* CSplitInstantControlBar::hitTest(float x, float y, uint32_t now) {
  Touchable* items[] = {penSlot(0), eraserButton()};
  for (Touchable* item : items) {
    if (item && item != active() && item->down(x, y, 0, 0, now)) return item;
  }
  return nullptr;
}

void CSplitInstantControlBar::reloadTools() {
  // One blob serves both the pane's store and the bar, so the two hold the same list when the
  // buttons are rebuilt.
  const Bytes blob = tools().serialize();
  if (Listener* pane = listener()) pane->saveToolsInfo(blob);
  ControlBar::applyToolsInfo(blob);
  rebuildToolButtons();
  onDocumentChanged(1);
  delayShow(0);
}

void CSplitInstantControlBar::onDocumentChanged(int32_t change) {
  if (change == 0) return;
  if (change < 1 || change > 2) {
    quillora::logError(QX_HERE, "QX", "SplitInstantControlBar::onDocumentChanged Unknown changed %d", change);
  }
  if (PenToolButton* pen = penSlot(0)) pen->onChanged(change);
  if (EraserToolButton* eraser = eraserButton()) eraser->onChanged(change);
}

LRESULT CSplitInstantControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // Makes the pane's road drop its pointer to this bar.
      if (Listener* pane = listener()) pane->setControlBar(nullptr);
      hideBand();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      toBarMouse(
          *this, message, lParam, [this](float x, float y) { onDown(x, y); }, [this](float x, float y) { onUp(x, y); },
          [this](float x, float y) { onMove(x, y); });
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace view
}  // namespace main
