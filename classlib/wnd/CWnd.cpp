/*
 * Ties C++ objects to window handles and routes window messages to them. The object is stored as a
 * property of its window, set by bind while the window is being created or subclassed and removed
 * by unbind. StaticWindowProc finds the object there and calls WindowProc, which tries OnWndMsg
 * (commands, notifications, reflection to the child control, then the message map) and falls back
 * to DefWindowProc. Thread-local stacks hold the creation in progress and the message being
 * handled, so nested creations and sends restore the outer state when they finish. An object and
 * its window belong to one thread.
 */
#include "classlib/wnd/CWnd.h"

#include <cwchar>
#include <exception>
#include <utility>
#include <vector>

#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/CCmdUI.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/UserPrompts.h"

namespace {

// The window property that holds the object: the layer's handle map.
LPCWSTR objectProperty() {
  // The atom is made once per process, on first use. Passing it in place of a string gives
  // SetPropW, GetPropW and RemovePropW the same key.
  static const ATOM atom = GlobalAddAtomW(L"Quillora.CWnd");
  return MAKEINTATOM(atom);
}

// The create parameter of windows of the layer's own classes: the object, and the
// caller's own parameter, which the window sees again from WM_NCCREATE on.
struct CreateBlock {
  CWnd* wnd;
  void* userParam;
};
// The innermost creation running on this thread. The window procedure compares lpCreateParams with
// this pointer before it reads a block, so a foreign create parameter is never taken for one.
thread_local CreateBlock* pendingCreate = nullptr;

// The message the window procedure is handling now on this thread, for Default().
struct CurrentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  CurrentMessage* previous;
};
// Top of a stack whose records live in the StaticWindowProc frames. A handler that sends another
// message pushes a second record, and the first is current again when that send returns.
thread_local CurrentMessage* currentMessage = nullptr;

// For a handle that is no longer a window the system returns thread 0, so the answer is false.
bool onThisThread(HWND hwnd) { return GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId(); }

// The system may create input method windows of its own while a thread makes a window. They pass
// through the same creation hook and must not be given the object meant for the requested window.
bool isInputMethodWindow(HWND hwnd) {
  wchar_t name[32] = L"";
  GetClassNameW(hwnd, name, 32);
  return lstrcmpiW(name, L"IME") == 0 || lstrcmpiW(name, L"MSCTFIME UI") == 0;
}

// Whether windows of the class start in the layer's window procedure.
bool hasLayerProcedure(HINSTANCE instance, LPCWSTR className) {
  // Looks among the module's classes first, then among the system's. A class found in neither
  // counts as foreign, so CreateEx takes the hook path, and CreateWindowExW reports the failure.
  WNDCLASSEXW info = {sizeof info};
  if (!GetClassInfoExW(instance, className, &info) && !GetClassInfoExW(nullptr, className, &info)) return false;
  return info.lpfnWndProc == AfxWndProcOfLayer();
}

LPCWSTR defaultClassName() {
  // Registered on first use and kept for the life of the process, so the returned pointer stays
  // valid. COLOR_WINDOW + 1 is the system's way to name a colour where a brush handle is expected.
  static const CString name =
      AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  return name;
}

void traceException(UINT message, const char* what) {
  wchar_t text[200] = L"";
  MultiByteToWideChar(CP_UTF8, 0, what, -1, text, 199);
  AfxTraceError(AFX_HERE, L"message 0x%04x: a handler threw (%ls)", message, text);
}

CString windowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return CString();
  // One more character than the reported length, for the terminator. The reported length can be
  // larger than the real text, so the string is built from the count actually copied.
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
  const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
  return CString(text.data(), copied);
}

// Goes depth first, each child before its own children. With onlyPermanent set, a child without an
// object gets no message, but its children are still searched, since an object may sit below a
// plain window.
void sendToDescendants(HWND parent, UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent) {
  for (HWND child = GetTopWindow(parent); child; child = GetNextWindow(child, GW_HWNDNEXT)) {
    if (!onlyPermanent || CWnd::FromHandlePermanent(child)) SendMessageW(child, message, wParam, lParam);
    if (deep) sendToDescendants(child, message, wParam, lParam, deep, onlyPermanent);
  }
}

}  // namespace

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

