// The store: the server side of every note. It receives the records and commands of an
// editor's channel, keeps the undo/redo history of document versions, the page the
// editor has open and the highest id handed out, and answers with records. All of the
// protocol lives here; a concrete store decides only where pages, objects and resources
// are held (StorageMemory.h in memory, the workspace folders on disk).
//
// Every byte that arrives is outside input: each record is read within its length, and
// a record too short for its fields, or that its reader refuses, is traced and dropped
// without any change of state.
//
// Threads: every public operation takes the store's lock (recursive) and may be called
// from any thread; replies reach the listener while the lock is held, and so do the
// hooks below and the concrete store's resource pool. Lock order: the store's lock, then
// whatever the listener takes.
#pragma once

#include <cstdint>

#include "classlib/CArray.h"
#include "os/Mutex.h"
#include "os/ThreadAnnotations.h"
#include "platform/Bytes.h"
#include "platform/dataspace/BinaryIO.h"
#include "platform/dataspace/HistoryState.h"
#include "platform/document/QuilloraDocument.h"
#include "platform/document/QuilloraMetaDocument.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace dataspace {

class UserInfo;

class Storage : public BinaryIO {
 public:
  void SetNotify(Notify* listener) override;
  void RemoveNotify(Notify* listener) override;
  bool HasNotify() override;
  void SendDat(const uint8_t* data, int32_t pos, int32_t len) override;

  // A copy of the page at index of the current version, for a reader that draws it on
  // its own thread: its objects are copies too (they share their resources). Null when
  // index lies outside the version or the store has no such page. The store's
  // reference bookkeeping is left as it was.
  Ptr<document::QuilloraPage> getPageCopy(int32_t index);
  // Opens the page at index as command 0xF22 does and returns its Page record instead of
  // sending it. Empty, changing nothing, without a listener, when index lies outside the
  // current version or names id 0; empty when the store has no such page.
  Bytes openPageAt(int32_t index);

 protected:
  // The most versions a store keeps unless its constructor sets another limit.
  static constexpr int32_t kDefaultHistoryLimit = 10;

  // user: not owned, may be null; must outlive the store. meta: the note's meta
  // document. The concrete constructor then starts the history (startFresh or
  // startHistory) before anyone attaches.
  Storage(UserInfo* user, Ptr<document::QuilloraMetaDocument> meta, int32_t historyLimit = kDefaultHistoryLimit);
  // Releases everything as plain references: no hook runs, nothing held is deleted.
  ~Storage() override;

  // Hooks of the concrete stores. The data, pos, len triple is a record as received or
  // as written by the store: the len bytes at data + pos.
  //
  // A version's record is kept: by a commit before anything changes, and for a version
  // the store makes itself. A commit that gets false is refused: nothing changes and the
  // editor gets the History record of the unchanged store.
  virtual bool Storage_SaveDocument(int64_t id, const uint8_t* data, int32_t pos, int32_t len) REQUIRES(lock_);
  // The last word on a commit, after its record was kept and before anything changes:
  // next is the history the commit makes (the disk store writes it). False refuses it
  // as above.
  virtual bool Storage_PrepareCommit(const document::QuilloraDocument& version, const HistoryState& next)
      REQUIRES(lock_);
  // A version leaves the history: releases each of its page ids, last first.
  virtual void Storage_DeleteDocument(document::QuilloraDocument* version) REQUIRES(lock_);
  // A new page (its id not held) with one reference, that of the pending entry it gets.
  virtual void Storage_SavePage(document::QuilloraPage* page, const uint8_t* data, int32_t pos, int32_t len)
      REQUIRES(lock_) = 0;
  // Gives back one reference on a page id; the last one makes the store forget the page.
  virtual void Storage_ReleasePage(int64_t id) REQUIRES(lock_) = 0;
  // Takes one reference on a page id and gives the page; null (traced) when unknown.
  virtual Ptr<document::QuilloraPage> Storage_GetPage(int64_t id) REQUIRES(lock_) = 0;
  // Takes one reference on a page id for a version that lists it, the page itself not
  // wanted. The default takes it through Storage_GetPage.
  virtual void Storage_HoldPage(int64_t id) REQUIRES(lock_);
  // The empty pages of a new first version: ids firstId .. firstId + count - 1 of
  // width x height, each with one reference (the version's). The default makes each page
  // and keeps it as a page record would be kept; a store may make them when first asked.
  virtual void Storage_SaveEmptyPages(int64_t firstId, int32_t count, float width, float height) REQUIRES(lock_);
  // Whether the page of that id is one of those empty pages not made yet (a copy of it
  // is a new empty page). Takes no reference.
  virtual bool Storage_IsUnmadeEmptyPage(int64_t id) REQUIRES(lock_);
  // Whether the store holds a page of that id. Takes no reference.
  virtual bool Storage_HasPage(int64_t id) REQUIRES(lock_) = 0;
  // The BriefPage record of a page at size into out; false (traced) when the page is
  // unknown or no record could be made.
  virtual bool Storage_GetBriefPage(int64_t id, int32_t size, Bytes& out) REQUIRES(lock_) = 0;
  // A resource record of kind 0x300-0x3FF (at least 8 bytes): the store hands the
  // resource it keeps to keepPendingResource.
  virtual void Storage_SaveResource(int64_t id, int32_t kind, const uint8_t* data, int32_t pos, int32_t len)
      REQUIRES(lock_) = 0;
  // An object record (at least 8 bytes): the object that holds it, its resources
  // resolved through the store's pool; null (traced) when the record is broken.
  virtual Ptr<document::QuilloraObject> Storage_CreateObject(int64_t id, const uint8_t* data, int32_t pos, int32_t len)
      REQUIRES(lock_);
  virtual void Storage_ReleaseObject(document::QuilloraObject* object) REQUIRES(lock_);
  virtual void Storage_ReleaseResource(int64_t id) REQUIRES(lock_);
  // The history changed or the open page moved.
  virtual void Storage_SaveHistory() REQUIRES(lock_);
  // The pool through which arriving page and object records find their objects and
  // resources.
  virtual document::QuilloraObject::IResourcePool& Storage_ResourcePool() REQUIRES(lock_) = 0;

