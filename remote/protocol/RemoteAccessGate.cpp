#include "remote/protocol/RemoteAccessGate.h"

#include <algorithm>

namespace quillora::remote {

namespace {

// Whether tick a lies before tick b, right across a wrap of the tick.
bool before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace

RemoteAccessGate::Admit RemoteAccessGate::admit(uint32_t address) {
  if (allowed_.count(address)) return Admit::kAllowed;
  const auto found = backOffs_.find(address);
  if (found != backOffs_.end() && before(clock_.now(), found->second.until)) return Admit::kTurnAway;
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
  backOffs_.erase(askedAddress_);
  held.swap(held_);
  forgetHeld();
  return held;
}

void RemoteAccessGate::deny() {
  if (!asking_) return;
  turnAway(askedAddress_);
  forgetHeld();
}

void RemoteAccessGate::abandon() { forgetHeld(); }

bool RemoteAccessGate::answerOverdue() {
  return asking_ && net::ticksSince(clock_.now(), askedAt_) >= kAnswerWithinMs;
}

void RemoteAccessGate::turnAway(uint32_t address) {
  const uint32_t now = clock_.now();
  auto found = backOffs_.find(address);
  if (found == backOffs_.end()) {
    if (backOffs_.size() >= kMaxBackOffs) {
      // Full: an address whose time is over goes first, else the one that ends soonest.
      const auto remaining = [now](const BackOff& b) { return before(now, b.until) ? b.until - now : 0u; };
      auto victim = std::min_element(backOffs_.begin(), backOffs_.end(), [&](const auto& x, const auto& y) {
        return remaining(x.second) < remaining(y.second);
      });
      backOffs_.erase(victim);
    }
    found = backOffs_.emplace(address, BackOff{}).first;
  }
  BackOff& backOff = found->second;
  backOff.lengthMs = backOff.lengthMs == 0 ? kFirstBackOffMs : std::min(backOff.lengthMs * 2, kLongestBackOffMs);
  backOff.until = now + backOff.lengthMs;
}

void RemoteAccessGate::forgetHeld() {
  asking_ = false;
  held_.clear();
  heldBytes_ = 0;
}

}  // namespace quillora::remote
