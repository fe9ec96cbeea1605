// Message maps: every class that handles messages keeps one static table of entries
// (window messages, commands, notifications, command-UI updates, reflected control
// notifications), and a message is looked up along the class chain, most derived class
// first; the first matching entry takes it.
//
// In the class:   DECLARE_MESSAGE_MAP()
// In its source:  BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//                   ON_WM_SIZE()
//                   ON_COMMAND(ID_FILE_OPEN, &CMyWnd::OnFileOpen)
//                 END_MESSAGE_MAP()
//
// Each entry holds a small dispatch function that cracks wParam and lParam into the
// handler's typed arguments, so a handler with the wrong signature does not compile.
// ON_WM_xxx entries call the handler of the fixed name (OnSize, OnPaint ...) found from
// the class; the other entries take a pointer to member (&CMyWnd::OnFileOpen).
#pragma once

#include <windows.h>

class CCmdTarget;
class CCmdUI;

// One message, command or notification on its way through a map. Dispatch functions
// write the handler's result to `result`.
struct AfxCall {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT id;      // commands and notifications: the command or control id
  int code;     // commands and notifications: the notification code
  void* extra;  // CCmdUI* for command-UI updates, AFX_NOTIFY* for WM_NOTIFY
  LRESULT result;
};

// Calls the entry's handler on the target; FALSE when the handler declines the message
// (the _EX entries), which lets it go on to the next candidate.
using AfxDispatch = BOOL (*)(CCmdTarget* target, AfxCall& call);

struct AfxMsgMapEntry {
  UINT message;            // 0 ends the table
  int code;                // WM_COMMAND / WM_NOTIFY entries: the notification code (16 bits)
  UINT id;                 // commands: first id of the range
  UINT lastId;             // commands: last id of the range (inclusive)
  const UINT* registered;  // ON_REGISTERED_MESSAGE: where the message number is kept
  AfxDispatch dispatch;
};

// The message of ON_REGISTERED_MESSAGE entries, whose number is read from `registered`.
constexpr UINT kAfxRegisteredMessage = 0xFFFFFFFFu;

struct AfxMsgMap {
  const AfxMsgMap* (*base)();  // the base class's map; null at the root
  const AfxMsgMapEntry* entries;
};

// The first entry along the chain for the message (with the code and id for commands
// and notifications); null when there is none.
const AfxMsgMapEntry* AfxFindMessageEntry(const AfxMsgMap* map, UINT message, int code, UINT id);

// Command routing codes (OnCmdMsg's code): a command, or a command-UI update whose
// extra is the CCmdUI. A WM_NOTIFY is routed with code AfxNotifyCode(nmhdr->code).
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr int AfxNotifyCode(UINT nmCode) { return static_cast<int>(MAKELONG(LOWORD(nmCode), WM_NOTIFY)); }

// OnCmdMsg's extra for notifications.
struct AFX_NOTIFY {
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// Filled by OnCmdMsg instead of calling the handler when a caller only asks whether one
// exists (CCmdUI's disable-if-no-handler).
struct AFX_CMDHANDLERINFO {
  CCmdTarget* pTarget;
};

// Notifications a parent passes back to the control they came from are looked up as
// WM_REFLECT_BASE + the message.
constexpr UINT WM_REFLECT_BASE = 0xBC00;
// Sent by the idle processing to the main window and its descendants; wParam: disable
// commands that have no handler.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;

#define DECLARE_MESSAGE_MAP()                      \
 protected:                                        \
  static const AfxMsgMap* GetThisMessageMap();     \
  const AfxMsgMap* GetMessageMap() const override; \
                                                   \
 public:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
  const AfxMsgMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AfxMsgMap* theClass::GetThisMessageMap() {                                 \
    typedef theClass ThisClass;                                                    \
    typedef baseClass TheBaseClass;                                                \
    static const AfxMsgMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                       \
  { 0, 0, 0, 0, nullptr, nullptr }                                              \
  }                                                                             \
  ;                                                                             \
  static const AfxMsgMap map = {&TheBaseClass::GetThisMessageMap, &entries[0]}; \
  return &map;                                                                  \
  }

