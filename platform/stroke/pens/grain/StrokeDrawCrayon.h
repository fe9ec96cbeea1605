// The crayon: a grainy pen like the chalk. A negative input size (a pen's pressure)
// scales its width (a size below -2 counts as -2; a size of 0 gives width 0, only the
// rim); its ramp inks fully whatever the size; fresh ink reaches full strength 50 ms
// after it is laid. Its capsules are solid over five sixths of their radius and the disc
// that starts a run is small (solid to a sixth, soft to a third). Its grain (resource
// 1128) has its own rule: bright grain inks fully even where the coverage is low. Finished
// strokes are stored as MyObject, record kind 0x205 (the chalk's layout).
//
// Live stroke: GrainPenStroke over PenStroke. Renderer: GrainPenDrawable. Stored object:
// GrainPenObject over PenObject; the renderers, object and frame they share: GrainPen.
// This file adds what is the crayon's own.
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

class StrokeDrawCrayon : public GrainPen<StrokeDrawCrayon> {
 public:
  // The pen tag of the traces.
  static constexpr const char* kCategory = "Crayon";
  // The tool id: {13, 0x02, 0xBC}, release delay 700 ms.
  static constexpr uint8_t kToolKind = 13;
  static constexpr int16_t kReleaseDelay = 700;

  // Null without a line style that has a colour (traced by LineInfo::withColour).
  class StrokeDrawCrayonToolInfo : public PenToolInfoOf<StrokeDrawCrayon> {
   public:
    using PenToolInfoOf::PenToolInfoOf;
  };
  using OwnToolInfo = StrokeDrawCrayonToolInfo;
  static constexpr PenDescription kDescription{ToolInfo::kCrayon, kToolKind, kReleaseDelay, kCategory,
                                               document::PenRecordReaders::kCrayon, &needsColour};

  // The record, kind 0x205 (the grain frame).
  static constexpr uint16_t kRecordKind = recordkind::kCrayon;
  static constexpr const RecordTexts* kRecordTexts = &kCrayonTexts;
  static constexpr const char* kClassName = "StrokeDrawCrayon";

  // The grain image (resource 1128) and the part of a shape's radius that is solid.
  static constexpr int32_t kGrainResource = GrainSource::kCrayonGrain;
  static constexpr float kSolidScale = 6.0f;

  // Per pixel with coverage c, crayon grain t and target D: c = 255: alpha 2t + 2 (opaque
  // from t = 127 on); 0 < c < 255: alpha ((9c - 2295) / 2 + 6t) / 2, at least 0;
  // source-over.
  static uint32_t mixPixel(uint32_t target, uint32_t coverage, uint32_t grain, const GrainInk& ink);

  // UI thread, through Stroke::make from the ToolInfo.
  StrokeDrawCrayon(StrokeWorker* worker, int32_t width, int32_t height, int16_t releaseDelay, Ptr<LineInfo> lineInfo,
                   const Matrix23& pageToView)
      : GrainPen(worker, width, height, releaseDelay, std::move(lineInfo), pageToView) {}

 protected:
  // A size of 0 or below scales the width by -size, by 2 at most; the size sets no opacity.
  SizeRule sizeRule(float size) const override;
  // 255.
  uint8_t rampOpacity(float) const override { return 255; }
  // 2 + 253 x age / 50, and 255 once older than 50 ms; a point at 255 stops the walk.
  bool agePoint(Point& p, uint32_t age, float) const override;
};

}  // namespace stroke
}  // namespace quillora
