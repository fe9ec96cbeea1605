// The attributes every video type of the MP4 writer carries, on both roads.
#pragma once

#include <windows.h>
#include <mfobjects.h>

namespace quillora::record {

void setVideoAttributes(IMFMediaType* type, UINT32 w, UINT32 h, UINT32 bitRate, bool compressed);

}  // namespace quillora::record
