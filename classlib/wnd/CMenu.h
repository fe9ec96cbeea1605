// A menu: one the object made or loaded (destroyed with it, unless Detach hands it on,
// as SetMenu on a window or a submenu inserted into another menu needs), or one it
// only borrows (the constructor from an HMENU: a popup handed to a message handler).
#pragma once

#include <windows.h>

#include "classlib/wnd/ScopedWin32.h"

class CWnd;

class CMenu {
 public:
  CMenu() = default;
  // Works on a menu owned elsewhere; it is never destroyed here.
  explicit CMenu(HMENU borrowed) : borrowed_(borrowed) {}
  ~CMenu() = default;
  CMenu(CMenu&&) = default;
  CMenu& operator=(CMenu&&) = default;

  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  // A MENU resource of the resource module (null: AfxGetResourceHandle()).
  BOOL LoadMenu(UINT resourceId, HINSTANCE module = nullptr);
  // Takes ownership; FALSE when this holds a menu already or menu is null.
  BOOL Attach(HMENU menu);
  // Gives the menu up without destroying it.
  HMENU Detach();
  BOOL DestroyMenu();

  HMENU GetSafeHmenu() const { return owned_ ? owned_.get() : borrowed_; }
  operator HMENU() const { return GetSafeHmenu(); }

  BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, LPCWSTR text = nullptr);
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(GetSafeHmenu(), position, flags); }
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(GetSafeHmenu(), position, flags); }
  int GetMenuItemCount() const { return ::GetMenuItemCount(GetSafeHmenu()); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(GetSafeHmenu(), position); }
  UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(GetSafeHmenu(), id, flags); }
  // The submenu at a position (borrowed: it belongs to this menu), or null.
  HMENU GetSubMenu(int position) const { return ::GetSubMenu(GetSafeHmenu(), position); }
  UINT EnableMenuItem(UINT id, UINT flags) { return ::EnableMenuItem(GetSafeHmenu(), id, flags); }
  DWORD CheckMenuItem(UINT id, UINT flags) { return ::CheckMenuItem(GetSafeHmenu(), id, flags); }
  BOOL GetMenuItemInfo(UINT item, MENUITEMINFOW* info, BOOL byPosition = FALSE) const {
    return ::GetMenuItemInfoW(GetSafeHmenu(), item, byPosition, info);
  }
  BOOL SetMenuItemInfo(UINT item, const MENUITEMINFOW* info, BOOL byPosition = FALSE) {
    return ::SetMenuItemInfoW(GetSafeHmenu(), item, byPosition, info);
  }
  // TrackPopupMenu for the owner window; with TPM_RETURNCMD the chosen command, else
  // non-zero on success.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* excluded = nullptr);

 private:
  ScopedMenu owned_;
  HMENU borrowed_ = nullptr;  // not owned
};
