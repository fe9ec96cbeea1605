/*
 * Asks the bar for its texts on each call and falls back to the given English text, read left to
 * right, when the bar or its texts are null.
 */
#include "platform/view/controlbar/BarTexts.h"

#include "platform/view/controlbar/ControlBar.h"

namespace quillora {
namespace view {
namespace controlbar {

os::Utf16String barText(ControlBar* bar, const char* section, const char* key, const char* english) {
  BarTexts* texts = bar ? bar->texts() : nullptr;
  return texts ? texts->text(section, key) : os::utf8ToUtf16(english);
}

bool barRightToLeft(ControlBar* bar) {
  BarTexts* texts = bar ? bar->texts() : nullptr;
  return texts && texts->rightToLeft();
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
