/*
 * Runs the client side of a session as reactions to events: open sets the starting point, the
 * receive thread passes in datagrams, ended waits and errors, and the answer says whether to wait
 * again or end. Time-outs are measured from the server's last datagram, with a limit chosen by how
 * far the session has come. Sends and closes may come from other threads, so open_, state_ and the
 * send buffer are kept under mutex_ and callbacks under callbackLock_, which is taken first where
 * both are needed.
 */
#include "platform/net/MdpClientProtocol.h"

#include <cstring>

namespace quillora::net {

namespace {

// The limits are compared with >, so a silence of exactly 10,000 ms still passes and 10,001 ends
// the connect.
constexpr uint32_t kConnectTimeOutMs = 10000;
constexpr uint32_t kRepliedTimeOutMs = 60000;
constexpr uint32_t kAcceptedTimeOutMs = 15000;
constexpr uint32_t kKeepAliveAfterMs = 1000;

}  // namespace

MdpClientProtocol::MdpClientProtocol(Port& port, Clock& clock, uint32_t checkEveryMs)
    : port_(port), clock_(clock), checkEveryMs_(checkEveryMs) {}

// Clears what the previous session left in the receive thread's fields, so that thread must not be
// running. Callbacks turned off by closeQuietly stay off.
void MdpClientProtocol::open(const os::SocketAddress& server) {
  os::MutexLock lock(mutex_);
  open_ = true;
  state_ = kIdle;
  server_ = server;
  lastReceive_ = clock_.now();
  lastCheck_ = lastReceive_;
  acceptedLoop_ = false;
  acceptedReplyPassed_ = false;
}

int MdpClientProtocol::sendConnect(const char* hello, int32_t length) {
  if (!MdpPacket::lengthFits(length)) return 0;
  os::MutexLock lock(mutex_);
  return open_ && sendLocked(MdpPacket::kConnect, hello, length) ? 1 : 0;
}

int MdpClientProtocol::send(const char* data, int32_t length) {
  if (!MdpPacket::lengthFits(length)) return 0;
  os::MutexLock lock(mutex_);
  return open_ && sendLocked(MdpPacket::kData, data, length) ? 1 : 0;
}

// Sends share buffer_, hence the mutex. The copy has no bound of its own; sendConnect and send
// test the length with lengthFits beforehand.
bool MdpClientProtocol::sendLocked(uint8_t header, const char* data, int32_t length) {
  buffer_[0] = header;
  if (!data) length = 0;
  if (length > 0) std::memcpy(buffer_ + 1, data, static_cast<size_t>(length));
  return port_.sendToServer(buffer_, length + 1);
}

// Waits for a callback running on another thread before closing. A close from inside onClose takes
// both locks again on the same thread, which os::Mutex has to permit.
int MdpClientProtocol::close(uint8_t reason) {
  os::MutexLock callbacks(callbackLock_);
  os::MutexLock lock(mutex_);
  return closeLocked(reason, MdpPacket::closeHeader(reason), true);
}

void MdpClientProtocol::closeQuietly(uint8_t reason) {
  os::MutexLock callbacks(callbackLock_);
  callbacksOn_ = false;
  os::MutexLock lock(mutex_);
  closeLocked(reason, MdpPacket::closeHeader(reason), false);
}

int MdpClientProtocol::closeLocked(uint8_t reported, uint8_t header, bool report) {
  if (!open_) return 0;
  // Closed before the owner hears of it, so that a close or stop from its onClose
  // finds nothing left to close.
  open_ = false;
  // A session still idle gets no report. During the report state() gives the old state, while
  // isOpen() is already false.
  if (report && callbacksOn_ && (state_ == kConnecting || state_ == kConnected)) port_.deliverClose(reported);
  sendLocked(header, nullptr, 0);
  state_ = kClosed;
  // Comes after open_ is cleared, so that the woken thread finds the session closed and ends.
  port_.wakeReceiver();
  return 1;
}

void MdpClientProtocol::reset() {
  os::MutexLock lock(mutex_);
  state_ = kIdle;
}

bool MdpClientProtocol::isOpen() {
  os::MutexLock lock(mutex_);
  return open_;
}

int32_t MdpClientProtocol::state() {
  os::MutexLock lock(mutex_);
  return state_;
}

void MdpClientProtocol::threadStarted() {
  os::MutexLock lock(mutex_);
  // Moves on from idle alone, so a late second call cannot undo a reply or a close that came in
  // between.
  if (open_ && state_ == kIdle) state_ = kConnecting;
}

MdpClientProtocol::Next MdpClientProtocol::handleDatagram(const os::SocketAddress& from, const uint8_t* data,
                                                          int32_t length) {
  const uint32_t now = clock_.now();
  // Anyone else's datagrams are neither handled nor a sign of the server's life.
  if (from != server_ || length < 1 || length > MdpPacket::kMaxDatagram) return checkIfDue(now);
  // Any datagram of valid length from the server restarts the silence, even one whose header is
  // handled nowhere below.
  lastReceive_ = now;
  const uint8_t header = data[0];
  if (MdpPacket::isClose(header)) {
    // Before acceptance the server's reason is reported as sent; afterwards as 0.
    return answerClose(acceptedLoop_ ? MdpPacket::kReasonAnswer : MdpPacket::reasonOf(header));
  }
  if (!acceptedLoop_ && (header == MdpPacket::kReply || header == MdpPacket::kAccept)) {
    // Held from the open_ check to the end of the callback, so another thread cannot close in
    // between. mutex_ is let go before the callback, leaving send() free for other threads.
    os::MutexLock callbacks(callbackLock_);
    {
      os::MutexLock lock(mutex_);
      if (!open_) return Next::kEnd;
      if (header == MdpPacket::kReply) state_ = kConnected;
    }
    if (header == MdpPacket::kReply) {
      if (callbacksOn_) port_.deliverReply(reinterpret_cast<const char*>(data + 1), length - 1);
    } else {
      if (callbacksOn_) port_.deliverAccepted();
      acceptedLoop_ = true;
    }
  } else if (acceptedLoop_ && header == MdpPacket::kReply && !acceptedReplyPassed_) {
    acceptedReplyPassed_ = true;
    os::MutexLock callbacks(callbackLock_);
    {
      os::MutexLock lock(mutex_);
      if (!open_) return Next::kEnd;
    }
    if (callbacksOn_) port_.deliverAcceptedReply(reinterpret_cast<const char*>(data + 1), length - 1);
  }
  return checkIfDue(now);
}

MdpClientProtocol::Next MdpClientProtocol::handleWaitEnded() { return checkTimeOuts(clock_.now()); }

MdpClientProtocol::Next MdpClientProtocol::handleOtherEvent() { return checkIfDue(clock_.now()); }

MdpClientProtocol::Next MdpClientProtocol::checkIfDue(uint32_t now) {
  // While datagrams keep coming, from the server or not, the time-outs still count.
  if (ticksSince(now, lastCheck_) >= checkEveryMs_) return checkTimeOuts(now);
  return isOpen() ? Next::kWait : Next::kEnd;
}

MdpClientProtocol::Next MdpClientProtocol::handleReceiveError() {
  // Connecting: go on as if accepted, where the next error ends the thread.
  if (acceptedLoop_) return Next::kEnd;
  // From here checkTimeOuts applies the accepted limit of 15,000 ms and sends keep-alives.
  acceptedLoop_ = true;
  acceptedReplyPassed_ = true;  // no accept came, so no reply belongs to one
  return Next::kWait;
}

MdpClientProtocol::Next MdpClientProtocol::checkTimeOuts(uint32_t now) {
  lastCheck_ = now;
  const uint32_t silent = ticksSince(now, lastReceive_);
  os::MutexLock callbacks(callbackLock_);
  os::MutexLock lock(mutex_);
  if (!open_) return Next::kEnd;
  if (acceptedLoop_) {
    // The keep-alive comes before the limit, so at 15,001 ms both it and the close go out. The
    // branch below tests its limit first and sends the close alone.
    if (silent > kKeepAliveAfterMs) sendLocked(MdpPacket::kKeepAlive, nullptr, 0);
    if (silent > kAcceptedTimeOutMs) {
      closeLocked(MdpPacket::kReasonTimeOut, MdpPacket::closeHeader(MdpPacket::kReasonTimeOut), true);
      return Next::kEnd;
    }
  } else if (state_ == kConnected) {
    if (silent > kRepliedTimeOutMs) {
      closeLocked(MdpPacket::kReasonTimeOut, MdpPacket::closeHeader(MdpPacket::kReasonTimeOut), true);
      return Next::kEnd;
    }
    if (silent > kKeepAliveAfterMs) sendLocked(MdpPacket::kKeepAlive, nullptr, 0);
  } else if (silent > kConnectTimeOutMs) {
    closeLocked(MdpPacket::kReasonTimeOut, MdpPacket::closeHeader(MdpPacket::kReasonTimeOut), true);
    return Next::kEnd;
  }
  return Next::kWait;
}

MdpClientProtocol::Next MdpClientProtocol::answerClose(uint8_t reported) {
  os::MutexLock callbacks(callbackLock_);
  os::MutexLock lock(mutex_);
  closeLocked(reported, MdpPacket::kClose, true);
  return Next::kEnd;
}

}  // namespace quillora::net
