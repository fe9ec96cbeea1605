// The MDP client: one UDP socket to one server and a receive thread that keeps the
// session alive or ends it. The owner derives from it, sets mdpServerAddress, calls
// stop() then connect(), answers onReceive with send() or close(), and calls stop()
// before it is destroyed.
#pragma once

#include <atomic>
#include <cstdint>

#include "os/Mutex.h"
#include "os/SocketAddress.h"
#include "os/Thread.h"
#include "os/UdpSocket.h"
#include "platform/net/MdpClientProtocol.h"
#include "platform/net/MdpSettings.h"
#include "platform/net/wSocketEndPoint.h"

namespace quillora::net {

// The server address that the next connect() without an address uses; set by the
// owner's thread before it connects.
extern os::SocketAddress mdpServerAddress;

class wMdpClientSocket : public wSocketEndPoint {
 public:
  wMdpClientSocket();
  explicit wMdpClientSocket(const MdpSettings& settings);
  // Closes an open session with reason 1 without reporting it, and ends the receive
  // thread; no callback starts once this has begun. Owners still stop() first, since
  // their own part is gone by the time this runs.
  virtual ~wMdpClientSocket();
  wMdpClientSocket(const wMdpClientSocket&) = delete;
  wMdpClientSocket& operator=(const wMdpClientSocket&) = delete;

  // Receive thread: each reply (0x81) before acceptance; the session then counts as
  // connected.
  virtual void onReceive(const char* data, int length);
  // Receive thread: the accept (0x8F); from then on only keep-alives and closes count.
  virtual void onAccepted();
  // Receive thread: the first reply after the accept (a server may hand a session token
  // there); later replies are ignored.
  virtual void onAcceptedReply(const char* data, int length);
  // Once, when a connecting or connected session ends: the server's reason before
  // acceptance, 0 when the server closes an accepted session, 1 for close(1) or stop()
  // or when a callback threw (the receive thread then ends), 2 for a time-out. On the receive thread or the thread that closes, under the send
  // mutex.
  virtual void onClose(uint8_t reason);

  // Opens a socket, sends 0x80 + hello to mdpServerAddress (or server) and starts the
  // receive thread: 1. 0 while a session is open, for a hello length outside 0..4096,
  // when no socket can be had, or when the thread cannot start; also when the connect
  // cannot be sent (the socket then stays open until stop()). Null hello: the header
  // alone.
  int connect(int helloLength, const char* hello);
  int connect(const os::SocketAddress& server, int helloLength, const char* hello);
  // Sends 0x82 + data to the server, whatever the state: 1 when it went out whole; 0
  // while closed or for a length outside 0..4096. Null data: the header alone.
  int send(const char* data, int length);
  // Reports onClose(reason) while connecting or connected, sends 0xF0 + reason and
  // closes the session: 1, or 0 when no session is open.
  int close(uint8_t reason);
  // close(1) when open, then waits for the receive thread; idle afterwards. From a
  // callback on the receive thread it only closes (a thread cannot join itself).
  void stop();

  static constexpr int kIdle = MdpClientProtocol::kIdle;
  static constexpr int kConnecting = MdpClientProtocol::kConnecting;
  static constexpr int kConnected = MdpClientProtocol::kConnected;  // a reply came
  static constexpr int kClosed = MdpClientProtocol::kClosed;
  int state() { return protocol_.state(); }
  // The client's own address once a session was opened.
  bool localAddress(os::SocketAddress& out) const { return socket_.localAddress(out); }

 private:
  class Link : public MdpClientProtocol::Port {
   public:
    explicit Link(wMdpClientSocket& owner) : owner_(owner) {}
    bool sendToServer(const uint8_t* data, int32_t length) override;
    void wakeReceiver() override;
    void deliverReply(const char* data, int32_t length) override;
    void deliverAccepted() override;
    void deliverAcceptedReply(const char* data, int32_t length) override;
    void deliverClose(uint8_t reason) override;

   private:
    wMdpClientSocket& owner_;
  };

  bool onReceiveThread() const;
  // Joins an ended session's thread and frees its socket.
  void finishThread();
  void receiveLoop();
  // Receive thread: a callback threw; closes the session with reason 1.
  void endSession(const char* why);

  const MdpSettings settings_;
  Link link_;
  MdpClientProtocol protocol_;
  os::UdpSocket socket_;
  os::Thread thread_;
  std::atomic<uint32_t> receiveThreadId_{0};
};

}  // namespace quillora::net
