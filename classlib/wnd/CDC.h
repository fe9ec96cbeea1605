// A device context to draw on. It either wraps one that someone else owns (a window
// procedure's, BeginPaint's: the constructor from an HDC) or one it made itself
// (CreateCompatibleDC), which it deletes. Either way every object selected through it
// is selected back out before it lets the context go, so the pens, brushes, fonts and
// bitmaps can be deleted safely afterwards: a CDC should live shorter than the objects
// it selects. Subclasses tie the context to a window (CPaintDC, CClientDC, CWindowDC).
// UI thread of its window.
#pragma once

#include <windows.h>

#include "classlib/wnd/CGdiObject.h"
#include "classlib/wnd/CRect.h"
#include "classlib/wnd/ScopedWin32.h"

class CDC {
 public:
  CDC() = default;
  // Draws on a context owned elsewhere; it is never deleted here.
  explicit CDC(HDC borrowed) : m_hDC(borrowed) {}
  // Selects the original objects back; deletes a context made by CreateCompatibleDC.
  virtual ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // A memory context compatible with dc (null: the screen); FALSE when this already
  // holds a context or the system refuses.
  BOOL CreateCompatibleDC(HDC dc);
  // Lets a made context go (selections restored first); FALSE when none was made here.
  BOOL DeleteDC();

  HDC GetSafeHdc() const { return m_hDC; }
  operator HDC() const { return m_hDC; }

  // Selects the object and returns the one it replaces (null on failure). The first
  // object each kind replaced is put back when the context is let go.
  HGDIOBJ SelectObject(const CGdiObject& object) { return SelectObject(object.GetSafeHandle()); }
  HGDIOBJ SelectObject(HGDIOBJ object);
  HGDIOBJ SelectStockObject(int index) { return SelectObject(GetStockObject(index)); }
  // Puts back the objects the context had before the first selections through this.
  void RestoreSelections();

  COLORREF SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
  COLORREF SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  DWORD SetLayout(DWORD layout) { return ::SetLayout(m_hDC, layout); }
  int SaveDC() { return ::SaveDC(m_hDC); }
  BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
  int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

  // Fills with a colour without touching the brush (an opaque text output of nothing).
  void FillSolidRect(const RECT& rect, COLORREF colour);
  int FillRect(const RECT& rect, HBRUSH brush) { return ::FillRect(m_hDC, &rect, brush); }
  int FrameRect(const RECT& rect, HBRUSH brush) { return ::FrameRect(m_hDC, &rect, brush); }
  BOOL Rectangle(const RECT& rect) { return ::Rectangle(m_hDC, rect.left, rect.top, rect.right, rect.bottom); }
  BOOL Ellipse(const RECT& rect) { return ::Ellipse(m_hDC, rect.left, rect.top, rect.right, rect.bottom); }
  BOOL RoundRect(const RECT& rect, int cornerWidth, int cornerHeight) {
    return ::RoundRect(m_hDC, rect.left, rect.top, rect.right, rect.bottom, cornerWidth, cornerHeight);
  }
  BOOL MoveTo(int x, int y) { return ::MoveToEx(m_hDC, x, y, nullptr); }
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL DrawFocusRect(const RECT& rect) { return ::DrawFocusRect(m_hDC, &rect); }
  BOOL DrawEdge(RECT rect, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, &rect, edge, flags); }

  BOOL TextOut(int x, int y, LPCWSTR text, int length = -1);
  // DrawTextW; rect may be changed (DT_CALCRECT).
  int DrawText(LPCWSTR text, int length, RECT* rect, UINT format) {
    return ::DrawTextW(m_hDC, text, length, rect, format);
  }
  CSize GetTextExtent(LPCWSTR text, int length = -1) const;

  BOOL BitBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, source, sourceX, sourceY, rop);
  }
  BOOL StretchBlt(int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight, rop);
  }

  int IntersectClipRect(const RECT& rect) {
    return ::IntersectClipRect(m_hDC, rect.left, rect.top, rect.right, rect.bottom);
  }
  int ExcludeClipRect(const RECT& rect) {
    return ::ExcludeClipRect(m_hDC, rect.left, rect.top, rect.right, rect.bottom);
  }
  int SelectClipRgn(HRGN region) { return ::SelectClipRgn(m_hDC, region); }

 protected:
  // For the window contexts: the context they obtained, which they give back themselves
  // after RestoreSelections (the destructor then leaves it alone).
  void setBorrowed(HDC dc) { m_hDC = dc; }

  HDC m_hDC = nullptr;  // the context drawn on; owned only when created_ holds it

 private:
  enum Kind { kPen, kBrush, kFont, kBitmap, kKinds };
  ScopedCreatedDC created_;
  HGDIOBJ originals_[kKinds] = {};  // not owned: what the context had before our first selection
};
