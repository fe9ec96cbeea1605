// Helpers of the disk store's tests: a store on a workspace "W" of an in-memory file
// system (archives to "D\Quillora3", a fixed clock), edits sent as an editor sends
// them, and a description of everything a store holds, read back through the protocol.
// Test code only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "platform/dataspace/DataspaceTestSupport.h"
#include "platform/dataspace/StorageFile.h"
#include "platform/zip/ZipFolder.h"

namespace quillora {
namespace dataspace {
namespace testsupport {

using Lines = std::vector<std::string>;

constexpr uint16_t kPenKind = 0x201;

inline os::LocalTime fixedClock() { return os::LocalTime{2024, 1, 2, 3, 4, 5}; }

// A pen-like object record: the common prefix and some point bytes.
inline ByteVector penRecord(int64_t id, uint8_t fill = 0x42, size_t points = 40) {
  return objectRecord(kPenKind, id, {}, ByteVector(points, fill));
}

// A store on workspace "W" of files, with its replies kept.
class DiskWorkspace {
 public:
  explicit DiskWorkspace(os::FileSystem& files, const std::string& workspace = "W",
                         const std::string& archives = "D\\Quillora3")
      : files_(files), workspace_(workspace), archives_(archives) {}
  // The size of the commit log at which a commit checkpoints it, for the stores opened from now.
  void setCheckpointBytes(int64_t bytes) { checkpointBytes_ = bytes; }

  Ptr<StorageFile> open() {
    Ptr<StorageFile> store =
        new StorageFile(&user_, CString(os::testsupport::u16(workspace_)), 400, 300, 0, 0, 0, 0, 0,
                        StorageFile::Environment{&files_, CString(os::testsupport::u16(archives_)), &fixedClock,
                                                 checkpointBytes_});
    store->SetNotify(&replies_);
    lastId_ = describe(replies_.take());
    return store;
  }
  // What the store said when it was attached: "LastId n".
  const Lines& lastId() const { return lastId_; }

  Lines send(StorageFile& store, const ByteVector& record) {
    sendRecord(store, record, 2);
    return describe(replies_.take());
  }
  std::vector<ByteVector> sendForBytes(StorageFile& store, const ByteVector& record) {
    sendRecord(store, record, 2);
    return replies_.take();
  }
  // An edit as an editor sends it: the new objects, the page listing its objects, the
  // version listing its pages. The replies to the version.
  Lines commit(StorageFile& store, const std::vector<int64_t>& newObjects, int64_t pageId,
               const std::vector<int64_t>& pageObjects, int64_t versionId, const std::vector<int64_t>& pages,
               float position = 0) {
    for (int64_t id : newObjects) send(store, penRecord(id, static_cast<uint8_t>(id)));
    send(store, pageRecord(pageId, pageObjects));
    return send(store, documentRecord(versionId, pages, position));
  }

  // Everything the store holds, as the protocol shows it: the history and the open
  // version, then each version with its pages and each page's objects (size and a
  // checksum of the record). Moves the store's open version and page.
  Lines describeAll(StorageFile& store) {
    const std::vector<ByteVector> current = sendForBytes(store, command(0xF1F));
    Lines out = describe(current);
    std::vector<int64_t> versions;
    for (const ByteVector& r : current) {
      if (kindOf(r) != 0x002) continue;
      const int n = static_cast<int16_t>(getUInt16BE(r.data(), 4));
      for (int i = 0; i < n; ++i) versions.push_back(getInt64BE(r.data(), 6 + 8 * i));
    }
    for (int64_t version : versions) {
      const std::vector<ByteVector> opened = sendForBytes(store, commandWithId(0xF20, version));
      if (opened.empty()) {
        out.push_back("version " + std::to_string(version) + " does not open");
        continue;
      }
      out.push_back(describe(opened[0]));
      const int pages = getInt32BE(opened[0].data(), 36);
      for (int p = 0; p < pages; ++p) {
        const std::vector<ByteVector> page = sendForBytes(store, commandWithInt(0xF22, p));
        if (page.empty()) {
          out.push_back("  page " + std::to_string(p) + " does not open");
          continue;
        }
        out.push_back("  " + describe(page[0]));
        const int objects = getInt32BE(page[0].data(), 16);
        for (int o = 0; o < objects; ++o) {
          const int64_t id = getInt64BE(page[0].data(), 20 + 8 * o);
          const std::vector<ByteVector> object = sendForBytes(store, commandWithId(0xF25, id));
          uint32_t sum = 0;
          for (const ByteVector& r : object) {
            for (uint8_t b : r) sum = sum * 31 + b;
          }
          out.push_back("    object " + std::to_string(id) + ": " +
                        (object.empty() ? std::string("no record")
                                        : std::to_string(object[0].size()) + " bytes, sum " + std::to_string(sum)));
        }
      }
    }
    return out;
  }

  RecordingUserInfo& user() { return user_; }
  ReplyRecorder& replies() { return replies_; }

 private:
  os::FileSystem& files_;  // not owned
  std::string workspace_;
  std::string archives_;
  int64_t checkpointBytes_ = WorkspaceFiles::kCheckpointBytes;
  RecordingUserInfo user_;
  ReplyRecorder replies_;
  Lines lastId_;
};

// The files of the original edit folder that a store opened on files lost: neither still
// in W\doc_edit as they were, nor in a loading-error archive in D\Quillora3 that holds
// the whole folder, nor in the folder kept aside (W\doc_edit.LoadingError<time>), nor
// kept aside alone in W\doc_unlisted (under its name, perhaps with a number after it).
inline std::vector<std::string> lostFiles(const os::testsupport::MemoryFileSystem& original,
                                          const os::testsupport::MemoryFileSystem& files) {
  const std::string edit = "W\\doc_edit";
  // Leftovers of interrupted writes are junk: a store removes them first.
  const auto scratch = [](const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0;
  };
  bool archived = false;
  for (const std::string& archive : files.filesIn("D\\Quillora3")) {
    os::testsupport::MemoryFileSystem check = original.clone();
    for (const std::string& name : original.filesIn(edit)) {
      if (scratch(name)) check.erase(edit + "\\" + name);
    }
    check.putFolder("D");
    check.put("D\\a.qxa", files.content("D\\Quillora3\\" + archive));
    archived = archived || zip::zipHoldsFolder(check, CString(os::testsupport::u16("D\\a.qxa")),
                                               CString(os::testsupport::u16(edit + "\\")));
  }
  std::vector<std::string> lost;
  for (const std::string& name : original.filesIn(edit)) {
    const std::vector<uint8_t> bytes = original.content(edit + "\\" + name);
    const std::string aside = edit + ".LoadingError20240102.030405\\" + name;
    bool kept = (files.has(edit + "\\" + name) && files.content(edit + "\\" + name) == bytes) ||
                (files.has(aside) && files.content(aside) == bytes);
    for (const std::string& unlisted : files.filesIn("W\\doc_unlisted")) {
      kept = kept || ((unlisted == name || unlisted.rfind(name + ".", 0) == 0) &&
                      files.content("W\\doc_unlisted\\" + unlisted) == bytes);
    }
    if (!kept && !archived && !scratch(name)) lost.push_back(name);
  }
  return lost;
}

}  // namespace testsupport
}  // namespace dataspace
}  // namespace quillora
