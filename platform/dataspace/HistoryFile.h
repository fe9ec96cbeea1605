// history.bin, the disk store's list of versions: the History record (head 0x0020,
// index, n, the n ids) followed by a zero word, the open page's index (32-bit), the last
// id (64-bit) and four floats written as 0.0 and never read: 36 + 8 n bytes.
#pragma once

#include <cstdint>

#include "platform/Bytes.h"
#include "platform/dataspace/HistoryState.h"

namespace quillora {
namespace dataspace {

struct HistoryFile {
  // Bytes after the History record.
  static constexpr int32_t kTrailerSize = 30;

  // Empty (traced) when the ids do not fit a History record.
  static Bytes write(const HistoryState& state);
  // False (traced as broken, with its size and what was wrong) when the bytes are not a
  // history file: too short for the fields they name, another head, a count below 0 or
  // a word after the ids that is not 0. The index, page index and last id are taken as
  // read; the caller judges them.
  static bool read(const Bytes& file, HistoryState& out);
};

}  // namespace dataspace
}  // namespace quillora
