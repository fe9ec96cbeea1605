// Reads a "Reader MRU" section whose Item values are arbitrary texts (the input's bytes
// in pairs, low byte first, one value per line) and whose Recent list names them all, as
// another program or a damaged profile might leave it. Every read must hold up, and
// recording a file must leave a store in which the file comes first, the list has at
// most 10 entries and every item is referred to.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "os/FuzzSupport.h"
#include "reader/model/ReaderMruStore.h"

using reader::model::GivenFilePaths;
using reader::model::ReaderMruStore;
using reader::model::StateWords;

namespace {

const wchar_t kSection[] = L"Reader MRU";

CString valueName(const wchar_t* family, int n) {
  CString name;
  name.Format(L"%s%d", family, n);
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<quillora::os::Utf16String> lines(1);
  for (size_t at = 0; at + 2 <= size && lines.size() <= 12; at += 2) {
    const auto unit = static_cast<quillora::os::Utf16Char>(data[at] | (data[at + 1] << 8));
    if (unit == u'\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(unit);
    }
  }
  MemoryProfileStore memory;
  CProfile profile(&memory);
  const int count = static_cast<int>(lines.size());
  for (int i = 0; i < count; ++i) {
    profile.WriteProfileString(kSection, valueName(L"Item", i + 1), CString(lines[static_cast<size_t>(i)]));
    profile.WriteProfileInt(kSection, valueName(L"Recent", i + 1), i + 1);
  }
  GivenFilePaths paths(CString(L"C:\\Temp\\"));
  ReaderMruStore store(profile, nullptr, paths);

  const int recent = store.getReaderRecentCount();
  check(recent == count);
  for (int i = 0; i < recent; ++i) {
    const CString path = store.getReaderRecentPath(i);
    uint32_t words[8] = {};
    const bool known = store.getReaderFileState(
        path, {&words[0], &words[1], &words[2], &words[3], &words[4], &words[5], &words[6], &words[7]});
    check(!known || !path.IsEmpty());
  }

  const CString file(L"C:\\Docs\\fuzz.pdf");
  const StateWords written = {1, 2, 3, 4, 5, 6, 7, 0xFFFFFFFF};
  store.addReaderRecent(file, written);
  check(store.getReaderRecentPath(0) == file);
  check(store.getReaderRecentCount() <= 10);
  StateWords back = {};
  check(
      store.getReaderFileState(file, {&back[0], &back[1], &back[2], &back[3], &back[4], &back[5], &back[6], &back[7]}));
  check(back == written);

  int items = 0;
  while (!profile.GetProfileString(kSection, valueName(L"Item", items + 1)).IsEmpty()) ++items;
  std::vector<bool> referred(static_cast<size_t>(items) + 1, false);
  for (int k = 1;; ++k) {
    const uint32_t v = profile.GetProfileInt(kSection, valueName(L"Recent", k), 0);
    if (v == 0) break;
    if (v <= static_cast<uint32_t>(items)) referred[v] = true;
  }
  for (int n = 1; n <= items; ++n) check(referred[static_cast<size_t>(n)]);
  return 0;
}
