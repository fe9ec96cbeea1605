// A board view's claim on the touch sensor's instant mode: the sensor then streams its
// touches to the board. The main window's sensor state word says who holds the mode;
// the view's claim is bit 0, and the main window lets go of it when the screen is idle
// again.
//
// UI thread only.
#pragma once

#include <cstdint>

#include "main/view/MainWndServices.h"

namespace main {
namespace view {

// The view's bit in the sensor state word, and the bits it clears with it.
constexpr uint32_t kViewInstantBit = 0x1;
constexpr uint32_t kViewClearedBits = 0xE;
// The board's own views' bits; those above are other processes'.
constexpr uint32_t kBoardViewBits = kViewInstantBit | kViewClearedBits;
constexpr char kInstantModeOn[] = "instant_mode=C,1000,0x00000001";
constexpr char kInstantModeOff[] = "instant_mode=C,1000,0x00000000";
constexpr int32_t kInstantModeTimeoutMs = 1000;

// Opens the first sensor when none is open; an open one gets the view's bit and the
// instant-mode command, sent without waiting. Nothing without a main window or a sensor.
void enterSensorInstantMode(MainWndServices* wnd);

}  // namespace view
}  // namespace main
