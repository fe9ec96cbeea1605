// The server end of MDP without its socket and thread: the table of registered peers
// and the rules for each datagram, each owner call and each sweep for dead peers.
// wMdpServerSocketContainer feeds it from its receive thread; tests and the fuzz target
// feed it directly.
#pragma once

#include <cstdint>
#include <vector>

#include "os/Mutex.h"
#include "os/SocketAddress.h"
#include "os/ThreadAnnotations.h"
#include "platform/net/Clock.h"
#include "platform/net/MdpPacket.h"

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

  // container: handed to the user objects (may be null where there is none).
  // sweepEveryMs: the receive wait; dead peers are also swept that often under traffic.
  MdpServerProtocol(Port& port, wMdpServerSocketContainer* container, Clock& clock, uint32_t sweepEveryMs);
  MdpServerProtocol(const MdpServerProtocol&) = delete;
  MdpServerProtocol& operator=(const MdpServerProtocol&) = delete;

  // The container's operations; any thread, callbacks included (the lock is re-entrant).
  // Each returns 0 while the protocol is not open.
  int reply(const os::SocketAddress& peer, wMdpServerSocket* user, const char* data, int32_t length);
  int accept(const os::SocketAddress& peer);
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
  // Closes with reason 2 every peer silent for more than 15 s or past its accept time-out.
  void sweep();
  // Sweeps when the last sweep lies sweepEveryMs back: after anything but a quiet wait.
  void sweepIfDue();

 private:
  struct MdpPeer {
    os::SocketAddress address;
    uint32_t lastReceive;  // last datagram of any content
    uint32_t timeBase;     // registration, then the last data packet
    uint16_t acceptTimeOut;  // ms; kNoAcceptTimeOut once accepted
    uint8_t accepted;
    uint8_t sequence;
    wMdpServerSocket* user;  // not owned
  };
  static constexpr uint16_t kNoAcceptTimeOut = 0xFFFF;

  // Index of the peer, -1 when it is not registered.
  int findFromLast(const os::SocketAddress& peer) const REQUIRES(lock_);
  int findFromFirst(const os::SocketAddress& peer) const REQUIRES(lock_);
  bool sendHeader(const os::SocketAddress& to, uint8_t header) REQUIRES(lock_);

  Port& port_;                            // not owned
  wMdpServerSocketContainer* container_;  // not owned
  Clock& clock_;                          // not owned
  const uint32_t sweepEveryMs_;

  // Held while the callbacks run.
  os::Mutex lock_;
  bool open_ GUARDED_BY(lock_) = false;
  std::vector<MdpPeer> peers_ GUARDED_BY(lock_);  // in the order of registration
  uint32_t lastSweep_ GUARDED_BY(lock_) = 0;
  uint8_t buffer_[MdpPacket::kMaxDatagram] GUARDED_BY(lock_);
};

}  // namespace quillora::net