// The dispatch function of an entry: `afxThis` is the target as ThisClass, `afxCall`
// the message.
#define AFX_MSG_THUNK(...)                                   \
  [](CCmdTarget* afxTarget, AfxCall& afxCall) -> BOOL {      \
    ThisClass* afxThis = static_cast<ThisClass*>(afxTarget); \
    (void)afxThis;                                           \
    (void)afxCall;                                           \
    __VA_ARGS__                                              \
  }

#define AFX_ON_MSG(message, ...) {(message), 0, 0, 0, nullptr, AFX_MSG_THUNK(__VA_ARGS__)},
#define AFX_VOID_MSG(message, ...) AFX_ON_MSG(message, __VA_ARGS__; afxCall.result = 0; return TRUE;)
#define AFX_POINT(lParam) CPoint::fromLParam(lParam)
#define AFX_KEY_MSG(message, handler) \
  AFX_VOID_MSG(message,               \
               afxThis->handler(static_cast<UINT>(afxCall.wParam), LOWORD(afxCall.lParam), HIWORD(afxCall.lParam)))
#define AFX_MOUSE_MSG(message, handler) \
  AFX_VOID_MSG(message, afxThis->handler(static_cast<UINT>(afxCall.wParam), AFX_POINT(afxCall.lParam)))
#define AFX_NCMOUSE_MSG(message, handler) AFX_MOUSE_MSG(message, handler)

// Window messages, with the handlers they call.
// int OnCreate(LPCREATESTRUCTW): -1 fails the creation.
#define ON_WM_CREATE()                                                                                         \
  AFX_ON_MSG(WM_CREATE, afxCall.result = afxThis->OnCreate(reinterpret_cast<LPCREATESTRUCTW>(afxCall.lParam)); \
             return TRUE;)
// BOOL OnNcCreate(LPCREATESTRUCTW)
#define ON_WM_NCCREATE()                                                                                           \
  AFX_ON_MSG(WM_NCCREATE, afxCall.result = afxThis->OnNcCreate(reinterpret_cast<LPCREATESTRUCTW>(afxCall.lParam)); \
             return TRUE;)
#define ON_WM_DESTROY() AFX_VOID_MSG(WM_DESTROY, afxThis->OnDestroy())
#define ON_WM_NCDESTROY() AFX_VOID_MSG(WM_NCDESTROY, afxThis->OnNcDestroy())
#define ON_WM_CLOSE() AFX_VOID_MSG(WM_CLOSE, afxThis->OnClose())
// void OnSize(UINT type, int cx, int cy)
#define ON_WM_SIZE()                                                                                                   \
  AFX_VOID_MSG(WM_SIZE, afxThis->OnSize(static_cast<UINT>(afxCall.wParam), static_cast<short>(LOWORD(afxCall.lParam)), \
                                        static_cast<short>(HIWORD(afxCall.lParam))))
// void OnMove(int x, int y): the client area's new top-left corner
#define ON_WM_MOVE()                                                                \
  AFX_VOID_MSG(WM_MOVE, afxThis->OnMove(static_cast<short>(LOWORD(afxCall.lParam)), \
                                        static_cast<short>(HIWORD(afxCall.lParam))))
#define ON_WM_PAINT() AFX_VOID_MSG(WM_PAINT, afxThis->OnPaint())
#define ON_WM_NCPAINT() AFX_VOID_MSG(WM_NCPAINT, afxThis->OnNcPaint())
// BOOL OnEraseBkgnd(CDC* dc): non-zero when erased
#define ON_WM_ERASEBKGND()                                                    \
  AFX_ON_MSG(WM_ERASEBKGND, CDC afxDc(reinterpret_cast<HDC>(afxCall.wParam)); \
             afxCall.result = afxThis->OnEraseBkgnd(&afxDc); return TRUE;)
// void OnTimer(UINT_PTR id)
#define ON_WM_TIMER() AFX_VOID_MSG(WM_TIMER, afxThis->OnTimer(static_cast<UINT_PTR>(afxCall.wParam)))
// void OnShowWindow(BOOL show, UINT status)
#define ON_WM_SHOWWINDOW()    \
  AFX_VOID_MSG(WM_SHOWWINDOW, \
               afxThis->OnShowWindow(static_cast<BOOL>(afxCall.wParam), static_cast<UINT>(afxCall.lParam)))
