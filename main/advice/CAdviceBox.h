// A popup of the advice window: the notification (kinds 1 to 3), and the base of the
// confirm box and the splash boxes. A layered window drawn from one 32-bit bitmap that
// the advice window's tick places, fades and shows. Advice thread only.
#pragma once

#include <windows.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "main/advice/AdviceLayout.h"
#include "main/advice/PopupFade.h"
#include "platform_windows/gdi/CVkBitmap.h"

namespace Gdiplus {
class Bitmap;
}

namespace main {

class CAdviceMainWnd;

extern const wchar_t kAdviceBoxClass[];

class CAdviceBox {
 public:
  // Times start at the owner's clock now.
  CAdviceBox(CAdviceMainWnd& owner, uint32_t key, std::u16string text, int32_t kind, int32_t duration,
             int32_t delay);
  virtual ~CAdviceBox();
  CAdviceBox(const CAdviceBox&) = delete;
  CAdviceBox& operator=(const CAdviceBox&) = delete;

  // Keeps the window when it already has that parent, else makes it anew on parent.
  virtual BOOL createOn(HWND parent);
  // One tick: place, render, fade and show; the height taken in the stack. May remove
  // (and delete) the popup through the owner: then it returns 0 and touches nothing.
  virtual int draw(uint32_t now, const AdviceLayout& layout);
  // A new advice offered: the same non-zero key takes its text (1); key 0 with the same
  // text fades this one out fast (0).
  virtual BOOL setText(uint32_t key, const std::u16string& text);

  BOOL createWindow(HWND parent);
  void destroyWindow();
  HWND window() const { return window_; }
  int32_t kind() const { return kind_; }
  uint32_t key() const { return key_; }
  const std::u16string& text() const { return text_; }
  int32_t alpha() const { return fade_.alpha(); }
  int32_t top() const { return y_; }
  // The rendered popup (empty until the first tick that shows it).
  const platform_windows::CVkBitmap& picture() const { return picture_; }
  // Ticks that reached this popup's draw; for the advice window's walk.
  int draws() const { return draws_; }

  // The click at point (window coordinates).
  virtual void onClick(POINT point);

 protected:
  // Ends the popup now with a fast fade.
  void closeFast(int32_t step = 25);
  virtual LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Sends the picture to the window at (x, y), with that constant alpha.
  void showPicture(const platform_windows::CVkBitmap& picture, int x, int y, int32_t alpha, bool perPixel);
  static HFONT makeFont(int height, LONG leastWeight);
  // Every pixel of the picture opaque. GDI paints with alpha 0, and where nothing
  // composites layered windows (Wine on an X server without a compositor) those pixels are
  // cut out: the box and its text would not show.
  static void makeOpaque(platform_windows::CVkBitmap& picture);
  // The width of the widest line in the typeface, measured on the popup's window.
  int widestLine(const std::vector<std::u16string>& lines, HFONT typeface) const;

  CAdviceMainWnd& owner_;  // not owned; owns this popup
  HWND window_ = nullptr;
  uint32_t key_;
  std::u16string text_;
  int32_t kind_;
  PopupFade fade_;
  std::unique_ptr<Gdiplus::Bitmap> icon_;  // owned; null when the kind has none
  platform_windows::CVkBitmap picture_;
  std::u16string link_;
  int32_t y_ = INT_MAX;
  int32_t right_ = INT_MAX;
  int32_t fontHeight_ = 0;
  RECT noHalf_ = {};  // kind 3: the No half, window coordinates
  int draws_ = 0;

 private:
  static LRESULT CALLBACK boxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void render(const AdviceLayout& layout);
};

}  // namespace main
