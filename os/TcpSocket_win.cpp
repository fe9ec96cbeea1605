/*
 * Runs a TCP socket over Winsock in non-blocking mode, building timeouts and interruption from two
 * events. adopt() ties a socket to its events, whether it comes from open() or accept(). accept()
 * and receive() try their call and, on WSAEWOULDBLOCK, sleep in waitFor() until the socket's
 * event, the interrupt or the deadline; connect() starts once and then waits the same way.
 * sendAll() polls with select() instead. interrupt() leaves a flag and an event set, which hold
 * until adopt() clears the flag for a new socket.
 */
#include "os/TcpSocket.h"

#include <winsock2.h>
#include <mstcpip.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "os/SocketNative.h"

namespace quillora::os {
namespace {

// One mask serves listening, connecting and connected sockets, so adopt() need not know which role
// the socket will play.
constexpr long kEvents = FD_ACCEPT | FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE;

}  // namespace

TcpSocket::TcpSocket() : socket_(-1), wake_{-1, -1}, interrupted_(false) {}

TcpSocket::~TcpSocket() { close(); }

// Takes ownership of the socket at once: on failure it is closed here, so neither open() nor
// accept() cleans up. The fields are written only after every step has succeeded.
bool TcpSocket::adopt(intptr_t socket) {
  // Each socket waits on an event of its own (an accepted one would otherwise share the
  // listener's); the socket turns non-blocking.
  const WSAEVENT ready = WSACreateEvent();
  // Manual reset: once set, it stays set and ends later waits too, not just the one in progress.
  const HANDLE interrupt = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (ready == WSA_INVALID_EVENT || !interrupt || WSAEventSelect(native(socket), ready, kEvents) != 0) {
    if (ready != WSA_INVALID_EVENT) WSACloseEvent(ready);
    if (interrupt) CloseHandle(interrupt);
    closesocket(native(socket));
    return false;
  }
  socket_ = socket;
  wake_[0] = reinterpret_cast<intptr_t>(ready);
  wake_[1] = reinterpret_cast<intptr_t>(interrupt);
  interrupted_.store(false);
  return true;
}

bool TcpSocket::open() {
  if (socket_ != -1 || !winsockStarted()) return false;
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return false;
  return adopt(static_cast<intptr_t>(s));
}

bool TcpSocket::isOpen() const { return socket_ != -1; }

void TcpSocket::close() {
  if (socket_ != -1) closesocket(native(socket_));
  // The -1 makes a second close(), such as the destructor's after an explicit one, skip
  // closesocket().
  socket_ = -1;
  closeHandle(wake_[0]);
  closeHandle(wake_[1]);
}

bool TcpSocket::bind(const SocketAddress& local) {
  if (socket_ == -1) return false;
  const BOOL on = TRUE;
  // The option has to be set before the bind below to apply to it.
  setsockopt(native(socket_), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  const sockaddr_in s = toNative(local);
  return ::bind(native(socket_), reinterpret_cast<const sockaddr*>(&s), sizeof s) == 0;
}

bool TcpSocket::listen(int backlog) { return socket_ != -1 && ::listen(native(socket_), backlog) == 0; }

bool TcpSocket::localAddress(SocketAddress& out) const {
  if (socket_ == -1) return false;
  sockaddr_in s{};
  int size = sizeof s;
  if (getsockname(native(socket_), reinterpret_cast<sockaddr*>(&s), &size) != 0) return false;
  out = fromNative(s);
  return true;
}

namespace {

// Waits for the socket's event or the interrupt: kReady, kTimeout, kInterrupted, kError.
TcpSocket::Wait waitFor(intptr_t ready, intptr_t interrupt, const std::atomic<bool>& interrupted,
                        ULONGLONG start, uint32_t timeoutMs) {
  if (interrupted.load()) return TcpSocket::Wait::kInterrupted;
  DWORD wait = INFINITE;
  if (timeoutMs != kWaitForever) {
    // The wait is what remains since start, so repeated wakes do not extend it: with start 1000,
    // timeoutMs 500 and the clock at 1200, spent is 200 and wait 300. A timeoutMs of 0 returns
    // kTimeout here, which leaves the caller its one try.
    const ULONGLONG spent = GetTickCount64() - start;
    if (spent >= timeoutMs) return TcpSocket::Wait::kTimeout;
    wait = static_cast<DWORD>(timeoutMs - spent);
  }
  const HANDLE events[2] = {handle(ready), handle(interrupt)};
  // With both events set, the lower index is returned, so the socket's event hides the interrupt
  // for this call. The flag read at the top of waitFor() catches it on the next one.
  const DWORD woke = WaitForMultipleObjects(2, events, FALSE, wait);
  if (woke == WAIT_TIMEOUT) return TcpSocket::Wait::kTimeout;
  if (woke == WAIT_OBJECT_0 + 1) return TcpSocket::Wait::kInterrupted;
  if (woke != WAIT_OBJECT_0) return TcpSocket::Wait::kError;
  return TcpSocket::Wait::kReady;
}

}  // namespace

TcpSocket::Wait TcpSocket::accept(TcpSocket& client, SocketAddress& peer, uint32_t timeoutMs) {
  if (socket_ == -1 || client.isOpen()) return Wait::kError;
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (interrupted_.load()) return Wait::kInterrupted;
    // Reset before trying: a connection that arrives after a failed try sets it again.
    WSAResetEvent(handle(wake_[0]));
    sockaddr_in s{};
    int size = sizeof s;
    const SOCKET taken = ::accept(native(socket_), reinterpret_cast<sockaddr*>(&s), &size);
    if (taken != INVALID_SOCKET) {
      // adopt() gives the accepted socket its own events and closes it on failure; peer is written
      // only after that succeeds.
      if (!client.adopt(static_cast<intptr_t>(taken))) return Wait::kError;
      peer = fromNative(s);
      return Wait::kReady;
    }
    if (WSAGetLastError() != WSAEWOULDBLOCK) return Wait::kError;
    const Wait woke = waitFor(wake_[0], wake_[1], interrupted_, start, timeoutMs);
    if (woke != Wait::kReady) return woke;
  }
}

TcpSocket::Wait TcpSocket::connect(const SocketAddress& to, uint32_t timeoutMs) {
  if (socket_ == -1) return Wait::kError;
  const sockaddr_in s = toNative(to);
  if (::connect(native(socket_), reinterpret_cast<const sockaddr*>(&s), sizeof s) == 0) return Wait::kReady;
  // WSAEWOULDBLOCK is the normal answer of a non-blocking connect: the attempt goes on, and its
  // outcome arrives as FD_CONNECT.
  if (WSAGetLastError() != WSAEWOULDBLOCK) return Wait::kError;
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    WSANETWORKEVENTS happened{};
    // Copies and clears the recorded network events and resets the event object in one step, so a
    // result that arrives afterwards sets it again and the wait below cannot miss it.
    if (WSAEnumNetworkEvents(native(socket_), handle(wake_[0]), &happened) != 0) return Wait::kError;
    if (happened.lNetworkEvents & FD_CONNECT) {
      return happened.iErrorCode[FD_CONNECT_BIT] == 0 ? Wait::kReady : Wait::kError;
    }
    const Wait woke = waitFor(wake_[0], wake_[1], interrupted_, start, timeoutMs);
    if (woke != Wait::kReady) return woke;
  }
}

