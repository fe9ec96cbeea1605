// The bars' texts on Windows: the process's language pack (GetText) and its reading order.
#pragma once

#include "platform/view/controlbar/BarTexts.h"

namespace platform_windows {

class LanguagePackBarTexts : public quillora::view::controlbar::BarTexts {
 public:
  quillora::os::Utf16String text(const char* section, const char* key) override;
  bool rightToLeft() override;
};

}  // namespace platform_windows
