/*
 * Sets tab captions, mirrors a window and places a tab control, all directly on the caller's
 * windows with no state kept.
 */
#include "main/dialogs/settings/TabStrip.h"

#include <commctrl.h>

namespace main::setting {

void setTabText(CMyTabCtrl& tabs, int index, const CString& text) {
  const CString caption = L" " + text + L" ";
  TCITEMW item = {};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(caption.GetString()));
  tabs.SendMessage(TCM_SETITEMW, index, reinterpret_cast<LPARAM>(&item));
}

void setLayoutRtl(CWnd& window, bool rightToLeft) {
  window.ModifyStyleEx(rightToLeft ? 0 : WS_EX_LAYOUTRTL, rightToLeft ? WS_EX_LAYOUTRTL : 0);
}

RECT placeTabs(CMyTabCtrl& tabs, const RECT& content) {
  tabs.MoveWindow(content);
  // AdjustRect works from the control's own origin: content 10,20,210,120 starts as 0,0,200,100.
  RECT display = {0, 0, content.right - content.left, content.bottom - content.top};
  tabs.AdjustRect(FALSE, &display);
  return display;
}

}  // namespace main::setting
