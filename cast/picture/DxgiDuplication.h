// One display's picture through DXGI desktop duplication: the GPU's copy of the
// desktop, far cheaper than GDI on Windows 8 and later. Wine 8 answers its duplication
// call with E_NOTIMPL, so there open() fails and GDI takes over.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "cast/tiles/PictureSource.h"

namespace quillora::cast::picture {

class DxgiDuplication : public tiles::PictureSource {
 public:
  // The duplication of the output whose desktop is exactly area, or null; failure: the
  // HRESULT of the step that failed (E_FAIL when no output has that area).
  static std::unique_ptr<DxgiDuplication> open(const RECT& area, HRESULT* failure = nullptr);
  ~DxgiDuplication() override;
  DxgiDuplication(const DxgiDuplication&) = delete;
  DxgiDuplication& operator=(const DxgiDuplication&) = delete;

  // With no new desktop frame yet, the last one again.
  bool capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) override;

 private:
  struct Parts;
  explicit DxgiDuplication(std::unique_ptr<Parts> parts);
  bool copyFrame();

  std::unique_ptr<Parts> parts_;
  std::vector<uint32_t> last_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace quillora::cast::picture
