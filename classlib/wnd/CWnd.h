// The base of every window object: it creates (or subclasses) a window and receives all
// of its messages through one static window procedure, which finds the object in the
// window itself and hands each message to WindowProc, then to the message map.
//
// How an object reaches its window:
// - Classes registered by this layer (AfxRegisterWndClass, AfxRegisterClass) have the
//   layer's window procedure: the object travels in CreateWindowExW's create parameter
//   and is bound at WM_NCCREATE.
// - Any other class (a system control, a dialog, a class registered elsewhere): the new
//   window is subclassed as it is made (a CBT hook of the creating thread around the one
//   CreateWindowExW), so the object still sees WM_NCCREATE and WM_CREATE.
// - An existing window: SubclassWindow / SubclassDlgItem.
// The object pointer is kept in a property of the window, which is the layer's map from
// handle to object (FromHandlePermanent, any thread). At WM_NCDESTROY, after the last
// message, the property is removed, the subclass undone, m_hWnd cleared, and then
// PostNcDestroy runs: override it to `delete this` for a window that owns itself.
//
// Extension points: the On... handlers named in AfxMsgMap.h (declared here with the
// default processing), the virtual operations below (PreCreateWindow, PreSubclassWindow,
// PostNcDestroy, WindowProc, OnWndMsg, DefWindowProc, OnCommand, OnNotify,
// OnChildNotify, PreTranslateMessage, OnCmdMsg) and the message map.
//
// Ownership: a parent object holds its child window objects (members or unique_ptr). An
// object whose window is still there when it is destroyed cuts the window off first, so
// a class whose members are child windows destroys its own window in its destructor:
// the children then go while every object is whole, and no notification reaches a
// half-destroyed parent.
//
// Exceptions never leave the window procedure: one thrown by a handler is traced and
// the message answers 0. UI thread of the window only, except FromHandlePermanent,
// GetSafeHwnd, PostMessage.
#pragma once

#include <windows.h>
// HDROP, which the lean windows.h leaves out.
#include <shellapi.h>

#include "classlib/CString.h"
#include "classlib/wnd/AfxMsgMap.h"
#include "classlib/wnd/CCmdTarget.h"
#include "classlib/wnd/CDC.h"
#include "classlib/wnd/CMenu.h"
#include "classlib/wnd/CRect.h"
#include "classlib/wnd/ScopedWin32.h"

class CFont;

class CWnd : public CCmdTarget {
  DECLARE_DYNAMIC(CWnd)

