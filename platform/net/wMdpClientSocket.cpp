/*
 * Runs the client end of an MDP session over UDP with a socket, a receive thread and a protocol
 * object that decides what each event means. connect() opens the socket, sends the connect and
 * starts the thread; receiveLoop() then hands datagrams, timeouts and errors to the protocol for
 * as long as it answers kWait. The protocol reaches back through Link, which sends on the socket
 * and calls the on...() methods. The thread is joined before the socket is closed or the protocol
 * reset.
 */
#include "platform/net/wMdpClientSocket.h"

#include <exception>

#include "platform/Log.h"

namespace quillora::net {

os::SocketAddress mdpServerAddress;

wMdpClientSocket::wMdpClientSocket() : wMdpClientSocket(MdpSettings()) {}

wMdpClientSocket::wMdpClientSocket(const MdpSettings& settings)
    : settings_(settings), link_(*this), protocol_(link_, settings.clockOrSystem(), settings.waitMs) {}

wMdpClientSocket::~wMdpClientSocket() {
  protocol_.closeQuietly(MdpPacket::kReasonOwnSide);
  if (!onReceiveThread()) finishThread();
}

void wMdpClientSocket::onReceive(const char*, int) {}

void wMdpClientSocket::onAccepted() {}

void wMdpClientSocket::onAcceptedReply(const char*, int) {}

void wMdpClientSocket::onClose(uint8_t) {}

int wMdpClientSocket::connect(int helloLength, const char* hello) {
  return connect(mdpServerAddress, helloLength, hello);
}

int wMdpClientSocket::connect(const os::SocketAddress& server, int helloLength, const char* hello) {
  // Refused on the receive thread, because finishThread() below would make that thread join
  // itself.
  if (!MdpPacket::lengthFits(helloLength) || onReceiveThread()) return 0;
  if (protocol_.isOpen()) return 0;
  // A session closed without stop(): its thread was woken and ends on its own.
  finishThread();
  protocol_.reset();
  if (!socket_.open()) return 0;
  protocol_.open(server);
  if (!protocol_.sendConnect(hello, helloLength)) return 0;
  if (!thread_.start([this] { receiveLoop(); })) {
    protocol_.close(MdpPacket::kReasonOwnSide);
    return 0;
  }
  // Connecting from here on, whichever of the two threads gets here first, so that a
  // close right after the connect is reported too.
  protocol_.threadStarted();
  // Says that the connect was sent and the thread started, not that the server accepted; that
  // arrives through onAccepted().
  return 1;
}

int wMdpClientSocket::send(const char* data, int length) { return protocol_.send(data, length); }

int wMdpClientSocket::close(uint8_t reason) { return protocol_.close(reason); }

void wMdpClientSocket::stop() {
  if (protocol_.isOpen()) protocol_.close(MdpPacket::kReasonOwnSide);
  // From a callback the session is closed but the join is left to a later stop(), connect() or the
  // destructor on another thread.
  if (onReceiveThread()) return;
  finishThread();
  protocol_.reset();
}

bool wMdpClientSocket::onReceiveThread() const {
  const uint32_t id = receiveThreadId_.load();
  return id != 0 && id == os::Thread::currentId();
}

void wMdpClientSocket::finishThread() {
  // Interrupting first gets the thread out of a blocked receive, so that the join can finish; the
  // socket is closed only when the thread no longer uses it.
  socket_.interrupt();
  thread_.join();
  socket_.close();
}

bool wMdpClientSocket::Link::sendToServer(const uint8_t* data, int32_t length) {
  return owner_.socket_.sendTo(owner_.protocol_.server(), data, length) == length;
}

void wMdpClientSocket::Link::wakeReceiver() { owner_.socket_.interrupt(); }

void wMdpClientSocket::Link::deliverReply(const char* data, int32_t length) { owner_.onReceive(data, length); }

void wMdpClientSocket::Link::deliverAccepted() { owner_.onAccepted(); }

void wMdpClientSocket::Link::deliverAcceptedReply(const char* data, int32_t length) {
  owner_.onAcceptedReply(data, length);
}

void wMdpClientSocket::Link::deliverClose(uint8_t reason) { owner_.onClose(reason); }

void wMdpClientSocket::endSession(const char* why) {
  logError(QX_HERE, "MDP", "the client no longer receives: %s", why);
  // This runs inside a catch handler of receiveLoop(), whose sibling handlers would not catch a
  // second exception; it would leave the thread's function.
  try {
    protocol_.close(MdpPacket::kReasonOwnSide);
  } catch (...) {
    logError(QX_HERE, "MDP", "the owner threw when told that the session ended");
  }
}

void wMdpClientSocket::receiveLoop() {
  // Stored before any event is handled, so that connect(), stop() and the destructor recognise a
  // call from a callback.
  receiveThreadId_.store(os::Thread::currentId());
  protocol_.threadStarted();
  uint8_t buffer[MdpPacket::kMaxDatagram];
  MdpClientProtocol::Next next = MdpClientProtocol::Next::kWait;
  while (next == MdpClientProtocol::Next::kWait) {
    int32_t length = 0;
    os::SocketAddress from;
    try {
      switch (socket_.receiveFrom(buffer, sizeof buffer, length, from, settings_.waitMs)) {
        case os::UdpSocket::Receive::kDatagram:
          next = protocol_.handleDatagram(from, buffer, length);
          break;
        case os::UdpSocket::Receive::kTimeout:
          next = protocol_.handleWaitEnded();
          break;
        case os::UdpSocket::Receive::kTruncated:  // longer than any MDP datagram: dropped
        case os::UdpSocket::Receive::kConnectionReset:
          next = protocol_.handleOtherEvent();
          break;
        case os::UdpSocket::Receive::kInterrupted:
          next = MdpClientProtocol::Next::kEnd;
          break;
        case os::UdpSocket::Receive::kError:
          next = protocol_.handleReceiveError();
          break;
      }
    } catch (const std::exception& e) {
      endSession(e.what());
      next = MdpClientProtocol::Next::kEnd;
    } catch (...) {
      endSession("the owner threw");
      next = MdpClientProtocol::Next::kEnd;
    }
  }
  // Zero matches no thread in onReceiveThread(), even if the system reuses this id later.
  receiveThreadId_.store(0);
}

}  // namespace quillora::net