  // For the concrete stores.
  //
  // A history of no version yet: lastId is the highest id in use, and a new version
  // (the next id) of pageCount pages (at least one; the following ids) of the meta
  // document's content size is saved page by page and then as a version. pageIndex,
  // held within the pages, is the open page that 0xF1F reports.
  void startFresh(int64_t lastId, int32_t pageCount, int32_t pageIndex);
  // A history that was read back: an empty one gets a fresh version, and an index
  // outside the versions is clamped into them (both traced), so the store holds at
  // least one version and the index names one of them.
  void startHistory(CArray<Ptr<document::QuilloraDocument>> versions, int32_t index, int32_t pageIndex, int64_t lastId);
  // Renders the BriefPage record of page at size (held within 200..1024) with the meta
  // document; false, out left empty, when no record could be made (no area, no codec).
  bool renderBriefPage(document::QuilloraPage& page, int32_t size, Bytes& out);
  // The History record of the current state followed by extra zero bytes.
  Bytes buildHistoryRecord(int32_t extra) REQUIRES(lock_);
  HistoryState historyState() const REQUIRES(lock_);
  // The store's lock, held by the hooks and the resource pool.
  os::Mutex& storeLock() RETURN_CAPABILITY(lock_) { return lock_; }
  const CArray<Ptr<document::QuilloraDocument>>& versions() const REQUIRES(lock_) { return history_; }
  // The open page; null when none is open.
  document::QuilloraPage* openPage() const REQUIRES(lock_) { return currentPage_.get(); }
  const CArray<Ptr<document::QuilloraPage>>& pendingPages() const REQUIRES(lock_) { return pendingPages_; }
  const CArray<Ptr<document::QuilloraObject>>& pendingObjects() const REQUIRES(lock_) { return pendingObjects_; }
  const CArray<Ptr<document::QuilloraResource>>& pendingResources() const REQUIRES(lock_) {
    return pendingResources_;
  }
  // Whether the next commit releases the pending pages the version does not take.
  bool dropsPendingPages() const REQUIRES(lock_) { return dropPendingPages_; }
  // The pending entry of that id, taken out of its list (the taker has its reference);
  // null when none is pending. The last entry of the id goes first.
  Ptr<document::QuilloraObject> takePendingObject(int64_t id) REQUIRES(lock_);
  Ptr<document::QuilloraResource> takePendingResource(int64_t id) REQUIRES(lock_);
  // A resource the store keeps for a resource record: pending until an object takes it.
  void keepPendingResource(Ptr<document::QuilloraResource> resource) REQUIRES(lock_);

