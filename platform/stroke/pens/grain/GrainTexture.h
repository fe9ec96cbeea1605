// The grain textures of the grainy pens (chalk, crayon): 64 x 64 tiles of grain values
// that break up their ink, made once per process from images among the program's
// resources. Where the images come from is the shell's business: it installs a
// GrainSource at start-up (GDI+ from the resource module on Windows, the same PNG files
// through the project's PNG codec natively), so the pens draw the same grain everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

namespace quillora {
namespace stroke {

// What the grainy pens need of the shell: the grain of an image resource.
class GrainSource {
 public:
  static constexpr int kSide = 64;
  static constexpr int kTexels = kSide * kSide;

  // The images of the pens, 64 x 64 grey with alpha.
  static constexpr int32_t kChalkGrain = 1127;
  static constexpr int32_t kCrayonGrain = 1128;
  // The file an image is kept in where there are no resources ("chalk_grain.png"); null
  // for an id that is no grain.
  static const char* fileNameOf(int32_t resourceId);

  virtual ~GrainSource() = default;

  // Fills tile (kTexels bytes, rows from the image's top) with the image's grey as
  // composited over black. False, traced by the source, when the image is missing, does
  // not decode, or is not 64 x 64; tile is then undefined. Any thread.
  virtual bool loadGrain(int32_t resourceId, uint8_t* tile) = 0;
};

// The process's grain source; null, the start value, means there are no grain images.
// Set it before the first grainy pen draws: a texture once made never changes. The
// source must outlive every use. Any thread.
void setGrainSource(GrainSource* source);
GrainSource* grainSource();

// One pen's texture: made on first use from the current grain source, then only read.
class GrainTexture {
 public:
  // The grain drawn when the image cannot be had: the pen still shows, inking fully
  // where its coverage is full and anti-aliased at its rim.
  static constexpr uint8_t kFlatGrain = 128;

  // category: the pen tag of the trace (a string constant).
  GrainTexture(int32_t resourceId, const char* category) : resourceId_(resourceId), category_(category) {}
  GrainTexture(const GrainTexture&) = delete;
  GrainTexture& operator=(const GrainTexture&) = delete;

  // The tile, rows from the image's top, texel (u, v) at [v * 64 + u]. The first call
  // makes it (two first calls at once still make it once); an image that cannot be had
  // is traced once and gives the flat grain. Any thread.
  const uint8_t* tile();
  // Whether the tile came from the image. Any thread.
  bool fromImage() {
    tile();
    return fromImage_;
  }

 private:
  void make();

  const int32_t resourceId_;
  const char* category_;  // not owned; static
  std::once_flag made_;
  bool fromImage_ = false;                              // written once inside made_
  std::array<uint8_t, GrainSource::kTexels> texels_{};  // written once inside made_
};

}  // namespace stroke
}  // namespace quillora
