/*
 * Routes a command's update to its handlers and applies their answers to a menu item or a control.
 * DoUpdate drives it: handlers call back into the operations here, and m_bEnableChanged records
 * whether one of them settled the enabled state. If both a menu and a control are set, the menu
 * wins.
 */
#include "classlib/wnd/CCmdUI.h"

#include "classlib/wnd/CCmdTarget.h"

namespace {

bool isButton(HWND window) {
  wchar_t name[16] = L"";
  // A longer class name is cut to 15 characters, so it cannot match by accident.
  return GetClassNameW(window, name, 16) > 0 && lstrcmpiW(name, L"Button") == 0;
}

}  // namespace

void CCmdUI::Enable(BOOL on) {
  if (m_pMenu) {
    EnableMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_DISABLED | MF_GRAYED));
  } else if (m_pOther) {
    EnableWindow(m_pOther, on);
  }
  // Set even when there is nothing to show the state on, since DoUpdate reads it to learn that a
  // handler has decided.
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
  if (m_pMenu) {
    CheckMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
  } else if (m_pOther && isButton(m_pOther)) {
    SendMessageW(m_pOther, BM_SETCHECK, static_cast<WPARAM>(check), 0);
  }
}

void CCmdUI::SetRadio(BOOL on) {
  if (m_pMenu) {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_FTYPE;
    // The type is read first so that only the radio bit changes and the item's other type flags
    // survive.
    if (!GetMenuItemInfoW(m_pMenu, m_nIndex, TRUE, &info)) return;
    info.fType = on ? (info.fType | MFT_RADIOCHECK) : (info.fType & ~MFT_RADIOCHECK);
    SetMenuItemInfoW(m_pMenu, m_nIndex, TRUE, &info);
    CheckMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED));
  } else {
    SetCheck(on ? 1 : 0);
  }
}

void CCmdUI::SetText(LPCWSTR text) {
  if (!text) return;
  if (m_pMenu) {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_FTYPE;
    // An owner-drawn item keeps its own data; a text would replace it.
    if (!GetMenuItemInfoW(m_pMenu, m_nIndex, TRUE, &info) || (info.fType & MFT_OWNERDRAW)) return;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<LPWSTR>(text);
    SetMenuItemInfoW(m_pMenu, m_nIndex, TRUE, &info);
  } else if (m_pOther) {
    SetWindowTextW(m_pOther, text);
  }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
  if (!target || m_nID == 0) return TRUE;
  m_bEnableChanged = FALSE;
  const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
  // The test is on the enabled state, not on handled: a handler that only sets a check mark still
  // leaves enabling to the search below.
  if (disableIfNoHandler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info = {nullptr};
    // A non-null info makes this a query, so the command itself is not run.
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
  }
  return handled;
}

void CCmdUI::UpdateMenu(HMENU popup, CCmdTarget* target, BOOL disableIfNoHandler) {
  CCmdUI state;
  state.m_pMenu = popup;
  // The count is read each time: an update handler may add or remove items.
  for (int index = 0; index < GetMenuItemCount(popup); ++index) {
    const UINT id = GetMenuItemID(popup, index);
    // A separator has id 0 and a submenu reports -1.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    state.m_nID = id;
    state.m_nIndex = static_cast<UINT>(index);
    state.DoUpdate(target, disableIfNoHandler);
  }
}
