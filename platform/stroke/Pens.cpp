#include "platform/stroke/Pens.h"

#include "platform/stroke/StrokeCrop.h"
#include "platform/stroke/StrokeDrawNormal.h"
#include "platform/stroke/StrokeIndicator.h"

namespace quillora {
namespace stroke {

void installPens() {
  StrokeDrawNormal::install();
  StrokeIndicator::install();
  StrokeCrop::install();
}

}  // namespace stroke
}  // namespace quillora
