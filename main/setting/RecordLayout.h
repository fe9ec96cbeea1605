// The Record page's rows from b (see PageLayout.h): the codec choice, the hardware box
// or the compressor row in its place, quality, output size with its two edits, sound and
// the level meter.
#pragma once

#include <cstdint>

#include "main/setting/PageLayout.h"

namespace main::setting {

struct RecordPageLayout {
  PageRect internalCodec;   // 2138
  PageRect externalCodec;   // 2139
  PageRect hardware;        // 2037
  PageRect codecLabel;      // 2043
  PageRect codecList;       // 2035
  PageRect codecSettings;   // 2137
  PageRect qualityLabel;    // 2040
  PageRect quality;         // 2031
  PageRect sizeLabel;       // 2041
  PageRect size;            // 2032
  PageRect width;           // 2039
  PageRect times;           // 2140
  PageRect height;          // 2038
  PageRect soundLabel;      // 2042
  PageRect sound;           // 2034
  PageRect meter;           // 2144
  int32_t pageHeight = 0;
};
RecordPageLayout recordPageLayout(int32_t b, int32_t clientWidth);

}  // namespace main::setting
