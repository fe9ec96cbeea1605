// The drawn frame of every own window and dialog: the system caption and top border give
// way to a caption painted here (a green gradient, an optional icon, the title and flat
// caption buttons that light up under the pointer); the window follows the DPI of the
// monitor it is on and mirrors its caption for right-to-left language packs.
//
// A mix-in of the two framed bases (CQuilloraWindow, CQuilloraDialog), whose message
// handlers (QuilloraFrame, written once for both) call the operations below: WM_NCCALCSIZE `calcFrame`, WM_NCHITTEST
// `hitTestFrame`, WM_NCPAINT / WM_NCACTIVATE / WM_SETTEXT `paintFrame`, WM_NCMOUSEMOVE
// `updateCaptionHover`, WM_NCLBUTTONDOWN/UP `onFrameLButtonDown/Up`, WM_TIMER
// `onFrameTimer`, WM_WINDOWPOSCHANGED / WM_SETTINGCHANGE `checkMonitorDpi`.
//
// Own windows lay out in units of dpiX() / 96 and dpiY() / 96 inside `contentRect()`.
// Coordinates: the frame operations take screen coordinates; `contentRect()` is in client
// coordinates. UI thread of the window only.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/wnd/CDC.h"
#include "classlib/wnd/CWnd.h"
#include "platform/gui/CaptionHighlight.h"
#include "platform/gui/FrameHitTest.h"
#include "platform_windows/gui/GuiEnvironment.h"

namespace Gdiplus {
class Bitmap;
}

namespace platform_windows {

class QuilloraGUIWin {
 public:
  // The caption-button timer's id and period.
  static constexpr UINT_PTR kFrameTimerId = 2121;
  static constexpr UINT kFrameTimerMs = 10;

  QuilloraGUIWin();
  virtual ~QuilloraGUIWin();
  QuilloraGUIWin(const QuilloraGUIWin&) = delete;
  QuilloraGUIWin& operator=(const QuilloraGUIWin&) = delete;

  // Lays the window out for the primary monitor's DPI, then rescales it for its own
  // monitor (checkMonitorDpi) and recomputes the frame.
  virtual void updateDpi();
  // After a rescale to another DPI.
  virtual void onDpiChanged(unsigned newDpiX, unsigned newDpiY, unsigned oldDpiX, unsigned oldDpiY) = 0;
  // The colour of the margins around the content: COLOR_MENU.
  virtual COLORREF getBackgroundColor();
  // The icon-title font at the caption's text height (c * 3 / 4); returns that height.
  // Windowless controls take their font from here.
  virtual int getCaptionFont(LOGFONTW* out);
  // Paints the content; nothing by default.
  virtual void paintClient(CDC* dc, RECT content);

  // Rescales the window when its monitor's DPI differs from dpiX / dpiY: about the
  // pointer while the user drags or sizes it, else about its centre; then onDpiChanged.
  void checkMonitorDpi();
  // Centres the window in area (screen), rescaled to the DPI of the monitor nearest to
  // it; brings it forward, and shows it when show (the result of the one or the other).
  BOOL centerOn(const RECT* area, BOOL show);

  // The WM_NCHITTEST answer for a screen point; kept as the last hit test.
  int hitTestFrame(int x, int y);
  // Paints the frame on the window's own context, or into dc in window coordinates (a
  // print of the window).
  void paintFrame();
  void paintFrame(HDC windowDc);
  void updateCaptionHover(int x, int y);
  void onFrameLButtonDown(int x, int y);
  void onFrameLButtonUp(int x, int y);
  void onFrameTimer(UINT_PTR id);
  // WM_NCCALCSIZE: before is the proposed window rectangle, after the client rectangle
  // the default processing left, which gets the top back (the caption is drawn in the
  // client area); sets contentRect.
  void calcFrame(const RECT& before, RECT* after);

  // The caption height c of the window's DPI.
  int captionHeight() const;
  // Takes the icon drawn at the caption's leading end (null: none).
  void setIcon(Gdiplus::Bitmap* picture);
  Gdiplus::Bitmap* icon() const { return icon_.get(); }
  // Where time, DPIs and the pointer come from; the system's by default. The primary
  // monitor's DPI is looked up again through it. Not owned; must outlive the window.
  void setEnvironment(GuiEnvironment* environment);
  GuiEnvironment& environment() const { return *environment_; }

  // The frame's state, for its owners and tests.
  BOOL isActive() const { return active_; }
  UINT_PTR frameTimer() const { return frameTimer_; }
  BOOL isCaptionHover() const { return captionHover_; }
  int pressedButton() const { return pressedButton_; }
  // The hover intensity (0 to 100) last drawn for a button (kCloseButton ...).
  int highlight(quillora::gui::CaptionButton button) const;
  int lastHitTest() const { return lastHitTest_; }

  // The framed window, from WM_CREATE to WM_DESTROY (null otherwise).
  CWnd* window() const { return window_; }
  // The caption runs right to left; taken at every paintFrame.
  BOOL isRightToLeft() const { return rtl_; }
  // The DPI the window is laid out for; 0 until created.
  unsigned dpiX() const { return dpiX_; }
  unsigned dpiY() const { return dpiY_; }
  // The primary monitor's DPI.
  unsigned baseDpiX() const { return baseDpiX_; }
  unsigned baseDpiY() const { return baseDpiY_; }
  // Client coordinates: below the caption, inside the margins.
  const RECT& contentRect() const { return contentRect_; }

 protected:
  // The frame message steps the two framed bases share.
  void setDpi(unsigned x, unsigned y);
  void frameCreated(CWnd* framed);
  void frameDestroyed();
  void frameActivated(BOOL activeNow);
  void lookUpBaseDpi();

 private:
  // The screen rectangles the frame works with: window, client, content.
  struct Rects {
    RECT window;
    RECT client;
    RECT content;
  };
  Rects screenRects() const;
  bool hasStyle(DWORD bits) const;
  bool hasButton(quillora::gui::CaptionButton button) const;
  quillora::gui::CaptionHighlight& highlightOf(quillora::gui::CaptionButton button);
  void drawCaption(HDC windowDc, const RECT& client, const RECT& content);

  struct IconDeleter {
    void operator()(Gdiplus::Bitmap* picture) const;
  };
  std::unique_ptr<Gdiplus::Bitmap, IconDeleter> icon_;  // owned
  GuiEnvironment* environment_;                         // not owned
  BOOL active_ = TRUE;
  UINT_PTR frameTimer_ = 0;
  BOOL captionHover_ = FALSE;
  int pressedButton_ = quillora::gui::kNoButton;
  quillora::gui::CaptionHighlight closeHighlight_;
  quillora::gui::CaptionHighlight maximizeHighlight_;
  quillora::gui::CaptionHighlight minimizeHighlight_;
  int lastHitTest_ = 0;
  CWnd* window_ = nullptr;  // not owned
  BOOL rtl_ = FALSE;
  unsigned dpiX_ = 0;
  unsigned dpiY_ = 0;
  unsigned baseDpiX_ = 96;
  unsigned baseDpiY_ = 96;
  RECT contentRect_ = {0, 0, 0, 0};
};

}  // namespace platform_windows
