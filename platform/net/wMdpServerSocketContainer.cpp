/*
 * Runs the MDP server: a receive thread reads datagrams from the socket and hands them to
 * protocol_, which calls back through Link to send packets or reach the owner's overrides. The
 * owner's reply(), accept() and close() go to the same protocol object. started_ says whether the
 * server receives, while the open socket says whether there is something left to clean up; the two
 * differ after the thread ends on its own or stop() runs in a callback. A stop() from another
 * thread then brings them back in line.
 */
#include "platform/net/wMdpServerSocketContainer.h"

#include <exception>

#include "platform/Log.h"

namespace quillora::net {

wMdpServerSocketContainer::wMdpServerSocketContainer() : wMdpServerSocketContainer(MdpSettings()) {}

wMdpServerSocketContainer::wMdpServerSocketContainer(const MdpSettings& settings)
    : settings_(settings),
      link_(*this),
      protocol_(link_, this, settings.clockOrSystem(), settings.waitMs, settings.maxPending,
                settings.maxPendingPerAddress) {}

wMdpServerSocketContainer::~wMdpServerSocketContainer() { stop(); }

void wMdpServerSocketContainer::onAccept(const os::SocketAddress*, const char*, int) {}

void wMdpServerSocketContainer::onReceive(const os::SocketAddress*, wMdpServerSocket*, const char*, int, uint8_t) {}

void wMdpServerSocketContainer::onEnded() {}

int wMdpServerSocketContainer::start() {
  if (started_.load()) return 0;
  stop();  // what a receive thread that ended on its own left behind
  // On the receive thread stop() returns before the join, so the socket is still open and no
  // second thread may start.
  if (socket_.isOpen()) return 0;  // called from that thread's last callback
  if (!socket_.open()) return 0;
  if (!socket_.bind(settings_.local)) {
    socket_.close();
    return 0;
  }
  // The protocol and the flag are ready before the thread runs, so its first callback finds a
  // started server.
  protocol_.open();
  started_.store(true);
  if (!thread_.start([this] { receiveLoop(); })) {
    stop();
    return 0;
  }
  return 1;
}

int wMdpServerSocketContainer::reply(const os::SocketAddress* peer, wMdpServerSocket* user, const char* data,
                                     int length) {
  return peer ? protocol_.reply(*peer, user, data, length) : 0;
}

int wMdpServerSocketContainer::accept(const os::SocketAddress* peer) { return peer ? protocol_.accept(*peer) : 0; }

int wMdpServerSocketContainer::replyAccepted(const os::SocketAddress* peer, const char* data, int length) {
  return peer ? protocol_.replyAccepted(*peer, data, length) : 0;
}

int wMdpServerSocketContainer::close(const os::SocketAddress* peer, uint8_t reason) {
  return peer ? protocol_.close(*peer, reason) : 0;
}

int wMdpServerSocketContainer::countPending() { return protocol_.countPending(); }

void wMdpServerSocketContainer::stop() {
  // The socket is tested rather than started_, which is already false after endReceiving()
  // although the thread, the peers and the socket remain.
  if (!socket_.isOpen()) return;
  // Before the users hear of their close: by then the server is no longer started.
  started_.store(false);
  // Comes while the socket is still open, since each peer is sent its close (0xF1) through it.
  protocol_.closeAll();
  socket_.interrupt();
  // The loop ends at its next receive; joining and closing the socket are left to a later stop()
  // from another thread.
  if (receiveThreadId_.load() == os::Thread::currentId()) return;
  thread_.join();
  // After the join the receive thread can no longer use the protocol or the socket, so both can be
  // cleared.
  protocol_.dropRemaining();
  socket_.close();
}

bool wMdpServerSocketContainer::localAddress(os::SocketAddress& out) const {
  return started_.load() && socket_.localAddress(out);
}

bool wMdpServerSocketContainer::Link::sendTo(const os::SocketAddress& to, const uint8_t* data, int32_t length) {
  return owner_.socket_.sendTo(to, data, length) == length;
}

void wMdpServerSocketContainer::Link::deliverAccept(const os::SocketAddress& peer, const char* data,
                                                    int32_t length) {
  owner_.onAccept(&peer, data, length);
}

void wMdpServerSocketContainer::Link::deliverReceive(const os::SocketAddress& peer, wMdpServerSocket* user,
                                                     const char* data, int32_t length, uint8_t sequence) {
  owner_.onReceive(&peer, user, data, length, sequence);
}

void wMdpServerSocketContainer::endReceiving(const char* why) {
  logError(QX_HERE, "MDP", "the server no longer receives: %s", why);
  // Cleared first, so that the owner sees isStarted() false inside onEnded().
  started_.store(false);
  try {
    onEnded();
  } catch (...) {
    // This runs inside receiveLoop()'s handlers, where a second exception would leave the thread
    // function.
    logError(QX_HERE, "MDP", "the owner threw when told that receiving ended");
  }
}

void wMdpServerSocketContainer::receiveLoop() {
  // Stored before any callback, so that stop() recognises a call from this thread.
  receiveThreadId_.store(os::Thread::currentId());
  uint8_t buffer[MdpPacket::kMaxDatagram];
  for (bool receiving = true; receiving;) {
    int32_t length = 0;
    os::SocketAddress from;
    try {
      switch (socket_.receiveFrom(buffer, sizeof buffer, length, from, settings_.waitMs)) {
        case os::UdpSocket::Receive::kDatagram:
          protocol_.handleDatagram(from, buffer, length);
          break;
        case os::UdpSocket::Receive::kTimeout:
          protocol_.sweep();
          break;
        case os::UdpSocket::Receive::kTruncated:  // longer than any MDP datagram: dropped
        case os::UdpSocket::Receive::kConnectionReset:
          // Such datagrams also end the wait, so a steady run of them could otherwise hold off the
          // time-out checks.
          protocol_.sweepIfDue();
          break;
        case os::UdpSocket::Receive::kInterrupted:
          receiving = false;
          break;
        case os::UdpSocket::Receive::kError:
          endReceiving("the socket failed");
          receiving = false;
          break;
      }
    } catch (const std::exception& e) {
      endReceiving(e.what());
      receiving = false;
    } catch (...) {
      endReceiving("the owner threw");
      receiving = false;
    }
  }
  receiveThreadId_.store(0);
}

}  // namespace quillora::net
