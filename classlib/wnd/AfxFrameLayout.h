// What a frame window and the windows it lays out share: the layout message a frame
// sends to its bars, the rectangle they take their edges from, the messages of the
// frame's start-up, and the child ids the frame looks for.
//
// A frame lays out its children with one pass: the remaining client rectangle travels
// through every bar (WM_SIZEPARENT, lParam the AFX_SIZEPARENTPARAMS); each visible bar
// takes its edge off it and queues its own move; what is left goes to the pane (the
// view, id AFX_IDW_PANE_FIRST); then every queued move happens at once.
#pragma once

#include <windows.h>

#include "classlib/wnd/AfxMsgMap.h"

// Sent by the frame's layout to each child bar; lParam: AFX_SIZEPARENTPARAMS*. Beside
// WM_IDLEUPDATECMDUI in the range the layer keeps for itself.
constexpr UINT WM_SIZEPARENT = 0x0361;
// Sent once to every descendant with an object when the frame has been made
// (CFrameWnd::LoadFrame); a view answers with OnInitialUpdate.
constexpr UINT WM_INITIALUPDATE = 0x0364;

struct AFX_SIZEPARENTPARAMS {
  HDWP hDWP;       // the queued moves; null when the frame only asks (nothing moves)
  RECT rect;       // in: what is left of the client area; out: less the bar's edge
  SIZE sizeTotal;  // what the bars took so far: horizontal bars add their heights, vertical their widths
  BOOL bStretch;   // bars stretch along their edge (else they keep their own length)
};

// Child ids the frame knows: bars take ids from the bar range; the pane is the view.
constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;

// Queues the window's move to rect (parent coordinates) in the layout, unless it is
// there already; nothing when the layout only asks (no hDWP). A failed queue is traced
// and ends the moving for the rest of the layout.
void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* layout, HWND hwnd, const RECT& rect);
