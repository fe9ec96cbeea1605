// The print window's arithmetic: the export sizes of a note, the printable rectangle of
// an export, the copies typed, the preview bitmap and the sheet that shows the page on
// the paper. Every size of a note comes from store records, which may be damaged: a
// size that is not a positive finite number gives nothing, never a division by it.
#pragma once

#include <cstdint>
#include <vector>

namespace main {
namespace dialogs {

struct IntRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool operator==(const IntRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// A note's page: its size and margins (page units) and its third value, the scale of
// its original pixels.
struct NoteSize {
  float width = 0, height = 0, scale = 1;
  float left = 0, top = 0, right = 0, bottom = 0;
};

// Whether a size may be divided by: positive and finite.
bool usableSize(float value);

struct ExportSize {
  int32_t width = 0;
  int32_t height = 0;
  bool original = false;  // the note's own pixels (scale x size)
  // The list's item data: (height << 16) | width.
  int32_t itemData() const { return (height << 16) | width; }
};

// The largest side an export picture may have.
constexpr int32_t kMaxExportSide = 16384;

// The original size first when the scale is not 1, then one size per fixed width; sizes
// with a side above kMaxExportSide or below 1 are left out; nothing for an unusable note.
std::vector<ExportSize> exportSizes(const NoteSize& note);
ExportSize exportSizeOf(int32_t itemData);

// The part of a w x h export picture inside the note's margins.
IntRect exportPrintable(int32_t w, int32_t h, const NoteSize& note);

// Copies as typed: 1..kMaxCopies, or 0 when refused.
constexpr int32_t kMaxCopies = 100;
int32_t parseCopies(const wchar_t* text);

// The preview bitmap: the note's ratio fitted into the free area (both sides at least 1,
// or 0 x 0 when nothing fits or the note is unusable).
struct IntSize {
  int32_t width = 0, height = 0;
};
IntSize previewBitmapSize(int32_t areaWidth, int32_t areaHeight, const NoteSize& note);
// Where the page's content lands in that bitmap: the note's rectangle inside its margins,
// each side scaled by its own axis.
struct FloatRect {
  float left = 0, top = 0, right = 0, bottom = 0;
};
FloatRect previewTarget(const IntSize& bitmap, const NoteSize& note);

// Whether the paper turns: the printable rectangle's ratio and the note content's lie on
// different sides of 1.
bool turnsPaper(const IntRect& printable, const NoteSize& note);
// The paper and its printable rectangle turned by a quarter.
void turnPaper(int32_t* paperWidth, int32_t* paperHeight, IntRect* printable);

// The preview's sheet in the area: the paper's ratio as large as fits (5 in from each
// side), centred; the printable part at the same proportions; the page picture of the
// given ratio (height / width) fitted into that, centred. Empty rectangles when the paper
// or the page has no usable size.
struct SheetLayout {
  IntRect sheet;
  IntRect printable;
  IntRect picture;
};
SheetLayout sheetLayout(const IntRect& area, int32_t paperWidth, int32_t paperHeight, const IntRect& printable,
                        float pageRatio);

}  // namespace dialogs
}  // namespace main
