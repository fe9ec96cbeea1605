/*
 * Supplies bar pictures at any size from PNG files. Both public lookups go through picture(),
 * which reads and decodes an id on first use and remembers the outcome, failures included, in
 * decoded_. pictureSize reports the decoded size, while render scales the full-size pixels into a
 * new bitmap on each call, so repeated scaling never loses detail.
 */
#include "platform/view/controlbar/PngFileBarPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "os/WholeFile.h"
#include "platform/Log.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

constexpr const char* kCategory = "QX";

// The overlap of the source span [a, a + 1) with [from, to).
double overlap(int32_t a, double from, double to) {
  return std::max(0.0, std::min<double>(a + 1, to) - std::max<double>(a, from));
}

}  // namespace

PngFileBarPictures::PngFileBarPictures(os::FileSystem& files, os::Utf16String folder, document::PngCodec& codec)
    : files_(files), folder_(std::move(folder)), codec_(codec) {}

const document::PngPicture* PngFileBarPictures::picture(int32_t id) {
  auto found = decoded_.find(id);
  if (found != decoded_.end()) return found->second.get();
  char name[32];
  std::snprintf(name, sizeof name, "\\bar_%d.png", static_cast<int>(id));
  os::Utf16String path = folder_;
  path += os::utf8ToUtf16(name);
  std::vector<uint8_t> file;
  const os::OsError error = os::readWholeFile(files_, path, file);
  // The codec takes the length as int32_t, so a longer file is refused before the cast below can
  // overflow.
  if (error != 0 || file.size() > 0x7FFFFFFFu) {
    logError(QX_HERE, kCategory, "no bar picture %d (%u)", static_cast<int>(id), static_cast<unsigned>(error));
    decoded_[id] = nullptr;  // missing: neither read nor traced again
    return nullptr;
  }
  auto picture = std::make_unique<document::PngPicture>();
  if (codec_.decode(file.data(), static_cast<int32_t>(file.size()), *picture) != document::PngCodec::Decoded::kPicture) {
    logError(QX_HERE, kCategory, "bar picture %d does not decode", static_cast<int>(id));
    decoded_[id] = nullptr;
    return nullptr;
  }
  // The raw pointer is taken before the move empties the local owner. It stays valid as long as
  // this object, since a stored entry is never replaced or erased.
  const document::PngPicture* kept = picture.get();
  decoded_[id] = std::move(picture);
  return kept;
}

bool PngFileBarPictures::pictureSize(int32_t id, int32_t* width, int32_t* height) {
  const document::PngPicture* found = picture(id);
  if (!found) return false;
  *width = found->width;
  *height = found->height;
  return true;
}

Ptr<bitmap::wBitmap32> PngFileBarPictures::render(int32_t id, int32_t width, int32_t height) {
  // Checked first because boxScale divides by the target's width and height.
  if (width <= 0 || height <= 0) return nullptr;
  const document::PngPicture* found = picture(id);
  if (!found) return nullptr;
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(width, height);
  if (!target) return nullptr;
  boxScale(found->pixels.get(), found->width, found->height, *target);
  return target;
}

void PngFileBarPictures::boxScale(const uint32_t* source, int32_t sourceWidth, int32_t sourceHeight,
                                  bitmap::wBitmap32& target) {
  const int32_t width = target.width();
  const int32_t height = target.height();
  const double sx = static_cast<double>(sourceWidth) / width;
  const double sy = static_cast<double>(sourceHeight) / height;
  for (int32_t y = 0; y < height; ++y) {
    const double y0 = y * sy, y1 = (y + 1) * sy;
    uint32_t* out = target.row(y);
    for (int32_t x = 0; x < width; ++x) {
      const double x0 = x * sx, x1 = (x + 1) * sx;
      double sum[4] = {0, 0, 0, 0};  // premultiplied b, g, r and a, weighted
      double area = 0;
      // Starts at the source row holding y0 and stops at the row that begins at or after y1. The
      // test against sourceHeight keeps a rounded-up y1 from reading past the last row. Scaling 2
      // pixels to 3, the middle target covers 0.67 to 1.33 and takes a third of each source pixel.
      for (int32_t v = static_cast<int32_t>(y0); v < sourceHeight && v < y1; ++v) {
        const double wy = overlap(v, y0, y1);
        for (int32_t u = static_cast<int32_t>(x0); u < sourceWidth && u < x1; ++u) {
          const double w = wy * overlap(u, x0, x1);
          const uint32_t p = source[static_cast<size_t>(v) * sourceWidth + u];
          const double a = (p >> 24) / 255.0;
          sum[0] += w * (p & 0xFF) * a;
          sum[1] += w * ((p >> 8) & 0xFF) * a;
          sum[2] += w * ((p >> 16) & 0xFF) * a;
          sum[3] += w * a;
          area += w;
        }
      }
      uint32_t pixel = 0;
      // A fully transparent area has no colour to recover, and dividing by its zero alpha sum must
      // be avoided.
      if (area > 0 && sum[3] > 0) {
        const double alpha = sum[3] / area;
        uint32_t channels[3];
        for (int c = 0; c < 3; ++c) {
          // Dividing by the alpha sum undoes the premultiplying, so transparent pixels do not
          // darken the result: opaque red beside a transparent pixel stays 255 red at half alpha.
          // The factor 1.0 makes both arguments of min doubles.
          channels[c] = static_cast<uint32_t>(std::min(255.0, std::lround(sum[c] / sum[3]) * 1.0));
        }
        pixel = (static_cast<uint32_t>(std::lround(alpha * 255)) << 24) | (channels[2] << 16) | (channels[1] << 8) |
                channels[0];
      }
      out[x] = pixel;
    }
  }
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
