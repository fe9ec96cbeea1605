/*
 * Runs the server's side of the handshake: a peer's first text makes it a waiting User, and later
 * texts either get it accepted with a session token or count as wrong keys. The users, the current
 * key and the back-off are shared under state_, while the name has its own lock. users_ holds
 * owning raw pointers; a User is normally freed in userClosed, which a close or reply can trigger
 * in the middle of another method. Whatever is needed after such a call must be copied before it.
 * The listener is called with state_ held.
 */
#include "cast/handshake/HandshakeServer.h"

#include <algorithm>

#include "cast/handshake/HandshakeText.h"
#include "cast/handshake/SessionToken.h"
#include "platform/Log.h"

namespace quillora::cast {

namespace {

constexpr const char* kTrace = "CSvr";

// Called in the initializer list because the base class takes its limits at construction. It works
// on a copy, so the caller's settings stay as they are.
net::MdpSettings boundedSettings(net::MdpSettings mdp) {
  mdp.maxPending = HandshakeServer::kMaxWaiting;
  mdp.maxPendingPerAddress = HandshakeServer::kMaxWaitingPerAddress;
  return mdp;
}

}  // namespace

// One client from its first reply on. It frees itself when the peer goes.
class HandshakeServer::User : public net::wMdpServerSocket {
 public:
  User(HandshakeServer& server, std::string name) : server_(server), name_(std::move(name)) {}
  // userClosed deletes this object, so nothing may touch a member after the call.
  void onClose(uint8_t reason, net::wMdpServerSocketContainer*) override { server_.userClosed(this, reason); }

  const std::string& name() const { return name_; }
  uint32_t address() const { return peerAddress().hostAddress(); }

  // Set only after accept() succeeded; until then the user counts as waiting for the limits and
  // the key window.
  bool accepted = false;
  int32_t wrongKeys = 0;
  bool hasSession = false;

