// Which phones may drive the board. Nothing a phone sends is acted on before the presenter
// allowed its address on the board. The first request of a phone not yet allowed opens a
// question to the presenter, numbered; an answer settles a question only when it names
// that number and the address it was asked for, and only while the question is open:
// until it is answered or its time to answer runs out. So an answer given late, or to an
// older box, never reaches whoever is asked about now.
//
// One question per address is open at a time and at most kMaxOpenQuestions in all; a
// phone beyond them gets no question and is let go (counted). A denial, a phone that
// leaves before the answer and a question whose time ran out each count as one refusal
// of the address: it is turned away at once for a while that doubles with each refusal.
// The table of turned-away addresses is bounded, so forged senders cannot grow it.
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
  static constexpr size_t kMaxOpenQuestions = 4;

  explicit RemoteAccessGate(net::Clock& clock) : clock_(clock) {}

  enum class Admit {
    kAllowed,   // act on its requests
    kMayAsk,    // hold its requests: its first one asks the presenter
    kTurnAway,  // close the connection at once
  };
  // A connection from address (IPv4, host order) was accepted.
  Admit admit(uint32_t address);

  // The first request of a connection from an address not allowed: the number of a new
  // open question about it (never 0), or 0 when the address has a question open already
  // or kMaxOpenQuestions are open; the phone is then let go without one.
  uint32_t ask(uint32_t address);
  // A request of the question's connection, kept until the answer; false when the
  // question is not open or the request no longer fits the bound of held bytes.
  bool hold(uint32_t question, const char* text, size_t length);

  struct Answer {
    bool settled = false;           // the question was open and asked about that address
    std::vector<std::string> held;  // allowed: the requests to run, in order
  };
  // The presenter's answer to a question. Allowing lets the address in until the server
  // stops; denying turns it away for a while.
  Answer answer(uint32_t address, uint32_t question, bool allow);
  // The question's connection ended: its held requests go and the address counts as
  // refused; the question stays open for the presenter's answer until its time runs out.
  void connectionEnded(uint32_t question);
  // Whether the question is still open (its time not run out, not answered).
  bool isOpen(uint32_t question);
  bool isOpen(uint32_t address, uint32_t question);

  bool isAllowed(uint32_t address) const { return allowed_.count(address) != 0; }
  size_t openQuestions();
  // Phones let go without a question since the gate was made.
  uint32_t refusedQuietly() const { return refusedQuietly_; }

 private:
  struct Question {
    uint32_t number;
    uint32_t address;
    uint32_t askedAt;
    bool refused = false;  // counted against the address already
    bool connected = true;
    std::vector<std::string> held;
    size_t heldBytes = 0;
  };

  // Closes the questions whose time ran out, each a refusal.
  void expire();
  Question* find(uint32_t question);
  void refuse(Question& q);

  net::Clock& clock_;
  std::unordered_set<uint32_t> allowed_;
  net::AddressBackOff backOffs_{0};  // each refusal starts the next, longer back-off
  std::vector<Question> open_;       // oldest first
  uint32_t nextNumber_ = 1;
  uint32_t refusedQuietly_ = 0;
};

}  // namespace quillora::remote
