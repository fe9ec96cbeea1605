// The cast client's MDP session: it answers a reply that needs no key at once and hands
// every other event of the receive thread to the client's UI thread as an owned copy
// (the server's name and the countdown travel inside the event, so nothing is shared
// between the threads but the session's own locks). Each event carries the number of
// the session it came from; the UI thread drops events of an older session.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/wMdpClientSocket.h"

namespace quillora::cast {

struct ClientEvent {
  enum class Kind { kReply, kAccepted, kSession, kClosed };
  Kind kind = Kind::kReply;
  uint32_t session = 0;
  // kReply
  std::optional<std::string> serverName;  // UTF-8
  bool keyNeeded = false;
  int32_t countdownSeconds = 0;
  // kSession: the token the server sent after the accept (a secret: never traced)
  std::string sessionToken;
  // kClosed
  uint8_t reason = 0;
};

class CastClientLink : public net::wMdpClientSocket {
 public:
  // Hands an event to the UI thread; called on the receive thread, or on the thread that
  // stops the session, under the session's send lock: it must only post.
  class Poster {
   public:
    virtual ~Poster() = default;
    virtual void post(std::unique_ptr<ClientEvent> event) = 0;
  };

  CastClientLink(Poster& poster, const net::MdpSettings& settings);
  ~CastClientLink() override;

  // UI thread: ends any session, then opens a new one with the hello; 1 when it is open.
  int open(const os::SocketAddress& server, const std::string& hello);
  // The number of the session opened last; 0 before the first.
  uint32_t session() const { return session_.load(); }

  void onReceive(const char* data, int length) override;
  void onAccepted() override;
  void onAcceptedReply(const char* data, int length) override;
  void onClose(uint8_t reason) override;

 private:
  Poster& poster_;
  std::atomic<uint32_t> session_{0};
};

}  // namespace quillora::cast