WNDPROC AfxWndProcOfLayer() { return &CWnd::StaticWindowProc; }

// The binding is cut before the window is destroyed. The derived parts of the object are already
// gone here, so WM_DESTROY and WM_NCDESTROY must not reach its virtual methods. PostNcDestroy is
// therefore not called on this path.
CWnd::~CWnd() {
  if (!m_hWnd) return;
  const HWND hwnd = m_hWnd;
  unbind();
  // A window of another thread can only be destroyed by that thread; it has lost its
  // object either way.
  if (onThisThread(hwnd)) ::DestroyWindow(hwnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  return hwnd ? static_cast<CWnd*>(GetPropW(hwnd, objectProperty())) : nullptr;
}

// Stores the object before the procedure is swapped, so the first message through StaticWindowProc
// already finds it. Windows of the layer's own classes start in that procedure and keep m_pfnSuper
// null. Saving StaticWindowProc itself as the previous procedure would make DefWindowProc call
// back into it without end, hence the comparison.
void CWnd::bind(HWND hwnd, bool subclass) {
  m_hWnd = hwnd;
  SetPropW(hwnd, objectProperty(), this);
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
  if (subclass && current != &StaticWindowProc) {
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StaticWindowProc)));
  }
}

void CWnd::unbind() {
  if (!m_hWnd) return;
  // The old procedure goes back only while ours is still the installed one. If other code has
  // subclassed the window since, writing here would cut that code out of the chain.
  if (m_pfnSuper && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &StaticWindowProc) {
    SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  }
  RemovePropW(m_hWnd, objectProperty());
  m_pfnSuper = nullptr;
  m_hWnd = nullptr;
}

// Finds the object, records the message for Default() and calls the object's WindowProc.
// Exceptions stop here, because they must not unwind through the system code that called the
// procedure. A message whose handler threw gives 0: for WM_NCCREATE that refuses the window, for
// WM_CREATE it lets creation continue.
LRESULT CALLBACK CWnd::StaticWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = FromHandlePermanent(hwnd);
  if (message == WM_NCCREATE || message == WM_CREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    CreateBlock* block = pendingCreate;
    // Both creation messages are checked, so their handlers see the caller's own parameter instead
    // of the block. Once a structure has been unwrapped, the comparison no longer matches and it
    // is left alone.
    if (block && cs->lpCreateParams == block) {
      if (!wnd && message == WM_NCCREATE) {
        wnd = block->wnd;
        wnd->bind(hwnd, false);
      }
      cs->lpCreateParams = block->userParam;
    }
  }
  // A window of a layer class made without an object, or a message before WM_NCCREATE
  // (WM_GETMINMAXINFO of a top-level window).
  if (!wnd) return ::DefWindowProcW(hwnd, message, wParam, lParam);

  CurrentMessage current = {hwnd, message, wParam, lParam, currentMessage};
  currentMessage = &current;
  LRESULT result = 0;
  try {
    result = wnd->WindowProc(message, wParam, lParam);
  } catch (const std::exception& error) {
    traceException(message, error.what());
  } catch (...) {
    traceException(message, "unknown");
  }
  // Reached after a normal return and after a caught exception alike, so currentMessage never
  // keeps pointing at this frame once it has ended.
  currentMessage = current.previous;

  if (message == WM_NCDESTROY) {
    // During creation the object still belongs to a running CreateEx, which touches it afterwards,
    // so PostNcDestroy is held back for a window that fails while being made. The flag is read
    // before unbind, and nothing uses wnd after PostNcDestroy, which may delete the object. An
    // override of WindowProc must keep the object alive through WM_NCDESTROY.
    const bool created = !wnd->m_creating;
    wnd->unbind();
    if (created) {
      try {
        wnd->PostNcDestroy();
      } catch (const std::exception& error) {
        traceException(message, error.what());
      } catch (...) {
        traceException(message, "unknown");
      }
    }
  }
  return result;
}

thread_local CWnd::CreationHook* CWnd::CreationHook::current_ = nullptr;

