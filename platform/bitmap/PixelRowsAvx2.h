// The AVX2 kernels of PixelKernels.h, built in PixelRowsAvx2.cpp for that instruction set.
// REQUIRES a processor with AVX2: PixelRows.cpp calls them only after asking.
#pragma once

#include <cstdint>

namespace quillora {
namespace bitmap {
namespace avx2 {

int sourceOverGroups(uint32_t* destination, const uint32_t* source, int count);
int sourceOverOpaqueGroups(uint32_t* destination, const uint32_t* source, int count);
int premultiplyGroups(uint32_t* to, const uint32_t* from, int count);
int overColourGroups(uint32_t* to, const uint32_t* from, int count, uint32_t colour);
int overBackgroundGroups(uint32_t* to, const uint32_t* from, const uint32_t* background, int count);
// REQUIRES to aligned to 32 bytes.
int overBackgroundStreamedGroups(uint32_t* to, const uint32_t* from, const uint32_t* background, int count);
// Whole lines of 16 pixels with the record of the held ones; the streamed one REQUIRES to
// aligned to 32 bytes.
int overBackgroundHeldLines(uint32_t* to, const uint32_t* from, const uint32_t* background, int lines, uint8_t* held);
int overBackgroundHeldStreamedLines(uint32_t* to, const uint32_t* from, const uint32_t* background, int lines,
                                    uint8_t* held);

}  // namespace avx2
}  // namespace bitmap
}  // namespace quillora
