// Extracts the installer out of an archive whose bytes are the input, from and into a
// memory file system. Whatever the archive holds, nothing is read out of bounds; an
// answer names one installer with a plain name, written in the download folder and
// nothing else there; a refusal leaves that folder empty; the archive stays as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "os/FuzzSupport.h"
#include "platform/update/InstallerArchive.h"
#include "platform/update/UpdateNames.h"

namespace {

using quillora::os::testsupport::MemoryFileSystem;
using quillora::os::testsupport::u16;

bool endsWith(const std::string& text, const char* end) {
  const std::string e(end);
  return text.size() > e.size() && text.compare(text.size() - e.size(), e.size(), e) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> archive(data, data + size);
  MemoryFileSystem files;
  quillora::os::testsupport::putFuzzInput(files, {"A", "D"}, "A\\Quillora3_3.1.2.400.zip", data, size);

  const quillora::os::Utf16String written =
      quillora::update::extractInstaller(files, u16("D\\"), u16("A\\Quillora3_3.1.2.400.zip"));

  std::vector<quillora::os::FolderEntry> entries;
  check(files.list(u16("D\\"), entries) == 0);
  if (written.empty()) {
    check(entries.empty());
  } else {
    check(entries.size() == 1 && entries[0].isFile());
    check(written == u16("D\\") + entries[0].name);
    const std::string name = quillora::os::utf16ToUtf8(entries[0].name);
    check(endsWith(name, ".exe") || endsWith(name, ".msi"));
    check(name.front() != '.' && name.size() <= 200 && quillora::update::isRequestText(name));
    check(name.find_first_of("/\\:") == std::string::npos);
  }
  check(files.content("A\\Quillora3_3.1.2.400.zip") == archive);
  return 0;
}
