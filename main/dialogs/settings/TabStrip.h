// The tab-strip steps the tabbed settings windows (settings, note properties, remote
// settings) take alike. UI thread of the window.
#pragma once

#include <windows.h>

#include "classlib/wnd/CWnd.h"
#include "main/dialogs/settings/CMyTabCtrl.h"

namespace main::setting {

// The tab's caption, padded by a space on each side.
void setTabText(CMyTabCtrl& tabs, int index, const CString& text);
// Mirrors window (right-to-left) or not.
void setLayoutRtl(CWnd& window, bool rightToLeft);
// Moves tabs over content (the window's client coordinates); the display area in the
// tab control's coordinates.
RECT placeTabs(CMyTabCtrl& tabs, const RECT& content);

}  // namespace main::setting
