/*
 * Implements UdpSocket on Winsock, with one event for readable data and one for interruption, so
 * that a waiting receive can be woken from another thread. A successful open creates the socket
 * and both events, and close gives them up. receiveFrom tries a non-blocking read first, waits on
 * the two events only if nothing is queued, then tries again. The interrupted flag outlasts a
 * single receive and is cleared by the next successful open.
 */
#include "os/UdpSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "os/SocketNative.h"

namespace quillora::os {

UdpSocket::UdpSocket() : socket_(-1), wake_{-1, -1}, interrupted_(false) {}

UdpSocket::~UdpSocket() { close(); }

bool UdpSocket::open() {
  if (socket_ != -1 || !winsockStarted()) return false;
  const SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return false;
  // The socket's read event and the interrupt event; the socket turns non-blocking.
  const WSAEVENT readable = WSACreateEvent();
  // Manual reset: once set it stays set, so it wakes later waits as well as the current one.
  const HANDLE interrupt = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (readable == WSA_INVALID_EVENT || !interrupt || WSAEventSelect(s, readable, FD_READ) != 0) {
    if (readable != WSA_INVALID_EVENT) WSACloseEvent(readable);
    if (interrupt) CloseHandle(interrupt);
    closesocket(s);
    return false;
  }
  // Members are stored only after every step has succeeded, so a failed open leaves the object
  // closed.
  socket_ = static_cast<intptr_t>(s);
  wake_[0] = reinterpret_cast<intptr_t>(readable);
  wake_[1] = reinterpret_cast<intptr_t>(interrupt);
  interrupted_.store(false);
  return true;
}

bool UdpSocket::isOpen() const { return socket_ != -1; }

void UdpSocket::close() {
  if (socket_ != -1) closesocket(native(socket_));
  socket_ = -1;
  closeHandle(wake_[0]);
  closeHandle(wake_[1]);
}

bool UdpSocket::enableBroadcast() {
  const BOOL on = TRUE;
  return socket_ != -1 &&
         setsockopt(native(socket_), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) == 0;
}

bool UdpSocket::bind(const SocketAddress& local) {
  if (socket_ == -1) return false;
  // Without this another program could bind the same port with SO_REUSEADDR and take
  // the datagrams; a system that lacks the option still refuses a plain second bind.
  const BOOL on = TRUE;
  // Has to precede bind, which is when exclusive use of the port is decided.
  setsockopt(native(socket_), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  const sockaddr_in s = toNative(local);
  return ::bind(native(socket_), reinterpret_cast<const sockaddr*>(&s), sizeof s) == 0;
}

bool UdpSocket::localAddress(SocketAddress& out) const {
  if (socket_ == -1) return false;
  sockaddr_in s{};
  int size = sizeof s;
  if (getsockname(native(socket_), reinterpret_cast<sockaddr*>(&s), &size) != 0) return false;
  out = fromNative(s);
  return true;
}

int32_t UdpSocket::sendTo(const SocketAddress& to, const uint8_t* data, int32_t length) {
  if (socket_ == -1 || length < 0) return -1;
  const sockaddr_in s = toNative(to);
  // The socket is non-blocking for the event wait: a full send buffer is waited out
  // for a while, as a blocking send would.
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int n = ::sendto(native(socket_), reinterpret_cast<const char*>(data), length, 0,
                           reinterpret_cast<const sockaddr*>(&s), sizeof s);
    if (n != SOCKET_ERROR) return n;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return -1;
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(native(socket_), &writable);
    timeval wait{0, 100000};
    // Waits up to 100 ms for room. A timeout returns 0 and just leads to the next try, so ten
    // tries give up after about a second.
    if (select(0, nullptr, &writable, nullptr, &wait) == SOCKET_ERROR) return -1;
  }
  return -1;
}

UdpSocket::Receive UdpSocket::receiveFrom(uint8_t* buffer, int32_t capacity, int32_t& length,
                                          SocketAddress& from, uint32_t timeoutMs) {
  length = 0;
  if (socket_ == -1 || capacity < 0) return Receive::kError;
  // Taken once, so wakes that bring no datagram do not extend the time limit.
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    // Checked before the read, so an interrupt wins over datagrams already queued.
    if (interrupted_.load()) return Receive::kInterrupted;
    // Reset before trying: a datagram that arrives after a failed try sets it again.
    WSAResetEvent(handle(wake_[0]));
    sockaddr_in s{};
    int size = sizeof s;
    const int n = recvfrom(native(socket_), reinterpret_cast<char*>(buffer), capacity, 0,
                           reinterpret_cast<sockaddr*>(&s), &size);
    if (n != SOCKET_ERROR) {
      from = fromNative(s);
      length = n;
      return Receive::kDatagram;
    }
    const int error = WSAGetLastError();
    // The buffer is full and the rest of the datagram is lost: 5000 bytes into 4097 report a
    // length of 4097.
    if (error == WSAEMSGSIZE) {
      from = fromNative(s);
      length = capacity;
      return Receive::kTruncated;
    }
    // On a UDP socket this means that an earlier send met a closed port, not that a connection was
    // lost.
    if (error == WSAECONNRESET) return Receive::kConnectionReset;
    if (error != WSAEWOULDBLOCK) return Receive::kError;

    DWORD wait = INFINITE;
    if (timeoutMs != kWaitForever) {
      const ULONGLONG spent = GetTickCount64() - start;
      // Tested before the subtraction, which would wrap otherwise. With a limit of 20 and 15
      // spent, 5 ms remain; a limit of 0 still gets one read.
      if (spent >= timeoutMs) return Receive::kTimeout;
      wait = static_cast<DWORD>(timeoutMs - spent);
    }
    const HANDLE events[2] = {handle(wake_[0]), handle(wake_[1])};
    const DWORD woke = WaitForMultipleObjects(2, events, FALSE, wait);
    if (woke == WAIT_TIMEOUT) return Receive::kTimeout;
    if (woke == WAIT_OBJECT_0 + 1) return Receive::kInterrupted;
    // The readable event only says that a read is worth trying, so the loop goes round again.
    if (woke != WAIT_OBJECT_0) return Receive::kError;
  }
}

void UdpSocket::interrupt() {
  // The flag stops receives that have not begun to wait, the event those already waiting.
  interrupted_.store(true);
  if (wake_[1] != -1) SetEvent(handle(wake_[1]));
}

}  // namespace quillora::os
