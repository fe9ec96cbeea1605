// Which phones may drive the board. Nothing a phone sends is acted on before the presenter
// allowed its address on the board; until then its first requests wait (a bounded amount).
// An address the presenter denied, or did not answer for within the time to answer, is
// turned away at once for a while that doubles with each refusal. The table of turned-away
// addresses is bounded, so forged senders cannot grow it.
//
// Threads: the owner's; one gate per server run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/net/AddressBackOff.h"
#include "platform/net/Clock.h"

namespace quillora::remote {

class RemoteAccessGate {
 public:
  static constexpr uint32_t kAnswerWithinMs = 30'000;
  static constexpr size_t kMaxHeldBytes = 4096;

  explicit RemoteAccessGate(net::Clock& clock) : clock_(clock) {}

  enum class Admit {
    kAllowed,   // act on its requests
    kAsk,       // hold its requests and ask the presenter (asking() is now this address)
    kTurnAway,  // close the connection at once
  };
  // A connection from address (IPv4, host order) was accepted.
  Admit admit(uint32_t address);

  // A request of the connection being asked about; false when it no longer fits the
  // bound of held bytes (it is not kept).
  bool hold(const char* text, size_t length);
  // The presenter allowed the address being asked about: its held requests, in order.
  std::vector<std::string> allow();
  // The presenter denied it, the connection ended, or the time to answer ran out:
  // the held requests are forgotten and, unless the connection just ended, the address
  // turned away for a while.
  void deny();
  void abandon();
  // True once the presenter has not answered within kAnswerWithinMs.
  bool answerOverdue();

  bool asking() const { return asking_; }
  uint32_t askedAddress() const { return askedAddress_; }
  bool isAllowed(uint32_t address) const { return allowed_.count(address) != 0; }

 private:
  void forgetHeld();

  net::Clock& clock_;
  std::unordered_set<uint32_t> allowed_;
  net::AddressBackOff backOffs_{0};  // each refusal starts the next, longer back-off
  bool asking_ = false;
  uint32_t askedAddress_ = 0;
  uint32_t askedAt_ = 0;
  std::vector<std::string> held_;
  size_t heldBytes_ = 0;
};

}  // namespace quillora::remote
