/*
 * Both rules are pure functions of their arguments: one maps a state and a close reason to the
 * next step, the other maps two ticks to the seconds left.
 */
#include "cast/model/ClientSession.h"

namespace quillora::cast {

CloseReaction closeReaction(ClientState state, uint8_t reason) {
  CloseReaction r;
  if (state == ClientState::kConnected) {
    r.toStandbyNow = true;
    if (reason == 0) r.then = CloseReaction::Then::kExit;
    if (reason == 2) r.then = CloseReaction::Then::kBackToStandby;
    return r;
  }
  r.then = CloseReaction::Then::kBackToStandby;
  if (reason == 3) {
    r.advice = CloseReaction::Advice::kRejected;
  } else if (reason != 1) {
    r.advice = CloseReaction::Advice::kCannotConnect;
  }
  return r;
}

Countdown countdownAt(uint32_t startTick, uint32_t now, int32_t countdownSeconds) {
  const int64_t remaining = int64_t{countdownSeconds} - static_cast<int64_t>((now - startTick) / 1000u);
  // Zero is still shown: a countdown of 10 gives 0 at 10,999 ms and expires at 11,000 ms.
  if (remaining < 0) return {0, true};
  return {static_cast<int32_t>(remaining), false};
}

}  // namespace quillora::cast