// Catches a window of a foreign class as it is made, using a hook limited to this thread. owner_
// and wnd_ start out the same: wnd_ is cleared once the window is bound, while owner_ stays so
// that the destructor can reset m_creating.
CWnd::CreationHook::CreationHook(CWnd* wnd, LPCWSTR className)
    : owner_(wnd), wnd_(wnd), className_(className), previous_(current_) {
  wnd->m_creating = true;
  current_ = this;
  hook_.reset(SetWindowsHookExW(WH_CBT, &hookProc, nullptr, GetCurrentThreadId()));
  if (!hook_) AfxTraceLastError(AFX_HERE, GetLastError(), L"SetWindowsHookExW(WH_CBT)");
}

CWnd::CreationHook::~CreationHook() {
  hook_.reset();
  current_ = previous_;
  owner_->m_creating = false;
}

// A class given by name must match the new window's class, ignoring case. With no name, or an atom
// in its place, the first window that is not an input method window is accepted.
bool CWnd::CreationHook::matches(HWND hwnd) const {
  if (isInputMethodWindow(hwnd)) return false;
  if (!className_ || IS_INTRESOURCE(className_)) return true;
  wchar_t name[256] = L"";
  GetClassNameW(hwnd, name, 256);
  return lstrcmpiW(name, className_) == 0;
}

LRESULT CALLBACK CWnd::CreationHook::hookProc(int code, WPARAM wParam, LPARAM lParam) {
  CreationHook* hook = current_;
  // This code arrives before the window gets WM_NCCREATE, so binding here lets the object see the
  // creation messages too. Clearing wnd_ makes the hook bind just one window: controls that the
  // new window creates for itself pass by unbound.
  if (code == HCBT_CREATEWND && hook && hook->wnd_) {
    const HWND hwnd = reinterpret_cast<HWND>(wParam);
    if (!FromHandlePermanent(hwnd) && hook->matches(hwnd)) {
      hook->wnd_->bind(hwnd, true);
      hook->wnd_ = nullptr;
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* param) {
  return CreateEx(0, className, windowName, style, rect, parent, id, param);
}

// Turns the rectangle's corners into a position and a size: (5, 5, 195, 30) becomes x 5, y 5,
// width 190, height 25. Without WS_CHILD the id is dropped, since a top-level window would take
// that argument for a menu handle.
BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, void* param) {
  // A child window's menu argument is its control id.
  return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                  (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr, param);
}

// A class that starts in the layer's procedure gets the object through the create parameter and is
// bound at WM_NCCREATE. Any other class is bound and subclassed by the hook. Both routes set
// m_creating, so a failed creation leaves the object alive, unbound and ready for another attempt.
BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, void* param) {
  if (m_hWnd) {
    AfxTraceError(AFX_HERE, L"CreateEx: the object has a window already");
    return FALSE;
  }
  CREATESTRUCTW cs = {};
  cs.lpCreateParams = param;
  cs.hInstance = AfxGetInstanceHandle();
  cs.hMenu = menuOrId;
  cs.hwndParent = parent;
  cs.cy = height;
  cs.cx = width;
  cs.y = y;
  cs.x = x;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // PreCreateWindow may change each field of cs, so from here on the values come from cs and not
  // from the arguments.
  if (!PreCreateWindow(cs)) {
    AfxTraceError(AFX_HERE, L"CreateEx: PreCreateWindow refused the window");
    return FALSE;
  }
  if (!cs.lpszClass) cs.lpszClass = defaultClassName();

  HWND hwnd;
  if (hasLayerProcedure(cs.hInstance, cs.lpszClass)) {
    CreateBlock block = {this, cs.lpCreateParams};
    // A WM_CREATE handler often makes child windows, which run through here again. The outer block
    // is saved and put back, so the outer creation still recognises its own parameter afterwards.
    CreateBlock* const outer = std::exchange(pendingCreate, &block);
    m_creating = true;
    hwnd = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                           cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, &block);
    pendingCreate = outer;
  } else {
    CreationHook hook(this, cs.lpszClass);
    hwnd = CreateWindowExW(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                           cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  }
  // Saved before unbind and the trace call, whose own system calls could overwrite the error code.
  const DWORD error = GetLastError();
  m_creating = false;
  if (!hwnd) {
    // Bound at WM_NCCREATE but gone without a WM_NCDESTROY: forget the dead window.
    if (m_hWnd) unbind();
    AfxTraceLastError(AFX_HERE, error, L"CreateWindowExW");
    return FALSE;
  }
  if (m_hWnd != hwnd) {
    // The hook cannot have missed it on a working system; route the window here anyway.
    AfxTraceError(AFX_HERE, L"CreateEx: the window was not bound while it was made");
    // Harmless when nothing was bound, since unbind returns at once for an object without a
    // window.
    unbind();
    bind(hwnd, true);
  }
  return TRUE;
}

