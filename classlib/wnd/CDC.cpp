/*
 * Draws through a device context and remembers what was selected in it before this object changed
 * anything. SelectObject notes the first object it displaces for each kind, and RestoreSelections
 * puts those back. Both DeleteDC and the destructor restore before a created context is deleted,
 * since a GDI object should not be deleted while a context still has it selected.
 */
#include "classlib/wnd/CDC.h"

#include <cwchar>

#include "classlib/wnd/AfxTrace.h"

CDC::~CDC() { RestoreSelections(); }

BOOL CDC::CreateCompatibleDC(HDC dc) {
  if (m_hDC) return FALSE;
  created_.reset(::CreateCompatibleDC(dc));
  if (!created_) {
    AfxTraceLastError(AFX_HERE, GetLastError(), L"CreateCompatibleDC");
    return FALSE;
  }
  m_hDC = created_.get();
  return TRUE;
}

BOOL CDC::DeleteDC() {
  if (!created_) return FALSE;
  RestoreSelections();
  created_.reset();
  m_hDC = nullptr;
  return TRUE;
}

HGDIOBJ CDC::SelectObject(HGDIOBJ object) {
  if (!m_hDC || !object) return nullptr;
  int kind;
  switch (GetObjectType(object)) {
    case OBJ_PEN:
    case OBJ_EXTPEN:
      kind = kPen;
      break;
    case OBJ_BRUSH:
      kind = kBrush;
      break;
    case OBJ_FONT:
      kind = kFont;
      break;
    case OBJ_BITMAP:
      kind = kBitmap;
      break;
    default:
      return nullptr;  // regions are clipped with SelectClipRgn, not selected
  }
  const HGDIOBJ previous = ::SelectObject(m_hDC, object);
  if (!previous || previous == HGDI_ERROR) return nullptr;
  // Selecting pen A over the original S, then pen B over A, leaves S here, so restoring never
  // depends on A still existing.
  if (!originals_[kind]) originals_[kind] = previous;
  return previous;
}

void CDC::RestoreSelections() {
  for (HGDIOBJ& original : originals_) {
    if (original && m_hDC) ::SelectObject(m_hDC, original);
    // Clearing the slot makes a second call harmless and lets a later selection record a fresh
    // original.
    original = nullptr;
  }
}

void CDC::FillSolidRect(const RECT& rect, COLORREF colour) {
  const COLORREF previous = ::SetBkColor(m_hDC, colour);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
  ::SetBkColor(m_hDC, previous);
}

BOOL CDC::TextOut(int x, int y, LPCWSTR text, int length) {
  if (!text) return FALSE;
  return ::TextOutW(m_hDC, x, y, text, length < 0 ? static_cast<int>(std::wcslen(text)) : length);
}

CSize CDC::GetTextExtent(LPCWSTR text, int length) const {
  SIZE size = {0, 0};
  if (text) ::GetTextExtentPoint32W(m_hDC, text, length < 0 ? static_cast<int>(std::wcslen(text)) : length, &size);
  return CSize(size);
}
