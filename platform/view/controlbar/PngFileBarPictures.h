// The bar pictures where there are no resources: the PNG files the build makes
// (bar_<id>.png in one folder), decoded by a PNG codec once each and scaled with a box
// filter over premultiplied pixels. The native build draws the very pictures the Windows
// build compiles into its resources.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "os/FileSystem.h"
#include "os/Utf16.h"
#include "platform/document/PngCodec.h"
#include "platform/view/controlbar/BarPictures.h"

namespace quillora {
namespace view {
namespace controlbar {

class PngFileBarPictures : public BarPictures {
 public:
  // folder: in the file layer's form, without a trailing separator. files and codec must
  // outlive the source.
  PngFileBarPictures(os::FileSystem& files, os::Utf16String folder, document::PngCodec& codec);

  bool pictureSize(int32_t id, int32_t* width, int32_t* height) override;
  Ptr<bitmap::wBitmap32> render(int32_t id, int32_t width, int32_t height) override;

  // Each destination pixel is the mean of the source area it covers (fractional edges
  // weighted), taken over premultiplied colour and turned back to straight ARGB.
  static void boxScale(const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight, bitmap::wBitmap32& target);

 private:
  // The decoded picture, read on first use; null when missing or broken (read and traced
  // once).
  const document::PngPicture* picture(int32_t id);

  os::FileSystem& files_;  // not owned
  const os::Utf16String folder_;
  document::PngCodec& codec_;  // not owned
  std::map<int32_t, std::unique_ptr<document::PngPicture>> decoded_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
