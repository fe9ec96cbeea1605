// Where the start page gets the first-page pictures of its bookmark tiles. One call per
// tile and size; the view keeps what it gets. The engine's source draws at once on the
// calling thread; a source that draws on a worker can take its place behind this call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace reader::startpage {

struct CoverPicture {
  enum class State {
    kPending,  // not drawn yet: ask again at the next paint
    kDrawn,
    kRefused,  // missing, unreadable, refused or too slow: shown as a crossed-out box
  } state = State::kPending;
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // top-down rows of 0x00RRGGBB
};

class CoverSource {
 public:
  virtual ~CoverSource() = default;
  // The first page of the file at path fitted into width x height, its aspect kept.
  virtual CoverPicture cover(const std::wstring& path, int32_t width, int32_t height) = 0;
};

}  // namespace reader::startpage