// void OnActivate(UINT state, HWND other, BOOL minimized)
#define ON_WM_ACTIVATE()                                                                                        \
  AFX_VOID_MSG(WM_ACTIVATE, afxThis->OnActivate(LOWORD(afxCall.wParam), reinterpret_cast<HWND>(afxCall.lParam), \
                                                HIWORD(afxCall.wParam) != 0))
// BOOL OnNcActivate(BOOL active)
#define ON_WM_NCACTIVATE() \
  AFX_ON_MSG(WM_NCACTIVATE, afxCall.result = afxThis->OnNcActivate(static_cast<BOOL>(afxCall.wParam)); return TRUE;)
// void OnSetFocus(HWND previous) / void OnKillFocus(HWND next)
#define ON_WM_SETFOCUS() AFX_VOID_MSG(WM_SETFOCUS, afxThis->OnSetFocus(reinterpret_cast<HWND>(afxCall.wParam)))
#define ON_WM_KILLFOCUS() AFX_VOID_MSG(WM_KILLFOCUS, afxThis->OnKillFocus(reinterpret_cast<HWND>(afxCall.wParam)))
// void OnGetMinMaxInfo(MINMAXINFO*)
#define ON_WM_GETMINMAXINFO() \
  AFX_VOID_MSG(WM_GETMINMAXINFO, afxThis->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(afxCall.lParam)))
// void OnWindowPosChanging(WINDOWPOS*) / void OnWindowPosChanged(WINDOWPOS*)
#define ON_WM_WINDOWPOSCHANGING() \
  AFX_VOID_MSG(WM_WINDOWPOSCHANGING, afxThis->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(afxCall.lParam)))
#define ON_WM_WINDOWPOSCHANGED() \
  AFX_VOID_MSG(WM_WINDOWPOSCHANGED, afxThis->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(afxCall.lParam)))
// void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params)
#define ON_WM_NCCALCSIZE()                                                             \
  AFX_VOID_MSG(WM_NCCALCSIZE, afxThis->OnNcCalcSize(static_cast<BOOL>(afxCall.wParam), \
                                                    reinterpret_cast<NCCALCSIZE_PARAMS*>(afxCall.lParam)))
// LRESULT OnNcHitTest(CPoint screenPoint)
#define ON_WM_NCHITTEST() \
  AFX_ON_MSG(WM_NCHITTEST, afxCall.result = afxThis->OnNcHitTest(AFX_POINT(afxCall.lParam)); return TRUE;)
// void OnNcMouseMove(UINT hitTest, CPoint screenPoint) and the same for the buttons
#define ON_WM_NCMOUSEMOVE() AFX_NCMOUSE_MSG(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() AFX_NCMOUSE_MSG(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_NCMOUSE_MSG(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_NCMOUSE_MSG(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
// void OnMouseMove(UINT keyFlags, CPoint clientPoint) and the same for the buttons
#define ON_WM_MOUSEMOVE() AFX_MOUSE_MSG(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_MSG(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_MSG(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_MSG(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_MSG(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_MSG(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_MSG(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_MSG(WM_MBUTTONUP, OnMButtonUp)
// BOOL OnMouseWheel(UINT keyFlags, short delta, CPoint screenPoint)
#define ON_WM_MOUSEWHEEL()                                                                                       \
  AFX_ON_MSG(WM_MOUSEWHEEL,                                                                                      \
             afxCall.result = afxThis->OnMouseWheel(                                                             \
                 LOWORD(afxCall.wParam), static_cast<short>(HIWORD(afxCall.wParam)), AFX_POINT(afxCall.lParam)); \
             return TRUE;)
#define ON_WM_MOUSELEAVE() AFX_VOID_MSG(WM_MOUSELEAVE, afxThis->OnMouseLeave())
// BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT mouseMessage)
#define ON_WM_SETCURSOR()                                                                                         \
  AFX_ON_MSG(WM_SETCURSOR, afxCall.result = afxThis->OnSetCursor(reinterpret_cast<HWND>(afxCall.wParam),          \
                                                                 LOWORD(afxCall.lParam), HIWORD(afxCall.lParam)); \
             return TRUE;)
