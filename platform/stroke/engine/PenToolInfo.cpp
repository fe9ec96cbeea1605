/*
 * Runs the base preparation for a pen, then calls getCalcBitmap just to fill the worker's cache
 * early.
 */
#include "platform/stroke/engine/PenToolInfo.h"

#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {

void PenToolInfo::prepare(StrokeWorker* worker, int width, int height) {
  ToolInfo::prepare(worker, width, height);
  getCalcBitmap(worker, width, height, category_);
}

}  // namespace stroke
}  // namespace quillora
