// Restores notes from an archive of arbitrary bytes over a workspace of notes. Whatever
// the archive holds, the restore must not crash or read out of bounds, must keep its
// progress within 0..100, must leave doc_edit with its old notes when it fails and with
// notes when it succeeds, must leave nothing of the archive behind when it fails, and
// must make nothing in the workspace but its own folders.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "os/FuzzSupport.h"
#include "platform/zip/ExtractNoteDatabase.h"

namespace {

using quillora::os::testsupport::MemoryFileSystem;
using quillora::os::testsupport::ascii;
using quillora::os::testsupport::u16;

const std::vector<std::string> kNotes = {"1.document.bin", "2.page.bin", "history.bin"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillora;
  MemoryFileSystem files;
  os::testsupport::putFuzzInput(files, {"W", "W\\doc_edit", "W\\doc_brief"}, "W\\in.quillora3", data, size);
  for (size_t i = 0; i < kNotes.size(); ++i) files.put("W\\doc_edit\\" + kNotes[i], {static_cast<uint8_t>(i)});
  files.put("W\\doc_brief\\2.briefpage.bin", {9});

  std::atomic<int32_t> progress{0};
  const int32_t code = zip::extractNoteDatabase(files, &progress, CString(u16("W\\in.quillora3")), CString(u16("W")));
  check(progress.load() >= 0 && progress.load() <= 100);
  const std::vector<std::string> notes = files.filesIn("W\\doc_edit");
  if (code != zip::kExtracted) {
    check(notes == kNotes);
    for (size_t i = 0; i < kNotes.size(); ++i) {
      check(files.content("W\\doc_edit\\" + kNotes[i]) == std::vector<uint8_t>{static_cast<uint8_t>(i)});
    }
    check(files.filesIn("W\\doc_brief") == std::vector<std::string>{"2.briefpage.bin"});
    check(!files.has("W\\extract"));  // what was unpacked goes
  } else {
    int records = 0;
    for (const std::string& name : notes) {
      records += name.find(".document.bin") != std::string::npos || name.find(".page.bin") != std::string::npos;
    }
    check(records >= 2);
    check(files.filesIn("W\\doc_brief").empty());
  }
  // Nothing lands beside the workspace's own folders.
  static const std::set<std::string> kOwn = {"in.quillora3", "doc_edit", "doc_brief", "extract", "doc_held"};
  std::vector<os::FolderEntry> entries;
  check(files.list(u16("W"), entries) == 0);
  for (const os::FolderEntry& entry : entries) check(kOwn.count(ascii(entry.name)) == 1);
  return 0;
}
