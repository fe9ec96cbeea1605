// The cast client's rules that do not need a window: what a closed session leads to,
// and how far the key window's countdown has run.
#pragma once

#include <cstdint>

namespace quillora::cast {

enum class ClientState : int32_t { kStandby = 0, kConnecting = 1, kConnected = 2 };

struct CloseReaction {
  enum class Advice { kNone, kCannotConnect, kRejected };  // ConEr1, ConEr2
  enum class Then { kNothing, kBackToStandby, kExit };
  Advice advice = Advice::kNone;
  Then then = Then::kNothing;
  bool toStandbyNow = false;  // the state becomes standby at once (a connected session ended)
};

// By the state when the session closed and the close reason (0 the server ended an
// accepted session, 1 a local close, 2 a time-out, 3 refused, others the server's code).
CloseReaction closeReaction(ClientState state, uint8_t reason);

// Seconds left of the countdown at now (ticks wrap), and whether the time ran out: the
// window closes once more than countdown + 1 seconds have passed.
struct Countdown {
  int32_t shown = 0;
  bool expired = false;
};
Countdown countdownAt(uint32_t startTick, uint32_t now, int32_t countdownSeconds);

}  // namespace quillora::cast
