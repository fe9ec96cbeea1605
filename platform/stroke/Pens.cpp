#include "platform/stroke/Pens.h"

#include "platform/stroke/pens/unknown/QuilloraUnknownStroke.h"
#include "platform/stroke/tools/crop/StrokeCrop.h"
#include "platform/stroke/pens/airbrush/StrokeDrawAirbrush.h"
#include "platform/stroke/pens/grain/StrokeDrawChalk.h"
#include "platform/stroke/pens/grain/StrokeDrawCrayon.h"
#include "platform/stroke/pens/marker/StrokeDrawMarkerPen.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"
#include "platform/stroke/pens/outline/StrokeDrawOutlinePen.h"
#include "platform/stroke/pens/watercolor/StrokeDrawWatercolorBrush.h"
#include "platform/stroke/tools/eraser/StrokeEraser.h"
#include "platform/stroke/tools/indicator/StrokeIndicator.h"
#include "platform/stroke/tools/select/StrokeSelect.h"

namespace quillora {
namespace stroke {

void installPens() {
  StrokeDrawNormal::install();
  StrokeDrawMarkerPen::install();
  StrokeIndicator::install();
  StrokeCrop::install();
  StrokeEraser::install();
  // The document bars' select tool is made from its tool id like any other.
  StrokeSelect::installToolInfo();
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
