/*
 * Turns tool ids into ToolInfo objects through a process-wide table with one factory per family.
 * Both create, which decodes the id bytes, and createEraser, which fills in fixed values, end in
 * the local make, which looks up the factory and calls it. A family's factory must therefore be
 * installed before either is called, or the result is null. The rest is what the tools share: the
 * cached coverage bitmap, the prepared size and the family tests.
 */
#include "platform/stroke/engine/ToolInfo.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/BytesReader.h"
#include "platform/Log.h"

namespace quillora {
namespace stroke {
namespace {

// Static storage starts out null, which make reads as "not installed". The release store in
// install pairs with the acquire load in make.
std::atomic<ToolInfo::Factory> gFactories[ToolInfo::kFamilyCount];

// The family of a tool id's first byte; kFamilyCount for "no tool".
ToolInfo::Family familyOfKind(uint8_t kind) {
  switch (kind) {
    case 1: return ToolInfo::kSelect;
    case 2: return ToolInfo::kCrop;
    case 7: return ToolInfo::kIndicator;
    case 8: return ToolInfo::kFamilyCount;
    case 10: return ToolInfo::kChalk;
    case 11: return ToolInfo::kMarker;
    case 13: return ToolInfo::kCrayon;
    case 14: return ToolInfo::kAirbrush;
    case 16: return ToolInfo::kOutline;
    case 17: return ToolInfo::kWatercolour;
    default: return ToolInfo::kNormal;
  }
}

Ptr<ToolInfo> make(const ToolInfo::Params& params) {
  // Loaded once into a local, so a factory removed by another thread between the test and the call
  // can't turn into a null call. The family must be below kFamilyCount; both callers see to that.
  const ToolInfo::Factory factory = gFactories[params.family].load(std::memory_order_acquire);
  if (!factory) {
    logError(QX_HERE, "ToolInfo", "no tool of family %d", static_cast<int>(params.family));
    return nullptr;
  }
  return factory(params);
}

}  // namespace

ToolInfo::ToolInfo(Family family, int16_t releaseDelay)
    : family_(family), releaseDelay_(std::max<int16_t>(releaseDelay, 0)) {}

void ToolInfo::install(Family family, Factory factory) {
  // kFamilyCount is the "no tool" value and has no slot in the table, so it is refused along with
  // anything out of range.
  if (family < 0 || family >= kFamilyCount) return;
  gFactories[family].store(factory, std::memory_order_release);
}

Ptr<ToolInfo> ToolInfo::create(const Bytes& toolId) {
  if (toolId.empty()) {
    logError(QX_HERE, "ToolInfo", "short tool id");
    return nullptr;
  }
  BytesReader in(toolId);
  const uint8_t kind = in.readUInt8();
  Params params;
  params.family = familyOfKind(kind);
  // Comes before the length check, so that a lone byte 8 gives null without an error trace; select
  // likewise needs no more than its first byte.
  if (params.family == kFamilyCount) return nullptr;
  if (params.family == kSelect) return make(params);
  // The delay or the crop options: read only when the id holds them.
  if (!in.has(2)) {
    logError(QX_HERE, "ToolInfo", "short tool id");
    return nullptr;
  }
  if (params.family == kCrop) {
    params.cropFlags = in.readUInt8();
    params.cropFlags2 = in.readUInt8();
  } else {
    // Bytes 01 F4 give 500, while FF FF reads as -1 and becomes 0.
    params.releaseDelay = std::max<int16_t>(in.readInt16(), 0);
  }
  return make(params);
}

Ptr<ToolInfo> ToolInfo::createEraser(Ptr<bitmap::wBitmap32> background) {
  Params params;
  params.family = kEraser;
  params.releaseDelay = 100;
  params.background = std::move(background);
  return make(params);
}

Ptr<wCalcBitmap8> ToolInfo::getCalcBitmap(StrokeBitmapCache* cache, int width, int height, const char* category) {
  if (cache) {
    Ptr<bitmap::wBitmap> cached = cache->getBitmap(kCalcBitmapKey, width, height);
    // An entry of another bitmap type counts as a miss and is replaced below under the same key.
    if (auto* coverage = dynamic_cast<wCalcBitmap8*>(cached.get())) return coverage;
  }
  Ptr<wCalcBitmap8> coverage = wCalcBitmap8::create(width, height);
  if (!coverage) return nullptr;
  if (cache) cache->setBitmap(kCalcBitmapKey, coverage);
  if (category) logInfo(QX_HERE, category, "create calcBitmap");
  return coverage;
}

void ToolInfo::prepare(StrokeWorker*, int width, int height) {
  width_ = width;
  height_ = height;
}

int isEraserToolInfo(const ToolInfo* info) { return info && info->family() == ToolInfo::kEraser ? 1 : 0; }

int isSelectToolInfo(const JObject* info) {
  // Takes any JObject, so the type is checked first; the cast gives null for a null pointer or
  // another class, and the answer is then 0.
  const auto* tool = dynamic_cast<const ToolInfo*>(info);
  return tool && tool->family() == ToolInfo::kSelect ? 1 : 0;
}

}  // namespace stroke
}  // namespace quillora
