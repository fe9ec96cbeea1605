// How each kind of point is stored in a record's flag groups: its size and its fields
// after the flag bit, big-endian, decoded from and encoded to bytes whose presence the
// caller has checked once for the whole list (FlagGroups).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/document/QuilloraPoint.h"

namespace quillora {
namespace document {

template <class Point>
struct PointCodec;

// x, y (the normal pen).
template <>
struct PointCodec<QuilloraPoint> {
  static constexpr int32_t kBytes = 8;
  static void decode(const uint8_t* at, QuilloraPoint& p) {
    p.x = getFloatBE(at, 0);
    p.y = getFloatBE(at, 4);
  }
  static void encode(uint8_t* at, const QuilloraPoint& p) {
    putFloatBE(at, 0, p.x);
    putFloatBE(at, 4, p.y);
  }
};

// x, y, width (erase paths, the marker, the outline pen, the watercolour brush).
template <>
struct PointCodec<QuilloraWidthPoint> {
  static constexpr int32_t kBytes = 12;
  static void decode(const uint8_t* at, QuilloraWidthPoint& p) {
    p.x = getFloatBE(at, 0);
    p.y = getFloatBE(at, 4);
    p.width = getFloatBE(at, 8);
  }
  static void encode(uint8_t* at, const QuilloraWidthPoint& p) {
    putFloatBE(at, 0, p.x);
    putFloatBE(at, 4, p.y);
    putFloatBE(at, 8, p.width);
  }
};

// x, y, the opacity byte (the airbrush).
template <>
struct PointCodec<QuilloraOpacityPoint> {
  static constexpr int32_t kBytes = 9;
  static void decode(const uint8_t* at, QuilloraOpacityPoint& p) {
    p.x = getFloatBE(at, 0);
    p.y = getFloatBE(at, 4);
    p.opacity = at[8];
  }
  static void encode(uint8_t* at, const QuilloraOpacityPoint& p) {
    putFloatBE(at, 0, p.x);
    putFloatBE(at, 4, p.y);
    at[8] = p.opacity;
  }
};

// x, y, the three high bytes of the width's float, opacity (the chalk and the crayon): a
// width reads back with the lowest 8 bits of its float 0.
template <>
struct PointCodec<QuilloraWidthOpacityPoint> {
  static constexpr int32_t kBytes = 12;
  static void decode(const uint8_t* at, QuilloraWidthOpacityPoint& p) {
    p.x = getFloatBE(at, 0);
    p.y = getFloatBE(at, 4);
    const uint32_t bits = getUInt32BE(at, 8) & 0xFFFFFF00u;
    std::memcpy(&p.width, &bits, sizeof bits);
    p.opacity = at[11];
  }
  static void encode(uint8_t* at, const QuilloraWidthOpacityPoint& p) {
    putFloatBE(at, 0, p.x);
    putFloatBE(at, 4, p.y);
    uint32_t width;
    std::memcpy(&width, &p.width, sizeof width);
    putUInt32BE(at, 8, (width & 0xFFFFFF00u) | p.opacity);
  }
};

}  // namespace document
}  // namespace quillora