// void OnKeyDown(UINT virtualKey, UINT repeat, UINT flags) and the same for the others;
// flags: the high word of lParam (scan code and state bits)
#define ON_WM_KEYDOWN() AFX_KEY_MSG(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_MSG(WM_KEYUP, OnKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_KEY_MSG(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_MSG(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_CHAR() AFX_KEY_MSG(WM_CHAR, OnChar)
// UINT OnGetDlgCode()
#define ON_WM_GETDLGCODE() AFX_ON_MSG(WM_GETDLGCODE, afxCall.result = afxThis->OnGetDlgCode(); return TRUE;)
// HBRUSH OnCtlColor(CDC* dc, HWND control, UINT ctlColor): one entry per WM_CTLCOLORxxx,
// ctlColor being CTLCOLOR_MSGBOX ... CTLCOLOR_STATIC
#define AFX_CTLCOLOR_ENTRY(message)                                                                                 \
  AFX_ON_MSG(message, CDC afxDc(reinterpret_cast<HDC>(afxCall.wParam));                                             \
             afxCall.result = reinterpret_cast<LRESULT>(                                                            \
                 afxThis->OnCtlColor(&afxDc, reinterpret_cast<HWND>(afxCall.lParam), (message)-WM_CTLCOLORMSGBOX)); \
             return TRUE;)
#define ON_WM_CTLCOLOR()                   \
  AFX_CTLCOLOR_ENTRY(WM_CTLCOLORMSGBOX)    \
  AFX_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT)      \
  AFX_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX)   \
  AFX_CTLCOLOR_ENTRY(WM_CTLCOLORBTN)       \
  AFX_CTLCOLOR_ENTRY(WM_CTLCOLORDLG)       \
  AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSCROLLBAR) \
  AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC)
// void OnDrawItem(int id, LPDRAWITEMSTRUCT) / void OnMeasureItem(int id, LPMEASUREITEMSTRUCT):
// what the controls themselves did not take (menus, controls without an object)
#define ON_WM_DRAWITEM()                                                                           \
  AFX_ON_MSG(WM_DRAWITEM, afxThis->OnDrawItem(static_cast<int>(afxCall.wParam),                    \
                                              reinterpret_cast<LPDRAWITEMSTRUCT>(afxCall.lParam)); \
             afxCall.result = TRUE; return TRUE;)
#define ON_WM_MEASUREITEM()                                                                                 \
  AFX_ON_MSG(WM_MEASUREITEM, afxThis->OnMeasureItem(static_cast<int>(afxCall.wParam),                       \
                                                    reinterpret_cast<LPMEASUREITEMSTRUCT>(afxCall.lParam)); \
             afxCall.result = TRUE; return TRUE;)
// void OnHScroll(UINT code, UINT position, HWND scrollBar) / OnVScroll
#define ON_WM_HSCROLL()                                                                       \
  AFX_VOID_MSG(WM_HSCROLL, afxThis->OnHScroll(LOWORD(afxCall.wParam), HIWORD(afxCall.wParam), \
                                              reinterpret_cast<HWND>(afxCall.lParam)))
#define ON_WM_VSCROLL()                                                                       \
  AFX_VOID_MSG(WM_VSCROLL, afxThis->OnVScroll(LOWORD(afxCall.wParam), HIWORD(afxCall.wParam), \
                                              reinterpret_cast<HWND>(afxCall.lParam)))
// void OnSettingChange(UINT flags, LPCWSTR section)
#define ON_WM_SETTINGCHANGE()    \
  AFX_VOID_MSG(WM_SETTINGCHANGE, \
               afxThis->OnSettingChange(static_cast<UINT>(afxCall.wParam), reinterpret_cast<LPCWSTR>(afxCall.lParam)))