 public:
  CWnd() = default;
  // A window that still exists is cut off from the object first (no message reaches
  // the half-destroyed object), then destroyed; PostNcDestroy does not run.
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  // The object bound to a window, or null. Any thread.
  static CWnd* FromHandlePermanent(HWND hwnd);

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // Creates the window; FALSE (traced) when PreCreateWindow refuses, the object has a
  // window already, or the system or WM_CREATE fails. After a failed creation the
  // object stays the caller's: PostNcDestroy only runs for windows that were created.
  // A null className uses the layer's default class (arrow cursor, window brush,
  // CS_DBLCLKS); child windows pass their control id, others 0.
  virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                      void* param = nullptr);
  BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, void* param = nullptr);
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                        int height, HWND parent, HMENU menuOrId, void* param = nullptr);
  // DestroyWindow of the window; FALSE when there is none or the system refuses.
  virtual BOOL DestroyWindow();

  // Binds the object to an existing window of this thread and routes its messages here;
  // FALSE when the object has a window or the window is bound already.
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  // Gives the window back to its previous procedure; returns it (null when none).
  HWND UnsubclassWindow();

  // The message loop's look at a message before it is translated and dispatched; TRUE
  // when taken. The loop offers it to the message's window and each of its parents.
  virtual BOOL PreTranslateMessage(MSG* msg);
  // Offers the message to the objects of msg->hwnd and its parents, up to stop (which
  // is included); TRUE when one took it.
  static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

  // Thin wrappers of the window functions.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  // Sends the message to every child (and their children when deep); onlyPermanent:
  // only to windows that have an object.
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE,
                                BOOL onlyPermanent = FALSE) const;
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  BOOL RedrawWindow(const RECT* rect = nullptr, HRGN region = nullptr,
                    UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, rect, region, flags);
  }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
  void ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
  void ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }
  void ClientToScreen(RECT* rect) const;
  void ScreenToClient(RECT* rect) const;
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE) {
    return MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
  }
  BOOL SetWindowPos(HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, width, height, flags);
  }
  void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
  CString GetWindowText() const;
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  void SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(m_hWnd, id, text); }
  CString GetDlgItemText(int id) const;
  HWND GetParent() const { return ::GetParent(m_hWnd); }
  HWND SetFocus() { return ::SetFocus(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsChild(HWND hwnd) const { return ::IsChild(m_hWnd, hwnd); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
  // Grows a client rectangle (parent coordinates) to the window rectangle that has it
  // as its client area: the window's border and edges; adjustOutside also adds its
  // scroll bars. How a frame places a pane so that its client area is what is left.
  enum AdjustType { adjustBorder = 0, adjustOutside = 1 };
  virtual void CalcWindowRect(LPRECT clientRect, UINT adjustType = adjustBorder);
  // Removes then adds style bits; with flags, SetWindowPos(flags | SWP_NOSIZE |
  // SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) so a frame change takes effect.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
  // The window keeps the menu: a CMenu that made it must Detach it.
  BOOL SetMenu(HMENU menu) { return ::SetMenu(m_hWnd, menu); }
  HMENU GetMenu() const { return ::GetMenu(m_hWnd); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  // MessageBoxW through the application's prompts (AfxGetPrompts), so a test can answer.
  int MessageBox(LPCWSTR text, LPCWSTR caption = nullptr, UINT type = MB_OK);

  HWND m_hWnd = nullptr;  // the window while it exists; null before creation and after WM_NCDESTROY

 protected:
  // May change the creation structure (class, styles, size); FALSE stops the creation.
  // A null class becomes the layer's default class.
  virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
  // Called just before the window is subclassed by SubclassWindow.
  virtual void PreSubclassWindow();
  // After the window's last message (WM_NCDESTROY) with m_hWnd cleared; `delete this`
  // here for objects that own themselves. Not called for a failed creation or from the
  // destructor.
  virtual void PostNcDestroy();

  // Every message of the window: OnWndMsg, else DefWindowProc.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Commands, notifications, reflection to child controls, then the message map; TRUE
  // with *result set when the message was taken.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The default processing: the previous window procedure of a subclassed window, else
  // DefWindowProcW.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The default processing of the message being handled now, with its own arguments.
  LRESULT Default();

  // WM_COMMAND: offered to the control it came from (reflection), then OnCmdMsg.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // WM_NOTIFY: offered to the control it came from, then OnCmdMsg.
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // A notification the parent passes back to this control (WM_COMMAND, WM_NOTIFY,
  // WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLORxxx, WM_HSCROLL, WM_VSCROLL); TRUE when
  // taken. The default looks up the reflected entries of the map (ReflectChildNotify);
  // owner-drawn controls override it to draw.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

  // Default handlers: each runs the default processing (Default()) and returns its
  // result. Derived classes name their own in the map and may call these.
  int OnCreate(LPCREATESTRUCTW cs);
  BOOL OnNcCreate(LPCREATESTRUCTW cs);
  void OnDestroy();
  void OnNcDestroy();
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  void OnMove(int x, int y);
  void OnPaint();
  void OnNcPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnTimer(UINT_PTR id);
  void OnShowWindow(BOOL show, UINT status);
  void OnActivate(UINT state, HWND other, BOOL minimized);
  BOOL OnNcActivate(BOOL active);
  void OnSetFocus(HWND previous);
  void OnKillFocus(HWND next);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void OnWindowPosChanging(WINDOWPOS* pos);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  LRESULT OnNcHitTest(CPoint point);
  void OnNcMouseMove(UINT hitTest, CPoint point);
  void OnNcLButtonDown(UINT hitTest, CPoint point);
  void OnNcLButtonUp(UINT hitTest, CPoint point);
  void OnNcLButtonDblClk(UINT hitTest, CPoint point);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void OnMButtonDown(UINT flags, CPoint point);
  void OnMButtonUp(UINT flags, CPoint point);
  BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  void OnMouseLeave();
  BOOL OnSetCursor(HWND wnd, UINT hitTest, UINT message);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnKeyUp(UINT key, UINT repeat, UINT flags);
  void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
  void OnSysKeyUp(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT ch, UINT repeat, UINT flags);
  UINT OnGetDlgCode();
  HBRUSH OnCtlColor(CDC* dc, HWND control, UINT ctlColor);
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT item);
  void OnHScroll(UINT code, UINT position, HWND scrollBar);
  void OnVScroll(UINT code, UINT position, HWND scrollBar);
  void OnSettingChange(UINT flags, LPCWSTR section);
  void OnDropFiles(HDROP drop);
  void OnSysCommand(UINT id, LPARAM lParam);
  void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  // Updates the popup's items through CCmdUI against this window's command routing
  // (items without an update handler are left as they are), then the default.
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL systemMenu);
  void OnContextMenu(HWND wnd, CPoint point);
  BOOL OnCopyData(HWND from, COPYDATASTRUCT* data);
  void OnSetFont(HFONT font, BOOL redraw);
  void OnCaptureChanged(HWND wnd);

  // While one exists on this thread, the next window of the class made on this thread
  // (a null or atom class: any window but the input method's) is bound to the object and
  // subclassed as it is made, before its first message. For windows made by others on
  // the object's behalf, such as the dialog manager. While it exists, a WM_NCDESTROY of
  // the object's window counts as a failed creation (no PostNcDestroy).
  class CreationHook {
   public:
    CreationHook(CWnd* wnd, LPCWSTR className);
    ~CreationHook();
    CreationHook(const CreationHook&) = delete;
    CreationHook& operator=(const CreationHook&) = delete;

   private:
    static LRESULT CALLBACK hookProc(int code, WPARAM wParam, LPARAM lParam);
    bool matches(HWND hwnd) const;

    static thread_local CreationHook* current_;
    CWnd* owner_;             // not owned: the object being created
    CWnd* wnd_;               // not owned: owner_ until bound, then null
    LPCWSTR className_;       // not owned
    CreationHook* previous_;  // not owned: the hook this one is nested in
    ScopedHook hook_;
  };

  DECLARE_MESSAGE_MAP()

 private:
  static LRESULT CALLBACK StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  friend WNDPROC AfxWndProcOfLayer();

  // Makes the window this object's; with subclass, routes its procedure here.
  void bind(HWND hwnd, bool subclass);
  // Undoes bind: the property, the subclass, m_hWnd.
  void unbind();

  WNDPROC m_pfnSuper = nullptr;  // subclassed windows: the procedure before ours
  bool m_creating = false;       // inside Create: a WM_NCDESTROY now means the creation failed
};

// The layer's window procedure, for classes registered elsewhere that want to be bound
// at WM_NCCREATE.
WNDPROC AfxWndProcOfLayer();

// Registers a class of this module with the layer's window procedure (the structure's
// own procedure is ignored). TRUE also when this module has the class already.
BOOL AfxRegisterClass(WNDCLASSEXW wc);
// A class with these attributes, registered on first use; its generated name.
CString AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);
