/*
 * Creates, loads, holds and shows Win32 menus. Each way of making one passes its fresh handle
 * through a shared helper, which logs a failure or stores the handle in the owned slot. An object
 * holds either an owned menu or a borrowed one, and a maker or Attach succeeds only while both
 * slots are empty. The item calls work on whichever handle is held.
 */
#include "classlib/wnd/CMenu.h"

#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/CWnd.h"

namespace {

BOOL adopt(ScopedMenu& owned, HMENU borrowed, HMENU created, const wchar_t* what) {
  ScopedMenu menu(created);
  if (!menu) {
    AfxTraceLastError(AFX_HERE, GetLastError(), what);
    return FALSE;
  }
  // The new menu exists by now, so on refusal the local ScopedMenu destroys it and the held menu
  // stays as it was.
  if (owned || borrowed) {
    AfxTraceError(AFX_HERE, L"%ls: the object holds a menu already", what);
    return FALSE;
  }
  owned = std::move(menu);
  return TRUE;
}

}  // namespace

BOOL CMenu::CreateMenu() { return adopt(owned_, borrowed_, ::CreateMenu(), L"CreateMenu"); }

BOOL CMenu::CreatePopupMenu() { return adopt(owned_, borrowed_, ::CreatePopupMenu(), L"CreatePopupMenu"); }

BOOL CMenu::LoadMenu(UINT resourceId, HINSTANCE module) {
  return adopt(owned_, borrowed_, ::LoadMenuW(module ? module : AfxGetResourceHandle(), MAKEINTRESOURCEW(resourceId)),
               L"LoadMenuW");
}

BOOL CMenu::Attach(HMENU menu) {
  // After FALSE the caller still owns the menu it passed.
  if (!menu || GetSafeHmenu()) return FALSE;
  owned_.reset(menu);
  return TRUE;
}

HMENU CMenu::Detach() {
  // A borrowed handle is handed back and forgotten too, which frees the object for another menu.
  if (!owned_) return std::exchange(borrowed_, nullptr);
  return owned_.release();
}

BOOL CMenu::DestroyMenu() {
  // A borrowed menu is neither destroyed nor dropped here.
  if (!owned_) return FALSE;
  owned_.reset();
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  return ::AppendMenuW(GetSafeHmenu(), flags, idOrPopup, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  return ::InsertMenuW(GetSafeHmenu(), position, flags, idOrPopup, text);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* excluded) {
  TPMPARAMS params = {sizeof params};
  if (excluded) params.rcExclude = *excluded;
  return ::TrackPopupMenuEx(GetSafeHmenu(), flags, x, y, owner ? owner->GetSafeHwnd() : nullptr,
                            excluded ? &params : nullptr);
}
