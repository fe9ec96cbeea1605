#include "remote/protocol/RemoteAccessGate.h"

namespace quillora::remote {

RemoteAccessGate::Admit RemoteAccessGate::admit(uint32_t address) {
  if (allowed_.count(address)) return Admit::kAllowed;
  if (backOffs_.blocked(address, clock_.now())) return Admit::kTurnAway;
  forgetHeld();
  asking_ = true;
  askedAddress_ = address;
  askedAt_ = clock_.now();
  return Admit::kAsk;
}

bool RemoteAccessGate::hold(const char* text, size_t length) {
  if (!asking_ || length > kMaxHeldBytes - heldBytes_) return false;
  held_.emplace_back(text, length);
  heldBytes_ += length;
  return true;
}

std::vector<std::string> RemoteAccessGate::allow() {
  std::vector<std::string> held;
  if (!asking_) return held;
  allowed_.insert(askedAddress_);
  backOffs_.forget(askedAddress_);
  held.swap(held_);
  forgetHeld();
  return held;
}

void RemoteAccessGate::deny() {
  if (!asking_) return;
  backOffs_.recordWrong(askedAddress_, clock_.now());
  forgetHeld();
}

void RemoteAccessGate::abandon() { forgetHeld(); }

bool RemoteAccessGate::answerOverdue() {
  return asking_ && net::ticksSince(clock_.now(), askedAt_) >= kAnswerWithinMs;
}

void RemoteAccessGate::forgetHeld() {
  asking_ = false;
  held_.clear();
  heldBytes_ = 0;
}

}  // namespace quillora::remote
