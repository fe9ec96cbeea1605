// Opens a disk store on a workspace made of the input (the files of doc_edit and
// doc_brief, history.bin among them) and walks through everything it loaded, as an
// editor would: every version, page, object and brief page, then keeps only the current
// version and commits a new one. Whatever the files hold, the store must not crash or
// read out of bounds, must let no file of the edit folder leave its place untraced, and
// must end with a sound history that holds the new commit. A file leaves its place only
// removed as listed by no version of a history that loaded whole and with an id above
// the last id that history names, kept aside whole in W\doc_unlisted, kept with the
// whole workspace when the history does not load, or (the lone empty page of a first
// version stopped half-way) written again with its id; each traced by name.
//
// Input: chunks, each a kind byte (its value modulo 7: document, page, object, resource,
// brief page, history.bin, a scratch file), an id byte, a 16-bit big-endian length N and
// N bytes of content (cut at the end of the input).
#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "os/FuzzSupport.h"
#include "platform/ByteOrder.h"
#include "platform/Log.h"
#include "platform/dataspace/HistoryFile.h"
#include "platform/dataspace/StorageFileTestSupport.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/ZlibPngCodec.h"

namespace {

using namespace quillora;
using namespace quillora::dataspace;
using namespace quillora::dataspace::testsupport;
using quillora::os::testsupport::MemoryFileSystem;

// The files the store traced as going: removed or kept aside as listed by no version, or
// the page of a first version that was not finished, written again; and whether the
// whole workspace was kept aside.
struct Traced {
  std::set<std::string> removed;
  std::map<std::string, std::string> keptAside;  // name: its path now
  std::set<std::string> madeAgain;
  bool workspaceKept = false;
};
Traced& traced() {
  static Traced names;
  return names;
}

// The name between head and tail when line is head + name + tail; empty otherwise.
std::string nameIn(const std::string& line, const std::string& head, const std::string& tail) {
  if (line.size() <= head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
      line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
    return std::string();
  }
  return line.substr(head.size(), line.size() - head.size() - tail.size());
}

void recordTraces(const char*, int, int, const char*, const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  const std::string removed = nameIn(text, "StorageFile: ", " is listed by no version and newer than the history; removed");
  if (!removed.empty()) traced().removed.insert(removed);
  const std::string line(text);
  const std::string aside = " is listed by no version; kept aside as ";
  const size_t at = line.find(aside);
  if (line.rfind("StorageFile: ", 0) == 0 && at != std::string::npos) {
    traced().keptAside[line.substr(13, at - 13)] = line.substr(at + aside.size());
  }
  if (line.find("the history does not load; the workspace is kept in ") != std::string::npos ||
      line.find("doc_edit is kept aside as ") != std::string::npos) {
    traced().workspaceKept = true;
  }
  const std::string again = nameIn(text, "StorageFile: the first version was not finished; ", " is made again");
  if (!again.empty()) traced().madeAgain.insert(again);
}

// Whether bytes are a page record of that id holding no object.
bool isEmptyPage(const std::vector<uint8_t>& bytes, int64_t id) {
  const Ptr<document::QuilloraPage> page =
      document::QuilloraPage::fromBytes(bytes.data(), static_cast<int32_t>(bytes.size()), nullptr);
  return page && page->id() == id && bytes.size() >= 20 && getInt32BE(bytes.data(), 16) == 0;
}

// Every reply must be a whole record.
void checkReplies(const std::vector<ByteVector>& replies) {
  for (const ByteVector& r : replies) check(r.size() >= 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {".document.bin", ".page.bin", ".object.bin", ".resource.bin", ".briefpage.bin"};
  document::ZlibPngCodec codec;
  document::ScopedPngCodec use(&codec);
  MemoryFileSystem files;
  files.putFolder("W");
  files.putFolder("W\\doc_edit");
  files.putFolder("W\\doc_brief");
  files.putFolder("D");
  size_t at = 0;
  while (size - at >= 4) {
    const int kind = data[at] % 7;
    const std::string id = std::to_string(data[at + 1]);
    const size_t n = getUInt16BE(data, static_cast<int32_t>(at + 2));
    at += 4;
    const size_t length = n < size - at ? n : size - at;
    const std::vector<uint8_t> content(data + at, data + at + length);
    at += length;
    if (kind < 4) files.put("W\\doc_edit\\" + id + kNames[kind], content);
    if (kind == 4) files.put("W\\doc_brief\\" + id + kNames[4], content);
    if (kind == 5) files.put("W\\doc_edit\\history.bin", content);
    if (kind == 6) files.put("W\\doc_edit\\" + id + ".object.bin.tmp", content);
  }
  const MemoryFileSystem original = files.clone();

  DiskWorkspace workspace(files);
  traced() = Traced();
  setTraceSink(&recordTraces);
  // The last id the history names, when it reads.
  HistoryState history;
  const std::vector<uint8_t> historyBytes = original.content("W\\doc_edit\\history.bin");
  const bool historyRead =
      original.has("W\\doc_edit\\history.bin") &&
      HistoryFile::read(Bytes(historyBytes.data(), static_cast<int32_t>(historyBytes.size())), history);
  Ptr<StorageFile> store = workspace.open();
  setTraceSink(nullptr);
  // No file leaves its place untraced.
  const std::vector<std::string> lost = lostFiles(original, files);
  for (const std::string& name : original.filesIn("W\\doc_edit")) {
    const std::string path = "W\\doc_edit\\" + name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) continue;  // junk of a write
    if (files.has(path) && files.content(path) == original.content(path)) continue;
    const int64_t id = std::atoll(name.c_str());
    if (traced().removed.count(name)) {
      // An edit never committed: newer than the history's last id.
      check(historyRead && id > history.lastId);
      check(std::find(lost.begin(), lost.end(), name) != lost.end());
    } else if (traced().keptAside.count(name)) {
      const std::string& aside = traced().keptAside[name];
      check(aside.rfind("W\\doc_unlisted\\" + name, 0) == 0);
      check(!files.has(path) && files.has(aside) && files.content(aside) == original.content(path));
    } else if (traced().madeAgain.count(name)) {
      // The lone empty page of a first version stopped half-way, written again with its
      // id (and still an empty page).
      check(!original.has("W\\doc_edit\\history.bin"));
      check(isEmptyPage(original.content(path), id) && isEmptyPage(files.content(path), id));
    } else {
      // Kept with the whole workspace, or a finding: gone without its trace.
      check(traced().workspaceKept && std::find(lost.begin(), lost.end(), name) == lost.end());
    }
  }
  check(traced().madeAgain.size() <= 1);
  check(workspace.lastId().size() == 1 && workspace.lastId()[0].rfind("LastId ", 0) == 0);
  const int64_t lastId = std::stoll(workspace.lastId()[0].substr(7));

  // Every version, page, object and brief page (the first pages of each version).
  std::vector<ByteVector> replies = workspace.sendForBytes(*store, command(0xF1F));
  checkReplies(replies);
  std::vector<int64_t> versions;
  for (const ByteVector& r : replies) {
    if (kindOf(r) != 0x002) continue;
    const int n = static_cast<int16_t>(getUInt16BE(r.data(), 4));
    check(n >= 1 && r.size() == 6u + 8u * n);
    for (int i = 0; i < n; ++i) versions.push_back(getInt64BE(r.data(), 6 + 8 * i));
  }
  check(!versions.empty());
  for (int64_t version : versions) {
    replies = workspace.sendForBytes(*store, commandWithId(0xF20, version));
    checkReplies(replies);
    check(replies.size() == 1 && kindOf(replies[0]) == 0x00B);
    const int pages = getInt32BE(replies[0].data(), 36);
    for (int p = 0; p < pages && p < 4; ++p) {
      const std::vector<ByteVector> page = workspace.sendForBytes(*store, commandWithInt(0xF22, p));
      checkReplies(page);
      check(page.size() == 1 && kindOf(page[0]) == 0x00C);
      const int objects = getInt32BE(page[0].data(), 16);
      for (int o = 0; o < objects && o < 8; ++o) {
        checkReplies(workspace.sendForBytes(*store, commandWithId(0xF25, getInt64BE(page[0].data(), 20 + 8 * o))));
      }
      checkReplies(workspace.sendForBytes(*store, askBriefPage(idOf(page[0]) & 0x7FFFFFFFFFFFll, 200)));
    }
  }
  checkReplies(workspace.sendForBytes(*store, command(0xF0B)));

  // A new commit on top of whatever loaded, while ids remain (a page's are 47-bit).
  if (lastId + 3 > 0x7FFFFFFFFFFFll) return 0;
  workspace.send(*store, penRecord(lastId + 1));
  workspace.send(*store, pageRecord(lastId + 2, {lastId + 1}));
  replies = workspace.sendForBytes(*store, documentRecord(lastId + 3, {lastId + 2}));
  check(replies.size() == 1 && kindOf(replies[0]) == 0x002);
  const int n = static_cast<int16_t>(getUInt16BE(replies[0].data(), 4));
  check(n == 2 && getInt64BE(replies[0].data(), 6 + 8) == lastId + 3);
  store = nullptr;

  // And a new store finds it.
  store = workspace.open();
  replies = workspace.sendForBytes(*store, command(0xF1F));
  check(replies.size() == 3 && kindOf(replies[2]) == 0x00B && idOf(replies[2]) == lastId + 3);
  return 0;
}
