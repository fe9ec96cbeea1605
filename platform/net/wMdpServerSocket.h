// The server owner's object for one MDP client: the owner derives from it, hands it to
// the container with its first reply, and frees it in its onClose. The container fills
// in the peer's address and itself at registration and clears the container when the
// peer leaves its table.
#pragma once

#include <cstdint>

#include "os/SocketAddress.h"
#include "platform/net/wSocketEndPoint.h"

namespace quillora::net {

class wMdpServerSocketContainer;

class wMdpServerSocket : public wSocketEndPoint {
 public:
  wMdpServerSocket() = default;
  virtual ~wMdpServerSocket();
  wMdpServerSocket(const wMdpServerSocket&) = delete;
  wMdpServerSocket& operator=(const wMdpServerSocket&) = delete;

  // Called under the container's lock when accept() succeeded for this peer.
  virtual void onAccepted();
  // Called under the container's lock once the peer has left the table: closed by the
  // owner, by the peer (reason 0), by a time-out (2) or by stop() (1). The object may
  // delete itself here; the container does not touch it afterwards.
  virtual void onClose(uint8_t reason, wMdpServerSocketContainer* container);

  // Read them in the callbacks, or under the container's lock.
  const os::SocketAddress& peerAddress() const { return peer_; }
  wMdpServerSocketContainer* container() const { return container_; }

 private:
  friend class MdpServerProtocol;

  os::SocketAddress peer_;
  wMdpServerSocketContainer* container_ = nullptr;  // not owned
};

}  // namespace quillora::net
