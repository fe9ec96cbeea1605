// A cover request: the first page of a PDF file drawn into a box, for the recent-files
// list and the thumbnails of other documents. Its page is -1.0; the file is kept
// lower-cased, so that one file is one cover whatever case its path is written in.
#pragma once

#include <cstdint>

#include "classlib/CString.h"
#include "platform_windows/gdi/wDC.h"
#include "reader/frame/CReaderFrame.h"

namespace reader {

class CReaderFrame::wDCThumbnail : public platform_windows::wDC {
 public:
  // Page -1.0, zoom 1.0, no offsets, no rotation.
  static quillora::Ptr<wDCThumbnail> createCover(int32_t width, int32_t height, const wchar_t* path, int32_t emphasis,
                                                 int32_t key);
  ~wDCThumbnail() override;

  // Whether path names the cover's file, ignoring case.
  virtual bool isSameFile(const wchar_t* path) const;
  bool matchesSource(const wchar_t* source) const override { return isSameFile(source); }

  CString path;

 private:
  wDCThumbnail(int32_t width, int32_t height, int32_t emphasis, int32_t key);
};

// path lower-cased by the system's rules.
CString lowerCasePath(const wchar_t* path);

}  // namespace reader
