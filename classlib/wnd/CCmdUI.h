// Command-UI updates: before a menu pops up, and while the thread is idle, each command
// is offered to the routing with CN_UPDATE_COMMAND_UI; its update handler enables,
// checks or renames what shows it (a menu item, a button). Subclasses override the four
// operations to show the state elsewhere (a bar's own buttons) or just record it.
#pragma once

#include <windows.h>

class CCmdTarget;

class CCmdUI {
 public:
  CCmdUI() = default;
  virtual ~CCmdUI() = default;
  CCmdUI(const CCmdUI&) = delete;
  CCmdUI& operator=(const CCmdUI&) = delete;

  virtual void Enable(BOOL on = TRUE);
  // 0 unchecked, 1 checked, 2 indeterminate (buttons only).
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(BOOL on = TRUE);
  virtual void SetText(LPCWSTR text);
  // Called by an update handler that wants the next target to decide.
  void ContinueRouting() { m_bContinueRouting = TRUE; }

  // Offers the update to the target's routing; when no update handler answers and
  // disableIfNoHandler is set, the item is enabled exactly when some target has a
  // command handler for it. TRUE when an update handler took it.
  BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

  // Runs an update for every command item of the popup menu, by position (separators
  // and submenus are left alone).
  static void UpdateMenu(HMENU popup, CCmdTarget* target, BOOL disableIfNoHandler);

  UINT m_nID = 0;
  UINT m_nIndex = 0;        // the item's position in m_pMenu
  HMENU m_pMenu = nullptr;  // not owned; the menu whose item is updated, or null
  HWND m_pOther = nullptr;  // not owned; the control that shows the command, or null
  BOOL m_bEnableChanged = FALSE;
  BOOL m_bContinueRouting = FALSE;
};