// An override can adjust the class, styles, position or parameter, or return FALSE to stop the
// creation. One that leaves the class null without calling this version still gets the default
// class from CreateEx.
BOOL CWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!cs.lpszClass) cs.lpszClass = defaultClassName();
  return TRUE;
}

void CWnd::PreSubclassWindow() {}

// The last call the window procedure makes on the object, with m_hWnd already null. An override
// may delete the object here if it was made with new.
void CWnd::PostNcDestroy() {}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // The object may be gone when this returns (PostNcDestroy): nothing of it is touched.
  return ::DestroyWindow(m_hWnd);
}

// Refuses an object that already has a window, a null or dead handle, a window that has an object,
// and a window of another thread. m_hWnd is set before PreSubclassWindow so that an override can
// query the window while its messages still go to the old procedure.
BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (m_hWnd || !hwnd || !IsWindow(hwnd) || FromHandlePermanent(hwnd) || !onThisThread(hwnd)) return FALSE;
  m_hWnd = hwnd;
  PreSubclassWindow();
  bind(hwnd, true);
  return TRUE;
}

// An id without a control gives a null handle, which SubclassWindow turns down with FALSE.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  if (!parent || !parent->m_hWnd) return FALSE;
  return SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

// Detaches the object and leaves the window alive. The handle is read first because unbind clears
// it.
HWND CWnd::UnsubclassWindow() {
  const HWND hwnd = m_hWnd;
  unbind();
  return hwnd;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers the message from its own window upwards, and the stop window is still asked before the
// walk ends. For a popup, GetParent gives the owner, so the walk can go from a dialog to the
// window that owns it. A null stop lets it run to the top. It ends at a window of another thread,
// whose object must not be called from here.
BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
  for (HWND hwnd = msg->hwnd; hwnd && onThisThread(hwnd); hwnd = ::GetParent(hwnd)) {
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
    if (hwnd == stop) break;
  }
  return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

// Returns TRUE when the message was handled, with the answer in result; FALSE makes WindowProc run
// the default processing. Messages about a control go to that control's object first, and this
// window's message map is searched only if the control declines.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  HWND child = nullptr;
  switch (message) {
    case WM_COMMAND:
      return OnCommand(wParam, lParam);
    case WM_NOTIFY:
      return OnNotify(wParam, lParam, result);
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // For a menu item hwndItem holds a menu handle, not a window, so child stays null and the
      // message goes straight to this window's map.
      if (item && item->CtlType != ODT_MENU) child = item->hwndItem;
      break;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // The measure structure carries no window handle, so the control is found through its id.
      if (item && item->CtlType != ODT_MENU) child = ::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID));
      break;
    }
    case WM_DELETEITEM: {
      auto* item = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
      if (item) child = item->hwndItem ? item->hwndItem : ::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID));
      break;
    }
    case WM_COMPAREITEM: {
      auto* item = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
      if (item) child = item->hwndItem;
      break;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_HSCROLL:
    case WM_VSCROLL:
      // For these messages lParam is the control's window. It is null when the window's own scroll
      // bar moves, and then no control is asked.
      child = reinterpret_cast<HWND>(lParam);
      break;
  }
  if (child && child != m_hWnd) {
    CWnd* control = FromHandlePermanent(child);
    if (control && control->OnChildNotify(message, wParam, lParam, result)) return TRUE;
  }

  const AfxMsgMapEntry* entry = AfxFindMessageEntry(GetMessageMap(), message, 0, 0);
  if (!entry) return FALSE;
  AfxCall call = {message, wParam, lParam, 0, 0, nullptr, 0};
  // The handler may destroy the window and with it this object: only the call is read after.
  if (!entry->dispatch(this, call)) return FALSE;
  *result = call.result;
  return TRUE;
}

