// A drawing tool as the views hold it: made from the tool id bytes the tool bar hands
// them (ToolInfo::create, or createEraser for the eraser), prepared for the view's bitmap
// size and worker, and asked for one stroke per drawing gesture (createStroke).
//
// Each tool family has one ToolInfo class and installs its factory here when a mode
// starts (install); create reads the tool id and calls the factory of its family. A tool
// that is not installed makes no ToolInfo.
#pragma once

#include <cstdint>

#include "platform/Bytes.h"
#include "platform/JObject.h"
#include "platform/Matrix23.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/StrokeBitmapCache.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {

class Stroke;
class StrokeWorker;

class ToolInfo : public JObject {
 public:
  // One ToolInfo class each.
  enum Family : int32_t {
    kEraser,
    kSelect,
    kCrop,
    kIndicator,
    kNormal,  // also the highlighter, the writing brush and every unlisted tool kind
    kChalk,
    kMarker,
    kCrayon,
    kAirbrush,
    kOutline,
    kWatercolour,
    kFamilyCount
  };

  // What a family's factory is given, read from the tool id.
  struct Params {
    Family family = kNormal;
    // The release delay of the tool id (big-endian int16, bytes 1-2); 0 for select and
    // crop, 100 for the eraser.
    int16_t releaseDelay = 0;
    // The crop tool's two option bytes.
    uint8_t cropFlags = 0;
    uint8_t cropFlags2 = 0;
    // The eraser's: the view's background (its layer-1 page bitmap).
    Ptr<bitmap::wBitmap32> background;
  };
  using Factory = Ptr<ToolInfo> (*)(const Params& params);

  // The name under which every tool keeps its coverage bitmap in the worker's cache.
  static constexpr const wchar_t* kCalcBitmapKey = L"wCalcBitmap8";

  // Installs (or, with null, removes) a family's factory. Any thread; a mode installs
  // its tools before its views make any.
  static void install(Family family, Factory factory);

  // The tool of a tool id, by its first byte: 1 select, 2 crop (option bytes 1 and 2),
  // 7 indicator, 8 none (null), 10 chalk, 11 marker, 13 crayon, 14 airbrush, 16 outline,
  // 17 watercolour, anything else the normal pen. All but 1 and 8 need 3 bytes: a shorter
  // id is refused (null, traced "short tool id"). Null, traced, when the family has no
  // factory installed. The views use createEraser for the eraser, not kind 0.
  static Ptr<ToolInfo> create(const Bytes& toolId);
  // The eraser with the view's background bitmap, release delay 100.
  static Ptr<ToolInfo> createEraser(Ptr<bitmap::wBitmap32> background);

  // The coverage bitmap of a view of that size from the cache (entry kCalcBitmapKey),
  // made and stored there on a miss (or made alone without a cache), tracing "create
  // calcBitmap" under category unless it is null. Null when the bitmap cannot be made.
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height, const char* category);

  Family family() const { return family_; }
  // Never negative.
  int16_t releaseDelay() const { return releaseDelay_; }
  // The view bitmap's size last prepared for; 1 x 1 until then.
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // UI thread, on a tool change or a new bitmap size: remembers the size. Tools override
  // it to also have the worker's cache hold their coverage bitmap of that size (calling
  // this first).
  virtual void prepare(StrokeWorker* worker, int width, int height);
  // UI thread: a new stroke of the tool bound to worker (Stroke::make), for the prepared
  // size and the release delay, drawing with lineInfo (a pen given none, or a style that
  // lacks its fields, makes none) through the view's page-to-view matrix.
  virtual Ptr<Stroke> createStroke(StrokeWorker* worker, Ptr<LineInfo> lineInfo, const Matrix23& pageToView) = 0;

 protected:
  // A negative delay is stored as 0.
  ToolInfo(Family family, int16_t releaseDelay);

 private:
  Family family_;
  int16_t releaseDelay_;
  int32_t width_ = 1;
  int32_t height_ = 1;
};

// 1 when info is the eraser's ToolInfo, else 0 (null too). The views tell the eraser apart
// with it.
int isEraserToolInfo(const ToolInfo* info);
// 1 when info is the select tool's ToolInfo, else 0 (null too). The select tool answers
// "same tool?" with it.
int isSelectToolInfo(const JObject* info);

}  // namespace stroke
}  // namespace quillora
