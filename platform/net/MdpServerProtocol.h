// The server end of MDP without its socket and thread: the table of registered peers
// and the rules for each datagram, each owner call and each sweep for dead peers.
// wMdpServerSocketContainer feeds it from its receive thread; tests and the fuzz target
// feed it directly.
#pragma once

#include <cstdint>

#include "os/Mutex.h"
#include "os/SocketAddress.h"
#include "os/ThreadAnnotations.h"
#include "platform/net/Clock.h"
#include "platform/net/MdpPacket.h"
#include "platform/net/MdpPeerTable.h"

namespace quillora::net {

class wMdpServerSocket;
class wMdpServerSocketContainer;

class MdpServerProtocol {
 public:
  // What the protocol does through its owner; every call is made with the lock held.
  class Port {
   public:
    virtual ~Port() = default;
    // One datagram; true when every byte went out.
    virtual bool sendTo(const os::SocketAddress& to, const uint8_t* data, int32_t length) = 0;
    // A connect from an address that is not registered.
    virtual void deliverAccept(const os::SocketAddress& peer, const char* data, int32_t length) = 0;
    // A data packet of a registered peer; sequence counts them since registration or
    // since acceptance, from 1, wrapping after 255.
    virtual void deliverReceive(const os::SocketAddress& peer, wMdpServerSocket* user, const char* data,
                                int32_t length, uint8_t sequence) = 0;
  };

  static constexpr int32_t kDefaultMaxPending = 256;

  // container: handed to the user objects (may be null where there is none).
  // sweepEveryMs: the receive wait; dead peers are also swept that often under traffic.
  // maxPending, maxPendingPerAddress: how many peers may wait for acceptance at once, in
  // all (at least 1) and from one IPv4 address (0: no cap of its own); a reply that
  // registers one more first makes room as MdpSettings tells, or registers nobody.
  MdpServerProtocol(Port& port, wMdpServerSocketContainer* container, Clock& clock, uint32_t sweepEveryMs,
                    int32_t maxPending = kDefaultMaxPending, int32_t maxPendingPerAddress = 0);
  MdpServerProtocol(const MdpServerProtocol&) = delete;
  MdpServerProtocol& operator=(const MdpServerProtocol&) = delete;

  // The container's operations; any thread, callbacks included (the lock is re-entrant).
  // Each returns 0 while the protocol is not open. A reply that finds no room for a new
  // peer closes it at once: its user's onClose runs (reason 2), the peer is sent 0xF2,
  // and the reply returns 0.
  int reply(const os::SocketAddress& peer, wMdpServerSocket* user, const char* data, int32_t length);
  int accept(const os::SocketAddress& peer);
  // One reply (0x81 + data) to an accepted peer, leaving its time-outs alone (reply()
  // would re-arm the accept time-out and so end the session 15 s later): 1 when it went
  // out whole; 0 for a peer not accepted or a length outside 0..4096.
  int replyAccepted(const os::SocketAddress& peer, const char* data, int32_t length);
  int close(const os::SocketAddress& peer, uint8_t reason);
  int countPending();
  int countPeers();

  // The start and the two steps of stopping: every peer closed with reason 1 while the
  // socket still sends (after which datagrams are ignored and the operations return 0),
  // then, once the receive thread has ended, onClose(1) for any user still listed.
  void open();
  void closeAll();
  void dropRemaining();

  // Receive thread. A datagram also sweeps when the last sweep lies sweepEveryMs back.
  void handleDatagram(const os::SocketAddress& from, const uint8_t* data, int32_t length);
  // Closes with reason 2 every peer silent for more than 15 s or past its accept time-out,
  // in the order of registration.
  void sweep();
  // Sweeps when the last sweep lies sweepEveryMs back: after anything but a quiet wait.
  void sweepIfDue();

 private:
  using MdpPeer = MdpPeerTable::Peer;
  static constexpr uint16_t kNoAcceptTimeOut = MdpPeerTable::kNoAcceptTimeOut;

  bool sendHeader(const os::SocketAddress& to, uint8_t header) REQUIRES(lock_);
  bool expired(const MdpPeer& peer, uint32_t now) const;
  // Closes pending peers until one more from newcomer fits, its own address's first,
  // then the busiest address's while it holds two more than newcomer's; false when it
  // still does not fit. Traces drops and refusals at most once a second.
  bool makeRoomForPending(const os::SocketAddress& newcomer, uint32_t now) REQUIRES(lock_);
  // The pending peer that goes for newcomer; false when none may.
  bool pendingToDrop(const os::SocketAddress& newcomer, os::SocketAddress& out) const REQUIRES(lock_);

  Port& port_;                            // not owned
  wMdpServerSocketContainer* container_;  // not owned
  Clock& clock_;                          // not owned
  const uint32_t sweepEveryMs_;
  const size_t maxPending_;
  const size_t maxPendingPerAddress_;

  // Held while the callbacks run.
  os::Mutex lock_;
  bool open_ GUARDED_BY(lock_) = false;
  MdpPeerTable peers_ GUARDED_BY(lock_);
  uint32_t lastSweep_ GUARDED_BY(lock_) = 0;
  uint32_t droppedSinceTrace_ GUARDED_BY(lock_) = 0;  // pending peers dropped for room, not traced yet
  uint32_t refusedSinceTrace_ GUARDED_BY(lock_) = 0;  // new peers not registered for want of room
  uint32_t lastDropTrace_ GUARDED_BY(lock_) = 0;
  bool dropTraced_ GUARDED_BY(lock_) = false;
  uint8_t buffer_[MdpPacket::kMaxDatagram] GUARDED_BY(lock_);
};

}  // namespace quillora::net
