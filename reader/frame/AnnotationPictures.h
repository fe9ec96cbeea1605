// The pictures of the annotated save: each annotated note page drawn on a transparent
// picture and coded as PNG by GDI+. The save stamps the bytes made here, so another
// reader process writing the shared picture folder at the same moment cannot change what
// this one saves; the folder gets its copy for its own sake. UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bytes.h"

namespace reader {

class CReaderPageView;

struct AnnotationPicture {
  int32_t page = 0;  // from 0
  quillora::Bytes png;
};

// The user's application-data folder + "\Quillora3\readaer_temp\" (made with its
// parents); empty when there is none.
std::wstring annotationPictureFolder();

// The PNG of every note page holding objects, in page order. Each is also written to the
// picture folder as "<page>.png" (whole or not at all: through a file of this process
// then a replace); a page without objects has its file deleted. A picture that cannot be
// made leaves its page out, with an error trace.
std::vector<AnnotationPicture> writeAnnotationPngs(CReaderPageView& view);

}  // namespace reader
