// What the buttons' labels, option lists and menus ask of the language pack: a text by
// (section, key) and the reading order. Without one (native builds, most tests) the
// buttons show their English texts left to right. UI thread of the bar.
#pragma once

#include "os/Utf16.h"

namespace quillora {
namespace view {
namespace controlbar {

class BarTexts {
 public:
  virtual ~BarTexts() = default;

  // The pack's text of (section, key), with the packs' own fallbacks (the English pack,
  // then the key's text after its first "]", then the key).
  virtual os::Utf16String text(const char* section, const char* key) = 0;
  // The pack reads right to left ("RightToLeftReadingOrder" is "true").
  virtual bool rightToLeft() = 0;
};

class ControlBar;

// The bar's text of (section, key), or english when the bar has no language pack.
os::Utf16String barText(ControlBar* bar, const char* section, const char* key, const char* english);
// The pack's reading order, read now: the user may change the language while a bar shows.
bool barRightToLeft(ControlBar* bar);

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
