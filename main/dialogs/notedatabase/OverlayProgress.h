// The arithmetic of the progress overlay the backup and restore window shows while the
// work runs: its text and the line that sweeps down it once a second. Portable.
#pragma once

#include <cstdint>

#include "classlib/CString.h"

namespace main {
namespace dialogs {

// The template with "$PERCENT$" replaced by the percent, held to 0..100.
CString overlayText(const CString& textTemplate, int32_t percent);

// The row of the sweeping line in a client area height rows tall, elapsedMs after the
// overlay appeared: height x (elapsed mod 1000) / 1000.
int32_t sweepRow(int32_t height, uint32_t elapsedMs);

// The text's size in points: a fifteenth of the height, at least 1.
float overlayTextPoints(int32_t height);

}  // namespace dialogs
}  // namespace main