TcpSocket::Wait TcpSocket::receive(uint8_t* buffer, int32_t capacity, int32_t& length, uint32_t timeoutMs) {
  length = 0;
  if (socket_ == -1 || capacity < 0) return Wait::kError;
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    if (interrupted_.load()) return Wait::kInterrupted;
    // Reset before recv(), as in accept(): data arriving after a failed try sets the event again,
    // whereas a reset after the try could erase that signal.
    WSAResetEvent(handle(wake_[0]));
    const int n = recv(native(socket_), reinterpret_cast<char*>(buffer), capacity, 0);
    if (n != SOCKET_ERROR) {
      // Zero bytes into a non-empty buffer means the peer has ended its sending side; that too is
      // kReady, with length 0.
      length = n;
      return Wait::kReady;
    }
    if (WSAGetLastError() != WSAEWOULDBLOCK) return Wait::kError;
    const Wait woke = waitFor(wake_[0], wake_[1], interrupted_, start, timeoutMs);
    if (woke != Wait::kReady) return woke;
  }
}

// True only once all bytes are handed to the system; on false, part of the data may already have
// gone out. stallMs limits the time without progress, not the whole send: with 5000, a peer that
// takes some bytes every 3 s is never given up.
bool TcpSocket::sendAll(const uint8_t* data, int32_t length, uint32_t stallMs) {
  if (socket_ == -1 || length < 0) return false;
  int32_t sent = 0;
  ULONGLONG lastProgress = GetTickCount64();
  while (sent < length) {
    if (interrupted_.load()) return false;
    const int n = ::send(native(socket_), reinterpret_cast<const char*>(data + sent), length - sent, 0);
    if (n != SOCKET_ERROR) {
      sent += n;
      lastProgress = GetTickCount64();
      continue;
    }
    if (WSAGetLastError() != WSAEWOULDBLOCK) return false;
    if (GetTickCount64() - lastProgress >= stallMs) return false;
    // The event is the receiver's; room to send is polled in short steps instead.
    fd_set writable;
    // select() overwrites the set with its result, so it is rebuilt on each pass.
    FD_ZERO(&writable);
    FD_SET(native(socket_), &writable);
    // 20000 microseconds: an interrupt or a stall is noticed within about 20 ms, because the loop
    // looks at both again after each step.
    timeval wait{0, 20000};
    if (select(0, nullptr, &writable, nullptr, &wait) == SOCKET_ERROR) return false;
  }
  return true;
}

bool TcpSocket::shutdownSend() { return socket_ != -1 && ::shutdown(native(socket_), SD_SEND) == 0; }

bool TcpSocket::setKeepAlive(uint32_t idleMs, uint32_t intervalMs) {
  if (socket_ == -1) return false;
  tcp_keepalive values{};
  values.onoff = 1;
  // Both times are in milliseconds: the idle time before the first probe, then the gap between
  // unanswered probes.
  values.keepalivetime = idleMs;
  values.keepaliveinterval = intervalMs;
  DWORD returned = 0;
  return WSAIoctl(native(socket_), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr,
                  nullptr) == 0;
}

bool TcpSocket::keepAliveOn() const {
  if (socket_ == -1) return false;
  BOOL on = FALSE;
  int size = sizeof on;
  return getsockopt(native(socket_), SOL_SOCKET, SO_KEEPALIVE, reinterpret_cast<char*>(&on), &size) == 0 && on;
}

void TcpSocket::interrupt() {
  // The flag goes first, so a thread woken by the event already finds it set.
  interrupted_.store(true);
  if (wake_[1] != -1) SetEvent(handle(wake_[1]));
}

}  // namespace quillora::os
