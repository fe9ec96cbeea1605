// Language packs and fonts for the bar button tests: a pack whose texts and reading order
// the test sets, fonts that note each text drawn with its reading order, and pictures of
// one solid colour, so that a test reads what an entry shows (its text, its colour, a
// grey or a coloured icon) from the pixels without comparing pictures. Test code only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "os/Utf16.h"
#include "platform/bitmap/DisplayTarget.h"
#include "platform/canvas/CanvasFont.h"
#include "platform/view/controlbar/BarPictures.h"
#include "platform/view/controlbar/BarTexts.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace testsupport {

// Texts by "section/key"; a key it lacks gives its part after the first "]", else the key,
// as the real packs do.
class PackTexts : public BarTexts {
 public:
  std::map<std::string, std::string> texts;
  bool rtl = false;

  os::Utf16String text(const char* section, const char* key) override {
    const auto found = texts.find(std::string(section) + "/" + key);
    if (found != texts.end()) return os::utf8ToUtf16(found->second);
    const std::string k(key);
    const size_t close = k.find(']');
    return os::utf8ToUtf16(close != std::string::npos && close > 0 ? k.substr(close + 1) : k);
  }
  bool rightToLeft() override { return rtl; }
};

struct DrawnText {
  std::string text;
  bool rtl;
  bool operator==(const DrawnText& other) const { return text == other.text && rtl == other.rtl; }
};

// Each character a cell kAdvance wide and the font's height high, fully covered.
class RecordingFonts : public CanvasFontFactory {
 public:
  static constexpr int32_t kAdvance = 6;
  std::vector<DrawnText> drawn;

  std::unique_ptr<CanvasFont> createFont(int32_t height, int32_t, int32_t) override {
    return std::make_unique<Font>(height, &drawn);
  }

 private:
  class Font : public CanvasFont {
   public:
    Font(int32_t height, std::vector<DrawnText>* drawn) : height_(height), drawn_(drawn) {}
    bool measure(const os::Utf16Char*, int32_t length, TextExtent& extent) override {
      extent = {length * kAdvance, height_};
      return true;
    }
    const bitmap::DisplayTarget* drawMask(const os::Utf16Char* text, int32_t length, int32_t width, int32_t height,
                                          int32_t, int32_t, bool, bool rtl) override {
      drawn_->push_back({os::utf16ToUtf8(os::Utf16View(text, static_cast<size_t>(length))), rtl});
      pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
      mask_ = {reinterpret_cast<uint8_t*>(pixels_.data()), width, height, width * 4, 32, false};
      return &mask_;
    }

   private:
    int32_t height_;
    std::vector<DrawnText>* drawn_;
    std::vector<uint32_t> pixels_;
    bitmap::DisplayTarget mask_{};
  };
};

// Every picture a square of one opaque colour.
class SolidBarPictures : public BarPictures {
 public:
  explicit SolidBarPictures(uint32_t argb) : argb_(argb) {}
  bool pictureSize(int32_t, int32_t* width, int32_t* height) override {
    *width = 64;
    *height = 64;
    return true;
  }
  Ptr<bitmap::wBitmap32> render(int32_t, int32_t width, int32_t height) override {
    if (width <= 0 || height <= 0) return nullptr;
    Ptr<bitmap::wBitmap32> picture = bitmap::wBitmap32::create(width, height);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) picture->row(y)[x] = argb_;
    }
    return picture;
  }

 private:
  uint32_t argb_;
};

}  // namespace testsupport
}  // namespace controlbar
}  // namespace view
}  // namespace quillora
