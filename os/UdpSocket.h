// An IPv4 UDP socket (Winsock on Windows, started once per process; BSD sockets
// natively) whose blocking receive another thread can interrupt without closing it, so
// a receive thread is always woken and joined before its socket is freed.
#pragma once

#include <atomic>
#include <cstdint>

#include "os/Mutex.h"  // kWaitForever
#include "os/SocketAddress.h"

namespace quillora::os {

class UdpSocket {
 public:
  enum class Receive {
    kDatagram,         // a datagram filled length bytes of the buffer
    kTruncated,        // a datagram larger than the buffer; length = capacity, the rest is lost
    kTimeout,          // nothing arrived within the wait
    kConnectionReset,  // the system reported that an earlier send met a closed port
    kInterrupted,      // interrupt() was called
    kError,            // the socket failed (or is not open)
  };

  UdpSocket();
  ~UdpSocket();  // closes
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Opens an AF_INET datagram socket; false when one is open already or none could be made.
  bool open();
  bool isOpen() const;
  // Frees the socket. Only once no other thread uses it (interrupt and join first).
  void close();

  bool enableBroadcast();
  // Binds without address sharing: a second socket binding the same port fails (on
  // Windows exclusively, so that no other socket can share it either).
  bool bind(const SocketAddress& local);
  bool localAddress(SocketAddress& out) const;

  // Bytes sent, or -1 on failure. Any thread, also while another thread receives.
  int32_t sendTo(const SocketAddress& to, const uint8_t* data, int32_t length);

  // Waits up to timeoutMs (kWaitForever: no limit) for one datagram.
  Receive receiveFrom(uint8_t* buffer, int32_t capacity, int32_t& length, SocketAddress& from,
                      uint32_t timeoutMs);

  // Any thread: the receive in progress and every later one return kInterrupted at
  // once, until the socket is closed.
  void interrupt();

 private:
  intptr_t socket_;          // owned; -1 while closed
  intptr_t wake_[2];         // owned; Windows: the two events waited on, natively a pipe
  std::atomic<bool> interrupted_;
};

}  // namespace quillora::os
