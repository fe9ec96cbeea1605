// One description per pen, and the tool frame made from it: the pen's ToolInfo (which
// makes its stroke when the line style suits the pen), createToolInfo, toolBytes,
// getCalcBitmap, install and isOwnToolInfo. A pen declares
//   static constexpr PenDescription kDescription{...};
// and names its ToolInfo class PenToolInfoOf<Pen> (or a class derived from it); its
// stored object (Pen::MyObject) supplies the record reader through fromBytes.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/Bytes.h"
#include "platform/Matrix23.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/PenToolInfo.h"
#include "platform/stroke/engine/Stroke.h"
#include "platform/stroke/engine/StrokeBitmapCache.h"
#include "platform/stroke/engine/ToolInfo.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {

struct PenDescription {
  ToolInfo::Family family;                 // the tool factory's slot
  uint8_t toolKind;                        // the tool id's first byte
  int16_t releaseDelay;                    // the tool id's default delay, ms
  const char* category;                    // the pen tag of the traces
  document::PenRecordReaders::Pen reader;  // the record reader's slot
  // Whether the line style has the fields the pen draws with (traced when not), as
  // LineInfo::withColour.
  bool (*lineStyleFits)(const LineInfo* info, const char* category);
};

// Line-style checks for descriptions.
inline bool needsColour(const LineInfo* info, const char* category) {
  return LineInfo::withColour(info, category) != nullptr;
}
inline bool needsSecondColour(const LineInfo* info, const char* category) {
  return LineInfo::withSecondColour(info, category) != nullptr;
}
inline bool needsFlow(const LineInfo* info, const char* category) {
  return LineInfo::withFlow(info, category) != nullptr;
}

// The ToolInfo of Pen: null without a line style that fits, else the pen's stroke.
template <class Pen>
class PenToolInfoOf : public PenToolInfo {
 public:
  explicit PenToolInfoOf(int16_t releaseDelay)
      : PenToolInfo(Pen::kDescription.family, releaseDelay, Pen::kDescription.category) {}
  Ptr<Stroke> createStroke(StrokeWorker* worker, Ptr<LineInfo> lineInfo, const Matrix23& pageToView) override {
    if (!Pen::kDescription.lineStyleFits(lineInfo.get(), Pen::kDescription.category)) return nullptr;
    return Stroke::make<Pen>(worker, width(), height(), releaseDelay(), std::move(lineInfo), pageToView);
  }
};

// The pen's static members, from its description. Info is the pen's ToolInfo class.
template <class Pen, class Info>
struct PenFrame {
  // An Info with the delay (negative as 0), prepared for 1 x 1.
  static Ptr<ToolInfo> createToolInfo(int16_t releaseDelay) { return new Info(releaseDelay); }
  // {toolKind, the delay's high byte, its low byte}.
  static Bytes toolBytes(int16_t releaseDelay = Pen::kDescription.releaseDelay) {
    Bytes bytes(3);
    bytes.data()[0] = Pen::kDescription.toolKind;
    bytes.data()[1] = static_cast<uint8_t>(static_cast<uint16_t>(releaseDelay) >> 8);
    bytes.data()[2] = static_cast<uint8_t>(releaseDelay & 0xFF);
    return bytes;
  }
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height) {
    return ToolInfo::getCalcBitmap(cache, width, height, Pen::kDescription.category);
  }
  // The tool factory and the record reader.
  static void install() {
    ToolInfo::install(Pen::kDescription.family, &makeToolInfo);
    document::PenRecordReaders::install(Pen::kDescription.reader, &Pen::MyObject::fromBytes);
  }
  static bool isOwnToolInfo(const ToolInfo* info) { return dynamic_cast<const Info*>(info) != nullptr; }

 private:
  static Ptr<ToolInfo> makeToolInfo(const ToolInfo::Params& params) { return createToolInfo(params.releaseDelay); }
};

}  // namespace stroke
}  // namespace quillora
