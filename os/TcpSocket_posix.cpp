/*
 * Runs TCP on non-blocking sockets, so that waiting happens in poll, on the socket and an
 * interrupt pipe together. accept, connect, receive and sendAll wait through waitFor and then try
 * their call again or fetch its outcome. interrupt sets a flag and writes a byte that nothing
 * reads, so the pipe stays readable and later waits end too. adopt prepares socket, pipe and flag
 * for both open and accept; close frees the descriptors without a lock, so other threads must be
 * done with them first.
 */
#include "os/TcpSocket.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <climits>

#include "os/SocketNative.h"

namespace quillora::os {
namespace {

void closeFd(intptr_t& fd) {
  if (fd >= 0) ::close(static_cast<int>(fd));
  fd = -1;
}

// Monotonic, so setting the wall clock neither shortens nor stretches a wait.
uint64_t nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

int fd(intptr_t s) { return static_cast<int>(s); }

}  // namespace

TcpSocket::TcpSocket() : socket_(-1), wake_{-1, -1}, interrupted_(false) {}

TcpSocket::~TcpSocket() { close(); }

// Takes ownership of the descriptor at once: on failure it is closed here and the members stay as
// they were, so callers have nothing to free.
bool TcpSocket::adopt(intptr_t socket) {
  int pipeFds[2];
  if (::fcntl(fd(socket), F_SETFL, ::fcntl(fd(socket), F_GETFL) | O_NONBLOCK) != 0 ||
      ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(fd(socket));
    return false;
  }
  socket_ = socket;
  wake_[0] = pipeFds[0];
  wake_[1] = pipeFds[1];
  // close leaves the flag set, so a reopened socket would otherwise report kInterrupted on its
  // first wait.
  interrupted_.store(false);
  return true;
}

bool TcpSocket::open() {
  if (socket_ >= 0) return false;
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  return s >= 0 && adopt(s);
}

bool TcpSocket::isOpen() const { return socket_ >= 0; }

void TcpSocket::close() {
  closeFd(socket_);
  closeFd(wake_[0]);
  closeFd(wake_[1]);
}

bool TcpSocket::bind(const SocketAddress& local) {
  if (socket_ < 0) return false;
  const sockaddr_in s = toNative(local);
  return ::bind(fd(socket_), reinterpret_cast<const sockaddr*>(&s), sizeof s) == 0;
}

bool TcpSocket::listen(int backlog) { return socket_ >= 0 && ::listen(fd(socket_), backlog) == 0; }

// After a bind to port 0, this is how the port chosen by the system is learned.
bool TcpSocket::localAddress(SocketAddress& out) const {
  if (socket_ < 0) return false;
  sockaddr_in s{};
  socklen_t size = sizeof s;
  if (::getsockname(fd(socket_), reinterpret_cast<sockaddr*>(&s), &size) != 0) return false;
  out = fromNative(s);
  return true;
}

namespace {

// Polls for events on the socket or the interrupt pipe: kReady, kTimeout, kInterrupted, kError.
TcpSocket::Wait waitFor(int socket, int wake, short events, const std::atomic<bool>& interrupted, uint64_t start,
                        uint32_t timeoutMs) {
  for (;;) {
    if (interrupted.load()) return TcpSocket::Wait::kInterrupted;
    int timeout = -1;
    if (timeoutMs != kWaitForever) {
      // start comes from the caller, so the repeated waits of one accept or receive share a single
      // time limit instead of starting it anew.
      const uint64_t spent = nowMs() - start;
      if (spent >= timeoutMs) return TcpSocket::Wait::kTimeout;
      const uint64_t left = timeoutMs - spent;
      // poll takes an int: a wait of 3000000000 ms polls for 2147483647 ms first, and the loop
      // then polls for the rest.
      timeout = left > INT_MAX ? INT_MAX : static_cast<int>(left);
    }
    pollfd fds[2] = {{socket, events, 0}, {wake, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return TcpSocket::Wait::kError;
    }
    if (ready == 0) continue;  // the time left is checked above
    // Tested before the socket's own events, so an interrupt wins over data that arrived at the
    // same time.
    if (fds[1].revents != 0 || interrupted.load()) return TcpSocket::Wait::kInterrupted;
    // An error or hang-up on the socket also counts as ready; the call that follows finds out
    // which it was.
    return TcpSocket::Wait::kReady;
  }
}

}  // namespace

TcpSocket::Wait TcpSocket::accept(TcpSocket& client, SocketAddress& peer, uint32_t timeoutMs) {
  // An open client is refused because adopt would overwrite its descriptors and leak them.
  if (socket_ < 0 || client.isOpen()) return Wait::kError;
  const uint64_t start = nowMs();
  for (;;) {
    const Wait woke = waitFor(fd(socket_), fd(wake_[0]), POLLIN, interrupted_, start, timeoutMs);
    if (woke != Wait::kReady) return woke;
    sockaddr_in s{};
    socklen_t size = sizeof s;
    const int taken = ::accept4(fd(socket_), reinterpret_cast<sockaddr*>(&s), &size, SOCK_CLOEXEC);
    if (taken >= 0) {
      if (!client.adopt(taken)) return Wait::kError;
      peer = fromNative(s);
      return Wait::kReady;
    }
    // The waiting connection can vanish between poll and accept4. That says nothing about the
    // listener, so the loop waits again with the time that is left.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) return Wait::kError;
  }
}

TcpSocket::Wait TcpSocket::connect(const SocketAddress& to, uint32_t timeoutMs) {
  if (socket_ < 0) return Wait::kError;
  const sockaddr_in s = toNative(to);
  if (::connect(fd(socket_), reinterpret_cast<const sockaddr*>(&s), sizeof s) == 0) return Wait::kReady;
  // A non-blocking connect normally ends here with EINPROGRESS while the handshake goes on.
  if (errno != EINPROGRESS) return Wait::kError;
  const Wait woke = waitFor(fd(socket_), fd(wake_[0]), POLLOUT, interrupted_, nowMs(), timeoutMs);
  if (woke != Wait::kReady) return woke;
  // Becoming writable only shows that the attempt is over. SO_ERROR tells how: 0 for connected,
  // ECONNREFUSED for a port without a listener.
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd(socket_), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return Wait::kError;
  return Wait::kReady;
}

TcpSocket::Wait TcpSocket::receive(uint8_t* buffer, int32_t capacity, int32_t& length, uint32_t timeoutMs) {
  length = 0;
  if (socket_ < 0 || capacity < 0) return Wait::kError;
  const uint64_t start = nowMs();
  for (;;) {
    const Wait woke = waitFor(fd(socket_), fd(wake_[0]), POLLIN, interrupted_, start, timeoutMs);
    if (woke != Wait::kReady) return woke;
    const ssize_t n = ::recv(fd(socket_), buffer, static_cast<size_t>(capacity), 0);
    if (n >= 0) {
      // n is 0 when the peer has ended its sending side, which is reported as kReady with length
      // 0.
      length = static_cast<int32_t>(n);
      return Wait::kReady;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return Wait::kError;
  }
}

bool TcpSocket::sendAll(const uint8_t* data, int32_t length, uint32_t stallMs) {
  if (socket_ < 0 || length < 0) return false;
  int32_t sent = 0;
  while (sent < length) {
    if (interrupted_.load()) return false;
    // send may take only part of the data, so sent marks where the next round goes on.
    // MSG_NOSIGNAL turns a write to a vanished peer into an error instead of a SIGPIPE, which
    // would by default end the process.
    const ssize_t n = ::send(fd(socket_), data + sent, static_cast<size_t>(length - sent), MSG_NOSIGNAL);
    if (n >= 0) {
      sent += static_cast<int32_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // No room: wait for some, at most stallMs without progress.
    if (waitFor(fd(socket_), fd(wake_[0]), POLLOUT, interrupted_, nowMs(), stallMs) != Wait::kReady) return false;
  }
  return true;
}

bool TcpSocket::shutdownSend() { return socket_ >= 0 && ::shutdown(fd(socket_), SHUT_WR) == 0; }

bool TcpSocket::setKeepAlive(uint32_t idleMs, uint32_t intervalMs) {
  if (socket_ < 0) return false;
  const int on = 1;
  // The options take whole seconds, so both values are rounded up: 1500 ms becomes 2 and 1 ms
  // becomes 1 rather than 0.
  const int idle = static_cast<int>((idleMs + 999) / 1000), interval = static_cast<int>((intervalMs + 999) / 1000);
  return ::setsockopt(fd(socket_), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) == 0 &&
         ::setsockopt(fd(socket_), IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) == 0 &&
         ::setsockopt(fd(socket_), IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) == 0;
}

bool TcpSocket::keepAliveOn() const {
  if (socket_ < 0) return false;
  int on = 0;
  socklen_t size = sizeof on;
  return ::getsockopt(fd(socket_), SOL_SOCKET, SO_KEEPALIVE, &on, &size) == 0 && on != 0;
}

void TcpSocket::interrupt() {
  // Both signals are needed: sendAll looks only at the flag while the socket has room, and the
  // byte wakes a poll that is already under way.
  interrupted_.store(true);
  if (wake_[1] >= 0) {
    const char byte = 1;
    (void)!::write(fd(wake_[1]), &byte, 1);
  }
}

}  // namespace quillora::os
