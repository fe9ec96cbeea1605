// Reads a byte block out of a profile text of arbitrary UTF-16 units (the input's bytes
// in pairs, low byte first), as the board reads its byte-block values. A text is taken
// only whole: an even number of hex digits gives its bytes, which written back give the
// same text in upper case and read back the same bytes; anything else gives nothing.
#include <cstddef>
#include <cstdint>

#include "classlib/CProfile.h"
#include "classlib/MemoryProfileStore.h"
#include "os/FuzzSupport.h"

namespace {

bool isHexDigit(quillora::os::Utf16Char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool sameBytes(const CByteArray& a, const CByteArray& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (int i = 0; i < a.GetSize(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::os::Utf16String units;
  for (size_t at = 0; at + 2 <= size; at += 2) {
    units.push_back(static_cast<quillora::os::Utf16Char>(data[at] | (data[at + 1] << 8)));
  }
  const CString section(L"Quillora"), key(L"Block"), again(L"Again");
  MemoryProfileStore store;
  CProfile profile(&store);
  profile.WriteProfileString(section, key, CString(units));

  CByteArray bytes;
  bytes.Add(0x5A);  // whatever the block held before is replaced
  const BOOL read = profile.GetProfileBinary(section, key, bytes);
  bool hex = units.size() % 2 == 0;
  for (const quillora::os::Utf16Char c : units) hex = hex && isHexDigit(c);
  check((read != FALSE) == hex);
  if (!read) {
    check(bytes.IsEmpty());
    return 0;
  }
  check(static_cast<size_t>(bytes.GetSize()) == units.size() / 2);
  CString upper(units);
  upper.MakeUpper();
  check(CProfile::bytesToHex(bytes.GetData(), static_cast<UINT>(bytes.GetSize())) == upper);

  check(profile.WriteProfileBinary(section, again, bytes.GetData(), static_cast<UINT>(bytes.GetSize())));
  CByteArray back;
  check(profile.GetProfileBinary(section, again, back));
  check(sameBytes(back, bytes));
  return 0;
}
