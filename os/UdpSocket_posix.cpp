/*
 * Runs an IPv4 UDP socket over BSD sockets, with a pipe that lets another thread end a blocking
 * receive. receiveFrom() polls the socket and the pipe's read end together; interrupt() sets a
 * flag and writes a byte to the other end. Nothing reads that byte back, so later receives return
 * at once as well, until close() and a new open() bring a fresh pipe and a cleared flag.
 */
#include "os/UdpSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>

#include "os/SocketNative.h"

namespace quillora::os {
namespace {

void closeFd(intptr_t& fd) {
  if (fd >= 0) ::close(static_cast<int>(fd));
  fd = -1;
}

}  // namespace

UdpSocket::UdpSocket() : socket_(-1), wake_{-1, -1}, interrupted_(false) {}

UdpSocket::~UdpSocket() { close(); }

bool UdpSocket::open() {
  if (socket_ >= 0) return false;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int pipeFds[2];
  // The fields are set only when both the socket and the pipe exist, so a failed open() leaves the
  // object closed.
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    ::close(fd);
    return false;
  }
  socket_ = fd;
  wake_[0] = pipeFds[0];
  wake_[1] = pipeFds[1];
  interrupted_.store(false);
  return true;
}

bool UdpSocket::isOpen() const { return socket_ >= 0; }

void UdpSocket::close() {
  closeFd(socket_);
  closeFd(wake_[0]);
  closeFd(wake_[1]);
}

bool UdpSocket::enableBroadcast() {
  const int on = 1;
  return socket_ >= 0 && ::setsockopt(static_cast<int>(socket_), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

bool UdpSocket::bind(const SocketAddress& local) {
  if (socket_ < 0) return false;
  const sockaddr_in s = toNative(local);
  return ::bind(static_cast<int>(socket_), reinterpret_cast<const sockaddr*>(&s), sizeof s) == 0;
}

bool UdpSocket::localAddress(SocketAddress& out) const {
  if (socket_ < 0) return false;
  sockaddr_in s{};
  socklen_t size = sizeof s;
  if (::getsockname(static_cast<int>(socket_), reinterpret_cast<sockaddr*>(&s), &size) != 0) return false;
  out = fromNative(s);
  return true;
}

int32_t UdpSocket::sendTo(const SocketAddress& to, const uint8_t* data, int32_t length) {
  if (socket_ < 0 || length < 0) return -1;
  const sockaddr_in s = toNative(to);
  for (;;) {
    const ssize_t n = ::sendto(static_cast<int>(socket_), data, static_cast<size_t>(length), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&s), sizeof s);
    if (n >= 0) return static_cast<int32_t>(n);
    // A signal that interrupts the call before anything is sent only leads to another try.
    if (errno != EINTR) return -1;
  }
}

UdpSocket::Receive UdpSocket::receiveFrom(uint8_t* buffer, int32_t capacity, int32_t& length,
                                          SocketAddress& from, uint32_t timeoutMs) {
  length = 0;
  if (socket_ < 0 || capacity < 0) return Receive::kError;
  // poll() takes an int and waits without limit when it is negative, so a large wait is capped:
  // 3000000000 becomes 2147483647 instead of wrapping below zero.
  const int timeout = timeoutMs == kWaitForever ? -1 : static_cast<int>(timeoutMs > INT_MAX ? INT_MAX : timeoutMs);
  for (;;) {
    if (interrupted_.load()) return Receive::kInterrupted;
    pollfd fds[2] = {{static_cast<int>(socket_), POLLIN, 0}, {static_cast<int>(wake_[0]), POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Receive::kError;
    }
    if (ready == 0) return Receive::kTimeout;
    // Checked before reading, so an interrupt wins over a datagram that is already waiting.
    if (fds[1].revents != 0 || interrupted_.load()) return Receive::kInterrupted;

    sockaddr_in s{};
    iovec io{buffer, static_cast<size_t>(capacity)};
    msghdr message{};
    message.msg_name = &s;
    message.msg_namelen = sizeof s;
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    // MSG_DONTWAIT keeps the thread from blocking here, out of the pipe's reach, if the datagram
    // poll() announced is gone; the loop then goes back to poll().
    const ssize_t n = ::recvmsg(static_cast<int>(socket_), &message, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      if (errno == ECONNREFUSED) return Receive::kConnectionReset;
      return Receive::kError;
    }
    from = fromNative(s);
    length = static_cast<int32_t>(n);
    // A 1500-byte datagram read into 512 bytes gives length 512 and kTruncated.
    return (message.msg_flags & MSG_TRUNC) ? Receive::kTruncated : Receive::kDatagram;
  }
}

void UdpSocket::interrupt() {
  // Set before the write, so a receiver woken by the pipe finds the flag set.
  interrupted_.store(true);
  if (wake_[1] >= 0) {
    const char byte = 1;
    // The pipe is non-blocking: once one byte waits in it, the flag does the rest.
    (void)!::write(static_cast<int>(wake_[1]), &byte, 1);
  }
}

}  // namespace quillora::os