// void OnDropFiles(HDROP)
#define ON_WM_DROPFILES() AFX_VOID_MSG(WM_DROPFILES, afxThis->OnDropFiles(reinterpret_cast<HDROP>(afxCall.wParam)))
// void OnSysCommand(UINT id, LPARAM lParam)
#define ON_WM_SYSCOMMAND() \
  AFX_VOID_MSG(WM_SYSCOMMAND, afxThis->OnSysCommand(static_cast<UINT>(afxCall.wParam), afxCall.lParam))
// void OnMenuSelect(UINT item, UINT flags, HMENU menu)
#define ON_WM_MENUSELECT()                                                                          \
  AFX_VOID_MSG(WM_MENUSELECT, afxThis->OnMenuSelect(LOWORD(afxCall.wParam), HIWORD(afxCall.wParam), \
                                                    reinterpret_cast<HMENU>(afxCall.lParam)))
// void OnInitMenuPopup(CMenu* popup, UINT index, BOOL systemMenu)
#define ON_WM_INITMENUPOPUP()                                                            \
  AFX_VOID_MSG(WM_INITMENUPOPUP, CMenu afxMenu(reinterpret_cast<HMENU>(afxCall.wParam)); \
               afxThis->OnInitMenuPopup(&afxMenu, LOWORD(afxCall.lParam), HIWORD(afxCall.lParam) != 0))
// void OnContextMenu(HWND wnd, CPoint screenPoint)
#define ON_WM_CONTEXTMENU()    \
  AFX_VOID_MSG(WM_CONTEXTMENU, \
               afxThis->OnContextMenu(reinterpret_cast<HWND>(afxCall.wParam), AFX_POINT(afxCall.lParam)))
// BOOL OnCopyData(HWND from, COPYDATASTRUCT* data)
#define ON_WM_COPYDATA()                                                                                           \
  AFX_ON_MSG(WM_COPYDATA, afxCall.result = afxThis->OnCopyData(reinterpret_cast<HWND>(afxCall.wParam),             \
                                                               reinterpret_cast<COPYDATASTRUCT*>(afxCall.lParam)); \
             return TRUE;)
// void OnSetFont(HFONT font, BOOL redraw)
#define ON_WM_SETFONT()    \
  AFX_VOID_MSG(WM_SETFONT, \
               afxThis->OnSetFont(reinterpret_cast<HFONT>(afxCall.wParam), static_cast<BOOL>(LOWORD(afxCall.lParam))))
// void OnCaptureChanged(HWND newCapture)
#define ON_WM_CAPTURECHANGED() \
  AFX_VOID_MSG(WM_CAPTURECHANGED, afxThis->OnCaptureChanged(reinterpret_cast<HWND>(afxCall.lParam)))

// Any message: LRESULT handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
  AFX_ON_MSG(message, afxCall.result = (afxThis->*(memberFxn))(afxCall.wParam, afxCall.lParam); return TRUE;)
// A message number known at run time (RegisterWindowMessage), kept in a UINT variable.
#define ON_REGISTERED_MESSAGE(messageVariable, memberFxn)                                                     \
  {                                                                                                           \
    kAfxRegisteredMessage, 0, 0, 0, &(messageVariable),                                                       \
        AFX_MSG_THUNK(afxCall.result = (afxThis->*(memberFxn))(afxCall.wParam, afxCall.lParam); return TRUE;) \
  }                                                                                                           \
  ,

// Commands (WM_COMMAND from menus, accelerators and controls, and OnCmdMsg routing).
#define AFX_ON_CMD(message, code, first, last, ...) \
  {(message), (code), static_cast<UINT>(first), static_cast<UINT>(last), nullptr, AFX_MSG_THUNK(__VA_ARGS__)},
// void handler()
#define ON_COMMAND(cmdId, memberFxn) \
  AFX_ON_CMD(WM_COMMAND, CN_COMMAND, cmdId, cmdId, (afxThis->*(memberFxn))(); return TRUE;)
// BOOL handler(UINT id): FALSE passes the command on
#define ON_COMMAND_EX(cmdId, memberFxn) \
  AFX_ON_CMD(WM_COMMAND, CN_COMMAND, cmdId, cmdId, return (afxThis->*(memberFxn))(afxCall.id);)
