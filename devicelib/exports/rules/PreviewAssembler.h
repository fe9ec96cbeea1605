#pragma once
// The preview picture put together from the sensor's picture rows: 8-bit grey rows
// become 32-bit pixels g * 0x010101 in a bottom-up bitmap, and the picture is whole when
// every row has come.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devicelib/client/rules/PreviewRows.h"

namespace qm8_hid_library {

// Where the pixels live: the library's DIB section, or plain memory in tests.
class IPreviewPixels {
 public:
  virtual ~IPreviewPixels() = default;
  // A zeroed bottom-up 32-bit picture; false when it cannot be made.
  virtual bool Create(int32_t width, int32_t height) = 0;
  virtual uint32_t* Bits() = 0;
};

class VectorPreviewPixels : public IPreviewPixels {
 public:
  bool Create(int32_t width, int32_t height) override;
  uint32_t* Bits() override { return pixels_.empty() ? nullptr : pixels_.data(); }

 private:
  std::vector<uint32_t> pixels_;
};

class PreviewAssembler {
 public:
  explicit PreviewAssembler(IPreviewPixels& pixels) : pixels_(pixels) {}

  enum Result { kTaken, kComplete, kIgnored, kTooLarge };
  // One row: `rowPosition` counts from the middle row. kComplete when it was the last
  // missing row; the picture is then Pixels() until the next row.
  Result AddRow(uint16_t height, int16_t rowPosition, const uint8_t* grey, uint16_t width);
  // Forgets which rows have come (another camera was chosen).
  void DropRows();

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const uint32_t* Pixels() { return pixels_.Bits(); }

 private:
  IPreviewPixels& pixels_;  // not owned
  int32_t width_ = 0;
  int32_t height_ = 0;
  PreviewRows rows_;
};

}  // namespace qm8_hid_library
