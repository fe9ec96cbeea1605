// The floating index panel's life in ticks: it fades in over two timer ticks, stays 15 s
// after the last use, fades out over the last 3 s (or 600 ms after a tap) and is gone at
// alpha 0. Ticks wrap like GetTickCount; the deadline is compared by signed difference.
#pragma once

#include <cstdint>

namespace reader::model {

class PanelFade {
 public:
  static constexpr uint32_t kShowMs = 15000;
  static constexpr uint32_t kFadeMs = 3000;
  static constexpr uint32_t kTapFadeMs = 600;
  static constexpr int32_t kStep = 85;  // alpha gained per tick while fading in
  static constexpr uint32_t kTickMs = 100;

  void start(uint32_t now);
  // Any use of the panel: the deadline starts again and the slow fade is back.
  void keepShown(uint32_t now);
  // A tap chose a row: out within 600 ms.
  void rowChosen(uint32_t now);
  // A timer tick: true when alpha changed (0: the panel goes).
  bool tick(uint32_t now);

  int32_t alpha = kStep;
  uint32_t hideDeadline = 0;
  int32_t fadeDivisor = 1;
};

}  // namespace reader::model
