// The MDP server: one UDP socket, a receive thread, and the table of registered clients
// with the owner's object for each. The owner derives from it and answers onAccept
// (reply, or leave the client unanswered) and onReceive (accept, reply again, or close).
#pragma once

#include <atomic>
#include <cstdint>

#include "os/SocketAddress.h"
#include "os/Thread.h"
#include "os/UdpSocket.h"
#include "platform/net/MdpServerProtocol.h"
#include "platform/net/MdpSettings.h"
#include "platform/net/wMdpServerSocket.h"

namespace quillora::net {

class wMdpServerSocketContainer {
 public:
  wMdpServerSocketContainer();
  explicit wMdpServerSocketContainer(const MdpSettings& settings);
  // Stops. Owners stop() before their own part is destroyed, since the receive thread
  // calls their operations until then.
  virtual ~wMdpServerSocketContainer();
  wMdpServerSocketContainer(const wMdpServerSocketContainer&) = delete;
  wMdpServerSocketContainer& operator=(const wMdpServerSocketContainer&) = delete;

  // Receive thread, under the container's lock. A connect (0x80) from an address that
  // is not registered; the owner registers it by replying with a new user object.
  virtual void onAccept(const os::SocketAddress* peer, const char* data, int length);
  // A data packet (0x82) of a registered peer; sequence: its data packets since
  // registration or acceptance, from 1, wrapping after 255.
  virtual void onReceive(const os::SocketAddress* peer, wMdpServerSocket* user, const char* data, int length,
                         uint8_t sequence);

  // Receive thread, once, when it ends on its own: onAccept or onReceive threw, or the
  // socket failed. The server hears nothing more and isStarted() is false; the peers
  // stay registered until stop() (here or on the owner's thread) closes them.
  virtual void onEnded();

  // Binds the settings' local address and starts the receive thread: 1, or 0 when
  // started already or the socket or thread cannot be had. After the receive thread
  // ended on its own, it stops first.
  int start();
  // Registers the peer with user (a new peer) or re-arms its 15 s accept time-out (a
  // registered one), then sends 0x81 + data: 1 when it went out whole. 0 for a null user
  // or a length outside 0..4096 (nothing changes then). Null data: the header alone.
  // When the settings' caps on waiting peers are reached, a waiting peer is closed with
  // reason 2 before a new one is registered, or the new one is closed at once instead
  // (its user's onClose runs, 0xF2 goes out, 0), as MdpSettings tells.
  int reply(const os::SocketAddress* peer, wMdpServerSocket* user, const char* data, int length);
  // Sends 0x8F to a registered peer not yet accepted and marks it accepted (its user's
  // onAccepted runs): 1; otherwise 0 and nothing is sent.
  int accept(const os::SocketAddress* peer);
  // Sends 0x81 + data to an accepted peer without touching its time-outs (a session
  // token after the accept): 1 when it went out whole, otherwise 0.
  int replyAccepted(const os::SocketAddress* peer, const char* data, int length);
  // Removes the peer (its user's onClose runs) and sends 0xF0 + reason to the address
  // even when it is not registered: 1 for a registered peer, else 0.
  int close(const os::SocketAddress* peer, uint8_t reason);
  int countPending();
  // Closes every peer with reason 1, closes the socket and joins the thread. Not from
  // a callback (the thread cannot join itself): it then only closes.
  void stop();

  // False once stopped, and once the receive thread ended on its own.
  bool isStarted() const { return started_.load(); }
  // Where the server receives (the port the system picked for port 0); false when stopped.
  bool localAddress(os::SocketAddress& out) const;

 private:
  class Link : public MdpServerProtocol::Port {
   public:
    explicit Link(wMdpServerSocketContainer& owner) : owner_(owner) {}
    bool sendTo(const os::SocketAddress& to, const uint8_t* data, int32_t length) override;
    void deliverAccept(const os::SocketAddress& peer, const char* data, int32_t length) override;
    void deliverReceive(const os::SocketAddress& peer, wMdpServerSocket* user, const char* data, int32_t length,
                        uint8_t sequence) override;

   private:
    wMdpServerSocketContainer& owner_;
  };

  void receiveLoop();
  // Receive thread: the loop ends on its own; why, for the trace.
  void endReceiving(const char* why);

  const MdpSettings settings_;
  Link link_;
  MdpServerProtocol protocol_;
  os::UdpSocket socket_;
  os::Thread thread_;
  std::atomic<bool> started_{false};
  std::atomic<uint32_t> receiveThreadId_{0};
};

}  // namespace quillora::net
