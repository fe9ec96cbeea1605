// The look the note-background grid takes at a file before any decoder sees it: only the
// kinds its add dialog offers (PNG, JPEG, BMP), and only pictures within the note's
// picture limits (classlib/PngHeader.h). A folder the user fills by hand may hold
// anything, and a small forged header must not make the decoder allocate gigabytes.
// Portable, any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace main {
namespace noteinfor {

enum class PictureCheck {
  kOk,          // size holds the picture's size
  kNotPicture,  // not one of the kinds, damaged, empty, or its size not found in the bytes
  kTooLarge     // a sound header of a picture beyond the limits
};

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The bytes a reader should give: a JPEG's frame header may follow its metadata blocks.
constexpr size_t kPictureHeaderBytes = 1024 * 1024;

// Reads the header of the picture that starts at data (size bytes of the file's start).
PictureCheck checkPictureHeader(const uint8_t* data, size_t size, PictureSize& out);

}  // namespace noteinfor
}  // namespace main
