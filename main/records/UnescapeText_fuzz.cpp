// Unescapes texts of arbitrary UTF-16 units (the input's bytes in pairs, low byte
// first), as the language packs and the host hand them over. The result holds no zero
// unit the text did not, never grows past the text, and a text without a backslash or surrounding
// quotes comes back as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "classlib/CString.h"
#include "main/records/UnescapeText.h"
#include "os/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::os::Utf16String units;
  for (size_t at = 0; at + 2 <= size; at += 2) {
    units.push_back(static_cast<quillora::os::Utf16Char>(data[at] | (data[at + 1] << 8)));
  }
  const CString text(units);
  const CString out = main::unescapeText(text);
  check(out.GetLength() <= text.GetLength());
  bool plain = true;
  for (int i = 0; i < text.GetLength(); ++i) plain = plain && text[i] != '\\' && text[i] != '"';
  if (units.find(static_cast<quillora::os::Utf16Char>(0)) == quillora::os::Utf16String::npos) {
    for (int i = 0; i < out.GetLength(); ++i) check(out[i] != 0);
  }
  if (plain) check(out == text);
  return 0;
}
