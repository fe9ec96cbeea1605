// An asynchronous socket whose network events arrive as messages of the thread that
// created it (WSAAsyncSelect on a hidden window of that thread) and are handed to its
// virtual handlers there. A handler may delete its own socket: the dispatcher never
// touches the object after the handler returns.
#pragma once

#include <winsock2.h>
#include <windows.h>

class CAsyncSocket {
 public:
  CAsyncSocket() = default;
  virtual ~CAsyncSocket();
  CAsyncSocket(const CAsyncSocket&) = delete;
  CAsyncSocket& operator=(const CAsyncSocket&) = delete;

  // A non-blocking socket bound to port (0: any) with its events selected.
  BOOL Create(UINT port = 0, int type = SOCK_STREAM,
              long events = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE);
  // TRUE when connected at once; FALSE with WSAEWOULDBLOCK while the connect goes on.
  BOOL Connect(const SOCKADDR* address, int length);
  int Send(const void* data, int length, int flags = 0);
  int Receive(void* buffer, int length, int flags = 0);
  void Close();
  static int GetLastError() { return WSAGetLastError(); }

  SOCKET m_hSocket = INVALID_SOCKET;

 protected:
  virtual void OnReceive(int) {}
  virtual void OnSend(int) {}
  virtual void OnConnect(int) {}
  virtual void OnClose(int) {}
  virtual void OnAccept(int) {}
  virtual void OnOutOfBandData(int) {}

 private:
  static LRESULT CALLBACK notifyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static HWND notifyWindow();
};