// A subclassed window must go on to its former procedure: that is where a system control such as
// an edit does its typing and painting.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Repeats the message with its original parameters, so arguments changed inside a handler have no
// effect. It does nothing and returns 0 outside a message, or when the message being handled
// belongs to another window, for instance when called on a different object.
LRESULT CWnd::Default() {
  const CurrentMessage* current = currentMessage;
  if (!current || current->hwnd != m_hWnd) return 0;
  return DefWindowProc(current->message, current->wParam, current->lParam);
}

// Splits wParam into id and code: 0x0300000A from a control is id 10 with code 0x0300. With a null
// lParam it comes from a menu or accelerator, and 0x0001000A becomes id 10 with CN_COMMAND, so
// both reach the same handler. A control's own object is asked first, and TRUE from it keeps the
// command from this window.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const auto control = reinterpret_cast<HWND>(lParam);
  int code = HIWORD(wParam);
  if (control) {
    CWnd* child = control != m_hWnd ? FromHandlePermanent(control) : nullptr;
    LRESULT ignored = 0;
    if (child && child->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored)) return TRUE;
  } else {
    code = CN_COMMAND;  // a menu item (0) or an accelerator (1)
  }
  return OnCmdMsg(LOWORD(wParam), code, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return FALSE;
  if (header->hwndFrom && header->hwndFrom != m_hWnd) {
    CWnd* child = FromHandlePermanent(header->hwndFrom);
    if (child && child->OnChildNotify(WM_NOTIFY, 0, lParam, result)) return TRUE;
  }
  // Handlers get the result pointer together with the header, so they can set the answer that goes
  // back to the control.
  AFX_NOTIFY notify = {result, header};
  return OnCmdMsg(static_cast<UINT>(header->idFrom), AfxNotifyCode(header->code), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return ReflectChildNotify(message, wParam, lParam, result);
}

// Looks the parent's message up in the control's own map, under a number shifted by
// WM_REFLECT_BASE, so it cannot be mistaken for the same message sent to the control itself.
// WM_COMMAND and WM_NOTIFY are also told apart by their code.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  AfxCall call = {WM_REFLECT_BASE + message, wParam, lParam, 0, 0, nullptr, 0};
  LRESULT ignored = 0;
  AFX_NOTIFY notify = {result ? result : &ignored, reinterpret_cast<NMHDR*>(lParam)};
  if (message == WM_COMMAND) {
    call.code = HIWORD(wParam);
  } else if (message == WM_NOTIFY) {
    if (!notify.pNMHDR) return FALSE;
    // Only the low word takes part in the search: NM_CLICK, which is 0xFFFFFFFE, is looked up as
    // 0xFFFE.
    call.code = LOWORD(notify.pNMHDR->code);
    call.extra = &notify;
  }
  const AfxMsgMapEntry* entry = AfxFindMessageEntry(GetMessageMap(), call.message, call.code, 0);
  if (!entry || !entry->dispatch(this, call)) return FALSE;
  // A WM_NOTIFY handler has already had the result pointer through notify, so copying call.result
  // would overwrite its answer.
  if (message != WM_NOTIFY && result) *result = call.result;
  return TRUE;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent) const {
  sendToDescendants(m_hWnd, message, wParam, lParam, deep, onlyPermanent);
}

// Both corners are mapped in one call. For a mirrored window the system then swaps left and right
// as needed, so the rectangle keeps left below right.
void CWnd::ClientToScreen(RECT* rect) const {
  MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::ScreenToClient(RECT* rect) const {
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
}

// Grows a client rectangle to the window rectangle for the current styles, without a menu.
// AdjustWindowRectEx leaves scroll bars out, so adjustOutside adds them: with a bar 17 pixels
// wide, the right edge moves from 200 to 217.
void CWnd::CalcWindowRect(LPRECT clientRect, UINT adjustType) {
  const DWORD style = GetStyle();
  AdjustWindowRectEx(clientRect, style, FALSE, GetExStyle());
  if (adjustType != adjustOutside) return;
  if (style & WS_VSCROLL) clientRect->right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) clientRect->bottom += GetSystemMetrics(SM_CYHSCROLL);
}

