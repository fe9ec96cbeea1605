// Opens a disk store on a workspace made of the input (the files of doc_edit and
// doc_brief, history.bin among them) and walks through everything it loaded, as an
// editor would: every version, page, object and brief page, then keeps only the current
// version and commits a new one. Whatever the files hold, the store must not crash or
// read out of bounds, must let no file go untraced (only the record files that a history
// which loaded whole lists in no version go, and the lone empty page of a first version
// stopped half-way is written again), and must end with a sound history that holds the
// new commit.
//
// Input: chunks, each a kind byte (its value modulo 7: document, page, object, resource,
// brief page, history.bin, a scratch file), an id byte, a 16-bit big-endian length N and
// N bytes of content (cut at the end of the input).
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "platform/ByteOrder.h"
#include "platform/Log.h"
#include "platform/dataspace/StorageFileTestSupport.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/ZlibPngCodec.h"

namespace {

using namespace quillora;
using namespace quillora::dataspace;
using namespace quillora::dataspace::testsupport;
using quillora::os::testsupport::MemoryFileSystem;

// Names the property that failed before the fuzzer stops.
#define check(condition)                                                  \
  do {                                                                    \
    if (!(condition)) {                                                   \
      std::fprintf(stderr, "property failed: %s (line %d)\n", #condition, __LINE__); \
      std::abort();                                                       \
    }                                                                     \
  } while (0)

// The files the store traced as going: removed as listed by no version, or the page of a
// first version that was not finished, written again.
struct Traced {
  std::set<std::string> removed;
  std::set<std::string> madeAgain;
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
  const std::string removed = nameIn(text, "StorageFile: ", " is listed by no version; removed");
  if (!removed.empty()) traced().removed.insert(removed);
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
  Ptr<StorageFile> store = workspace.open();
  setTraceSink(nullptr);
  // A file goes only traced: a record file no version of a history that loaded whole
  // lists, or the lone empty page of a first version stopped half-way, written again
  // with its id (and still an empty page).
  for (const std::string& name : lostFiles(original, files)) {
    if (traced().removed.count(name)) continue;
    const std::string path = "W\\doc_edit\\" + name;
    const int64_t id = std::atoll(name.c_str());
    check(traced().madeAgain.count(name) == 1 && !original.has("W\\doc_edit\\history.bin"));
    check(isEmptyPage(original.content(path), id) && isEmptyPage(files.content(path), id));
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
