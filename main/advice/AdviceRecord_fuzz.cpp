// Feeds arbitrary bytes to the advice record reader as any process may send them, then
// the text to the notice's link and line readers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "main/advice/AdviceRecord.h"
#include "main/advice/NoticeText.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  main::AdviceRecord record;
  const char* reason = nullptr;
  if (!main::readAdviceRecord(data, size, record, reason)) {
    check(reason != nullptr);
    return 0;
  }
  // The text and its zero lie inside the declared bytes.
  check(size >= 18 && (size - 18) / 2 >= record.text.size());
  std::u16string text = record.text;
  std::u16string link;
  main::takeLink(text, link);
  check(text.size() <= record.text.size() && link.size() <= record.text.size());
  size_t units = 0;
  for (const std::u16string& line : main::splitLines(text)) units += line.size();
  check(units <= text.size());
  main::linkAction(link);
  return 0;
}
