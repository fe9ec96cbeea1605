#include "reader/model/ExportPicture.h"

#include <cmath>

namespace reader::model {

namespace {

constexpr double kFactorOneWidth = 1920;
// The picture is one 32-bit bitmap: its bytes must fit 31 bits.
constexpr double kMaxPixels = (1u << 29) - 1;

// Truncation that forgives the float error of a product meant to be whole: the factor
// 1920 / w times w lands on 1919.9998 in single precision.
int32_t truncated(double value) { return static_cast<int32_t>(std::floor(value + 1e-3)); }

}  // namespace

ExportPicture exportPicture(const NoteMeta& meta) {
  const double w = meta.pageWidth, h = meta.pageHeight, f = meta.factor;
  if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h) || !std::isfinite(f)) return {};
  double width, height;
  if (f == 1) {
    width = kFactorOneWidth;
    height = kFactorOneWidth * h / w;
  } else {
    width = w * f;
    height = h * f;
  }
  if (!(width >= 1) || !(height >= 1) || width * height > kMaxPixels) return {};
  ExportPicture picture;
  picture.width = truncated(width);
  picture.height = truncated(height);
  const double pw = picture.width, ph = picture.height;
  picture.area.left = truncated(pw * meta.left / w);
  picture.area.top = truncated(ph * meta.top / h);
  picture.area.right = picture.width - truncated(pw * meta.right / w);
  picture.area.bottom = picture.height - truncated(ph * meta.bottom / h);
  if (picture.area.empty()) return {};
  return picture;
}

}  // namespace reader::model