// void handler(UINT id)
#define ON_COMMAND_RANGE(first, last, memberFxn) \
  AFX_ON_CMD(WM_COMMAND, CN_COMMAND, first, last, (afxThis->*(memberFxn))(afxCall.id); return TRUE;)
// void handler(CCmdUI*): a handler that calls ContinueRouting passes the update on
#define AFX_UPDATE_THUNK(memberFxn)                    \
  CCmdUI* afxUi = static_cast<CCmdUI*>(afxCall.extra); \
  afxUi->m_bContinueRouting = FALSE;                   \
  (afxThis->*(memberFxn))(afxUi);                      \
  return !afxUi->m_bContinueRouting;
#define ON_UPDATE_COMMAND_UI(cmdId, memberFxn) \
  AFX_ON_CMD(WM_COMMAND, CN_UPDATE_COMMAND_UI, cmdId, cmdId, AFX_UPDATE_THUNK(memberFxn))
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, memberFxn) \
  AFX_ON_CMD(WM_COMMAND, CN_UPDATE_COMMAND_UI, first, last, AFX_UPDATE_THUNK(memberFxn))
// Control notifications by WM_COMMAND: void handler()
#define ON_CONTROL(code, cmdId, memberFxn) \
  AFX_ON_CMD(WM_COMMAND, code, cmdId, cmdId, (afxThis->*(memberFxn))(); return TRUE;)
// void handler(UINT id)
#define ON_CONTROL_RANGE(code, first, last, memberFxn) \
  AFX_ON_CMD(WM_COMMAND, code, first, last, (afxThis->*(memberFxn))(afxCall.id); return TRUE;)
#define ON_BN_CLICKED(cmdId, memberFxn) ON_CONTROL(BN_CLICKED, cmdId, memberFxn)
#define ON_BN_DOUBLECLICKED(cmdId, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, cmdId, memberFxn)
#define ON_CBN_SELCHANGE(cmdId, memberFxn) ON_CONTROL(CBN_SELCHANGE, cmdId, memberFxn)
#define ON_CBN_EDITCHANGE(cmdId, memberFxn) ON_CONTROL(CBN_EDITCHANGE, cmdId, memberFxn)
#define ON_CBN_DROPDOWN(cmdId, memberFxn) ON_CONTROL(CBN_DROPDOWN, cmdId, memberFxn)
#define ON_CBN_CLOSEUP(cmdId, memberFxn) ON_CONTROL(CBN_CLOSEUP, cmdId, memberFxn)
#define ON_CBN_SETFOCUS(cmdId, memberFxn) ON_CONTROL(CBN_SETFOCUS, cmdId, memberFxn)
#define ON_CBN_KILLFOCUS(cmdId, memberFxn) ON_CONTROL(CBN_KILLFOCUS, cmdId, memberFxn)
#define ON_EN_CHANGE(cmdId, memberFxn) ON_CONTROL(EN_CHANGE, cmdId, memberFxn)
#define ON_EN_UPDATE(cmdId, memberFxn) ON_CONTROL(EN_UPDATE, cmdId, memberFxn)
#define ON_EN_SETFOCUS(cmdId, memberFxn) ON_CONTROL(EN_SETFOCUS, cmdId, memberFxn)
#define ON_EN_KILLFOCUS(cmdId, memberFxn) ON_CONTROL(EN_KILLFOCUS, cmdId, memberFxn)
#define ON_STN_CLICKED(cmdId, memberFxn) ON_CONTROL(STN_CLICKED, cmdId, memberFxn)
// WM_NOTIFY: void handler(NMHDR*, LRESULT*)
#define AFX_NOTIFY_ARGS(afxNotify) afxNotify->pNMHDR, afxNotify->pResult
#define ON_NOTIFY(code, cmdId, memberFxn)                                        \
  AFX_ON_CMD(WM_NOTIFY, static_cast<int>(static_cast<WORD>(code)), cmdId, cmdId, \
             AFX_NOTIFY* afxN = static_cast<AFX_NOTIFY*>(afxCall.extra);         \
             (afxThis->*(memberFxn))(AFX_NOTIFY_ARGS(afxN)); return TRUE;)
