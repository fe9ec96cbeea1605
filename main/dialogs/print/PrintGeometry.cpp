/*
 * Computes sizes and rectangles for export, preview and paper without keeping any state. Functions
 * that take a note check its numbers before dividing, and give an empty result when they cannot be
 * used. Ratios are height / width throughout, and results in pixels are cut toward zero, not
 * rounded. sheetLayout uses the same fitting step twice: first for the paper in the window area,
 * then for the page in the printable part.
 */
#include "main/dialogs/print/PrintGeometry.h"

#include <cerrno>
#include <cmath>
#include <cwchar>

namespace main {
namespace dialogs {

bool usableSize(float value) { return std::isfinite(value) && value > 0.0f; }

namespace {

bool usableNote(const NoteSize& note) {
  return usableSize(note.width) && usableSize(note.height) && std::isfinite(note.scale) && std::isfinite(note.left) &&
         std::isfinite(note.top) && std::isfinite(note.right) && std::isfinite(note.bottom);
}

// trunc(value) when it lies in 1..kMaxExportSide, else 0.
int32_t side(double value) {
  // The negated comparison also refuses NaN, and the range is checked before the cast because
  // converting a double outside int32_t is undefined.
  if (!(value >= 1.0) || value > kMaxExportSide) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

std::vector<ExportSize> exportSizes(const NoteSize& note) {
  std::vector<ExportSize> out;
  if (!usableNote(note)) return out;
  if (note.scale != 1.0f) {
    ExportSize original;
    original.width = side(static_cast<double>(note.scale) * note.width);
    original.height = side(static_cast<double>(note.scale) * note.height);
    original.original = true;
    // One side out of range drops the whole size: 297 x 210 at scale 0.001 has both sides below a
    // pixel.
    if (original.width && original.height) out.push_back(original);
  }
  for (int32_t width : {800, 1024, 1920, 2048, 3072, 4096}) {
    ExportSize size;
    size.width = width;
    // For a 297 x 210 note, width 800 gives 565.66 and so 565. A 100 x 600 note at width 3072
    // would need 18432, above the cap, and that width is skipped.
    size.height = side(static_cast<double>(width) * note.height / note.width);
    if (size.height) out.push_back(size);
  }
  return out;
}

ExportSize exportSizeOf(int32_t itemData) {
  ExportSize size;
  // Each side has 16 bits; the cap of 16384 fits and leaves the sign bit clear. The original flag
  // is not packed, so it comes back false.
  size.width = itemData & 0xFFFF;
  size.height = (itemData >> 16) & 0xFFFF;
  return size;
}

IntRect exportPrintable(int32_t w, int32_t h, const NoteSize& note) {
  IntRect out;
  if (!usableNote(note) || w <= 0 || h <= 0) return out;
  out.left = static_cast<int32_t>(static_cast<double>(w) * note.left / note.width);
  out.top = static_cast<int32_t>(static_cast<double>(h) * note.top / note.height);
  // The margin is cut to whole pixels before it is subtracted: 800 * 5 / 297 = 13.47 gives 800 -
  // 13 = 787, the same 13 pixels as on the left.
  out.right = w - static_cast<int32_t>(static_cast<double>(w) * note.right / note.width);
  out.bottom = h - static_cast<int32_t>(static_cast<double>(h) * note.bottom / note.height);
  return out;
}

int32_t parseCopies(const wchar_t* text) {
  if (!text) return 0;
  // wcstoll sets errno on overflow but does not clear it on success, so an old ERANGE would refuse
  // a good number.
  errno = 0;
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(text, &end, 10);
  // end == text means that no digits were found. Text after the number is ignored, so "5abc" gives
  // 5.
  if (end == text || errno == ERANGE || value < 1 || value > kMaxCopies) return 0;
  return static_cast<int32_t>(value);
}

IntSize previewBitmapSize(int32_t areaWidth, int32_t areaHeight, const NoteSize& note) {
  IntSize out;
  if (!usableNote(note) || areaWidth < 1 || areaHeight < 1) return out;
  const double pageRatio = static_cast<double>(note.height) / note.width;
  const double areaRatio = static_cast<double>(areaHeight) / areaWidth;
  double w, h;
  // An area of 400 x 300 (0.75) is taller in ratio than a 297 x 210 page (0.707), so the width
  // limits: 400 x 282. A 210 x 297 page is limited by the height: 212 x 300.
  if (areaRatio > pageRatio) {
    w = areaWidth;
    h = std::trunc(areaWidth * pageRatio);
  } else {
    h = areaHeight;
    w = std::trunc(areaHeight / pageRatio);
  }
  if (w < 1 || h < 1) return out;
  out.width = static_cast<int32_t>(w);
  out.height = static_cast<int32_t>(h);
  return out;
}

FloatRect previewTarget(const IntSize& bitmap, const NoteSize& note) {
  FloatRect out;
  if (!usableNote(note)) return out;
  const float e = static_cast<float>(bitmap.width) / note.width;
  const float g = static_cast<float>(bitmap.height) / note.height;
  out.left = e * note.left;
  out.top = g * note.top;
  out.right = e * (note.width - note.right);
  // The bottom is a vertical value: the vertical scale.
  out.bottom = g * (note.height - note.bottom);
  return out;
}

bool turnsPaper(const IntRect& printable, const NoteSize& note) {
  if (printable.width() <= 0 || printable.height() <= 0) return false;
  const float contentWidth = note.width - note.left - note.right;
  const float contentHeight = note.height - note.top - note.bottom;
  if (!usableSize(contentWidth) || !usableSize(contentHeight)) return false;
  const double printableRatio = static_cast<double>(printable.height()) / printable.width();
  const double contentRatio = static_cast<double>(contentHeight) / contentWidth;
  // A ratio of exactly 1 on either side turns nothing, since both comparisons are strict.
  return (printableRatio > 1 && contentRatio < 1) || (printableRatio < 1 && contentRatio > 1);
}

void turnPaper(int32_t* paperWidth, int32_t* paperHeight, IntRect* printable) {
  // The old width and rectangle are copied first, as the lines below overwrite them while still
  // needing their values.
  const int32_t w = *paperWidth;
  const IntRect p = *printable;
  *paperWidth = *paperHeight;
  *paperHeight = w;
  // A point (x, y) moves to (y, w - x), a quarter turn counterclockwise. With w = 2479, the right
  // edge 2404 becomes the top edge 75, and the left edge 75 becomes the bottom edge 2404.
  printable->left = p.top;
  printable->top = w - p.right;
  printable->right = p.bottom;
  printable->bottom = w - p.left;
}

namespace {

// The largest rectangle of ratio (height / width) inside box, centred.
IntRect fitted(const IntRect& box, double ratio) {
  IntRect out;
  const int32_t bw = box.width();
  const int32_t bh = box.height();
  if (bw < 1 || bh < 1 || !(ratio > 0) || !std::isfinite(ratio)) return out;
  int32_t w = bw;
  int32_t h = static_cast<int32_t>(bw * ratio);
  // The full width is tried first. In a 990 x 640 box, ratio 3508 / 2479 would need a height of
  // 1400, so the height becomes 640 and the width 452.
  if (h > bh) {
    h = bh;
    w = static_cast<int32_t>(bh / ratio);
  }
  if (w < 1 || h < 1) return out;
  out.left = box.left + (bw - w) / 2;
  out.top = box.top + (bh - h) / 2;
  out.right = out.left + w;
  out.bottom = out.top + h;
  return out;
}

}  // namespace

SheetLayout sheetLayout(const IntRect& area, int32_t paperWidth, int32_t paperHeight, const IntRect& printable,
                        float pageRatio) {
  SheetLayout out;
  if (paperWidth < 1 || paperHeight < 1 || printable.width() < 1 || printable.height() < 1) return out;
  const IntRect inner{area.left + 5, area.top + 5, area.right - 5, area.bottom - 5};
  out.sheet = fitted(inner, static_cast<double>(paperHeight) / paperWidth);
  if (out.sheet.width() < 1) return SheetLayout();
  // Each axis has its own scale because cutting the sheet to whole pixels shifts its ratio
  // slightly.
  const double sx = static_cast<double>(out.sheet.width()) / paperWidth;
  const double sy = static_cast<double>(out.sheet.height()) / paperHeight;
  out.printable.left = out.sheet.left + static_cast<int32_t>(printable.left * sx);
  out.printable.top = out.sheet.top + static_cast<int32_t>(printable.top * sy);
  out.printable.right = out.sheet.left + static_cast<int32_t>(printable.right * sx);
  out.printable.bottom = out.sheet.top + static_cast<int32_t>(printable.bottom * sy);
  // An unusable page ratio empties only the picture; the sheet and its printable part are still
  // returned.
  if (usableSize(pageRatio)) out.picture = fitted(out.printable, pageRatio);
  return out;
}

}  // namespace dialogs
}  // namespace main
