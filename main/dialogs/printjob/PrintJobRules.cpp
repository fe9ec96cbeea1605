/*
 * Turns the choices of a print or export run into file names, pixel rectangles, a drawing matrix
 * and message texts. For an export, the chosen path loses its extension, is expanded into one name
 * per page, and those names later fill the closing notice. For the picture, the note's margins
 * give an area, fitPage centres the page in it, and the fitted size is what pageToDrawn expects.
 * The same turn flag must go to fitPage and pageToDrawn, or the matrix will not match the
 * rectangle.
 */
#include "main/dialogs/printjob/PrintJobRules.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/document/PageMatrix.h"

namespace main {
namespace dialogs {

namespace {

CString decimal(int64_t value) { return CString(std::to_string(value).c_str()); }

// NaN and infinity fail here; the comparison alone would let infinity through.
bool positive(float value) { return std::isfinite(value) && value > 0; }

}  // namespace

CString exportExtension(ExportFormat format) {
  // Any value other than kJpeg falls back to PNG, here and in exportFilter.
  return format == ExportFormat::kJpeg ? CString(L"jpg") : CString(L"png");
}

CString exportFilter(ExportFormat format) {
  return format == ExportFormat::kJpeg ? CString(L"JPEG (*.jpg)|*.jpg||") : CString(L"PNG (*.png)|*.png||");
}

CString withoutExportExtension(const CString& chosen, const CString& extension) {
  const int dot = chosen.ReverseFind(u'.');
  if (dot < 0) return chosen;
  const CString ending = chosen.Mid(dot + 1);
  // Comparing everything after the last dot also protects folder names: "C:\v1.png\notes" yields
  // "png\notes", which is no match, so the path stays whole.
  if (ending.CompareNoCase(extension) != 0) return chosen;
  return chosen.Left(dot);
}

std::vector<CString> exportFileNames(const CString& base, int32_t count, const CString& extension) {
  std::vector<CString> names;
  if (count <= 0) return names;
  if (count == 1) {
    names.push_back(base + CString(L".") + extension);
    return names;
  }
  // Only the suffix is made of numbers: the user's name never becomes a format.
  for (int32_t i = 1; i <= count; ++i) {
    names.push_back(base + CString(L" (") + decimal(count) + CString(L".") + decimal(i) + CString(L").") + extension);
  }
  return names;
}

CString folderOf(const CString& path) {
  // ReverseFind gives -1 for a missing separator, so the maximum is the later of the two kinds, or
  // -1 when the path has neither.
  const int slash = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
  return slash < 0 ? CString() : path.Left(slash);
}

bool NoteGeometry::usable() const {
  for (float margin : {marginLeft, marginTop, marginRight, marginBottom}) {
    if (!std::isfinite(margin) || margin < 0) return false;
  }
  return positive(width) && positive(height) && positive(width - marginLeft - marginRight) &&
         positive(height - marginTop - marginBottom);
}

bool exportPageRect(const NoteGeometry& note, int32_t width, int32_t height, PixelRect& out) {
  if (!note.usable() || width <= 0 || height <= 0) return false;
  const double w = width;
  const double h = height;
  out.left = static_cast<int32_t>(w * note.marginLeft / note.width);
  out.top = static_cast<int32_t>(h * note.marginTop / note.height);
  // Subtracting a truncated margin keeps equal margins equal: 5 of 297 on 800 pixels is 13.47, so
  // left is 13 and right 787. Truncating the edge's own position would give 786.
  out.right = width - static_cast<int32_t>(w * note.marginRight / note.width);
  out.bottom = height - static_cast<int32_t>(h * note.marginBottom / note.height);
  return out.right > out.left && out.bottom > out.top;
}

bool turnOnPaper(int32_t horzRes, int32_t vertRes, const NoteGeometry& note) {
  if (!note.usable() || horzRes <= 0 || vertRes <= 0) return false;
  const double printable = static_cast<double>(vertRes) / horzRes;
  const double content = static_cast<double>(note.height - note.marginTop - note.marginBottom) /
                         (note.width - note.marginLeft - note.marginRight);
  // Both ratios are height over width, so a square (exactly 1) on either side never turns. Paper
  // of 2329 x 3358 gives 1.44 and content of 287 x 200 gives 0.70, so that page turns.
  return (printable > 1 && content < 1) || (printable < 1 && content > 1);
}

bool fitPage(const PixelRect& area, float pageWidth, float pageHeight, bool turn, PixelRect& out) {
  const int32_t width = area.width();
  const int32_t height = area.height();
  if (!positive(pageWidth) || !positive(pageHeight) || width <= 0 || height <= 0) return false;
  // The page's height over its width as it lies on the paper.
  const double pageRatio =
      turn ? static_cast<double>(pageWidth) / pageHeight : static_cast<double>(pageHeight) / pageWidth;
  const double areaRatio = static_cast<double>(height) / width;
  PixelRect fitted;
  // A page relatively taller than the area is limited by height, otherwise by width. For 210 x 297
  // in 3358 x 2329, 1.41 exceeds 0.69, so the width is 2329 / 1.41 = 1646 and the left edge (3358
  // - 1646) / 2 = 856. An odd spare pixel ends up on the right or at the bottom.
  if (pageRatio > areaRatio) {
    const int32_t drawn = static_cast<int32_t>(height / pageRatio);
    fitted = {area.left + (width - drawn) / 2, area.top, area.left + (width - drawn) / 2 + drawn, area.bottom};
  } else {
    const int32_t drawn = static_cast<int32_t>(pageRatio * width);
    fitted = {area.left, area.top + (height - drawn) / 2, area.right, area.top + (height - drawn) / 2 + drawn};
  }
  // Truncation can shrink a very thin page to zero pixels.
  if (fitted.width() <= 0 || fitted.height() <= 0) return false;
  out = fitted;
  return true;
}

quillora::Matrix23 pageToDrawn(float pageWidth, float pageHeight, int32_t drawnWidth, int32_t drawnHeight, bool turn) {
  quillora::Matrix23 m;
  // The target's height is passed before its width, but the page's width before its height.
  quillora::document::makePageMatrix(drawnHeight, drawnWidth, m, pageWidth, pageHeight, 0, 0, turn ? 90.0f : 0.0f);
  return m;
}

CString progressText(const CString& textTemplate, int32_t current, int32_t total) {
  CString text = textTemplate;
  text.Replace(CString(L"$TOTAL$"), decimal(total));
  // Widened before adding, so the largest int32_t cannot overflow.
  text.Replace(CString(L"$CURRENT$"), decimal(static_cast<int64_t>(current) + 1));
  return text;
}

CString exportedText(const CString& onePage, const CString& pages, const std::vector<CString>& names) {
  if (names.empty()) return CString();
  const CString& first = names.front();
  const CString& last = names.back();
  // The extra 1 skips the separator; a bare name has none to skip.
  const CString lastName = last.Mid(folderOf(last).GetLength() + (folderOf(last).IsEmpty() ? 0 : 1));
  const struct {
    const wchar_t* token;
    CString value;
  } fills[] = {{L"$FILE$", first},
               {L"$FIRST$", first},
               {L"$LAST$", lastName},
               {L"$COUNT$", decimal(static_cast<int64_t>(names.size()))},
               {L"$FOLDER$", folderOf(first)}};
  // One pass: a path that holds a token's text stays as it is.
  const CString& pattern = names.size() == 1 ? onePage : pages;
  CString text;
  for (int i = 0; i < pattern.GetLength();) {
    bool filled = false;
    for (const auto& fill : fills) {
      const CString token(fill.token);
      // Near the end Mid returns fewer characters than the token has, so a cut-off token is copied
      // as plain text.
      if (pattern.Mid(i, token.GetLength()) == token) {
        text += fill.value;
        i += token.GetLength();
        filled = true;
        break;
      }
    }
    if (!filled) text += pattern[i++];
  }
  return text;
}

}  // namespace dialogs
}  // namespace main
