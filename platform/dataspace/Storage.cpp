/*
 * Keeps a version history in memory and answers the binary records an editor sends. SendDat takes
 * lock_, reads the record's kind and passes it to one handler, which stores data through the
 * Storage_ hooks or replies through the listener. Resources, objects and pages arrive before the
 * document that uses them and wait in pending lists: a page takes pending objects, a commit
 * pending pages. Pages are counted: history versions, pending pages and the open page hold
 * references that Storage_ReleasePage gives back. Opening an older version moves historyIndex_;
 * the next commit drops the versions after it.
 */
#include "platform/dataspace/Storage.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/BinHead.h"
#include "platform/ByteOrder.h"
#include "platform/BytesWriter.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/RecordKind.h"
#include "platform/dataspace/HistoryRecord.h"
#include "platform/dataspace/UserInfo.h"
#include "platform/document/CheckedRecord.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/QuilloraUnknownObject.h"

namespace quillora {
namespace dataspace {

using document::QuilloraBriefPage;
using document::QuilloraDocument;
using document::QuilloraMetaDocument;
using document::QuilloraObject;
using document::QuilloraPage;
using document::QuilloraResource;
using document::QuilloraUnknownObject;

namespace {

// Sizes of the records whose fields the store reads at fixed places.
constexpr int32_t kIdRecordSize = 8;          // head and a 48-bit id
constexpr int32_t kTouchModeSize = 3;         // head and the mode byte
constexpr int32_t kPalmSizeMinimum = 8;       // head, float, a zero unit
constexpr int32_t kAskPalmSizeMinimum = 4;    // head, a zero unit
constexpr int32_t kOpenPageByIndexSize = 6;   // head and a 32-bit index
constexpr int32_t kAskBriefPageSize = 12;     // head, id, 32-bit size

// True means refused and logged, and the caller must return before it reads the fixed fields. A
// longer record is accepted.
bool refuseShort(uint16_t kind, int32_t len, int32_t needed) {
  if (len >= needed) return false;
  logError(QX_HERE, "QX", "Storage::SendDat refused a record of kind 0x%x: %d bytes, %d needed", kind, len,
           needed);
  return true;
}

// The zero-terminated key of big-endian UTF-16 units from byte `from` on, each unit in
// one wchar_t; false when no zero unit lies within the len bytes.
bool readKey(const uint8_t* record, int32_t from, int32_t len, std::wstring& key) {
  // A unit is read only while two bytes remain: with from 2 and len 5 the unit at 2 is read and
  // the odd byte at 4 is not. A zero unit at once gives an empty key, which is accepted.
  for (int32_t at = from; len - at >= 2; at += 2) {
    const uint16_t unit = getUInt16BE(record, at);
    if (unit == 0) return true;
    key.push_back(static_cast<wchar_t>(unit));
  }
  logError(QX_HERE, "QX", "Storage::SendDat refused a palm size of kind 0x%x: its key has no terminating zero",
           readBinHead(record).kind);
  return false;
}

// Index of the last entry whose item has that id; -1 when none has.
template <class T>
int lastIndexOf(const CArray<Ptr<T>>& list, int64_t id) {
  // Searched from the end, so of two entries with the same id the one added later wins.
  for (int i = list.GetSize() - 1; i >= 0; --i) {
    if (list[i]->id() == id) return i;
  }
  return -1;
}

// The last entry whose item has that id, taken out of the list; null when none has.
template <class T>
Ptr<T> takeLast(CArray<Ptr<T>>& list, int64_t id) {
  const int at = lastIndexOf(list, id);
  if (at < 0) return nullptr;
  // The reference is moved out before the slot is removed, so the item outlives its place in the
  // list.
  Ptr<T> item = std::move(list[at]);
  list.RemoveAt(at);
  return item;
}

}  // namespace

// No version is made here; startFresh or startHistory has to fill the history first, and until
// then currentVersion is null.
Storage::Storage(UserInfo* user, Ptr<QuilloraMetaDocument> meta, int32_t historyLimit)
    : meta_(std::move(meta)), historyLimit_(historyLimit), user_(user) {}

Storage::~Storage() = default;

// Replaces an earlier listener and sends the new one the highest id so far, still under the lock,
// so that no other record of this store comes before it. Null detaches and sends nothing.
void Storage::SetNotify(Notify* listener) {
  os::MutexLock hold(lock_);
  listener_ = listener;
  if (!listener_) return;
  Bytes record(kIdRecordSize);
  writeHeadAndId(record.data(), recordkind::kLastId, lastId_);
  send(record);
}

void Storage::RemoveNotify(Notify* listener) {
  os::MutexLock hold(lock_);
  // A listener that was already replaced changes nothing here, so its late removal does not cut
  // off its successor.
  if (listener_ == listener) listener_ = nullptr;
}

bool Storage::HasNotify() {
  os::MutexLock hold(lock_);
  return listener_ != nullptr;
}

void Storage::SendDat(const uint8_t* data, int32_t pos, int32_t len) {
  os::MutexLock hold(lock_);
  // Two bytes are enough to read the kind; handlers with fixed fields check their own minimum. The
  // caller must see to it that pos + len lies within the buffer, whose size is not known here.
  if (!data || pos < 0 || len < 2) {
    logError(QX_HERE, "QX", "Storage::SendDat refused a record of %d bytes at %d", len, pos);
    return;
  }
  const uint8_t* record = data + pos;
  const uint16_t kind = readBinHead(record).kind;
  namespace k = recordkind;
  switch (kind) {
    case k::kToolsInfo:
      return saveToolsInfo(record, len);
    case k::kTouchMode:
      return saveTouchMode(record, len);
    case k::kPalmSize:
      return savePalmSize(record, len);
    case k::kDocument:
      return commitVersion(data, pos, len);
    case k::kPage:
      return storePage(data, pos, len);
    case k::kAskToolsInfo:
      return sendToolsInfo();
    case k::kAskTouchMode:
      return sendTouchMode();
    case k::kAskPalmSize:
      return sendPalmSize(record, len);
    case k::kKeepCurrentVersionOnly:
      return keepCurrentVersionOnly();
    case k::kOpenCurrentVersion:
      return openCurrentVersion();
    case k::kOpenVersionById:
      return openVersionById(record, len);
    case k::kOpenPageByIndex: {
      if (refuseShort(kind, len, kOpenPageByIndexSize) || !listener_) return;
      Bytes page;
      // A page that is listed but cannot be fetched also gives true, with page left empty; send
      // then drops it.
      if (openPageByIndex(getInt32BE(record, 2), page)) send(page);
      return;
    }
    case k::kOpenPageById:
      return openPageById(record, len);
    case k::kAskBriefPage:
      return sendBriefPage(record, len);
    case k::kAskObject:
      return sendObject(record, len);
    case k::kAskResource:
      return sendResource(record, len);
    default:
      break;
  }
  if (k::isObject(kind)) return storeObject(data, pos, len);
  if (k::isResource(kind)) return storeResource(data, pos, len);
  logError(QX_HERE, "QX", "Storage::SendDat Unknown Command HeadType (0x%x) !!!", kind);
}

Ptr<QuilloraPage> Storage::getPageCopy(int32_t index) {
  os::MutexLock hold(lock_);
  const QuilloraDocument* version = currentVersion();
  const int64_t id = version ? version->pageId(index) : 0;
  // Such a page has no reference to give back: it is built from the document's content size and
  // returned directly.
  if (id != 0 && Storage_IsUnmadeEmptyPage(id)) return new QuilloraPage(id, meta_->contentWidth(), meta_->contentHeight());
  Ptr<QuilloraPage> page = Storage_GetPage(id);
  if (!page) return nullptr;
  Ptr<QuilloraPage> copy = page->clone();
  for (int i = 0; i < copy->count(); ++i) {
    // The store draws its objects too (brief pages), on the channel's thread.
    if (auto* kept = dynamic_cast<QuilloraUnknownObject*>(copy->get(i).get())) {
      copy->setObject(i, kept->duplicate());
    }
  }
  // Gives back the reference Storage_GetPage took for the time of the copying. The early return
  // above had no page and so owes none.
  Storage_ReleasePage(id);
  return copy;
}

Bytes Storage::openPageAt(int32_t index) {
  os::MutexLock hold(lock_);
  Bytes page;
  // Without a listener the result is empty and the open page stays as it was.
  if (listener_) openPageByIndex(index, page);
  return page;
}

// Keeps nothing and reports success, so a commit goes on. A store that answers false here or in
// Storage_PrepareCommit stops the commit before the history in memory changes.
bool Storage::Storage_SaveDocument(int64_t, const uint8_t*, int32_t, int32_t) { return true; }

bool Storage::Storage_PrepareCommit(const QuilloraDocument&, const HistoryState&) { return true; }

// The pointer is dropped but the reference stays counted, until a Storage_ReleasePage with the
// same id.
void Storage::Storage_HoldPage(int64_t id) { Storage_GetPage(id); }

// Ids are consecutive: firstId 12 and count 3 save the pages 12, 13 and 14.
void Storage::Storage_SaveEmptyPages(int64_t firstId, int32_t count, float width, float height) {
  for (int32_t i = 0; i < count; ++i) {
    Ptr<QuilloraPage> page = new QuilloraPage(firstId + i, width, height);
    savePageRecord(*page);
  }
}

// False fits Storage_SaveEmptyPages above, which writes a record for each page. A store that puts
// this off has to answer true for those ids, so that getPageCopy builds the page itself.
bool Storage::Storage_IsUnmadeEmptyPage(int64_t) { return false; }

void Storage::Storage_DeleteDocument(QuilloraDocument* version) {
  // One release for each place in the page list, matching the reference commitVersion arranges for
  // each place; a page listed twice is released twice.
  for (int i = version->pageCount() - 1; i >= 0; --i) Storage_ReleasePage(version->pageId(i));
}

// A record that cannot be read becomes null, and storeObject then adds nothing to the pending
// objects.
Ptr<QuilloraObject> Storage::Storage_CreateObject(int64_t id, const uint8_t* data, int32_t pos, int32_t len) {
  try {
    return QuilloraUnknownObject::read(data + pos, len, &Storage_ResourcePool());
  } catch (const RecordError& e) {
    logError(QX_HERE, "QX", "Storage::SendDat refused object (%lld): %s", static_cast<long long>(id), e.text());
    return nullptr;
  }
}

void Storage::Storage_ReleaseObject(QuilloraObject*) {}

void Storage::Storage_ReleaseResource(int64_t) {}

void Storage::Storage_SaveHistory() {}

bool Storage::renderBriefPage(QuilloraPage& page, int32_t size, Bytes& out) {
  out = QuilloraBriefPage(page, size, meta_.get()).toBin();
  return !out.empty();
}

void Storage::saveDocumentRecord(QuilloraDocument& version) {
  const Bytes record = version.toBin();
  Storage_SaveDocument(version.id(), record.data(), 0, record.size());
}

void Storage::savePageRecord(QuilloraPage& page) {
  const Bytes record = page.toBin();
  Storage_SavePage(&page, record.data(), 0, record.size());
}

Bytes Storage::buildHistoryRecord(int32_t extra) {
  CArray<int64_t> ids;
  for (const Ptr<QuilloraDocument>& version : history_) ids.Add(version->id());
  return HistoryRecord::write(historyIndex_, ids, extra);
}

void Storage::startFresh(int64_t lastId, int32_t pageCount, int32_t pageIndex) {
  // Held though no one is attached yet: the hooks it calls run under the lock.
  os::MutexLock hold(lock_);
  history_.RemoveAll();
  lastId_ = lastId;
  makeFirstVersion(pageCount);
  const int32_t pages = history_[historyIndex_]->pageCount();
  // Clamped to the pages made: with 3 pages, -1 becomes 0 and 7 becomes 2. makeFirstVersion makes
  // at least one page, so the upper bound is not negative.
  pageIndex_ = pageIndex < 0 ? 0 : pageIndex >= pages ? pages - 1 : pageIndex;
}

void Storage::startHistory(CArray<Ptr<QuilloraDocument>> versions, int32_t index, int32_t pageIndex,
                           int64_t lastId) {
  os::MutexLock hold(lock_);
  history_ = std::move(versions);
  historyIndex_ = index;
  pageIndex_ = pageIndex;
  lastId_ = lastId;
  // Filled before the index is checked: from here on there is at least one version, and the clamp
  // below has a valid result.
  if (history_.IsEmpty()) {
    logError(QX_HERE, "QX", "Storage: the history holds no version; a new one is made");
    makeFirstVersion(1);
  }
  const int32_t n = history_.GetSize();
  if (historyIndex_ < 0 || historyIndex_ >= n) {
    logError(QX_HERE, "QX", "Storage: history index %d outside its %d versions", historyIndex_, n);
    // With 4 versions, an index of -2 becomes 0 and one of 9 becomes 3.
    historyIndex_ = historyIndex_ < 0 ? 0 : n - 1;
  }
}

// Numbers the version first and its pages after it: with lastId_ 10 and 3 pages the version gets
// 11, the pages 12 to 14, and lastId_ ends at 14. A count of zero or less makes one page.
void Storage::makeFirstVersion(int32_t pageCount) {
  Ptr<QuilloraDocument> version = new QuilloraDocument(*meta_, ++lastId_);
  const int32_t count = pageCount > 0 ? pageCount : 1;
  const int64_t firstId = lastId_ + 1;
  for (int32_t i = 0; i < count; ++i) version->insertPage(firstId + i, i);
  lastId_ += count;
  // The pages are saved before the document record that lists them.
  Storage_SaveEmptyPages(firstId, count, meta_->contentWidth(), meta_->contentHeight());
  saveDocumentRecord(*version);
  history_.Add(version);
  historyIndex_ = history_.GetSize() - 1;
}

// Takes no lock itself; the caller must hold lock_ for the fields to belong to one moment.
HistoryState Storage::historyState() const {
  HistoryState state;
  for (const Ptr<QuilloraDocument>& version : history_) state.ids.Add(version->id());
  state.index = historyIndex_;
  state.pageIndex = pageIndex_;
  state.lastId = lastId_;
  return state;
}

// The object leaves the pending list with its reference, so a later discardPending no longer
// releases it.
Ptr<QuilloraObject> Storage::takePendingObject(int64_t id) { return takeLast(pendingObjects_, id); }

Ptr<QuilloraResource> Storage::takePendingResource(int64_t id) { return takeLast(pendingResources_, id); }

void Storage::keepPendingResource(Ptr<QuilloraResource> resource) {
  // Read before the move, which leaves resource without its object.
  const int64_t id = resource->id();
  pendingResources_.Add(std::move(resource));
  raiseLastId(id);
}

QuilloraDocument* Storage::currentVersion() const {
  // Covers an empty history too, where no index is valid.
  if (historyIndex_ < 0 || historyIndex_ >= history_.GetSize()) return nullptr;
  return history_[historyIndex_].get();
}

void Storage::send(const Bytes& record) {
  // An empty record means there is nothing to tell and is dropped. From SendDat and SetNotify the
  // listener is called with lock_ held.
  if (listener_ && !record.empty()) listener_->BinaryIONotify_OnData(record.data(), 0, record.size());
}

void Storage::sendHistory() { send(buildHistoryRecord(0)); }

// Gives back what no page or version has taken up, the latest entries first. Resources and objects
// always go; pages only when withPages is set, since several pages may still be waiting for one
// commit.
void Storage::discardPending(bool withPages) {
  // Taken out first: the lists are empty whatever the hooks look at.
  const CArray<Ptr<QuilloraResource>> resources = std::move(pendingResources_);
  pendingResources_.RemoveAll();
  for (int i = resources.GetSize() - 1; i >= 0; --i) Storage_ReleaseResource(resources[i]->id());
  const CArray<Ptr<QuilloraObject>> objects = std::move(pendingObjects_);
  pendingObjects_.RemoveAll();
  for (int i = objects.GetSize() - 1; i >= 0; --i) Storage_ReleaseObject(objects[i].get());
  if (!withPages) return;
  const CArray<Ptr<QuilloraPage>> pages = std::move(pendingPages_);
  pendingPages_.RemoveAll();
  for (int i = pages.GetSize() - 1; i >= 0; --i) Storage_ReleasePage(pages[i]->id());
}

// A commit sets the flag, and the next page stored or opened consumes it. Pages left over from
// before that commit go then, while pages sent one after another for the next commit find the flag
// cleared and stay together.
void Storage::takeFlag() {
  const bool withPages = dropPendingPages_;
  dropPendingPages_ = false;
  discardPending(withPages);
}

void Storage::releaseCurrentPage() {
  if (!currentPage_) return;
  // The local reference keeps the page alive during the release, and the member is already null
  // when the hook runs.
  const Ptr<QuilloraPage> page = std::move(currentPage_);
  currentPage_ = nullptr;
  Storage_ReleasePage(page->id());
}

void Storage::saveToolsInfo(const uint8_t* record, int32_t len) {
  // Everything after the two-byte head is passed on unread; a head alone saves an empty list.
  if (user_) user_->UserInfo_saveToolsInfo(Bytes(record + 2, len - 2));
}

void Storage::saveTouchMode(const uint8_t* record, int32_t len) {
  if (refuseShort(recordkind::kTouchMode, len, kTouchModeSize)) return;
  if (user_) user_->UserInfo_setTouchMode(record[2]);
}

void Storage::savePalmSize(const uint8_t* record, int32_t len) {
  std::wstring key;
  if (refuseShort(recordkind::kPalmSize, len, kPalmSizeMinimum) || !readKey(record, 6, len, key)) return;
  // The float lies at bytes 2 to 5 and the key starts at 6. The key is checked first, so a record
  // without its end changes no setting.
  if (user_) user_->UserInfo_setPalmSize(key.c_str(), getFloatBE(record, 2));
}

// Works in two stages. Reading, checking and saving come first and can refuse the version with the
// history in memory untouched; after that the references, the history and the open page are
// changed without a way back.
void Storage::commitVersion(const uint8_t* data, int32_t pos, int32_t len) {
  Ptr<QuilloraDocument> version;
  try {
    version = QuilloraDocument::read(data + pos, len);
  } catch (const RecordError& e) {
    logError(QX_HERE, "QX", "Storage::SendDat refused a Document: %s", e.text());
    return;
  }
  // A version naming a page that is gone would break the history for good.
  for (int i = 0; i < version->pageCount(); ++i) {
    if (!Storage_HasPage(version->pageId(i))) {
      logError(QX_HERE, "QX", "Storage::SendDat refused Document (%lld): the store holds no page %lld",
               static_cast<long long>(version->id()), static_cast<long long>(version->pageId(i)));
      return;
    }
  }
  // The history the commit makes: the versions up to the current one and the new one,
  // the oldest beyond the limit dropped.
  HistoryState next;
  for (int i = 0; i <= historyIndex_ && i < history_.GetSize(); ++i) next.ids.Add(history_[i]->id());
  next.ids.Add(version->id());
  const int32_t dropped = next.ids.GetSize() - historyLimit_;
  // With a limit of 3, the ids 5 7 9, the index 2 and a new version 12, this leaves 7 9 12 and an
  // index of 2. With the index 0 it would be 5 12. The two loops further down must arrive at the
  // same list.
  if (dropped > 0) next.ids.RemoveAt(0, dropped);
  next.index = next.ids.GetSize() - 1;
  next.pageIndex = version->getPageIndex();
  next.lastId = std::max(lastId_, version->id());
  if (!Storage_SaveDocument(version->id(), data, pos, len) || !Storage_PrepareCommit(*version, next)) {
    logError(QX_HERE, "QX", "Storage::SendDat refused Document (%lld): the store could not keep it",
             static_cast<long long>(version->id()));
    // The history goes out unchanged, so the listener sees that its version is not in it.
    sendHistory();
    return;
  }
  // The version takes a pending page's reference, or a reference of its own.
  for (int i = version->pageCount() - 1; i >= 0; --i) {
    // The references are settled before older versions are deleted below: a page shared with one
    // of those would otherwise lose its last reference there, though the new version lists it.
    const int pending = lastIndexOf(pendingPages_, version->pageId(i));
    if (pending >= 0) {
      pendingPages_.RemoveAt(pending);
    } else {
      Storage_HoldPage(version->pageId(i));
    }
  }
  // The versions after the current one can no longer be reached once a new one follows it. With 4
  // versions and index 1, the entry at 3 goes and then the one at 2.
  while (historyIndex_ < history_.GetSize() - 1) {
    const Ptr<QuilloraDocument> redo = history_[history_.GetSize() - 1];
    history_.RemoveAt(history_.GetSize() - 1);
    Storage_DeleteDocument(redo.get());
  }
  history_.Add(version);
  while (history_.GetSize() > historyLimit_) {
    const Ptr<QuilloraDocument> oldest = history_[0];
    // Taken out of the history before its pages are released, so the hooks do not find a version
    // that is half gone.
    history_.RemoveAt(0);
    Storage_DeleteDocument(oldest.get());
  }
  historyIndex_ = history_.GetSize() - 1;
  pageIndex_ = version->getPageIndex();
  // The new version already holds its pages, so releasing the open page first cannot lose a page
  // that the version still lists.
  releaseCurrentPage();
  currentPage_ = Storage_GetPage(version->pageId(pageIndex_));
  // Still set when no page was stored or opened since the last commit; what is pending now was not
  // taken by this version either.
  if (dropPendingPages_) {
    dropPendingPages_ = false;
    discardPending(true);
  }
  dropPendingPages_ = true;
  raiseLastId(version->id());
  sendHistory();
  // Last, when the versions, both indexes and lastId_ have their new values.
  Storage_SaveHistory();
}

void Storage::storePage(const uint8_t* data, int32_t pos, int32_t len) {
  Ptr<QuilloraPage> page;
  try {
    // Read whole before anything is resolved: resolving takes pending objects.
    const Ptr<QuilloraPage> shape = QuilloraPage::read(data + pos, len, nullptr);
    // Versions that list a held page rely on its count and its content.
    if (Storage_HasPage(shape->id())) {
      logError(QX_HERE, "QX", "Storage::SendDat refused Page (%lld): the store holds that page already",
               static_cast<long long>(shape->id()));
      return;
    }
    page = QuilloraPage::read(data + pos, len, &Storage_ResourcePool());
  } catch (const RecordError& e) {
    logError(QX_HERE, "QX", "Storage::SendDat refused a Page: %s", e.text());
    return;
  }
  // Saved from the bytes as they came, not from the page written out again.
  Storage_SavePage(page.get(), data, pos, len);
  // Placed between two steps on purpose: reading the page has already taken its objects, so only
  // unclaimed ones are dropped, and the page itself is added afterwards, so it is not dropped with
  // the older pages.
  takeFlag();
  pendingPages_.Add(page);
  raiseLastId(page->id());
}

void Storage::storeObject(const uint8_t* data, int32_t pos, int32_t len) {
  const uint8_t* record = data + pos;
  if (refuseShort(readBinHead(record).kind, len, kIdRecordSize)) return;
  const int64_t id = readBinId(record);
  Ptr<QuilloraObject> object = Storage_CreateObject(id, data, pos, len);
  if (!object) return;
  // Waits here until a page that lists its id is read, or until discardPending drops it.
  pendingObjects_.Add(object);
  raiseLastId(object->id());
}

void Storage::storeResource(const uint8_t* data, int32_t pos, int32_t len) {
  const uint8_t* record = data + pos;
  const uint16_t kind = readBinHead(record).kind;
  if (refuseShort(kind, len, kIdRecordSize)) return;
  // The hook gets the whole record, head included. Nothing is added to the pending resources here;
  // keepPendingResource does that.
  Storage_SaveResource(readBinId(record), kind, data, pos, len);
}

void Storage::sendToolsInfo() {
  if (!user_ || !listener_) return;
  const Bytes blob = user_->UserInfo_loadToolsInfo();
  // Two bytes for the head, then the blob as the user values gave it, the reverse of
  // saveToolsInfo.
  Bytes reply(2 + blob.size());
  BytesWriter w(reply);
  putHead(w, 0, recordkind::kToolsInfo);
  w.putBytes(2, blob.data(), blob.size());
  send(document::checkedRecord(w, std::move(reply), "ToolsInfo", 0));
}

void Storage::sendTouchMode() {
  if (!user_ || !listener_) return;
  Bytes reply(kTouchModeSize);
  BytesWriter w(reply);
  putHead(w, 0, recordkind::kTouchMode);
  // One byte goes out, so a mode of 258 would arrive as 2.
  w.putInt8(2, static_cast<uint8_t>(user_->UserInfo_getTouchMode() & 0xFF));
  send(document::checkedRecord(w, std::move(reply), "TouchMode", 0));
}

void Storage::sendPalmSize(const uint8_t* record, int32_t len) {
  std::wstring key;
  if (refuseShort(recordkind::kAskPalmSize, len, kAskPalmSizeMinimum) || !readKey(record, 2, len, key)) return;
  if (!user_ || !listener_) return;
  // The key goes back as it came.
  Bytes reply(len + 4);
  BytesWriter w(reply);
  putHead(w, 0, recordkind::kPalmSize);
  w.putFloat(2, user_->UserInfo_getPalmSize(key.c_str()));
  // The key moves from byte 2 to byte 6 to make room for the float: a request of 10 bytes has 8 of
  // key and fills a reply of 14.
  w.putBytes(6, record + 2, len - 2);
  send(document::checkedRecord(w, std::move(reply), "PalmSize", 0));
}

// Drops the versions after the current one, then those before it. With 5 versions and index 2, the
// two latest go, then the two oldest, and the one left is at index 0.
void Storage::keepCurrentVersionOnly() {
  while (historyIndex_ < history_.GetSize() - 1) {
    const Ptr<QuilloraDocument> redo = history_[history_.GetSize() - 1];
    history_.RemoveAt(history_.GetSize() - 1);
    Storage_DeleteDocument(redo.get());
  }
  while (history_.GetSize() >= 2) {
    const Ptr<QuilloraDocument> older = history_[0];
    history_.RemoveAt(0);
    Storage_DeleteDocument(older.get());
  }
  historyIndex_ = 0;
  // Handled as in commitVersion: pages that wait since the previous commit go now, and those that
  // came later go with the next page stored or opened.
  if (dropPendingPages_) {
    dropPendingPages_ = false;
    discardPending(true);
  }
  dropPendingPages_ = true;
  sendHistory();
  Storage_SaveHistory();
}

void Storage::openCurrentVersion() {
  if (!listener_) return;
  send(meta_->toBin());
  sendHistory();
  releaseCurrentPage();
  // Starting over drops pending pages whatever the flag says. The open page is closed as well, so
  // objects and resources can be asked for again only after a page is opened.
  discardPending(true);
  // The version as a new one would show it: the open page, the content's width.
  if (const QuilloraDocument* version = currentVersion()) {
    send(version->toBin(static_cast<float>(pageIndex_), 0.0f, 0.0f, meta_->contentWidth(), 0.0f));
  }
}

// Moves within the history without removing versions, so later ones can still be opened until the
// next commit. An id that is not in the history gets no answer and changes nothing.
void Storage::openVersionById(const uint8_t* record, int32_t len) {
  if (refuseShort(recordkind::kOpenVersionById, len, kIdRecordSize) || !listener_) return;
  const int64_t id = readBinId(record);
  for (int i = 0; i < history_.GetSize(); ++i) {
    const Ptr<QuilloraDocument> version = history_[i];
    if (version->id() != id) continue;
    pageIndex_ = version->getPageIndex();
    releaseCurrentPage();
    discardPending(true);
    historyIndex_ = i;
    send(version->toBin());
    // Saved because the current version and the open page are part of the history's state.
    Storage_SaveHistory();
    return;
  }
}

// False when there is no such page, with nothing changed. Past the checks the index moves and the
// history is saved even if the page cannot be fetched; page is then left as the caller passed it.
bool Storage::openPageByIndex(int32_t index, Bytes& page) {
  const QuilloraDocument* version = currentVersion();
  if (!version || index < 0 || index >= version->pageCount()) return false;
  const int64_t id = version->pageId(index);
  if (id == 0) return false;
  takeFlag();
  pageIndex_ = index;
  releaseCurrentPage();
  currentPage_ = Storage_GetPage(id);
  if (currentPage_) page = currentPage_->toBin();
  Storage_SaveHistory();
  return true;
}

void Storage::openPageById(const uint8_t* record, int32_t len) {
  if (refuseShort(recordkind::kOpenPageById, len, kIdRecordSize) || !listener_) return;
  const int64_t id = readBinId(record);
  if (id == 0) return;
  // The page that is open already is sent again without a release, and pending items stay.
  if (currentPage_ && currentPage_->id() == id) {
    send(currentPage_->toBin());
    return;
  }
  takeFlag();
  releaseCurrentPage();
  // Unlike opening by index, this leaves pageIndex_ alone and saves no history; the id is not
  // checked against the current version's pages.
  currentPage_ = Storage_GetPage(id);
  if (currentPage_) send(currentPage_->toBin());
}

void Storage::sendBriefPage(const uint8_t* record, int32_t len) {
  if (refuseShort(recordkind::kAskBriefPage, len, kAskBriefPageSize) || !listener_) return;
  const int64_t id = readBinId(record);
  if (id == 0) return;
  Bytes brief;
  // The wanted size follows the two-byte head and the six-byte id, hence byte 8. Neither the open
  // page nor the pending lists are touched.
  if (Storage_GetBriefPage(id, getInt32BE(record, 8), brief)) send(brief);
}

void Storage::sendObject(const uint8_t* record, int32_t len) {
  // Searches just the open page, so a page has to be opened before its objects are asked for.
  if (refuseShort(recordkind::kAskObject, len, kIdRecordSize) || !listener_ || !currentPage_) return;
  const int64_t id = readBinId(record);
  for (int i = currentPage_->count() - 1; i >= 0; --i) {
    const Ptr<QuilloraObject> object = currentPage_->get(i);
    if (object->id() == id) {
      send(object->toBin());
      return;
    }
  }
  logError(QX_HERE, "QX", "No Object <- id:%lld", static_cast<long long>(id));
}

void Storage::sendResource(const uint8_t* record, int32_t len) {
  if (refuseShort(recordkind::kAskResource, len, kIdRecordSize) || !listener_ || !currentPage_) return;
  const int64_t id = readBinId(record);
  // Objects answer ids of 0 with their pending resources, which no editor asks for.
  for (int i = currentPage_->count() - 1; i >= 0 && id > 0; --i) {
    // The page keeps no list of resources here; its objects are asked in turn, from the last to
    // the first, and the first that knows the id answers.
    if (const Ptr<QuilloraResource> resource = currentPage_->get(i)->getResource(id, 0)) {
      send(resource->toBin());
      return;
    }
  }
  logError(QX_HERE, "QX", "No Resource <- id:%lld", static_cast<long long>(id));
}

}  // namespace dataspace
}  // namespace quillora
