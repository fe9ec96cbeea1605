// The store that keeps the board's notes in a workspace folder: one file per document
// version, page, object and resource in W\doc_edit, a rendered brief page per page in
// W\doc_brief, and W\doc_edit\history.bin, which lists the versions. The protocol is
// the Storage's; this store counts the holders of every page, object and resource and
// deletes an item's files when the last one goes.
//
// What was committed is never lost:
// - every file is written beside its place, flushed and then put in place, so a crash
//   or a power cut leaves the old file or the new one whole;
// - a commit is taken only once its files and the history it makes are on the disk;
//   a write that fails is traced with the OS error and the commit refused (the editor
//   gets the History record of the unchanged store);
// - files are deleted only after the history on the disk no longer lists their items,
//   so an interrupted commit leaves the workspace as it was before or after it;
// - a history that does not load is packed into a loading-error archive that is read
//   back before the old files go, or else the old folder is moved aside whole; a
//   version that does not load is left out, not the history; an object whose file is
//   missing leaves a placeholder on its page.
//
// Threads: as the Storage. The constructor runs before any channel exists.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/CMap.h"
#include "classlib/CString.h"
#include "os/FileSystem.h"
#include "os/LocalTime.h"
#include "platform/Bytes.h"
#include "platform/dataspace/Storage.h"
#include "platform/document/QuilloraDocument.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace dataspace {

class StorageFile : public Storage, public document::QuilloraObject::IResourcePool {
 public:
  // A resource whose bytes stay in its file: read afresh whenever its record is asked for.
  class QuilloraResourceBin : public document::QuilloraResource {
   public:
    static constexpr int32_t kStateBytes = -2;

    // files: not owned, must outlive the resource.
    QuilloraResourceBin(int64_t id, int32_t size, os::FileSystem& files, os::Utf16String path);
    // The file's bytes; empty when it cannot be read or its size is no longer the one
    // it was stored with (traced "Broken resource file").
    Bytes toBin() const override;

   private:
    int32_t size_;
    os::FileSystem& files_;  // not owned
    os::Utf16String path_;
  };

  // Where a store finds its files and puts its loading-error archives.
  struct Environment {
    os::FileSystem* files;     // not owned; must outlive the store and its resources
    CString archiveFolder;     // made when a loading-error archive is written into it
    os::LocalTime (*now)();    // the local time that names a loading-error archive
  };

  // The workspace W on this machine's files; the loading-error archives go to the
  // user's documents folder + "\Quillora3". The seven floats are the meta document's
  // (page width, height, the creator's further value, left, top, right, bottom margins).
  StorageFile(UserInfo* user, const wchar_t* workspace, float width, float height, float third, float left,
              float top, float right, float bottom);
  StorageFile(UserInfo* user, const CString& workspace, float width, float height, float third, float left,
              float top, float right, float bottom, const Environment& environment);
  // Writes nothing; only deletes the files whose deletion was held back while the
  // history on the disk still listed them, when it no longer does.
  ~StorageFile() override;

 protected:
  bool Storage_SaveDocument(int64_t id, const uint8_t* data, int32_t pos, int32_t len) override;
  // Writes history.bin as the commit will leave it.
  bool Storage_PrepareCommit(const document::QuilloraDocument& version) override;
  void Storage_DeleteDocument(document::QuilloraDocument* version) override;
  void Storage_SavePage(document::QuilloraPage* page, const uint8_t* data, int32_t pos, int32_t len) override;
  void Storage_ReleasePage(int64_t id) override;
  Ptr<document::QuilloraPage> Storage_GetPage(int64_t id) override;
  bool Storage_HasPage(int64_t id) override;
  bool Storage_GetBriefPage(int64_t id, int32_t size, Bytes& out) override;
  void Storage_SaveResource(int64_t id, int32_t kind, const uint8_t* data, int32_t pos, int32_t len) override;
  Ptr<document::QuilloraObject> Storage_CreateObject(int64_t id, const uint8_t* data, int32_t pos,
                                                   int32_t len) override;
  void Storage_ReleaseObject(document::QuilloraObject* object) override;
  void Storage_ReleaseResource(int64_t id) override;
  void Storage_SaveHistory() override;

  // The pool of arriving records: pending objects first (the page takes the entry),
  // then every object the store holds (one more holder).
  Ptr<document::QuilloraObject> ResourcePool_GetObject(int64_t id) override;
  // Pending resources first (the object takes the entry), then every resource held.
  Ptr<document::QuilloraResource> ResourcePool_GetResource(int64_t id) override;

