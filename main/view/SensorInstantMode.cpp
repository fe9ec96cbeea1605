/*
 * Claims the state word, then sends the command; without a sensor neither happens, and 0x1E
 * becomes 0x11.
 */
#include "main/view/SensorInstantMode.h"

namespace main {
namespace view {

void enterSensorInstantMode(MainWndServices* wnd) {
  if (!wnd || !wnd->openSensor()) return;
  uint32_t& word = wnd->sensorStateWord();
  word = (word & ~kViewClearedBits) | kViewInstantBit;
  wnd->deviceControl(kInstantModeOn, TRUE, kInstantModeTimeoutMs);
}

}  // namespace view
}  // namespace main
