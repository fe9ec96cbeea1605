#include "platform/stroke/Pens.h"

#include "platform/stroke/QuilloraUnknownStroke.h"
#include "platform/stroke/StrokeCrop.h"
#include "platform/stroke/StrokeDrawAirbrush.h"
#include "platform/stroke/StrokeDrawChalk.h"
#include "platform/stroke/StrokeDrawCrayon.h"
#include "platform/stroke/StrokeDrawMarkerPen.h"
#include "platform/stroke/StrokeDrawNormal.h"
#include "platform/stroke/StrokeDrawOutlinePen.h"
#include "platform/stroke/StrokeDrawWatercolorBrush.h"
#include "platform/stroke/StrokeEraser.h"
#include "platform/stroke/StrokeIndicator.h"

namespace quillora {
namespace stroke {

void installPens() {
  StrokeDrawNormal::install();
  StrokeDrawMarkerPen::install();
  StrokeIndicator::install();
  StrokeCrop::install();
  StrokeEraser::install();
  StrokeDrawChalk::install();
  StrokeDrawCrayon::install();
  StrokeDrawAirbrush::install();
  StrokeDrawOutlinePen::install();
  StrokeDrawWatercolorBrush::install();
  // After the pens: the records none of them reads.
  QuilloraUnknownStroke::install();
}

}  // namespace stroke
}  // namespace quillora
