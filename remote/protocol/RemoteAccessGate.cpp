/*
 * Keeps the open questions in a vector and closes late ones without a timer: lookups, new
 * questions and the count first expire what is past its time. Denial, leaving and expiry all go
 * through refuse(), whose flag makes them count once per question. A pointer from find() holds
 * only until open_ next changes.
 */
#include "remote/protocol/RemoteAccessGate.h"

#include <algorithm>

namespace quillora::remote {

void RemoteAccessGate::refuse(Question& q) {
  if (q.refused) return;
  q.refused = true;
  backOffs_.recordWrong(q.address, clock_.now());
}

void RemoteAccessGate::expire() {
  const uint32_t now = clock_.now();
  for (auto it = open_.begin(); it != open_.end();) {
    // Asked at tick 1,000, a question is open at 30,999 and closed at 31,000.
    if (net::ticksSince(now, it->askedAt) >= kAnswerWithinMs) {
      refuse(*it);
      it = open_.erase(it);
    } else {
      ++it;
    }
  }
}

RemoteAccessGate::Question* RemoteAccessGate::find(uint32_t question) {
  expire();
  for (Question& q : open_) {
    if (q.number == question) return &q;
  }
  return nullptr;
}

RemoteAccessGate::Admit RemoteAccessGate::admit(uint32_t address) {
  if (allowed_.count(address)) return Admit::kAllowed;
  if (backOffs_.blocked(address, clock_.now())) return Admit::kTurnAway;
  return Admit::kMayAsk;
}

uint32_t RemoteAccessGate::ask(uint32_t address) {
  expire();
  // A question whose phone has left still counts here until it is answered or expires.
  const bool asked = std::any_of(open_.begin(), open_.end(), [address](const Question& q) { return q.address == address; });
  if (asked || open_.size() >= kMaxOpenQuestions) {
    ++refusedQuietly_;
    return 0;
  }
  const uint32_t number = nextNumber_;
  // Skips 0 on wrapping, since 0 tells the caller that no question was opened.
  nextNumber_ = nextNumber_ == UINT32_MAX ? 1 : nextNumber_ + 1;
  open_.push_back(Question{number, address, clock_.now()});
  return number;
}

bool RemoteAccessGate::hold(uint32_t question, const char* text, size_t length) {
  Question* q = find(question);
  // Subtracting avoids the overflow that heldBytes + length could have; heldBytes never passes the
  // bound. With 9 bytes held, 4,087 more fit and 4,088 do not.
  if (!q || !q->connected || length > kMaxHeldBytes - q->heldBytes) return false;
  q->held.emplace_back(text, length);
  q->heldBytes += length;
  return true;
}

RemoteAccessGate::Answer RemoteAccessGate::answer(uint32_t address, uint32_t question, bool allow) {
  Answer result;
  Question* q = find(question);
  if (!q || q->address != address) return result;
  result.settled = true;
  if (allow) {
    allowed_.insert(address);
    // Also wipes the refusal recorded if this question's phone left before the answer.
    backOffs_.forget(address);
    result.held.swap(q->held);
  } else {
    refuse(*q);
  }
  // Comes last, as q points into open_ and the erase invalidates it.
  open_.erase(open_.begin() + (q - open_.data()));
  return result;
}

void RemoteAccessGate::connectionEnded(uint32_t question) {
  Question* q = find(question);
  if (!q) return;
  q->connected = false;
  q->held.clear();
  q->heldBytes = 0;
  refuse(*q);
}

bool RemoteAccessGate::isOpen(uint32_t question) { return find(question) != nullptr; }

bool RemoteAccessGate::isOpen(uint32_t address, uint32_t question) {
  const Question* q = find(question);
  return q && q->address == address;
}

size_t RemoteAccessGate::openQuestions() {
  expire();
  return open_.size();
}

}  // namespace quillora::remote
