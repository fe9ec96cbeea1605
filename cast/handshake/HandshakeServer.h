// The cast server's side of the handshake over the MDP server: who gets a reply, which
// key is current, who is accepted and who is turned away. It runs on the container's
// receive thread and reaches the window only through its Listener, which posts.
//
// Sound forms over the plain exchange: the key is 8 characters from the system's
// generator and is used once (retired at an acceptance, after 30 wrong keys, and when
// nobody waits) and compared in constant time; wrong keys also count per sender
// address, with back-off; at most 16 peers wait (4 per address) and at most 16 are
// accepted; the key is never traced. When all 16 places are taken, a new peer pushes
// out only a peer of its own address or of one that holds two more than its own, never
// a client that waits alone while its user types the key.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "cast/handshake/AdviceName.h"
#include "cast/handshake/ConnectionKey.h"
#include "os/Mutex.h"
#include "os/ThreadAnnotations.h"
#include "platform/net/AddressBackOff.h"
#include "platform/net/wMdpServerSocketContainer.h"

namespace quillora::cast {

class HandshakeServer : public net::wMdpServerSocketContainer {
 public:
  static constexpr uint16_t kDefaultPort = 2124;
  static constexpr int32_t kMaxWaiting = 16;
  static constexpr int32_t kMaxWaitingPerAddress = 4;
  static constexpr int32_t kMaxAccepted = 16;
  static constexpr int32_t kWrongKeysPerKey = 30;
  static constexpr int32_t kTries = 3;
  static constexpr uint8_t kReasonRejected = 3;

  // Receive thread, under the container's lock (or the owner's thread inside stop()).
  // Each call must only hand its arguments on (post them): the window lives elsewhere.
  class Listener {
   public:
    virtual ~Listener() = default;
    // Whether any peer waits for its key, and the key to show (a copy: the UI thread
    // owns it from here; empty when none was made).
    virtual void keyWindowChanged(bool waiting, std::string key) = 0;
    // A client was accepted; its name is already cut for showing.
    virtual void userConnected(std::string name) = 0;
    // A client was turned away after its last try (at most once per 10 s).
    virtual void userRefused(std::string name) = 0;
    // An accepted client and the token it was sent (a copy; a secret: never traced),
    // and the same client gone. The picture channel takes connections by these.
    virtual void peerAccepted(const os::SocketAddress& /*peer*/, std::string /*session*/) {}
    virtual void peerLeft(const os::SocketAddress& /*peer*/) {}
  };

  struct Settings {
    net::MdpSettings mdp;      // maxPending is set to kMaxWaiting
    std::string name;          // the announced and replied name, UTF-8
    int32_t security = 1;      // 0: no key asked
    KeySource* keys = nullptr; // not owned; null: the system's
    Listener* listener = nullptr;  // not owned; may be null
  };

  explicit HandshakeServer(const Settings& settings);
  ~HandshakeServer() override;  // stops

  // Any thread. The next replies carry the new name.
  void setName(const std::string& nameUtf8);
  std::string name();
  void setSecurity(int32_t security) { security_.store(security); }

  int32_t countAccepted();
  size_t backOffSize();

  void onAccept(const os::SocketAddress* peer, const char* data, int length) override;
  void onReceive(const os::SocketAddress* peer, net::wMdpServerSocket* user, const char* data, int length,
                 uint8_t sequence) override;

 private:
  class User;
  friend class User;

  void userClosed(User* user, uint8_t reason);
  // Retires the current key; when peers still wait, makes the next one and asks each
  // waiting peer for it again (that ask costs no try).
  void retireKey(User* except) REQUIRES(state_);
  bool ensureKey() REQUIRES(state_);
  int32_t waitingFrom(uint32_t address) REQUIRES(state_);
  void turnAway(const os::SocketAddress& peer);
  // Accepts the peer and sends it its session token: false when the accept failed.
  bool acceptWithSession(const os::SocketAddress& peer, User& user) REQUIRES(state_);
  void reportKeyWindow() REQUIRES(state_);
  uint32_t now();

  net::Clock& clock_;
  KeySource& keys_;
  Listener* const listener_;
  std::atomic<int32_t> security_;

  os::Mutex nameLock_;
  std::string name_ GUARDED_BY(nameLock_);

  // Taken inside the container's callbacks, after the container's own lock; the owner's
  // calls take it alone.
  os::Mutex state_;
  std::string key_ GUARDED_BY(state_);
  int32_t wrongForKey_ GUARDED_BY(state_) = 0;
  std::vector<User*> users_ GUARDED_BY(state_);  // registered, waiting or accepted
  net::AddressBackOff backOff_ GUARDED_BY(state_);
  AdviceGate refusals_ GUARDED_BY(state_);
};

}  // namespace quillora::cast
