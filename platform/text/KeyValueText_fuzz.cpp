// Feeds arbitrary bytes to KeyValueText::parse and walks what it built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "classlib/CMemFile.h"
#include "platform/text/KeyValueText.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quillora::KeyValueText;
  CMemFile file(data, static_cast<UINT>(size));
  KeyValueText text;
  if (!text.parse(&file)) return 0;
  const KeyValueText::Section* s = &text;
  do {
    for (int i = 0; i < s->getCount(); ++i) {
      const CString key = s->getKey(i);
      check(!key.IsEmpty());  // entries come from trimmed, non-empty lines
      check(s->findKey(key) <= i);
      const int next = s->findNextKey(key, i);
      check(next == -1 || next > i);
      check(s->getValue(i).GetLength() < static_cast<int>(KeyValueText::kMaxLineBytes));
    }
    check(s == &text || text.findSection(s->getName()) != nullptr);
    s = s->getNext();
  } while (s != &text);
  // A second text adds to the first.
  file.SeekToBegin();
  check(text.parse(&file) == 1);
  return 0;
}
