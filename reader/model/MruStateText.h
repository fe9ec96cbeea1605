// The texts of the recent-files store's Item values: the eight view-state words as
// lower-case hex digits (words 0 and 1 always, then up to the last non-zero word), "|",
// and the file's path.
#pragma once

#include <array>
#include <cstdint>

#include "classlib/CString.h"

namespace reader::model {

using StateWords = std::array<uint32_t, 8>;
// Where getReaderFileState puts each word; null: not wanted.
using StateWordTargets = std::array<uint32_t*, 8>;

CString formatStateText(const StateWords& words);

// Reads the words of a state text into the targets; the words it does not hold keep
// what the targets had. False (no target touched) when the text holds no state: shorter
// than 16 digits, or words 0 and 1 not hex. A later word that is not 8 hex digits ends
// the words read.
bool parseStateText(const CString& text, const StateWordTargets& targets);

// Splits an Item value at its first "|": false when there is none or it comes first.
bool splitItemText(const CString& value, CString* state, CString* path);

}  // namespace reader::model
