// The chalk: a pen whose ink is broken up by a grain texture. A touch swells from half to
// full width in its first 100 ms and inks that ramp with an opacity taken from the input
// size; after it each new point is born faint and darkens over 50 ms; at the lift the end
// fades out. Points carry their own width and opacity; shapes are solid to half their
// radius and soft outside; the colour renderer mixes the ink into the view through the
// chalk grain (resource 1127), the grain fixed to the view's pixels. Finished strokes are
// stored as MyObject, record kind 0x202.
//
// Live stroke: GrainPenStroke over PenStroke. Renderer: GrainPenDrawable. Stored object:
// GrainPenObject over PenObject; the renderers, object and frame they share: GrainPen.
// This file adds what is the chalk's own: its tool, its size and ageing rules and its rule
// of mixing grain and coverage.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/RecordKind.h"
#include "platform/RecordTexts.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/PenFrame.h"
#include "platform/stroke/engine/PenToolInfo.h"
#include "platform/stroke/pens/grain/GrainPen.h"
#include "platform/stroke/pens/grain/GrainTexture.h"

namespace quillora {
namespace stroke {

class StrokeDrawChalk : public GrainPen<StrokeDrawChalk> {
 public:
  // The pen tag of the traces.
  static constexpr const char* kCategory = "Chalk";
  // The tool id: {10, 0x02, 0xBC}, release delay 700 ms.
  static constexpr uint8_t kToolKind = 10;
  static constexpr int16_t kReleaseDelay = 700;

  // Null without a line style that has a colour (traced by LineInfo::withColour).
  class StrokeDrawChalkToolInfo : public PenToolInfoOf<StrokeDrawChalk> {
   public:
    using PenToolInfoOf::PenToolInfoOf;
  };
  using OwnToolInfo = StrokeDrawChalkToolInfo;
  static constexpr PenDescription kDescription{ToolInfo::kChalk, kToolKind, kReleaseDelay, kCategory,
                                               document::PenRecordReaders::kChalk, &needsColour};

  // The record, kind 0x202 (the grain frame).
  static constexpr uint16_t kRecordKind = recordkind::kChalk;
  static constexpr const RecordTexts* kRecordTexts = &kChalkTexts;
  static constexpr const char* kClassName = "StrokeDrawChalk";

  // The grain image (resource 1127) and the part of a shape's radius that is solid.
  static constexpr int32_t kGrainResource = GrainSource::kChalkGrain;
  static constexpr float kSolidScale = 2.0f;

  // Per pixel with coverage c, chalk grain t and target D: c = 255: alpha 2t + 2 (opaque
  // from t = 127 on); 0 < c < 255: alpha 2ct / 255, and the target's own alpha thinned
  // around alpha 128; source-over otherwise.
  static uint32_t mixPixel(uint32_t target, uint32_t coverage, uint32_t grain, const GrainInk& ink);

  // UI thread, through Stroke::make from the ToolInfo.
  StrokeDrawChalk(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay, Ptr<LineInfo> lineInfo,
                  const Matrix23& pageToView)
      : GrainPen(worker, width, height, releaseDelay, std::move(lineInfo), pageToView) {}

 protected:
  // A size of 0 or below counts as -1.5 times itself (a mouse's -1 as 1.5).
  SizeRule sizeRule(float size) const override;
  // 255 x strength, at most 255.
  uint8_t rampOpacity(float strength) const override;
  // 2 + strength x (253 x age / 50), at most 255.
  bool agePoint(Point& p, uint32_t age, float strength) const override;
};

}  // namespace stroke
}  // namespace quillora
