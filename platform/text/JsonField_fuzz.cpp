// Feeds arbitrary JSON-ish text to JsonField. Input: one byte n, then n bytes of member
// name (up to 31, cut at a NUL), then the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text/JsonField.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The span lies inside [text, text + length).
void checkInside(const quillora::JsonField& field, const char* text, int length) {
  if (!field.text) return;
  check(field.text >= text && field.length >= 0 && field.length <= length - (field.text - text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quillora::JsonField;
  if (size < 1) return 0;
  const size_t nameLength = data[0] % 32;
  if (size < 1 + nameLength) return 0;
  const std::string name(reinterpret_cast<const char*>(data + 1), nameLength);
  const char* text = reinterpret_cast<const char*>(data + 1 + nameLength);
  const int length = static_cast<int>(size - 1 - nameLength);

  JsonField field;
  const bool found = JsonField::find(field, text, length, name.c_str());
  check(found == (field.text != nullptr));
  checkInside(field, text, length);
  if (found) {
    (void)field.toString();
    JsonField inner;
    JsonField::find(inner, field.text, field.length, name.c_str());
    checkInside(inner, field.text, field.length);
    (void)inner.toString();
  }
  JsonField whole;
  whole.text = text;
  whole.length = length;
  (void)whole.toString();
  return 0;
}
