// The pictures of the annotated save: each annotated note page drawn on a transparent
// picture, coded as PNG for the picture folder and as the deflated planes the engine
// stamps (PictureCoding.h; zlib's fastest level, where GDI+'s PNG encoder took most of
// the save's time). The save stamps the planes made here, so another reader process
// writing the shared picture folder at the same moment cannot change what this one
// saves; the folder gets its PNG for its own sake. UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/model/PictureCoding.h"

namespace reader {

class CReaderPageView;

struct AnnotationPicture {
  int32_t page = 0;  // from 0
  int32_t width = 0;
  int32_t height = 0;
  model::CodedPicture coded;
};

// The user's application-data folder + "\Quillora3\readaer_temp\" (made with its
// parents); empty when there is none.
std::wstring annotationPictureFolder();

// The picture of every note page holding objects, in page order. Each is also written to the
// picture folder as "<page>.png" (whole or not at all: through a file of this process
// then a replace); a page without objects has its file deleted. A picture that cannot be
// made leaves its page out, with an error trace.
std::vector<AnnotationPicture> writeAnnotationPngs(CReaderPageView& view);

}  // namespace reader
