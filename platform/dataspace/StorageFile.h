// The store that keeps the board's notes in a workspace folder: one file per document
// version, page, object and resource in W\doc_edit, a rendered brief page per page in
// W\doc_brief, and W\doc_edit\history.bin, which lists the versions. The protocol is
// the Storage's; this store counts the holders of every page, object and resource and
// deletes an item's files when the last one goes.
//
// What was committed is never lost:
// - every file is written beside its place, flushed and then put in place, so a crash
//   or a power cut leaves the old file or the new one whole;
// - a commit is taken only once its files and the history it makes are on the disk:
//   once history.bin is there, they are appended to the commit log as one commit and
//   flushed once, written in place on a thread of their own without waiting, and made
//   durable by a checkpoint (when the log grows large, at close, before a backup or a
//   restore); an open first replays the whole commits a previous run left in the log,
//   and the removals it logged (a commit logs what it stops listing in its own frame);
//   when it cannot put them in their files (a full disk) it keeps the log, shows the
//   notes as the log has them, removes nothing and takes no change until a checkpoint
//   can (heldBack), and a log it cannot read is kept as it is. The first history of a
//   workspace, and any after a failure, go the durable way: the record files and the
//   new history.bin flushed beside their places at once, put in place, history.bin
//   last, and their names on the disk with one flush of the folder;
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
#include <functional>

#include "classlib/CArray.h"
#include "classlib/CString.h"
#include "os/FileSystem.h"
#include "os/LocalTime.h"
#include "platform/Bytes.h"
#include "platform/dataspace/Storage.h"
#include "platform/dataspace/WorkspaceFiles.h"
#include "platform/dataspace/WorkspaceItems.h"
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
    os::FileSystem* files;   // not owned; must outlive the store and its resources
    CString archiveFolder;   // made when a loading-error archive is written into it
    os::LocalTime (*now)();  // the local time that names a loading-error archive
    // The size of the commit log at which a commit checkpoints it.
    int64_t checkpointBytes = WorkspaceFiles::kCheckpointBytes;
  };

  // The workspace W on this machine's files; the loading-error archives go to the
  // user's documents folder + "\Quillora3". The seven floats are the meta document's
  // (page width, height, the creator's further value, left, top, right, bottom margins).
  StorageFile(UserInfo* user, const wchar_t* workspace, float width, float height, float third, float left, float top,
              float right, float bottom);
  StorageFile(UserInfo* user, const CString& workspace, float width, float height, float third, float left, float top,
              float right, float bottom, const Environment& environment);
  // Checkpoints and removes the commit log; then deletes the files whose deletion was
  // held back while the history on the disk still listed them, when it no longer does.
  ~StorageFile() override;

  // Before a backup or a restore reads or replaces the folder: every commit durable in
  // its own files and the commit log removed, so the folder holds the files a store
  // without a log knows. False (traced) when it could not.
  bool checkpoint() REQUIRES(storeLock()) { return files_.checkpoint(true); }
  // Until the files of the commits so far are in their places in W\doc_edit (written
  // after the commit on a thread of their own; durable only with a checkpoint): for a
  // reader of the folder that does not checkpoint.
  void waitForWrites() EXCLUDES(storeLock());
  // Why commits the commit log confirmed are not yet in their files (a full disk, say),
  // or why the log of an earlier run cannot be read; 0 when nothing waits. Meanwhile
  // the store shows the notes as the log has them and keeps the log, and every change is
  // refused until the log's commits are in place (tried again with each).
  os::OsError heldBack() EXCLUDES(storeLock());
  // Called with heldBack's error when a change is refused because of it, once until the
  // commits are in place again; on the thread of the refused change, under the store's
  // lock (post it on, wait for nothing). Empty: nothing is called.
  void setHeldBackNotice(std::function<void(os::OsError)> notice) EXCLUDES(storeLock());

 protected:
  bool Storage_SaveDocument(int64_t id, const uint8_t* data, int32_t pos, int32_t len) override REQUIRES(storeLock());
  // Writes history.bin as the commit will leave it.
  bool Storage_PrepareCommit(const document::QuilloraDocument& version, const HistoryState& next) override
      REQUIRES(storeLock());
  void Storage_DeleteDocument(document::QuilloraDocument* version) override REQUIRES(storeLock());
  void Storage_SavePage(document::QuilloraPage* page, const uint8_t* data, int32_t pos, int32_t len) override
      REQUIRES(storeLock());
  void Storage_ReleasePage(int64_t id) override REQUIRES(storeLock());
  Ptr<document::QuilloraPage> Storage_GetPage(int64_t id) override REQUIRES(storeLock());
  bool Storage_HasPage(int64_t id) override REQUIRES(storeLock());
  bool Storage_GetBriefPage(int64_t id, int32_t size, Bytes& out) override REQUIRES(storeLock());
  void Storage_SaveResource(int64_t id, int32_t kind, const uint8_t* data, int32_t pos, int32_t len) override
      REQUIRES(storeLock());
  Ptr<document::QuilloraObject> Storage_CreateObject(int64_t id, const uint8_t* data, int32_t pos, int32_t len) override
      REQUIRES(storeLock());
  void Storage_ReleaseObject(document::QuilloraObject* object) override REQUIRES(storeLock());
  void Storage_ReleaseResource(int64_t id) override REQUIRES(storeLock());
  void Storage_SaveHistory() override REQUIRES(storeLock());
  document::QuilloraObject::IResourcePool& Storage_ResourcePool() override;

  // The pool of arriving records: pending objects first (the page takes the entry),
  // then every object the store holds (one more holder).
  Ptr<document::QuilloraObject> ResourcePool_GetObject(int64_t id) override REQUIRES(storeLock());
  // Pending resources first (the object takes the entry), then every resource held.
  Ptr<document::QuilloraResource> ResourcePool_GetResource(int64_t id) override REQUIRES(storeLock());

 private:
  StorageFile(const StorageFile&) = delete;
  StorageFile& operator=(const StorageFile&) = delete;

  using Placed = WorkspaceFiles::Placed;
  // removals: the files the change stops listing, logged with it (see WorkspaceFiles).
  Placed writeHistory(const Bytes& record, const std::vector<os::Utf16String>& removals = {})
      REQUIRES(storeLock());
  // The files the commit of version, making next, deletes once it is taken: the releases
  // of Storage's commit counted ahead on the items held, so that the commit log holds
  // their removal in the commit's own frame.
  std::vector<os::Utf16String> commitRemovals(const document::QuilloraDocument& version, const HistoryState& next)
      REQUIRES(storeLock());
  bool objectWritten(document::QuilloraObject& object);
  bool pageWritten(document::QuilloraPage& page);
  // Writes again the files of a version the store made itself that could not be written
  // at first; whether the version and its pages are on the disk now.
  bool ensureWritten(const document::QuilloraDocument& version);

  WorkspaceFiles files_;
  WorkspaceItems items_;
  std::function<void(os::OsError)> heldBackNotice_ GUARDED_BY(storeLock());
  bool heldBackTold_ GUARDED_BY(storeLock()) = false;  // since the log's commits last were in place
  // What history.bin holds, as far as this store wrote or read it; empty when unknown.
  Bytes historyOnDisk_;
};

}  // namespace dataspace
}  // namespace quillora
