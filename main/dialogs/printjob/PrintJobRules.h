// The arithmetic of the print and export job: the export files' names, the margins of an
// exported picture, whether a page is turned on the paper, where a page lands in its
// rectangle, and the overlay's and the notices' texts. Portable, no state.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/CString.h"
#include "platform/Matrix23.h"

namespace main {
namespace dialogs {

enum class ExportFormat : int32_t { kPng = 0, kJpeg = 1 };

// "png" or "jpg" (no dot).
CString exportExtension(ExportFormat format);
// The save dialog's filter: "PNG (*.png)|*.png||" or "JPEG (*.jpg)|*.jpg||".
CString exportFilter(ExportFormat format);

// The chosen path without the default extension: an ending "." + extension in any case is
// cut off; any other ending, and a dot in a folder's name, stay.
CString withoutExportExtension(const CString& chosen, const CString& extension);

// The files an export of count pages writes, in page order: one page gives base + "." +
// extension, n >= 2 pages base + " (n.i)." + extension for i = 1 .. n. The chosen base is
// taken literally ("%" in it is no format). Empty for count <= 0.
std::vector<CString> exportFileNames(const CString& base, int32_t count, const CString& extension);

// The folder of a path: the text before its last backslash or slash; empty without one.
CString folderOf(const CString& path);

// A rectangle in device units or pixels, right and bottom excluded.
struct PixelRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool operator==(const PixelRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

// The page size and margins of the note (the meta document's values).
struct NoteGeometry {
  float width = 0;
  float height = 0;
  float marginLeft = 0;
  float marginTop = 0;
  float marginRight = 0;
  float marginBottom = 0;
  // Whether every value is finite, the size positive and the margins leave content.
  bool usable() const;
};

// Where the page goes in an exported picture of width x height: the margins kept as the
// same fractions of the picture as of the note (trunc(w x left / W), trunc(h x top / H),
// w - trunc(w x right / W), h - trunc(h x bottom / H)). False for an unusable note or an
// empty picture.
bool exportPageRect(const NoteGeometry& note, int32_t width, int32_t height, PixelRect& out);

// Paper auto rotation: turn when the printable area and the note's content (inside its
// margins) lie one portrait, the other landscape. False for an unusable note or area.
bool turnOnPaper(int32_t horzRes, int32_t vertRes, const NoteGeometry& note);

// Where a page of pageWidth x pageHeight is drawn inside area, its ratio kept and centred;
// with turn, as it lies after a quarter turn clockwise. False (out untouched) when a size
// is not positive or not finite, or nothing would be drawn.
bool fitPage(const PixelRect& area, float pageWidth, float pageHeight, bool turn, PixelRect& out);

// The matrix that draws the page into a bitmap of drawnWidth x drawnHeight (the fitted
// size): stretched onto it, or with turn turned clockwise (the page's top edge becomes
// the right edge).
quillora::Matrix23 pageToDrawn(float pageWidth, float pageHeight, int32_t drawnWidth, int32_t drawnHeight, bool turn);

// The notice of a finished export of the files names (in page order): onePage for one
// file, pages for several, with "$FILE$" and "$FIRST$" = the first file's whole path,
// "$LAST$" = the last file's name, "$COUNT$" = the number of files and "$FOLDER$" = the
// first file's folder. Empty without files.
CString exportedText(const CString& onePage, const CString& pages, const std::vector<CString>& names);

// The overlay's text: "$CURRENT$" = current + 1 and "$TOTAL$" = total.
CString progressText(const CString& textTemplate, int32_t current, int32_t total);

}  // namespace dialogs
}  // namespace main
