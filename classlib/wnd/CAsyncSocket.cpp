/*
 * Turns Winsock events into virtual calls by way of one hidden message window per thread. Create
 * opens and binds a socket, directs its events to that window and enters it in the thread's map;
 * notifyProc finds the object by handle and calls the handler; Close undoes all this. Map and
 * window are thread-local, so a socket must be closed on the thread that created it, and that
 * thread must dispatch messages for handlers to run.
 */
#include "classlib/wnd/CAsyncSocket.h"

#include <map>
#include <vector>

namespace {

constexpr UINT kSocketNotify = WM_USER + 0x7F01;
const wchar_t kNotifyClass[] = L"Quillora socket notifications";

// The sockets of this thread by handle; a message for a handle no longer here (closed,
// deleted) is dropped.
thread_local std::map<SOCKET, CAsyncSocket*>* sockets = nullptr;
thread_local HWND window = nullptr;

std::map<SOCKET, CAsyncSocket*>& socketMap() {
  if (!sockets) sockets = new std::map<SOCKET, CAsyncSocket*>();
  return *sockets;
}

}  // namespace

HWND CAsyncSocket::notifyWindow() {
  // The window is made on first use, and again if the kept handle no longer names a window.
  if (window && IsWindow(window)) return window;
  static bool registered = false;
  const HINSTANCE module = GetModuleHandleW(nullptr);
  if (!registered) {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = notifyProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kNotifyClass;
    RegisterClassW(&windowClass);
    registered = true;
  }
  window = CreateWindowExW(0, kNotifyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
  return window;
}

LRESULT CALLBACK CAsyncSocket::notifyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kSocketNotify) return DefWindowProcW(hwnd, message, wParam, lParam);
  const auto found = socketMap().find(static_cast<SOCKET>(wParam));
  if (found == socketMap().end()) return 0;
  CAsyncSocket* socket = found->second;
  // Winsock packs the event into the low word of lParam and the error code into the high word; 0
  // means success.
  const int error = WSAGETSELECTERROR(lParam);
  // The handler may delete socket; nothing below touches it.
  switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ: socket->OnReceive(error); break;
    case FD_WRITE: socket->OnSend(error); break;
    case FD_OOB: socket->OnOutOfBandData(error); break;
    case FD_ACCEPT: socket->OnAccept(error); break;
    case FD_CONNECT: socket->OnConnect(error); break;
    case FD_CLOSE: socket->OnClose(error); break;
    default: break;
  }
  return 0;
}

CAsyncSocket::~CAsyncSocket() { Close(); }

BOOL CAsyncSocket::Create(UINT port, int type, long events) {
  // Once for the process; Winsock stays up until the process ends.
  static const int started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (started != 0) return FALSE;
  m_hSocket = socket(AF_INET, type, 0);
  if (m_hSocket == INVALID_SOCKET) return FALSE;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(static_cast<u_short>(port));
  const HWND target = notifyWindow();
  // WSAAsyncSelect also makes the socket non-blocking, which is why Connect can fail with
  // WSAEWOULDBLOCK while it is still under way.
  if (!target || bind(m_hSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      WSAAsyncSelect(m_hSocket, target, kSocketNotify, events) != 0) {
    // Close makes Winsock calls that can replace the last error, so it is saved here and put back
    // for GetLastError.
    const int error = WSAGetLastError();
    Close();
    WSASetLastError(error);
    return FALSE;
  }
  // Entering the map after the events are selected loses none: they are posted, and wait until
  // this thread dispatches messages.
  socketMap()[m_hSocket] = this;
  return TRUE;
}

BOOL CAsyncSocket::Connect(const SOCKADDR* address, int length) {
  return connect(m_hSocket, address, length) == 0 ? TRUE : FALSE;
}

int CAsyncSocket::Send(const void* data, int length, int flags) {
  return send(m_hSocket, static_cast<const char*>(data), length, flags);
}

int CAsyncSocket::Receive(void* buffer, int length, int flags) {
  return recv(m_hSocket, static_cast<char*>(buffer), length, flags);
}

void CAsyncSocket::Close() {
  // Makes a second call harmless, such as the destructor's after an explicit Close.
  if (m_hSocket == INVALID_SOCKET) return;
  if (sockets) sockets->erase(m_hSocket);
  // No more messages for this handle, which the next socket may well reuse: stop the
  // events, then drop those already queued for it (the others go back in order).
  if (window) {
    WSAAsyncSelect(m_hSocket, window, 0, 0);
    MSG message;
    std::vector<MSG> others;
    while (PeekMessageW(&message, window, kSocketNotify, kSocketNotify, PM_REMOVE)) {
      if (static_cast<SOCKET>(message.wParam) != m_hSocket) others.push_back(message);
    }
    // Reposting waits until the loop has ended, since the loop would fetch the same messages again
    // without end. With A, B, A queued and A closing, only B goes back.
    for (const MSG& other : others) PostMessageW(window, other.message, other.wParam, other.lParam);
  }
  // Comes after the purge because the system may reuse the handle as soon as it is released.
  closesocket(m_hSocket);
  m_hSocket = INVALID_SOCKET;
}
