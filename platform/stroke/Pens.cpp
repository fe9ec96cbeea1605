#include "platform/stroke/Pens.h"

#include "platform/stroke/StrokeDrawNormal.h"

namespace quillora {
namespace stroke {

void installPens() { StrokeDrawNormal::install(); }

}  // namespace stroke
}  // namespace quillora
