/*
 * Turns line styles into bytes and back, and gives a tool a style only as a type that has the
 * fields it asks for. The kind byte decides both the length and the class, so kLength, the Kind
 * values and the branches of fromBytes have to agree. The toBytes functions share one writer and
 * the with* accessors share one checked cast.
 */
#include "platform/stroke/engine/LineInfo.h"

#include "platform/BytesReader.h"
#include "platform/BytesWriter.h"
#include "platform/Log.h"

namespace quillora {
namespace stroke {
namespace {

// The byte length of each kind, by kind byte.
constexpr int32_t kLength[] = {5, 9, 13, 13, 13};

// The offsets are fixed: kind at 0, width at 1, colour at 5, third word at 9. A null pointer skips
// its word, so the pointers passed must suit the kind's length: an eraser's 5 bytes have no room
// for a colour.
Bytes write(LineInfo::Kind kind, float width, const uint32_t* colour, const uint32_t* third) {
  Bytes bytes(kLength[kind]);
  BytesWriter out(bytes);
  out.putInt8(0, kind);
  out.putFloat(1, width);
  if (colour) out.putInt32(5, static_cast<int32_t>(*colour));
  if (third) out.putInt32(9, static_cast<int32_t>(*third));
  return bytes;
}

// The cast also accepts classes derived from T, so asking for SolidLineInfo succeeds for every
// kind but the eraser.
template <class T>
const T* withFields(const LineInfo* info, const char* category, const char* lacking) {
  if (!info) return nullptr;
  if (const T* fields = dynamic_cast<const T*>(info)) return fields;
  logError(QX_HERE, category, "line style without %s", lacking);
  return nullptr;
}

}  // namespace

Ptr<LineInfo> LineInfo::fromBytes(const Bytes& bytes) {
  if (bytes.empty()) return nullptr;
  const uint8_t kind = bytes.data()[0];
  // Has to come before kLength is indexed, which has entries for kinds 0 to 4 only.
  if (kind > kTwoColorSolid) {
    logError(QX_HERE, "LineInfo", "unknown bytes");
    return nullptr;
  }
  // Longer input passes, and the bytes after the kind's length are ignored.
  if (bytes.size() < kLength[kind]) {
    logError(QX_HERE, "LineInfo", "short bytes");
    return nullptr;
  }
  BytesReader in(bytes);
  in.skip(1);
  const float width = in.readFloat();
  if (kind == kEraser) return new EraserLineInfo(width);
  const uint32_t colour = in.readUInt32();
  if (kind == kSolid) return new SolidLineInfo(width, colour);
  const uint32_t third = in.readUInt32();
  if (kind == kVolatileSolid) return new VolatileSolidLineInfo(width, colour, third);
  if (kind == kFog) return new FogLineInfo(width, colour, third);
  return new TwoColorSolidLineInfo(width, colour, third);
}

const SolidLineInfo* LineInfo::withColour(const LineInfo* info, const char* category) {
  return withFields<SolidLineInfo>(info, category, "colour");
}

const TwoColorSolidLineInfo* LineInfo::withSecondColour(const LineInfo* info, const char* category) {
  return withFields<TwoColorSolidLineInfo>(info, category, "second colour");
}

const FogLineInfo* LineInfo::withFlow(const LineInfo* info, const char* category) {
  return withFields<FogLineInfo>(info, category, "flow");
}

const VolatileSolidLineInfo* LineInfo::withDuration(const LineInfo* info, const char* category) {
  return withFields<VolatileSolidLineInfo>(info, category, "duration");
}

Bytes EraserLineInfo::toBytes(float width) { return write(kEraser, width, nullptr, nullptr); }

Bytes SolidLineInfo::toBytes(float width, uint32_t colour) { return write(kSolid, width, &colour, nullptr); }

Bytes VolatileSolidLineInfo::toBytes(float width, uint32_t colour, uint32_t third) {
  return write(kVolatileSolid, width, &colour, &third);
}

Bytes FogLineInfo::toBytes(float width, uint32_t colour, uint32_t third) { return write(kFog, width, &colour, &third); }

Bytes TwoColorSolidLineInfo::toBytes(float width, uint32_t colour, uint32_t secondColour) {
  return write(kTwoColorSolid, width, &colour, &secondColour);
}

}  // namespace stroke
}  // namespace quillora
