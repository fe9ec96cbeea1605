// The remote server's sockets: one phone app at a time on TCP port 22000, its bytes cut
// into requests and frames on a receive thread, and every write to it made by one send
// thread (replies queued between files, never inside one). A phone's requests are acted
// on only once the presenter allowed its address, answering the numbered question asked
// about it; until then they wait, and a frame drops it. A phone the gate asks no
// question about is let go at once, counted in the trace. Uploads go to a file as they
// arrive, never held whole.
//
// Threads: start, stop and the answers from the owner's thread; the callbacks come from
// the two threads, each under the callback lock but onConnect.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "os/AutoResetEvent.h"
#include "os/FileSystem.h"
#include "os/Mutex.h"
#include "os/SocketAddress.h"
#include "os/TcpSocket.h"
#include "os/Thread.h"
#include "os/Utf16.h"
#include "platform/net/Clock.h"
#include "platform/net/TraceThrottle.h"
#include "remote/protocol/RemoteAccessGate.h"
#include "remote/protocol/RemoteStreamParser.h"

namespace quillora::remote {

class RemoteServerSocketContainer {
 public:
  static constexpr uint16_t kPort = 22000;
  static constexpr uint32_t kKeepAliveIdleMs = 10000;
  static constexpr uint32_t kKeepAliveIntervalMs = 1000;

  struct Setup {
    os::SocketAddress listenOn = os::SocketAddress::ipv4(0, kPort);
    net::Clock* clock = &net::Clock::system();
    os::FileSystem* files = &os::nativeFileSystem();
    os::Utf16String uploadPath;  // where an upload is written as it arrives
  };

  explicit RemoteServerSocketContainer(Setup setup);
  // A subclass calls stop() in its destructor: the threads call its operations.
  virtual ~RemoteServerSocketContainer();
  RemoteServerSocketContainer(const RemoteServerSocketContainer&) = delete;
  RemoteServerSocketContainer& operator=(const RemoteServerSocketContainer&) = delete;

  // False when started already or when the listener or a thread cannot be made (all that
  // was made is closed again).
  bool start();
  // Ends the app's connection, closes the listener, joins both threads.
  void stop();
  // The port listened on (the chosen one when the setup asked for port 0).
  uint16_t port() const { return port_; }

  // Queues text for the send thread; false without an app.
  bool sendText(const char* text, size_t length);
  // Sends a file as one frame of kind 0x80; only on the send thread (from onSendQueued).
  bool sendFile(os::Utf16View path);
  // Wakes the send thread to call onSendQueued.
  void queueSend() { sendEvent_.set(); }

  // The presenter's answer to the question onApprovalNeeded asked about address: allow
  // runs its held requests in order; deny drops its connection and turns the address
  // away for a while. An answer to a question that is not open, or not about that
  // address, does nothing.
  void answerApproval(uint32_t address, uint32_t question, bool allow);
  // Whether the question about address is still open (the time to answer not run out).
  bool questionOpen(uint32_t address, uint32_t question);
  // Ends the app's connection (the receive thread then reports onDisconnect).
  void dropClient();

 protected:
  virtual void onConnect(uint32_t peer) = 0;
  virtual void onDisconnect(uint32_t peer) = 0;
  virtual void onCommand(uint32_t peer, const char* text, size_t length) = 0;
  // A whole upload, in the setup's upload file.
  virtual void onUpload(uint32_t peer, uint8_t kind, uint32_t size) = 0;
  virtual void onSendQueued() = 0;
  virtual void onSendProgress(int percent) = 0;
  virtual void onReceiveProgress(uint8_t kind, int percent) = 0;
  // A phone not yet allowed sent its first request: ask the presenter question number
  // question about it (answerApproval).
  virtual void onApprovalNeeded(uint32_t peer, uint32_t question) = 0;

  // The callbacks' lock, for a subclass that touches what they touch.
  os::Mutex& callbackLock() { return callbackLock_; }

 private:
  class Units;

  void receiveLoop();
  void serveClient(uint32_t peer, Units& units);
  // A phone let go without a question, traced at most once a second with the counts.
  void traceLetGo(uint32_t peer);
  void closeClient();
  void sendLoop();
  bool writeNow(const uint8_t* data, size_t length);
  void flushReplies();

  Setup setup_;
  uint16_t port_ = 0;
  os::TcpSocket listener_;
  // The app's socket. The receive thread opens, reads and closes it; the send thread
  // writes it under writeLock_, which closing takes too; others only interrupt it, under
  // clientLock_ (never held while blocked).
  os::TcpSocket client_;
  std::atomic<bool> running_{false};
  std::atomic<bool> clientOpen_{false};
  os::Mutex writeLock_;
  os::Mutex clientLock_;
  os::AutoResetEvent stopWake_{false};
  os::Thread receiveThread_;
  os::Thread sendThread_;
  os::Mutex callbackLock_;
  os::Mutex sendLock_;  // the queued replies
  os::AutoResetEvent sendEvent_{false};
  std::deque<std::string> replies_;  // under sendLock_
  RemoteAccessGate gate_;            // under callbackLock_
  net::TraceThrottle refusalTraces_{1000};  // under callbackLock_
  uint32_t question_ = 0;            // the app's open question, under callbackLock_
};

}  // namespace quillora::remote
