// Reads a WM_COPYDATA record of arbitrary kind and bytes as the main window does. The
// input: a kind byte (its value modulo 7: the five kinds and two unknown), then the
// record's bytes, copied to a block of exactly their size so that a read past the
// declared size is caught. A record read must hold its layout within those bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "main/records/CopyDataRecord.h"
#include "os/FuzzSupport.h"

namespace {

// Where the first zero unit of the UTF-16 text at bytes lies, in units; -1 when none
// lies wholly inside size bytes.
long zeroUnit(const uint8_t* bytes, size_t size) {
  for (size_t at = 0; at + 2 <= size; at += 2) {
    if (bytes[at] == 0 && bytes[at + 1] == 0) return static_cast<long>(at / 2);
  }
  return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t kind = data[0] % 7;
  const size_t length = size - 1;
  std::unique_ptr<uint8_t[]> block(new uint8_t[length ? length : 1]);
  if (length) std::memcpy(block.get(), data + 1, length);
  main::CopyDataRecord record;
  const bool read = main::readCopyData(kind, length ? block.get() : nullptr, length, record);
  switch (kind) {
    case main::kCopyNoteDatabase:
    case main::kCopyBackground: {
      const long zero = length ? zeroUnit(block.get(), length) : -1;
      check(read == (zero >= 0));
      if (read) check(record.text.size() == static_cast<size_t>(zero));
      break;
    }
    case main::kCopyPen:
      check(read == (length >= 12));
      break;
    case main::kCopyRemoteNotes:
    case main::kCopyRemoteFile: {
      const long zero = length >= 4 ? zeroUnit(block.get() + 4, length - 4) : -1;
      check(read == (zero >= 0));
      if (read) check(record.text.size() == static_cast<size_t>(zero));
      break;
    }
    default:
      check(!read);
  }
  check(record.text.find(L'\0') == std::wstring::npos);
  if (!read) check(record.text.empty());
  // What the window then asks of a path.
  for (const wchar_t* extension : {L".pdf", L".png", L""}) main::hasExtension(record.text, extension);
  return 0;
}
