// What a store's history file records: the versions' ids, the current one, the open page
// and the highest id handed out.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"

namespace quillora {
namespace dataspace {

struct HistoryState {
  CArray<int64_t> ids;    // oldest first
  int32_t index = 0;      // the current version within ids
  int32_t pageIndex = 0;  // the open page within the current version
  int64_t lastId = 0;
};

}  // namespace dataspace
}  // namespace quillora
