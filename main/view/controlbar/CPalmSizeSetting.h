// The "Touch Size Setting" window the touch-mode popup opens: the user drags a pen down
// it, then an eraser; the window measures the contact sizes the hardware reports and,
// after a confirming tap, hands their mid-point to the bar's listener as the palm size.
// Only touch and pointer input measure (no mouse). Repaints every 10 ms while open; held
// by the bar and deleted after its window. UI thread.
#pragma once

#include <memory>

#include "classlib/CString.h"
#include "main/view/barmenu/PalmSizeMeasure.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gui/CWindowOnControlBar.h"
#include "platform_windows/input/TouchEntryPoints.h"

namespace Gdiplus {
class Bitmap;
}

namespace main {
namespace view {
namespace controlbar {

class CPalmSizeSetting : public platform_windows::CWindowOnControlBar {
 public:
  static constexpr UINT_PTR kTimer = 2121;
  static constexpr UINT kTimerMs = 10;
  static constexpr COLORREF kBackground = 0x808080;
  static constexpr COLORREF kBandColour = 0xFFA080;

  // bar: not owned, outlives the window or closes it. entryPoints: the touch functions
  // (tests hand fakes).
  explicit CPalmSizeSetting(quillora::view::controlbar::ControlBar* bar,
                            const platform_windows::TouchEntryPoints& entryPoints = platform_windows::touchEntryPoints());
  ~CPalmSizeSetting() override;

  // On the monitor nearest to parent; FALSE (traced) when the window cannot be made.
  BOOL create(CWnd* parent);

  const PalmSizeMeasure& measure() const { return measure_; }
  int32_t monitorSize() const { return monitorSize_; }
  const CString& message() const { return message_; }
  // The cycle's origin of the demonstration picture (tests set it).
  void setStartTick(uint32_t tick) { startTick_ = tick; }

 protected:
  void onDpiChanged(unsigned, unsigned, unsigned, unsigned) override {}
  COLORREF getBackgroundColor() override { return kBackground; }
  void updateDpi() override;
  void paintClient(CDC* dc, RECT content) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void onCreate();
  void onDestroy();
  void onTouch(WPARAM wParam, LPARAM lParam);
  void onPointer(UINT message, WPARAM wParam);
  void touchDown(int32_t x, int32_t y, float size);
  void touchMove(float size, int32_t x, int32_t y);
  void touchUp();
  void repaint();
  void drawDemo(HDC dc, int32_t W, int32_t H, uint32_t t);

  quillora::view::controlbar::ControlBar* barFrame_;  // not owned
  const platform_windows::TouchEntryPoints& entryPoints_;
  int32_t monitorSize_ = 0;
  uint32_t startTick_ = 0;
  std::unique_ptr<Gdiplus::Bitmap> stripImage_;
  platform_windows::CVkBitmap backBuffer_;
  PalmSizeMeasure measure_;
  UINT_PTR timerId_ = 0;
  CString message_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
