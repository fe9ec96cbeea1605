/*
 * Keeps one tick per source and admits an event when that tick is a full period old or absent. A
 * refusal leaves the tick alone, so constant retries cannot extend a source's wait.
 */
#include "platform/net/SourceRateLimit.h"

#include <iterator>

#include "platform/net/Clock.h"

namespace quillora::net {

bool SourceRateLimit::admit(uint32_t source, uint32_t now) {
  const auto found = lastAdmitted_.find(source);
  if (found != lastAdmitted_.end()) {
    if (ticksSince(now, found->second) < periodMs_) return false;
    found->second = now;
    return true;
  }
  if (lastAdmitted_.size() >= maxSources_) {
    // Forget the sources whose period has run out; the table is small.
    for (auto it = lastAdmitted_.begin(); it != lastAdmitted_.end();) {
      it = ticksSince(now, it->second) >= periodMs_ ? lastAdmitted_.erase(it) : std::next(it);
    }
    if (lastAdmitted_.size() >= maxSources_) return false;
  }
  lastAdmitted_.emplace(source, now);
  return true;
}

}  // namespace quillora::net
