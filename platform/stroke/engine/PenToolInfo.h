// Base of every pen's ToolInfo: the pen's family, its release delay and its trace
// category, and the preparation that every pen shares (the worker's cache holds the
// coverage bitmap of the view's size before the first stroke). A pen's ToolInfo derives
// from it and implements createStroke.
#pragma once

#include <cstdint>

#include "platform/stroke/engine/ToolInfo.h"

namespace quillora {
namespace stroke {

class PenToolInfo : public ToolInfo {
 public:
  // Remembers the size, then has worker's cache make the coverage bitmap (traced "create
  // calcBitmap" under the pen's category when it is made). UI thread.
  void prepare(StrokeWorker* worker, int width, int height) override;

  const char* category() const { return category_; }

 protected:
  // category: a string constant, the pen tag of its traces ("Normal", "MarkerPen" ...).
  PenToolInfo(Family family, int16_t releaseDelay, const char* category)
      : ToolInfo(family, releaseDelay), category_(category) {}

 private:
  const char* category_;  // not owned; static
};

}  // namespace stroke
}  // namespace quillora
