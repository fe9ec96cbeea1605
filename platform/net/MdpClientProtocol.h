// The client end of an MDP session without its socket and thread: the state, the
// liveness tick and the rules for each datagram and each time-out. wMdpClientSocket
// feeds it from its receive thread; tests and the fuzz target feed it directly.
#pragma once

#include <cstdint>

#include "os/Mutex.h"
#include "os/SocketAddress.h"
#include "os/ThreadAnnotations.h"
#include "platform/net/Clock.h"
#include "platform/net/MdpPacket.h"

namespace quillora::net {

class MdpClientProtocol {
 public:
  // What the protocol does through its owner.
  class Port {
   public:
    virtual ~Port() = default;
    // One datagram to the server; true when every byte went out.
    virtual bool sendToServer(const uint8_t* data, int32_t length) = 0;
    // Ends the receive thread's wait; called once the session is closed.
    virtual void wakeReceiver() = 0;
    // The three callbacks run under the callback lock; deliverClose also under the send
    // mutex.
    virtual void deliverReply(const char* data, int32_t length) = 0;
    virtual void deliverAccepted() = 0;
    // The first reply after the accept (the cast server's session token); any later
    // reply is ignored.
    virtual void deliverAcceptedReply(const char* data, int32_t length) = 0;
    virtual void deliverClose(uint8_t reason) = 0;
  };

  // There is no state 3.
  enum State : int32_t { kIdle = 0, kConnecting = 1, kConnected = 2, kClosed = 4 };
  // What the receive thread does after a call: wait again, or end.
  enum class Next { kWait, kEnd };

  // checkEveryMs: the receive wait; time-outs are also checked that often under traffic.
  MdpClientProtocol(Port& port, Clock& clock, uint32_t checkEveryMs);
  MdpClientProtocol(const MdpClientProtocol&) = delete;
  MdpClientProtocol& operator=(const MdpClientProtocol&) = delete;

  // Owner's thread, before the receive thread starts: opens the session with server
  // (idle state, last receive = now).
  void open(const os::SocketAddress& server);
  // The connect, 0x80 + hello: 1 when it went out whole. Null hello: the header alone.
  int sendConnect(const char* hello, int32_t length);
  // Data, 0x82 + data, whatever the state: 1 when it went out whole; 0 while closed or
  // for a length outside 0..4096. Null data: the header alone. Any thread.
  int send(const char* data, int32_t length);
  // Reports onClose(reason) while connecting or connected, sends the close and closes
  // the session; 0 when it was closed already. Any thread.
  int close(uint8_t reason);
  // Shuts the callbacks off for good, waiting for one in progress, then closes like
  // close() without reporting anything (the socket's destructor).
  void closeQuietly(uint8_t reason);
  // Back to idle once the receive thread has ended.
  void reset();

  bool isOpen();
  int32_t state();
  const os::SocketAddress& server() const { return server_; }

  // Connecting, once the receive thread runs: called by that thread and by the
  // connect that started it, whichever comes first.
  void threadStarted();

  // Receive thread.
  Next handleDatagram(const os::SocketAddress& from, const uint8_t* data, int32_t length);
  // A wait that ended without a datagram: the time-outs are checked.
  Next handleWaitEnded();
  // Anything else that ended a wait: the time-outs are checked when due.
  Next handleOtherEvent();
  // A receive error other than a reset, an interrupt or an oversized datagram.
  Next handleReceiveError();

 private:
  Next checkTimeOuts(uint32_t now);
  Next checkIfDue(uint32_t now);
  // The answer to the server's close: onClose(reported), 0xF0, closed.
  Next answerClose(uint8_t reported);
  bool sendLocked(uint8_t header, const char* data, int32_t length) REQUIRES(mutex_);
  int closeLocked(uint8_t reason, uint8_t header, bool report) REQUIRES(callbackLock_, mutex_);

  Port& port_;    // not owned
  Clock& clock_;  // not owned
  const uint32_t checkEveryMs_;

  // Held while a callback runs and by every close, so that closing waits for a
  // callback in progress.
  os::Mutex callbackLock_ ACQUIRED_BEFORE(mutex_);
  bool callbacksOn_ GUARDED_BY(callbackLock_) = true;
  os::Mutex mutex_;  // the send mutex; held while onClose runs
  bool open_ GUARDED_BY(mutex_) = false;
  int32_t state_ GUARDED_BY(mutex_) = kIdle;
  uint8_t buffer_[MdpPacket::kMaxDatagram] GUARDED_BY(mutex_);

  // Written by open() before the receive thread starts, then by that thread only.
  os::SocketAddress server_;
  uint32_t lastReceive_ = 0;
  uint32_t lastCheck_ = 0;
  bool acceptedLoop_ = false;
  bool acceptedReplyPassed_ = false;
};

}  // namespace quillora::net
