// The base of the windowless controls of the own windows: a text label that owns no
// window handle and can fade in and out. It is attached to a CQuilloraWindow, which
// keeps it in its control list, calls its draw from its own paint code with the
// rectangle its layout chose, and routes mouse input to it. Dialogs derive their own
// controls and override the numbered virtual operations, so their order and the meaning
// of every argument are a contract: 0 destructor, 1 draw, 2 onMouseMove,
// 3 onLButtonDown, 4 onLButtonUp, 5 onMouseWheel, 6 onAnimationStep.
//
// Every draw paints off-screen over a copy of what the owner painted under the control
// and copies the result back. A fade changes the text's opacity and the measured size
// the owner lays out with (down to minus the collapse extent); it runs by
// self-invalidation, one frame per paint, on the owner's animation clock.
//
// Controls are plain members of their owner object and attached once; the owner's list
// only points at them, and a control leaves it when destroyed (an owner destroyed first
// lets its controls go). Mouse coordinates are relative to the top-left corner of `rect`,
// except the wheel's, which are screen coordinates. Right to left, a control lays its
// content out mirrored itself; its pictures are never drawn through a mirrored context
// (GDI+ does not follow one). UI thread of the owner only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "classlib/CString.h"
#include "classlib/wnd/CDC.h"
#include "platform/gui/Fade.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/ScopedGdi.h"

namespace platform_windows {

class CQuilloraWindow;

class CxControl {
 public:
  CxControl();
  virtual ~CxControl();
  CxControl(const CxControl&) = delete;
  CxControl& operator=(const CxControl&) = delete;

  // Draws the control into (left, top)-(right, bottom) of dc, owner client coordinates,
  // keeps that rectangle and measures the content. The base draws its text.
  virtual void draw(CDC* dc, int left, int top, int right, int bottom);
  virtual void onMouseMove(UINT flags, int x, int y);
  virtual void onLButtonDown(UINT flags, int x, int y);
  virtual void onLButtonUp(UINT flags, int x, int y);
  virtual void onMouseWheel(UINT flags, short delta, int x, int y);
  // Every drawn frame of a running fade, and the frame in which it ends (not for colour
  // transitions): a subclass may invalidate more of its owner while it fades.
  virtual void onAnimationStep();

  // Appends the control to the owner's list (leaving an earlier owner's) and keeps its
  // command id; returns 1.
  int attach(CQuilloraWindow* owner, int id);
  // A null text is the empty text. Invalidates the control.
  void setText(const wchar_t* text);
  CString getText() const { return text; }
  // Fades in (target > 0) or out (target <= 0, the measured size collapsing to
  // -target) in 300 ms. A fade out to 0 while nothing is collapsed does nothing.
  void fadeTo(int target);
  // The language pack's reading order (normalised to 0 or 1); invalidates.
  void setRightToLeft(BOOL on);

  CQuilloraWindow* getOwner() const { return owner; }
  int getId() const { return id; }
  BOOL isRightToLeft() const { return rtl; }
  // After a fade in (or at first), false after a fade out.
  BOOL shown() const { return fade.shown() ? TRUE : FALSE; }

  // Set by owners: alignment across and down (negative near, 0 centre, positive far),
  // and the factor on the owner's caption-font height.
  int8_t hAlign = -1;
  int8_t vAlign = -1;
  float fontScale = 1.0f;
  // Read by owners: the rectangle of the last draw and the content size it measured,
  // scaled by the fade.
  RECT rect = {0, 0, 0, 0};
  int measuredWidth = 0;
  int measuredHeight = 0;

 protected:
  friend class CQuilloraWindow;

  // The off-screen picture of one draw: w x h at rect, holding the owner's pixels under
  // the control; drawn on in device coordinates, then copied back by commit. ok() is
  // false when no picture could be made (nothing is drawn then).
  class Offscreen {
   public:
    Offscreen(HDC destination, const RECT& at);
    bool ok() const { return ok_; }
    HDC dc() const { return picture_.dc(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // Copies the picture back; a part of it only (picture coordinates) with commitPart.
    void commit();
    void commitPart(const RECT& part);

   private:
    CVkBitmap picture_;
    HDC destination_;  // not owned
    RECT at_;
    int width_, height_;
    DWORD destinationLayout_;
    bool ok_ = false;
  };

  // The owner's caption font (the icon-title font when unattached) with its height
  // scaled by fontScale (scale: 1 for the owner's own size).
  LOGFONTW captionFont(float scale) const;
  ScopedGdiObject<HFONT> createCaptionFont(float scale, int weight = 0) const;
  // Draws the label's text (the base's content) and measures it.
  void drawLabel(HDC dc, int width, int height, float alpha);
  // Starts a fade frame: whether a fade runs (counting the one that ends now) and the
  // opacity to draw with.
  bool beginFadeFrame(uint32_t now, float* alpha);
  // Ends a draw: the measured size from the content size, and the next frame of a fade.
  void endFadeFrame(bool fading, float alpha);

  // Posts WM_COMMAND (id with code in its high word, owner window) to the owner window.
  void postCommand(WORD code);
  // InvalidateRect(owner window, &rect, FALSE) while attached to a window.
  void invalidate();
  // The owner's animation tick (the system tick while unattached).
  uint32_t now() const;
  // The owner's window, or null.
  HWND ownerWindow() const;
  // Whether a point relative to rect lies inside it.
  bool contains(int x, int y) const;

  CQuilloraWindow* owner = nullptr;  // not owned; cleared by an owner destroyed first
  int id = 0;
  CString text;
  BOOL rtl = FALSE;
  quillora::gui::Fade fade;
  // The content size the last draw found, before the fade scales it.
  int contentWidth = 0;
  int contentHeight = 0;
};

}  // namespace platform_windows