CString CWnd::GetWindowText() const { return windowText(m_hWnd); }

CString CWnd::GetDlgItemText(int id) const { return windowText(GetDlgItem(id)); }

// Removes before it adds, so a bit named in both ends up set: style 5 with remove 4 and add 2
// gives 3. FALSE means that nothing changed. A caller whose new style alters the frame passes
// SWP_FRAMECHANGED in flags; with flags 0 SetWindowPos is not called.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  const DWORD style = GetStyle();
  const DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
  if (flags) SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  const DWORD style = GetExStyle();
  const DWORD changed = (style & ~remove) | add;
  if (changed == style) return FALSE;
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(changed));
  if (flags) SetWindowPos(nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

// Goes through the application's prompts, so a UserPrompts object set there answers in place of
// the system's message box.
int CWnd::MessageBox(LPCWSTR text, LPCWSTR caption, UINT type) {
  return AfxGetPrompts().messageBox(m_hWnd, text, caption, type);
}

// The default handlers: the default processing of the message being handled.
int CWnd::OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
// The default's answer is handed on because FALSE here would stop the window from being created.
BOOL CWnd::OnNcCreate(LPCREATESTRUCTW) { return static_cast<BOOL>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnActivate(UINT, HWND, BOOL) { Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(HWND) { Default(); }
void CWnd::OnKillFocus(HWND) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
BOOL CWnd::OnSetCursor(HWND, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }
// The brush chosen by the default processing must be returned, since the system paints the
// control's background with it.
HBRUSH CWnd::OnCtlColor(CDC*, HWND, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) { Default(); }
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) { Default(); }
void CWnd::OnHScroll(UINT, UINT, HWND) { Default(); }
void CWnd::OnVScroll(UINT, UINT, HWND) { Default(); }
void CWnd::OnSettingChange(UINT, LPCWSTR) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnContextMenu(HWND, CPoint) { Default(); }
BOOL CWnd::OnCopyData(HWND, COPYDATASTRUCT*) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFont(HFONT, BOOL) { Default(); }
void CWnd::OnCaptureChanged(HWND) { Default(); }

// Brings the items up to date through this window's command handlers before the menu is shown. The
// system menu is left out, as its items are not commands of the application.
void CWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL systemMenu) {
  if (!systemMenu && popup) CCmdUI::UpdateMenu(popup->GetSafeHmenu(), this, FALSE);
  Default();
}

// Works on its own copy, so the caller's structure keeps its values. Each class registered here
// starts in the layer's procedure, which sends CreateEx down the create-parameter route. A class
// that already exists counts as success.
BOOL AfxRegisterClass(WNDCLASSEXW wc) {
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = AfxWndProcOfLayer();
  if (!wc.hInstance) wc.hInstance = AfxGetInstanceHandle();
  if (RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) return TRUE;
  AfxTraceLastError(AFX_HERE, GetLastError(), L"RegisterClassExW");
  return FALSE;
}

CString AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon) {
  wchar_t name[96];
  // The name is built from the module and all the attributes, so equal requests give the same name
  // and share one class, while a different cursor or brush gives a new one. On failure the caller
  // gets an empty string.
  std::swprintf(name, sizeof name / sizeof name[0], L"QuilloraWnd:%p:%x:%p:%p:%p",
                static_cast<void*>(AfxGetInstanceHandle()), classStyle, static_cast<void*>(cursor),
                static_cast<void*>(background), static_cast<void*>(icon));
  WNDCLASSEXW wc = {sizeof wc};
  wc.style = classStyle;
  wc.hCursor = cursor;
  wc.hbrBackground = background;
  wc.hIcon = icon;
  wc.lpszClassName = name;
  if (!AfxRegisterClass(wc)) return CString();
  return CString(name);
}
