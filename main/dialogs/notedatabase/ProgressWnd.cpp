/*
 * Paints a progress overlay: a sweeping gradient with a centred text. One of the create calls
 * chooses where the text comes from and resets the progress. After that each paintInto reads the
 * progress and the elapsed time anew and hands them to paintOverlay, which composes the frame off
 * screen and copies it to the target in one blit.
 */
#include "main/dialogs/notedatabase/ProgressWnd.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include "main/dialogs/notedatabase/OverlayProgress.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {

namespace {

Gdiplus::Color argb(uint32_t value) {
  return Gdiplus::Color(static_cast<BYTE>(value >> 24), static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8),
                        static_cast<BYTE>(value));
}

// Rows top..bottom filled with a vertical gradient, tiled, that runs from 0x80CCCCCC at
// from to white at to.
void fillGradient(Gdiplus::Graphics& g, int width, int top, int bottom, int from, int to) {
  // An empty band is skipped, as happens above the line when it stands at row 0.
  if (bottom <= top || to == from) return;
  Gdiplus::LinearGradientBrush brush(Gdiplus::Point(0, from), Gdiplus::Point(0, to), argb(0x80CCCCCC), argb(0xFFFFFFFF));
  brush.SetWrapMode(Gdiplus::WrapModeTile);
  g.FillRectangle(&brush, 0, top, width, bottom - top);
}

}  // namespace

ProgressWnd::~ProgressWnd() { endPainting(); }

BOOL ProgressWnd::create(BOOL backup, CWnd* parent, const RECT& area) {
  template_ = backup ? platform_windows::GetText(L"BackupRestore", L"BR_BKUPPER")
                     : platform_windows::GetText(L"BackupRestore", L"BR_RSTRPER");
  // currentText prefers text_ over the template, so a callback left from an earlier create has to
  // be cleared here.
  text_ = nullptr;
  progress = 0;
  return createChild(parent, area);
}

BOOL ProgressWnd::create(CWnd* parent, const RECT& area, std::function<CString(int32_t)> text) {
  template_ = CString();
  text_ = std::move(text);
  progress = 0;
  return createChild(parent, area);
}

// The callback, when set, gets the raw progress value; only the template path clamps it to 0..100.
CString ProgressWnd::currentText() const {
  return text_ ? text_(progress.load()) : overlayText(template_, progress.load());
}

void paintOverlay(HDC target, int width, int height, uint32_t elapsedMs, const CString& text, float points) {
  platform_windows::CVkBitmap picture;
  if (width <= 0 || height <= 0 || !picture.create(32, width, height)) return;
  {
    // The inner block destroys g before the blit, so GDI+ is done with the bitmap's DC by the time
    // GDI reads from it.
    Gdiplus::Graphics g(picture.dc());
    g.Clear(argb(0xFFCCCCCC));
    const int line = sweepRow(height, elapsedMs);
    fillGradient(g, width, 0, line, line - height, line);
    Gdiplus::FontFamily family(L"");
    const Gdiplus::FontFamily* use = family.IsAvailable() ? &family : Gdiplus::FontFamily::GenericSansSerif();
    Gdiplus::Font font(use, points, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush black(argb(0xFF000000));
    g.DrawString(text.GetString(), text.GetLength(), &font,
                 Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height)), &format,
                 &black);
    // Over the text, so that it fades below the moving line.
    fillGradient(g, width, line, height, line, line + height);
  }
  GdiFlush();
  BitBlt(target, 0, 0, width, height, picture.dc(), 0, 0, SRCCOPY);
}

void ProgressWnd::paintInto(HDC target) {
  RECT client{};
  GetClientRect(&client);
  const int height = client.bottom - client.top;
  paintOverlay(target, client.right - client.left, height, clock() - startTick(),
               currentText(), overlayTextPoints(height));
}

}  // namespace dialogs
}  // namespace main
