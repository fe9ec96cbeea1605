/*
 * Builds three stroke workers that differ only in their id and passes the view's calls on to each
 * of them, so that they share one notify target, one clock and one page mapping.
 */
#include "platform/stroke/engine/ViewStrokeWorkers.h"

#include <initializer_list>

namespace quillora {
namespace stroke {

ViewStrokeWorkers::ViewStrokeWorkers(StrokeNotify* notify, StrokeWorker::Clock* clock)
    : pen_(new StrokeWorker(notify, StrokeWorker::kPenWorker, clock)),
      eraser_(new StrokeWorker(notify, StrokeWorker::kEraserWorker, clock)),
      select_(new StrokeWorker(notify, StrokeWorker::kSelectWorker, clock)) {}

ViewStrokeWorkers::~ViewStrokeWorkers() {
  for (StrokeWorker* worker : {pen_.get(), eraser_.get(), select_.get()}) worker->detachNotify();
}

BOOL ViewStrokeWorkers::setViewMapping(int32_t left, int32_t top, int32_t right, int32_t bottom, float width,
                                       float height) {
  BOOL mapped = TRUE;
  for (StrokeWorker* worker : {pen_.get(), eraser_.get(), select_.get()}) {
    // No early exit: a refusal by one worker must not leave the others on the old mapping.
    if (!worker->setViewMapping(left, top, right, bottom, width, height)) mapped = FALSE;
  }
  return mapped;
}

}  // namespace stroke
}  // namespace quillora
