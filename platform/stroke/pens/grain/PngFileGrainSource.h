// The grain source where there are no resources: the grain images as PNG files in one
// folder (named by GrainSource::fileNameOf), decoded by a PNG codec. The native build
// draws the grain of the very files the Windows build compiles into its resources.
#pragma once

#include <cstdint>
#include <utility>

#include "os/FileSystem.h"
#include "os/Utf16.h"
#include "platform/document/PngCodec.h"
#include "platform/stroke/pens/grain/GrainTexture.h"

namespace quillora {
namespace stroke {

class PngFileGrainSource : public GrainSource {
 public:
  // folder: where the files are, in the file layer's form, without a trailing separator.
  // files and codec must outlive the source.
  PngFileGrainSource(os::FileSystem& files, os::Utf16String folder, document::PngCodec& codec)
      : files_(files), folder_(std::move(folder)), codec_(codec) {}

  // Each texel is blue x alpha / 255, rounded: the image's grey over black.
  bool loadGrain(int32_t resourceId, uint8_t* tile) override;

 private:
  os::FileSystem& files_;        // not owned
  const os::Utf16String folder_;
  document::PngCodec& codec_;    // not owned
};

}  // namespace stroke
}  // namespace quillora
