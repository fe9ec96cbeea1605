/*
 * Fills a media type with one fixed set of progressive, 30 frames per second, square-pixel
 * attributes, where the caller varies the frame size, bit rate and compressed flag.
 */
#include "record/screen/VideoTypeAttributes.h"

#include <mfapi.h>

namespace quillora::record {

void setVideoAttributes(IMFMediaType* type, UINT32 w, UINT32 h, UINT32 bitRate, bool compressed) {
  type->SetUINT32(MF_MT_COMPRESSED, compressed ? 1 : 0);
  type->SetUINT32(MF_MT_AVG_BITRATE, bitRate);
  type->SetUINT32(MF_MT_INTERLACE_MODE, MFVideoInterlace_Progressive);
  type->SetUINT32(MF_MT_ALL_SAMPLES_INDEPENDENT, 1);
  type->SetUINT32(MF_MT_FIXED_SIZE_SAMPLES, 1);
  // Four bytes a pixel, whether compressed or not: 1920 x 1080 gives 8294400.
  type->SetUINT32(MF_MT_SAMPLE_SIZE, w * h * 4);
  type->SetUINT32(MF_MT_MPEG2_PROFILE, 77);
  MFSetAttributeSize(type, MF_MT_FRAME_SIZE, w, h);
  MFSetAttributeRatio(type, MF_MT_FRAME_RATE, 30, 1);
  MFSetAttributeRatio(type, MF_MT_PIXEL_ASPECT_RATIO, 1, 1);
}

}  // namespace quillora::record
