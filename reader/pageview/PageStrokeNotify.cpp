/*
 * Answers stroke reports: an update invalidates the whole view without erasing, even for a null
 * stroke; a stroke report redraws nothing itself.
 */
#include "reader/pageview/PageStrokeNotify.h"

namespace reader {

int PageStrokeNotify::Stroke_OnUpdate(quillora::stroke::Stroke* stroke, int level) {
  if (stroke) stroke->takeDirtyRect(level);
  if (IsWindow(view_)) InvalidateRect(view_, nullptr, FALSE);
  return 0;
}

void PageStrokeNotify::Stroke_OnStroke(quillora::stroke::Stroke* stroke, BOOL released) {
  if (!stroke) return;
  stroke->takeDirtyRect(quillora::stroke::Stroke::kOverallLevel);
  if (released) stroke->free();
}

}  // namespace reader