 private:
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  void raiseLastId(int64_t id) REQUIRES(lock_) {
    if (id > lastId_) lastId_ = id;
  }
  // Write the item's record and hand it to Storage_SaveDocument / Storage_SavePage.
  void saveDocumentRecord(document::QuilloraDocument& version) REQUIRES(lock_);
  void savePageRecord(document::QuilloraPage& page) REQUIRES(lock_);
  // Appends a new version (id lastId_ + 1) of pageCount pages as startFresh says, and
  // makes it the current one.
  void makeFirstVersion(int32_t pageCount) REQUIRES(lock_);

  // The version historyIndex_ names; null when it names none.
  document::QuilloraDocument* currentVersion() const REQUIRES(lock_);
  // Replies to the listener, when there is one and the record is not empty.
  void send(const Bytes& record) REQUIRES(lock_);
  void sendHistory() REQUIRES(lock_);
  // Releases the pending resources and objects, and with withPages the pending pages,
  // each list from its last entry.
  void discardPending(bool withPages) REQUIRES(lock_);
  // Pending pages go only when a commit or 0xF0B has set the flag since.
  void takeFlag() REQUIRES(lock_);
  void releaseCurrentPage() REQUIRES(lock_);

  // One handler per kind; record is data + pos, len bytes.
  void saveToolsInfo(const uint8_t* record, int32_t len) REQUIRES(lock_);
  void saveTouchMode(const uint8_t* record, int32_t len) REQUIRES(lock_);
  void savePalmSize(const uint8_t* record, int32_t len) REQUIRES(lock_);
  void commitVersion(const uint8_t* data, int32_t pos, int32_t len) REQUIRES(lock_);
  void storePage(const uint8_t* data, int32_t pos, int32_t len) REQUIRES(lock_);
  void storeObject(const uint8_t* data, int32_t pos, int32_t len) REQUIRES(lock_);
  void storeResource(const uint8_t* data, int32_t pos, int32_t len) REQUIRES(lock_);
  void sendToolsInfo() REQUIRES(lock_);
  void sendTouchMode() REQUIRES(lock_);
  void sendPalmSize(const uint8_t* record, int32_t len) REQUIRES(lock_);
  void keepCurrentVersionOnly() REQUIRES(lock_);
  void openCurrentVersion() REQUIRES(lock_);
  void openVersionById(const uint8_t* record, int32_t len) REQUIRES(lock_);
  void openPageById(const uint8_t* record, int32_t len) REQUIRES(lock_);
  void sendBriefPage(const uint8_t* record, int32_t len) REQUIRES(lock_);
  void sendObject(const uint8_t* record, int32_t len) REQUIRES(lock_);
  void sendResource(const uint8_t* record, int32_t len) REQUIRES(lock_);
  // Opens the page at index of the current version; false, changing nothing, when index
  // lies outside it or names id 0. page gets the Page record when the page was found.
  bool openPageByIndex(int32_t index, Bytes& page) REQUIRES(lock_);

  const Ptr<document::QuilloraMetaDocument> meta_;
  const int32_t historyLimit_;
  // Oldest first; each holds a reference on its page ids.
  CArray<Ptr<document::QuilloraDocument>> history_ GUARDED_BY(lock_);
  int32_t historyIndex_ GUARDED_BY(lock_) = 0;
  int32_t pageIndex_ GUARDED_BY(lock_) = 0;                    // the open page within the current version
  Ptr<document::QuilloraPage> currentPage_ GUARDED_BY(lock_);  // holds one page reference
  int64_t lastId_ GUARDED_BY(lock_) = 0;                       // the highest id seen or handed out
  // Items of the edit in progress that nothing has taken yet; each entry holds one
  // reference on its item.
  CArray<Ptr<document::QuilloraPage>> pendingPages_ GUARDED_BY(lock_);
  CArray<Ptr<document::QuilloraObject>> pendingObjects_ GUARDED_BY(lock_);
  CArray<Ptr<document::QuilloraResource>> pendingResources_ GUARDED_BY(lock_);

  os::Mutex lock_;
  Notify* listener_ GUARDED_BY(lock_) = nullptr;  // not owned; null while no channel is attached
  UserInfo* user_;                                // not owned; may be null
  bool dropPendingPages_ GUARDED_BY(lock_) = false;
};

}  // namespace dataspace
}  // namespace quillora