 private:
  class LoadingPool;

  // Each entry counts the holders of an item; written is false while its file, or the
  // file of an item it names, could not be written (no commit may take it then).
  struct PageMemory {
    Ptr<document::QuilloraPage> page;
    int32_t count = 0;
    bool written = false;
  };
  struct ObjectMemory {
    Ptr<document::QuilloraObject> object;
    int32_t count = 0;
    bool written = false;
    bool ownsFile = false;  // false for a placeholder: a damaged file stays for repair
  };
  struct ResourceRef {
    Ptr<document::QuilloraResource> resource;
    int32_t count = 0;
    bool written = false;
  };
  enum class Load { loaded, fresh, broken };

  StorageFile(const StorageFile&) = delete;
  StorageFile& operator=(const StorageFile&) = delete;

  // Construction.
  void openWorkspace(const CString& workspace);
  void openHistory();
  void listFolders();
  // Removes the leftovers of interrupted writes from folder and from its entries.
  void removeScratchFiles(const os::Utf16String& folder, std::vector<os::FolderEntry>& entries);
  // A workspace without history.bin: fresh when it holds no record file. No commit was
  // ever taken in a workspace whose store never saved its history: the one version it
  // may hold (the store's first, of one empty page) is taken as the history, and a
  // first version stopped half-written is made again. Anything else is broken.
  Load loadWithoutHistory();
  Load loadHistory();
  // One version of the history with its pages (their objects and resources counted);
  // null, changing nothing, when its record or one of its pages cannot be read.
  Ptr<document::QuilloraDocument> loadDocumentInHistory(int64_t id);
  // Forgets what a history that did not load left in the maps.
  void forgetLoaded();
  // Saves the workspace of a history that does not load: archived and read back, then
  // emptied; or moved aside. Afterwards nothing of it is where new files will go.
  void keepAside();
  bool moveAside(const os::Utf16String& folder, const char* suffix);
  // The highest id named by the files in the two folders.
  int64_t highestFileId();

  // Files.
  os::Utf16String recordPath(int64_t id, const char* suffix) const;
  os::Utf16String briefPath(int64_t id) const;
  // Writes the bytes at path; false (traced with the OS error) when they did not reach it.
  bool writeFile(const os::Utf16String& path, const uint8_t* data, int32_t size);
  // The whole file; the OS error, or kErrorGeneral for a file too large for a record.
  os::OsError readFile(const os::Utf16String& path, Bytes& out);
  // Deleted once the history on the disk no longer lists the item (flushDeletions).
  void deleteLater(os::Utf16String path);
  void flushDeletions();
  // The history.bin record of the given state.
  Bytes historyFile(const CArray<int64_t>& ids, int32_t index, int32_t pageIndex, int64_t lastId) const;
  bool writeHistory(const Bytes& record);

  // Items.
  PageMemory* findPage(int64_t id);
  ObjectMemory* findObject(int64_t id);
  ResourceRef* findResource(int64_t id);
  bool objectWritten(document::QuilloraObject& object);
  bool pageWritten(document::QuilloraPage& page);
  // Writes again the files of a version the store made itself that could not be written
  // at first; whether the version and its pages are on the disk now.
  bool ensureWritten(const document::QuilloraDocument& version);

  os::FileSystem& files_;  // not owned
  CString archiveFolder_;
  os::LocalTime (*now_)();
  os::Utf16String editFolder_;   // W\doc_edit\ with its backslash
  os::Utf16String briefFolder_;  // W\doc_brief\ with its backslash

  CMap<int64_t, int64_t, PageMemory, const PageMemory&> pageMemories_;
  CMap<int64_t, int64_t, ObjectMemory, const ObjectMemory&> objectMemories_;
  CMap<int64_t, int64_t, ResourceRef, const ResourceRef&> resourceRefs_;
  // Versions the store made whose files could not be written (retried before a commit).
  CArray<int64_t> unwrittenVersions_;
  // Files whose deletion waits for the history on the disk to stop listing them.
  std::vector<os::Utf16String> deletions_;
  // What history.bin holds, as far as this store wrote or read it; empty when unknown.
  Bytes historyOnDisk_;
  // The folders' entries while the store opens (each folder listed once), and whether
  // they are still what the folders hold.
  std::vector<os::FolderEntry> editEntries_;
  std::vector<os::FolderEntry> briefEntries_;
  bool listed_ = false;
  bool editUnreadable_ = false;  // the edit folder is there and cannot be listed
};

}  // namespace dataspace
}  // namespace quillora
