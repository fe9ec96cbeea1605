// The line style of a drawing tool: what the tool bar hands the views as bytes (a kind byte,
// then big-endian width, colour and a third word) and what a tool reads when it makes a
// stroke. The tools take the fields they need through the with* accessors, which refuse a
// style of a kind that lacks them instead of reading past it.
#pragma once

#include <cstdint>

#include "platform/Bytes.h"
#include "platform/JObject.h"

namespace quillora {
namespace stroke {

class SolidLineInfo;
class VolatileSolidLineInfo;
class FogLineInfo;
class TwoColorSolidLineInfo;

class LineInfo : public JObject {
 public:
  // The kind byte of the byte form.
  enum Kind : uint8_t { kEraser = 0, kSolid = 1, kVolatileSolid = 2, kFog = 3, kTwoColorSolid = 4 };

  // The style of bytes: null for an empty buffer, one shorter than its kind's length
  // (traced "short bytes"), or an unknown kind (traced "unknown bytes"); category
  // "LineInfo".
  static Ptr<LineInfo> fromBytes(const Bytes& bytes);

  // The style with the fields a tool needs, or null when it lacks them: traced as an
  // error under the tool's category, so that the tool makes no stroke. A null style gives
  // null without a trace (the select tool is built without one).
  static const SolidLineInfo* withColour(const LineInfo* info, const char* category);
  static const TwoColorSolidLineInfo* withSecondColour(const LineInfo* info, const char* category);
  static const FogLineInfo* withFlow(const LineInfo* info, const char* category);
  static const VolatileSolidLineInfo* withDuration(const LineInfo* info, const char* category);

  // Every kind has a width, in the tool bar's width unit (the tools scale it).
  float width() const { return width_; }

 protected:
  explicit LineInfo(float width) : width_(width) {}

 private:
  float width_;
};

// Kind 0, 5 bytes: the eraser's width.
class EraserLineInfo : public LineInfo {
 public:
  explicit EraserLineInfo(float width) : LineInfo(width) {}
  static Bytes toBytes(float width);
};

// Kind 1, 9 bytes: width and colour (ARGB).
class SolidLineInfo : public LineInfo {
 public:
  SolidLineInfo(float width, uint32_t colour) : LineInfo(width), colour_(colour) {}
  static Bytes toBytes(float width, uint32_t colour);
  uint32_t colour() const { return colour_; }

 private:
  uint32_t colour_;
};

// Kind 2, 13 bytes: a third word carried bit for bit; the indicator reads it as the time
// a point stays visible (ms).
class VolatileSolidLineInfo : public SolidLineInfo {
 public:
  VolatileSolidLineInfo(float width, uint32_t colour, uint32_t third) : SolidLineInfo(width, colour), third_(third) {}
  static Bytes toBytes(float width, uint32_t colour, uint32_t third);
  uint32_t third() const { return third_; }
  int32_t duration() const { return static_cast<int32_t>(third_); }

 private:
  uint32_t third_;
};

// Kind 3, 13 bytes: a third word carried bit for bit; the airbrush reads it as its paint
// flow (0..255).
class FogLineInfo : public SolidLineInfo {
 public:
  FogLineInfo(float width, uint32_t colour, uint32_t third) : SolidLineInfo(width, colour), third_(third) {}
  static Bytes toBytes(float width, uint32_t colour, uint32_t third);
  uint32_t third() const { return third_; }
  int32_t flow() const { return static_cast<int32_t>(third_); }

 private:
  uint32_t third_;
};

// Kind 4, 13 bytes: a second colour (ARGB), the outline pen's.
class TwoColorSolidLineInfo : public SolidLineInfo {
 public:
  TwoColorSolidLineInfo(float width, uint32_t colour, uint32_t secondColour)
      : SolidLineInfo(width, colour), secondColour_(secondColour) {}
  static Bytes toBytes(float width, uint32_t colour, uint32_t secondColour);
  uint32_t secondColour() const { return secondColour_; }

 private:
  uint32_t secondColour_;
};

}  // namespace stroke
}  // namespace quillora
