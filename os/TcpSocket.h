// An IPv4 TCP socket (Winsock on Windows, BSD sockets natively) whose waits another
// thread can interrupt without closing it, so a thread blocked in accept or receive is
// always woken and joined before its socket is freed.
#pragma once

#include <atomic>
#include <cstdint>

#include "os/Mutex.h"  // kWaitForever
#include "os/SocketAddress.h"

namespace quillora::os {

class TcpSocket {
 public:
  enum class Wait {
    kReady,        // accepted, connected, or bytes (length 0: the peer closed its side)
    kTimeout,      // nothing within the wait
    kInterrupted,  // interrupt() was called
    kError,        // the socket failed (or is not open): a reset, a refused connection
  };

  TcpSocket();
  ~TcpSocket();  // closes
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Opens an AF_INET stream socket; false when one is open already or none could be made.
  bool open();
  bool isOpen() const;
  // Frees the socket. Only once no other thread uses it (interrupt and join first).
  void close();

  // Binds without address sharing, so no other program can take the port's connections.
  bool bind(const SocketAddress& local);
  bool listen(int backlog);
  bool localAddress(SocketAddress& out) const;

  // Waits up to timeoutMs for a connection and hands it to client, which must be closed.
  Wait accept(TcpSocket& client, SocketAddress& peer, uint32_t timeoutMs);
  Wait connect(const SocketAddress& to, uint32_t timeoutMs);

  // Waits up to timeoutMs for bytes.
  Wait receive(uint8_t* buffer, int32_t capacity, int32_t& length, uint32_t timeoutMs);
  // Sends every byte; false on an error, an interrupt, or when the peer took nothing for
  // stallMs (a peer that stopped reading must not hold the sender for ever). Any thread,
  // also while another receives.
  bool sendAll(const uint8_t* data, int32_t length, uint32_t stallMs);
  // Ends the sending side: the peer reads the end once it has the bytes sent before.
  bool shutdownSend();

  // Probes a silent peer after idleMs, then every intervalMs, so a vanished one is noticed.
  bool setKeepAlive(uint32_t idleMs, uint32_t intervalMs);
  bool keepAliveOn() const;

  // Any thread: the wait in progress and every later one return kInterrupted at once,
  // until the socket is closed.
  void interrupt();

 private:
  bool adopt(intptr_t socket);

  intptr_t socket_;   // owned; -1 while closed
  intptr_t wake_[2];  // owned; Windows: the socket's event and the interrupt event, natively a pipe
  std::atomic<bool> interrupted_;
};

}  // namespace quillora::os