 private:
  HandshakeServer& server_;
  const std::string name_;
};

// A key source or listener from the settings is not owned and must outlive the server.
HandshakeServer::HandshakeServer(const Settings& settings)
    : wMdpServerSocketContainer(boundedSettings(settings.mdp)),
      clock_(settings.mdp.clockOrSystem()),
      keys_(settings.keys ? *settings.keys : KeySource::system()),
      listener_(settings.listener),
      security_(settings.security),
      name_(settings.name) {}

// Stops here, while users_, the locks and the other members still exist: closing a peer calls
// userClosed, which uses them, and the base class's destructor would run after they are gone.
HandshakeServer::~HandshakeServer() { stop(); }

void HandshakeServer::setName(const std::string& nameUtf8) {
  os::MutexLock lock(nameLock_);
  name_ = nameUtf8;
}

// Returns a copy, so the text stays valid while setName runs. onAccept calls this with state_
// held, so state_ must not be taken under nameLock_.
std::string HandshakeServer::name() {
  os::MutexLock lock(nameLock_);
  return name_;
}

int32_t HandshakeServer::countAccepted() {
  os::MutexLock lock(state_);
  return static_cast<int32_t>(std::count_if(users_.begin(), users_.end(), [](User* u) { return u->accepted; }));
}

size_t HandshakeServer::backOffSize() {
  os::MutexLock lock(state_);
  return backOff_.size();
}

uint32_t HandshakeServer::now() { return clock_.now(); }

// Counts only users not yet accepted, so clients already accepted from one address do not use up
// its waiting places. The caller holds state_.
int32_t HandshakeServer::waitingFrom(uint32_t address) {
  return static_cast<int32_t>(std::count_if(users_.begin(), users_.end(), [address](User* u) {
    return !u->accepted && u->address() == address;
  }));
}

void HandshakeServer::turnAway(const os::SocketAddress& peer) { close(&peer, kReasonRejected); }

// Draws a key only if there is none, so clients waiting together share the one on the screen. A
// new key starts with a fresh count of wrong tries. False means the random source failed.
bool HandshakeServer::ensureKey() {
  if (!key_.empty()) return true;
  key_ = makeConnectionKey(keys_);
  wrongForKey_ = 0;
  if (key_.empty()) {
    logError(QX_HERE, kTrace, "no connection-key: the random source failed");
    return false;
  }
  logInfo(QX_HERE, kTrace, "Make connection-key");
  return true;
}

void HandshakeServer::reportKeyWindow() {
  if (!listener_) return;
  // Without security there is no key to type: an empty key box would only puzzle.
  const bool waiting = security_.load() != 0 &&
                       std::any_of(users_.begin(), users_.end(), [](User* u) { return !u->accepted; });
  listener_->keyWindowChanged(waiting, key_);
}

// Ends the current key for everyone. The peer in except is not asked again here: it was either
// just accepted or gets its answer from the caller. state_ must be held.
void HandshakeServer::retireKey(User* except) {
  key_.clear();
  wrongForKey_ = 0;
  std::vector<User*> waiting;
  for (User* u : users_) {
    if (!u->accepted && u != except) waiting.push_back(u);
  }
  if (waiting.empty() || security_.load() == 0 || !ensureKey()) return;
  reportKeyWindow();  // the new key is up before anyone is asked for it
  const std::string again = keyReAsk();
  for (User* u : waiting) {
    // Copy the address first: a reply can close other peers, never this one.
    const os::SocketAddress peer = u->peerAddress();
    reply(&peer, u, again.data(), static_cast<int>(again.size()));
  }
}

void HandshakeServer::onAccept(const os::SocketAddress* peer, const char* data, int length) {
  os::MutexLock lock(state_);
  const uint32_t address = peer->hostAddress();
  const uint32_t t = now();
  const bool keyRequired = security_.load() != 0;
  const int32_t accepted =
      static_cast<int32_t>(std::count_if(users_.begin(), users_.end(), [](User* u) { return u->accepted; }));
  // The limits come before the text is read, so a peer over them is closed whatever it sent. An
  // unreadable hello, in contrast, gets no answer.
  if (backOff_.blocked(address, t) || accepted >= kMaxAccepted || waitingFrom(address) >= kMaxWaitingPerAddress) {
    logInfo(QX_HERE, kTrace, "OnAccept turned away");
    turnAway(*peer);
    return;
  }
  ClientText hello;
  if (!readClientText(data, length, hello)) return;

  const int32_t n = countPending();  // this one not counted yet
  if (keyRequired) {
    logInfo(QX_HERE, kTrace, "OnAccept key-request %d", static_cast<int>(n));
    if (n == 0) key_.clear();  // nobody waits for the old one
    if (!ensureKey()) return;
  } else {
    logInfo(QX_HERE, kTrace, "OnAccept no-key");
  }
  const std::string text = serverReply(name(), keyRequired);
  User* user = new User(*this, hello.name.value_or(std::string()));
  // Listed and shown before the reply goes: the key is on the screen when the client
  // asks the user for it.
  users_.push_back(user);
  reportKeyWindow();
  reply(peer, user, text.data(), static_cast<int>(text.size()));
  // No room for it: closed and freed already (userClosed), the client told so.
  if (std::find(users_.begin(), users_.end(), user) == users_.end()) {
    logInfo(QX_HERE, kTrace, "OnAccept no room among the waiting");
    return;
  }
  // No close will be reported for a socket that was never registered, so userClosed cannot free it
  // and it is unlisted and deleted here.
  if (!user->container()) {
    // Not registered: the server stops.
    users_.erase(std::remove(users_.begin(), users_.end(), user), users_.end());
    delete user;
    reportKeyWindow();
  }
}

void HandshakeServer::onReceive(const os::SocketAddress* peer, net::wMdpServerSocket* socket, const char* data,
                                int length, uint8_t) {
  os::MutexLock lock(state_);
  auto found = std::find(users_.begin(), users_.end(), socket);
  if (found == users_.end() || (*found)->accepted) return;
  User* user = *found;
  ClientText text;
  if (!readClientText(data, length, text)) return;  // unreadable: no answer at all

  // Without security any readable text from a waiting peer gets it accepted; its content is not
  // looked at.
  if (security_.load() == 0) {
    logInfo(QX_HERE, kTrace, "OnConnecting no-key OK");
    if (acceptWithSession(*peer, *user) && listener_) listener_->userConnected(adviceName(user->name()));
    reportKeyWindow();
    return;
  }
  if (text.connectionKey) logInfo(QX_HERE, kTrace, "OnConnecting key received");
  if (text.connectionKey && !key_.empty() && sameConnectionKey(*text.connectionKey, key_)) {
    logInfo(QX_HERE, kTrace, "OnConnecting key OK");
    if (acceptWithSession(*peer, *user)) {
      if (listener_) listener_->userConnected(adviceName(user->name()));
      // A key admits one client. The accepted one is already marked, and the others still waiting
      // have to type a new key.
      retireKey(user);
    }
    reportKeyWindow();
    return;
  }

  // Every other readable text ends up here, one without CONNECTION_KEY included, and counts as a
  // wrong key for the user, the address and the current key.
  logInfo(QX_HERE, kTrace, "OnConnecting key err");
  const uint32_t t = now();
  ++user->wrongKeys;
  // Address and name are copied because the closes below free the user, and the name is still
  // reported after that.
  const uint32_t address = user->address();
  const std::string name = user->name();
  const bool blockedNow = backOff_.recordWrong(address, t);
  const bool lastTry = user->wrongKeys >= kTries;
  if (++wrongForKey_ >= kWrongKeysPerKey) {
    logInfo(QX_HERE, kTrace, "connection-key retired after %d wrong keys", static_cast<int>(kWrongKeysPerKey));
    retireKey(user);  // this peer is answered below
  }
  if (blockedNow) {
    logInfo(QX_HERE, kTrace, "OnConnecting address on back-off");
    // Addresses are collected first, since each close removes a user from users_ and would upset a
    // loop over it. The peer that sent this key is among them.
    std::vector<os::SocketAddress> fromThere;
    for (User* u : users_) {
      if (!u->accepted && u->address() == address) fromThere.push_back(u->peerAddress());
    }
    for (const os::SocketAddress& p : fromThere) turnAway(p);
  } else if (lastTry) {
    logInfo(QX_HERE, kTrace, "OnConnecting close");
    close(peer, 2);  // frees user
    // refusals_ decides whether the listener hears of this refusal; the peer is closed either way.
    if (listener_ && refusals_.pass(t)) listener_->userRefused(adviceName(name));
  } else {
    const std::string again = keyReAsk();
    reply(peer, user, again.data(), static_cast<int>(again.size()));
  }
  reportKeyWindow();
}

// True means the peer was accepted, even if no token could be made. The token goes out after the
// accept, so the client sees the two in that order.
bool HandshakeServer::acceptWithSession(const os::SocketAddress& peer, User& user) {
  if (!accept(&peer)) return false;
  user.accepted = true;
  const std::string token = makeSessionToken(keys_);
  if (token.empty()) {
    // The handshake stands; only pictures cannot be carried for this client.
    logError(QX_HERE, kTrace, "no session token: the random source failed");
    return true;
  }
  const std::string text = sessionReply(token);
  replyAccepted(&peer, text.data(), static_cast<int>(text.size()));
  // Set only once a token went out, so that userClosed reports peerLeft just for users with a
  // session.
  user.hasSession = true;
  if (listener_) listener_->peerAccepted(peer, token);
  return true;
}

void HandshakeServer::userClosed(User* user, uint8_t) {
  // Also entered from closes inside onAccept and onReceive, which already hold state_ on this
  // thread, so the lock has to be recursive.
  os::MutexLock lock(state_);
  // Must come before the delete, because the address is read from the user.
  if (user->hasSession && listener_) listener_->peerLeft(user->peerAddress());
  users_.erase(std::remove(users_.begin(), users_.end(), user), users_.end());
  delete user;
  // A key nobody waits for is worth nothing to keep.
  if (std::none_of(users_.begin(), users_.end(), [](User* u) { return !u->accepted; })) {
    key_.clear();
    wrongForKey_ = 0;
  }
  reportKeyWindow();
}

}  // namespace quillora::cast
