/*
 * Packs the recorder's flags and whole recorded seconds into one word, and shifts the start time
 * on resume so that the paused span does not count.
 */
#include "platform/record/media/RecordStateWord.h"

namespace quillora::media {

uint32_t recordStateWord(uint32_t state, int64_t elapsed, int64_t frequency) {
  const uint32_t bits = state & (kStateRecording | kStatePaused);
  if (bits == 0) return 0;
  // The frequency test also prevents a division by zero.
  const int64_t seconds = frequency > 0 && elapsed > 0 ? elapsed / frequency : 0;
  return bits | (static_cast<uint32_t>(seconds) & 0xFFFFFF);
}

int64_t resumedStart(int64_t now, int64_t elapsed, int64_t slotTicks) {
  return now - (elapsed > 0 ? elapsed : 0) - (slotTicks > 0 ? slotTicks : 0);
}

}  // namespace quillora::media
