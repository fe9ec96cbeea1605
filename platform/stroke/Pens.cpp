#include "platform/stroke/Pens.h"

#include "platform/stroke/StrokeCrop.h"
#include "platform/stroke/StrokeDrawAirbrush.h"
#include "platform/stroke/StrokeDrawChalk.h"
#include "platform/stroke/StrokeDrawCrayon.h"
#include "platform/stroke/StrokeDrawNormal.h"
#include "platform/stroke/StrokeDrawOutlinePen.h"
#include "platform/stroke/StrokeDrawWatercolorBrush.h"
#include "platform/stroke/StrokeEraser.h"
#include "platform/stroke/StrokeIndicator.h"

namespace quillora {
namespace stroke {

void installPens() {
  StrokeDrawNormal::install();
  StrokeIndicator::install();
  StrokeCrop::install();
  StrokeEraser::install();
  StrokeDrawChalk::install();
  StrokeDrawCrayon::install();
  StrokeDrawAirbrush::install();
  StrokeDrawOutlinePen::install();
  StrokeDrawWatercolorBrush::install();
}

}  // namespace stroke
}  // namespace quillora
