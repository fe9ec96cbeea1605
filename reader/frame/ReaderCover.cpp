/*
 * Builds cover requests that carry a lower-cased file path beside size, emphasis and key, and
 * tells whether another path names the same file by lower-casing that one too.
 */
#include "reader/frame/ReaderCover.h"

#include <vector>

namespace reader {

CString lowerCasePath(const wchar_t* path) {
  std::vector<wchar_t> text(path ? path : L"", path ? path + wcslen(path) + 1 : nullptr);
  if (text.empty()) text.push_back(0);
  // The length passed leaves out the terminating zero; an empty path has nothing to convert.
  if (text.size() > 1) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size() - 1));
  return CString(text.data());
}

CReaderFrame::wDCThumbnail::wDCThumbnail(int32_t width, int32_t height, int32_t emphasis, int32_t key)
    : wDC(width, height, -1.0f, 0, 0, 1.0f, 0, emphasis, key) {}

CReaderFrame::wDCThumbnail::~wDCThumbnail() = default;

quillora::Ptr<CReaderFrame::wDCThumbnail> CReaderFrame::wDCThumbnail::createCover(int32_t width, int32_t height,
                                                                                 const wchar_t* path,
                                                                                 int32_t emphasis, int32_t key) {
  quillora::Ptr<wDCThumbnail> cover(new wDCThumbnail(width, height, emphasis, key));
  // isSameFile lower-cases only its argument, so a path stored here with capitals would not match.
  cover->path = lowerCasePath(path);
  return cover;
}

bool CReaderFrame::wDCThumbnail::isSameFile(const wchar_t* other) const {
  return lowerCasePath(other) == path;
}

}  // namespace reader
