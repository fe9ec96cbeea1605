// The picture a cast client sends: its chosen displays side by side, left to right in
// the order given, in one frame (the channel carries one picture per client). Each
// display is read by desktop duplication where the system has it, else by GDI.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "cast/tiles/PictureSource.h"

namespace quillora::cast::picture {

class ChosenScreens : public tiles::PictureSource {
 public:
  enum class Way { kDuplication, kGdi };

  // areas: the displays' rectangles in virtual-screen coordinates. A display that would
  // take the frame beyond the format's largest side is left out (traced).
  explicit ChosenScreens(const std::vector<RECT>& areas, bool tryDuplication = true);

  bool capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override;

  // How each display kept is read.
  const std::vector<Way>& ways() const { return ways_; }

 private:
  struct Screen {
    std::unique_ptr<tiles::PictureSource> source;
    int32_t x = 0;  // its place in the frame
  };
  std::vector<Screen> screens_;
  std::vector<Way> ways_;
};

}  // namespace quillora::cast::picture
