// The picture format of a cast: a frame cut into 64 x 64 tiles of BGRA pixels, only the
// changed ones sent, each packed with zlib. All numbers little-endian.
//
//   frame:  u8 version (1), u8 flags (bit 0: key frame, every tile present),
//           u16 monitor, u16 width, u16 height, u32 tile count,
//           tile records, then u32 capture time (ms, the sender's clock)
//   tile:   u16 column, u16 row, u8 codec (0 raw, 1 zlib), u8 0, u32 byte count, bytes
//
// A tile's size follows from its place: the last column and row are cut to the frame.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillora::cast::tiles {

constexpr int32_t kTileSide = 64;
constexpr int32_t kMaxSide = 8192;  // wider or taller frames are refused
constexpr uint8_t kVersion = 1;
constexpr uint8_t kFlagKeyFrame = 0x01;
constexpr uint8_t kCodecRaw = 0;
constexpr uint8_t kCodecZlib = 1;
constexpr size_t kFrameHeaderSize = 12;
constexpr size_t kTileHeaderSize = 10;
constexpr size_t kFrameTrailerSize = 4;
constexpr size_t kMaxTileBytes = size_t{kTileSide} * kTileSide * 4;
// What zlib may take beyond the raw bytes of one tile (its bound for level 1 is lower).
constexpr size_t kMaxPackedTileBytes = kMaxTileBytes + kMaxTileBytes / 64 + 64;

inline int32_t tilesAcross(int32_t side) { return (side + kTileSide - 1) / kTileSide; }

}  // namespace quillora::cast::tiles
