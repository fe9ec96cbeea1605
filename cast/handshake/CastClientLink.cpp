/*
 * Runs the client's side of a connection and turns socket callbacks into ClientEvent objects
 * handed to the poster. open starts a session; a readable server reply, the acceptance, the
 * session token and the close each become one event. Each event carries the session number current
 * when it was built, so a receiver can tell a leftover event from a live one.
 */
#include "cast/handshake/CastClientLink.h"

#include "cast/handshake/ClientHandshake.h"
#include "cast/handshake/SessionToken.h"
#include "platform/Log.h"

namespace quillora::cast {

namespace {
const char kTrace[] = "CCln";
}

CastClientLink::CastClientLink(Poster& poster, const net::MdpSettings& settings)
    : wMdpClientSocket(settings), poster_(poster) {}

// Stopping here joins the socket's thread while session_ still exists; the base destructor runs
// only after the members are gone.
CastClientLink::~CastClientLink() { stop(); }

int CastClientLink::open(const os::SocketAddress& server, const std::string& hello) {
  // Were the number raised before this stop, a late callback of the old session would be stamped
  // as new.
  stop();
  // The old session's callbacks have all run (stop joins its thread): the new number
  // marks only what comes from here on.
  session_.fetch_add(1);
  return connect(server, static_cast<int>(hello.size()), hello.data());
}

void CastClientLink::onReceive(const char* data, int length) {
  ServerReply reply;
  if (!readServerReply(data, length, reply)) {
    logInfo(QX_HERE, kTrace, "unreadable reply ignored");
    return;
  }
  // Without a key the empty answer goes out at once, before the event is posted; with one, nothing
  // is sent from here.
  if (!reply.keyNeeded) {
    logInfo(QX_HERE, kTrace, "OnConnecting send-no-key");
    send(nullptr, 0);
  } else {
    logInfo(QX_HERE, kTrace, "OnConnecting send-key");
  }
  auto event = std::make_unique<ClientEvent>();
  event->kind = ClientEvent::Kind::kReply;
  event->session = session_.load();
  event->serverName = std::move(reply.name);
  event->keyNeeded = reply.keyNeeded;
  event->countdownSeconds = reply.countdownSeconds;
  poster_.post(std::move(event));
}

void CastClientLink::onAccepted() {
  auto event = std::make_unique<ClientEvent>();
  event->kind = ClientEvent::Kind::kAccepted;
  event->session = session_.load();
  poster_.post(std::move(event));
}

void CastClientLink::onAcceptedReply(const char* data, int length) {
  std::optional<std::string> token = readSessionReply(data, length);
  if (!token) {
    logInfo(QX_HERE, kTrace, "unreadable session reply ignored");
    return;
  }
  auto event = std::make_unique<ClientEvent>();
  event->kind = ClientEvent::Kind::kSession;
  event->session = session_.load();
  event->sessionToken = std::move(*token);
  poster_.post(std::move(event));
}

void CastClientLink::onClose(uint8_t reason) {
  auto event = std::make_unique<ClientEvent>();
  event->kind = ClientEvent::Kind::kClosed;
  event->session = session_.load();
  event->reason = reason;
  poster_.post(std::move(event));
}

}  // namespace quillora::cast