// void handler(UINT id, NMHDR*, LRESULT*)
#define ON_NOTIFY_RANGE(code, first, last, memberFxn)                           \
  AFX_ON_CMD(WM_NOTIFY, static_cast<int>(static_cast<WORD>(code)), first, last, \
             AFX_NOTIFY* afxN = static_cast<AFX_NOTIFY*>(afxCall.extra);        \
             (afxThis->*(memberFxn))(afxCall.id, AFX_NOTIFY_ARGS(afxN)); return TRUE;)
// BOOL handler(UINT id, NMHDR*, LRESULT*): FALSE passes the notification on
#define ON_NOTIFY_EX(code, cmdId, memberFxn)                                     \
  AFX_ON_CMD(WM_NOTIFY, static_cast<int>(static_cast<WORD>(code)), cmdId, cmdId, \
             AFX_NOTIFY* afxN = static_cast<AFX_NOTIFY*>(afxCall.extra);         \
             return (afxThis->*(memberFxn))(afxCall.id, AFX_NOTIFY_ARGS(afxN));)

// Reflected notifications, in the control's own map: the parent hands the control its
// notification first; an entry without _EX takes it, so the parent's own entry never
// sees it; _EX handlers return FALSE to let the parent have it too.
// void handler()
#define ON_CONTROL_REFLECT(code, memberFxn) \
  AFX_ON_CMD(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, (afxThis->*(memberFxn))(); return TRUE;)
// BOOL handler()
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
  AFX_ON_CMD(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, return (afxThis->*(memberFxn))();)
// void handler(NMHDR*, LRESULT*)
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                 \
  AFX_ON_CMD(WM_REFLECT_BASE + WM_NOTIFY, static_cast<int>(static_cast<WORD>(code)), 0, 0, \
             AFX_NOTIFY* afxN = static_cast<AFX_NOTIFY*>(afxCall.extra);                   \
             (afxThis->*(memberFxn))(AFX_NOTIFY_ARGS(afxN)); return TRUE;)
// BOOL handler(NMHDR*, LRESULT*)
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                              \
  AFX_ON_CMD(WM_REFLECT_BASE + WM_NOTIFY, static_cast<int>(static_cast<WORD>(code)), 0, 0, \
             AFX_NOTIFY* afxN = static_cast<AFX_NOTIFY*>(afxCall.extra);                   \
             return (afxThis->*(memberFxn))(AFX_NOTIFY_ARGS(afxN));)
// HBRUSH CtlColor(CDC* dc, UINT ctlColor): a null brush leaves the colours to the parent
#define AFX_CTLCOLOR_REFLECT_ENTRY(message)                                                 \
  AFX_ON_MSG(WM_REFLECT_BASE + (message), CDC afxDc(reinterpret_cast<HDC>(afxCall.wParam)); \
             HBRUSH afxBrush = afxThis->CtlColor(&afxDc, (message)-WM_CTLCOLORMSGBOX);      \
             afxCall.result = reinterpret_cast<LRESULT>(afxBrush); return afxBrush != nullptr;)
#define ON_WM_CTLCOLOR_REFLECT()                   \
  AFX_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORMSGBOX)    \
  AFX_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLOREDIT)      \
  AFX_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORLISTBOX)   \
  AFX_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORBTN)       \
  AFX_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORDLG)       \
  AFX_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORSCROLLBAR) \
  AFX_CTLCOLOR_REFLECT_ENTRY(WM_CTLCOLORSTATIC)
// void HScroll(UINT code, UINT position) / VScroll: a slider's or scroll bar's own scrolling
#define ON_WM_HSCROLL_REFLECT() \
  AFX_VOID_MSG(WM_REFLECT_BASE + WM_HSCROLL, afxThis->HScroll(LOWORD(afxCall.wParam), HIWORD(afxCall.wParam)))
#define ON_WM_VSCROLL_REFLECT() \
  AFX_VOID_MSG(WM_REFLECT_BASE + WM_VSCROLL, afxThis->VScroll(LOWORD(afxCall.wParam), HIWORD(afxCall.wParam)))
