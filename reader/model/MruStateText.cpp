/*
 * Converts the state words of a recent-files item to and from hex text, 8 digits a word, and
 * splits an item into its state and path.
 */
#include "reader/model/MruStateText.h"

namespace reader::model {

namespace {

int hexDigit(CString::XCHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The word of the 8 digits at `at`, read as two 16-bit halves as the format was always
// read; false when one is not a hex digit.
bool readWord(const CString& text, int at, uint32_t* word) {
  uint32_t value = 0;
  for (int i = 0; i < 8; ++i) {
    const int digit = hexDigit(text[at + i]);
    if (digit < 0) return false;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  *word = value;
  return true;
}

}  // namespace

CString formatStateText(const StateWords& words) {
  // Trailing zero words after the second are left out: 1, 0, 16, 0 becomes
  // 000000010000000000000010.
  size_t count = words.size();
  while (count > 2 && words[count - 1] == 0) --count;
  CString text;
  for (size_t k = 0; k < count; ++k) text.AppendFormat(L"%08x", static_cast<unsigned>(words[k]));
  return text;
}

bool parseStateText(const CString& text, const StateWordTargets& targets) {
  uint32_t first = 0;
  uint32_t second = 0;
  // Both required words are read before either is stored, so a refused text leaves the targets
  // untouched.
  if (text.GetLength() < 16 || !readWord(text, 0, &first) || !readWord(text, 8, &second)) return false;
  if (targets[0]) *targets[0] = first;
  if (targets[1]) *targets[1] = second;
  for (int k = 2; k < 8 && text.GetLength() >= 8 * (k + 1); ++k) {
    uint32_t word = 0;
    // A bad digit here ends the reading but keeps the words so far. Targets of words not read hold
    // their old values, so a caller must preset them.
    if (!readWord(text, 8 * k, &word)) break;
    if (targets[static_cast<size_t>(k)]) *targets[static_cast<size_t>(k)] = word;
  }
  return true;
}

bool splitItemText(const CString& value, CString* state, CString* path) {
  const int bar = value.Find(u'|');
  // Find gives -1 for no bar and 0 for an empty state; both are refused.
  if (bar < 1) return false;
  if (state) *state = value.Left(bar);
  if (path) *path = value.Mid(bar + 1);
  return true;
}

}  // namespace reader::model
