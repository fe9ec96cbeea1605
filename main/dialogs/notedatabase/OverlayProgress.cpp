/*
 * Pure functions of their arguments, which a painter can call afresh for every frame.
 */
#include "main/dialogs/notedatabase/OverlayProgress.h"

#include <algorithm>
#include <string>

namespace main {
namespace dialogs {

CString overlayText(const CString& textTemplate, int32_t percent) {
  CString text = textTemplate;
  text.Replace(CString(L"$PERCENT$"), CString(std::to_string(std::clamp(percent, 0, 100)).c_str()));
  return text;
}

int32_t sweepRow(int32_t height, uint32_t elapsedMs) {
  if (height <= 0) return 0;
  // Multiplied in 64 bits so that a large height cannot overflow; height 300 at 1250 ms gives 300
  // x 250 / 1000 = 75.
  return static_cast<int32_t>(static_cast<int64_t>(height) * (elapsedMs % 1000u) / 1000);
}

float overlayTextPoints(int32_t height) { return std::max(1.0f, static_cast<float>(height) / 15.0f); }

}  // namespace dialogs
}  // namespace main
