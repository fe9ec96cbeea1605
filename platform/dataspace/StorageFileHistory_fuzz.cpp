// Opens a disk store on a workspace of three versions whose history.bin is the input.
// Whatever history.bin holds, the store must not crash or read out of bounds, must lose
// no file that a version it answers with names (the record files no version names go once
// a history loaded whole), and must answer with a sound history and the versions that
// loaded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "os/FuzzSupport.h"
#include "platform/ByteOrder.h"
#include "platform/dataspace/StorageFileTestSupport.h"

namespace {

using namespace quillora;
using namespace quillora::dataspace;
using namespace quillora::dataspace::testsupport;
using quillora::os::testsupport::MemoryFileSystem;

// Versions 1 [2], 5 [4: 3], 8 [7: 3 6], 10 [7 9] at 1.
const MemoryFileSystem& workspace() {
  static const MemoryFileSystem files = [] {
    MemoryFileSystem made;
    made.putFolder("W");
    made.putFolder("D");
    DiskWorkspace disk(made);
    Ptr<StorageFile> store = disk.open();
    disk.commit(*store, {3}, 4, {3}, 5, {4});
    disk.commit(*store, {6}, 7, {3, 6}, 8, {7});
    disk.commit(*store, {}, 9, {}, 10, {7, 9}, 1);
    return made;
  }();
  return files;
}

// The ids each version of workspace() names: itself, its pages and their objects.
std::set<int64_t> namedBy(int64_t version) {
  switch (version) {
    case 1: return {1, 2};
    case 5: return {5, 4, 3};
    case 8: return {8, 7, 3, 6};
    case 10: return {10, 7, 9, 3, 6};
    default: return {};
  }
}

// The id that opens a record file's name ("42.page.bin"); -1 for any other name.
int64_t idOfName(const std::string& name) {
  int64_t id = 0;
  size_t i = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i < 18; ++i) id = id * 10 + (name[i] - '0');
  return i > 0 && i < name.size() && name[i] == '.' ? id : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryFileSystem files = workspace().clone();
  files.put("W\\doc_edit\\history.bin", std::vector<uint8_t>(data, data + size));
  const MemoryFileSystem original = files.clone();
  DiskWorkspace disk(files);
  Ptr<StorageFile> store = disk.open();
  const std::vector<std::string> lost = lostFiles(original, files);

  const std::vector<ByteVector> replies = disk.sendForBytes(*store, command(0xF1F));
  check(replies.size() == 3 && kindOf(replies[1]) == 0x002 && kindOf(replies[2]) == 0x00B);
  const ByteVector& history = replies[1];
  const int16_t index = static_cast<int16_t>(getUInt16BE(history.data(), 2));
  const int16_t n = static_cast<int16_t>(getUInt16BE(history.data(), 4));
  check(n >= 1 && n <= 4 && index >= 0 && index < n && history.size() == 6u + 8u * n);
  check(idOf(replies[2]) == getInt64BE(history.data(), 6 + 8 * index));
  // Files go only after the input's history loaded (no fresh start), and only those that
  // no version it answers with names.
  std::set<int64_t> named;
  bool fromTheInput = true;
  for (int i = 0; i < n; ++i) {
    const std::set<int64_t> ids = namedBy(getInt64BE(history.data(), 6 + 8 * i));
    fromTheInput = fromTheInput && !ids.empty();
    named.insert(ids.begin(), ids.end());
  }
  check(lost.empty() || fromTheInput);
  for (const std::string& name : lost) {
    const int64_t id = idOfName(name);
    check(id >= 0 && named.count(id) == 0);
  }
  // Every version listed opens with its pages.
  for (int i = 0; i < n; ++i) {
    const std::vector<ByteVector> version = disk.sendForBytes(*store, commandWithId(0xF20, getInt64BE(history.data(), 6 + 8 * i)));
    check(version.size() == 1 && kindOf(version[0]) == 0x00B);
    const int pages = getInt32BE(version[0].data(), 36);
    for (int p = 0; p < pages; ++p) {
      const std::vector<ByteVector> page = disk.sendForBytes(*store, commandWithInt(0xF22, p));
      check(page.size() == 1 && kindOf(page[0]) == 0x00C);
    }
  }
  return 0;
}
