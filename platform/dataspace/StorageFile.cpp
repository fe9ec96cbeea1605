/*
 * Keeps a note in a workspace folder: records are written to files as they arrive, while items_
 * counts the holders of each page, object and resource and notes whether its file was written. A
 * commit first makes sure that the pages of the new version and what they hold are written, and
 * then replaces the history file. Releasing the last holder merely queues a file for deletion; the
 * queue is flushed once the history on the disk equals the one in memory. historyOnDisk_ is the
 * link between the two halves: it holds the last history bytes known to be in place, and is empty
 * when that is not known.
 */
#include "platform/dataspace/StorageFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "platform/BinHead.h"
#include "platform/ByteOrder.h"
#include "platform/Log.h"
#include "platform/RecordKind.h"
#include "platform/dataspace/HistoryFile.h"
#include "platform/dataspace/LoadingErrorArchive.h"
#include "platform/dataspace/WorkspaceLoader.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/QuilloraMetaDocument.h"

namespace quillora {
namespace dataspace {

using document::QuilloraBriefPage;
using document::QuilloraDocument;
using document::QuilloraObject;
using document::QuilloraPage;
using document::QuilloraResource;
using os::OsError;
using os::Utf16String;
using Record = WorkspaceFiles::Record;

namespace {

// Passed to Storage in place of its default limit of 10 versions.
constexpr int32_t kHistoryLimit = 100;
// The low 47 bits. The id read from a brief-page record is masked with this before it is compared
// with the page id, so its upper bits do not count.
constexpr int64_t kPageIdMask = 0x7FFFFFFFFFFFll;

// Two empty records are equal; the test for empty keeps memcmp away from a data pointer that may
// be null.
bool sameBytes(const Bytes& a, const Bytes& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size())) == 0);
}

// A requested size must be clamped before it is compared with a cached brief page: one outside the
// range would never equal the size the record was rendered at, and the page would be rendered
// again on each request.
int32_t clampSize(int32_t size) {
  return std::min(std::max(size, static_cast<int32_t>(QuilloraBriefPage::kMinSize)),
                  static_cast<int32_t>(QuilloraBriefPage::kMaxSize));
}

}  // namespace

// Holds the path and the expected length but not the bytes, so large resources cost little memory.
// files is kept by reference and must outlive the resource.
StorageFile::QuilloraResourceBin::QuilloraResourceBin(int64_t id, int32_t size, os::FileSystem& files,
                                                      Utf16String path)
    : QuilloraResource(id, kStateBytes), size_(size), files_(files), path_(std::move(path)) {}

// Reads the file again on each call. A read error or a length other than the one recorded at
// arrival gives empty bytes, so a truncated file is not handed out as the resource.
Bytes StorageFile::QuilloraResourceBin::toBin() const {
  Bytes bytes;
  if (WorkspaceFiles::read(files_, path_, bytes)) return Bytes();
  if (bytes.size() != size_) {
    logError(QX_HERE, "QX", "Broken resource file");
    return Bytes();
  }
  return bytes;
}

StorageFile::StorageFile(UserInfo* user, const wchar_t* workspace, float width, float height, float third,
                         float left, float top, float right, float bottom)
    : StorageFile(user, CString(workspace), width, height, third, left, top, right, bottom, [&] {
        const Utf16String documents = os::documentsFolder();
        // Without a documents folder the archives stay beside the workspace.
        CString folder = documents.empty() ? CString(workspace) : CString(documents);
        // The array ends in a null character that must not become part of the folder name: sizeof
        // gives 11 here, and the 10 characters before the null are copied.
        const char suffix[] = "\\Quillora3";
        folder += CString(Utf16String(suffix, suffix + sizeof suffix - 1));
        return Environment{&os::nativeFileSystem(), folder, &os::localTimeNow};
      }()) {}

// The order matters: the log is replayed before the loader reads the folder, and the loader fills
// items_ before the history starts, because the hooks that run from then on look items up there.
StorageFile::StorageFile(UserInfo* user, const CString& workspace, float width, float height, float third,
                         float left, float top, float right, float bottom, const Environment& environment)
    : Storage(user, new document::QuilloraMetaDocument(width, height, third, left, top, right, bottom),
              kHistoryLimit),
      files_(*environment.files) {
  files_.open(workspace);
  files_.replayLog(environment.checkpointBytes);
  LoadingErrorArchive archive(*environment.files, environment.archiveFolder, environment.now);
  WorkspaceLoader::Result found = WorkspaceLoader(files_, items_, archive).load();
  // Set before the history starts, since Storage_SaveHistory compares the current state with it to
  // decide whether a write is needed.
  historyOnDisk_ = std::move(found.historyOnDisk);
  if (found.loaded) {
    startHistory(std::move(found.versions), found.index, found.pageIndex, found.lastId);
  } else {
    // New ids continue above the highest one found, so they do not collide with it: with a lastId
    // of 7 the version gets id 8 and its single page id 9.
    startFresh(found.lastId, 1, 0);
  }
  // A first version made here is on the disk before any edit, as a later store expects;
  // page before version (see writeHistory).
  files_.putKept(true);
}

StorageFile::~StorageFile() {
  // The folder as a store without a commit log knows it.
  files_.checkpoint(true);
  // Queued deletions are carried out only if the history on the disk is the current one. Otherwise
  // that older history may still list the files, and they have to stay.
  if (versions().IsEmpty()) return;
  if (sameBytes(historyOnDisk_, HistoryFile::write(historyState()))) files_.flushDeletions();
}

// The store's lock is held throughout, so other threads' operations on the store wait as well.
void StorageFile::waitForWrites() {
  os::MutexLock held(storeLock());
  files_.waitForWrites();
}

os::OsError StorageFile::heldBack() {
  os::MutexLock held(storeLock());
  return files_.heldBack();
}

// The notice is called from writeHistory with the store's lock held, so it must not wait for
// another thread that needs the store. Setting it reports nothing by itself, and a condition
// already told is not told again to a new notice.
void StorageFile::setHeldBackNotice(std::function<void(os::OsError)> notice) {
  os::MutexLock held(storeLock());
  heldBackNotice_ = std::move(notice);
}

// Makes record the history on the disk, with removals as the files that go along with the change.
// An empty record is not written and counts as Placed::no.
WorkspaceFiles::Placed StorageFile::writeHistory(const Bytes& record, const std::vector<Utf16String>& removals) {
  // Every file the new history lists must be on the disk by name before it is. Without
  // a history.bin on the disk a store reads what it finds in the order written: a page
  // alone is a first version cut short, a version without its page damage.
  const Placed placed = record.empty() ? Placed::no
                                       : files_.settleThenWriteDurably(files_.historyPath(), record.data(),
                                                                       record.size(), historyOnDisk_, removals);
  // Anything but a certain success forgets the old bytes too, so that the next Storage_SaveHistory
  // does not take the file for up to date and skip the write.
  historyOnDisk_ = placed == Placed::yes ? record : Bytes();
  const os::OsError held = files_.heldBack();
  // The listener hears of a held-back state once, at the first history write that fails because of
  // it. The flag is reset when a later write finds nothing held back, so a new occurrence is told
  // again.
  if (!held) {
    heldBackTold_ = false;
  } else if (placed != Placed::yes && !heldBackTold_) {
    heldBackTold_ = true;
    if (heldBackNotice_) heldBackNotice_(held);
  }
  return placed;
}

// Whether the resource files an object needs were written. Resources are walked by index until
// null, and one that items_ does not know does not count against the object.
bool StorageFile::objectWritten(QuilloraObject& object) {
  for (int i = 0;; ++i) {
    const Ptr<QuilloraResource> resource = object.getResource(-1, i);
    if (!resource) return true;
    const WorkspaceItems::ResourceRef* ref = items_.findResource(resource->id());
    if (ref && !ref->written) return false;
  }
}

// Writes the page's objects that are still marked unwritten and tells whether the page is complete
// on the disk. It stops at the first object with an unwritten resource: a resource's bytes are not
// kept in memory, so they cannot be written again from here.
bool StorageFile::pageWritten(QuilloraPage& page) {
  for (int i = 0; i < page.count(); ++i) {
    WorkspaceItems::ObjectMemory* memory = items_.findObject(page.objectAt(i)->id());
    if (!memory || memory->written) continue;
    // An object record is kept whole in memory: it can be written again.
    const Bytes record = memory->object->toBin();
    if (!objectWritten(*memory->object)) return false;
    files_.write(files_.recordPath(memory->object->id(), Record::object), record.data(), record.size());
    memory->written = true;
  }
  return true;
}

// The last chance to repair earlier failures before a history lists the version. Suppose a page
// has one object whose resource write failed: objectWritten gives false, so do pageWritten and
// this method, and Storage_PrepareCommit refuses the commit. A page id unknown to items_ refuses
// it as well.
bool StorageFile::ensureWritten(const QuilloraDocument& version) {
  for (int i = 0; i < version.pageCount(); ++i) {
    WorkspaceItems::PageMemory* memory = items_.findPage(version.pageId(i));
    if (!memory) return false;
    // The mark covers the page's objects and their resources too, since it is set only after
    // pageWritten succeeded; nothing below needs another look.
    if (memory->written) continue;
    const Bytes record = memory->page->toBin();
    if (!pageWritten(*memory->page)) return false;
    files_.write(files_.recordPath(memory->page->id(), Record::page), record.data(), record.size());
    memory->written = true;
  }
  return true;
}

// A duplicate id is refused before the write, because the record path depends on the id and the
// new record would replace the file of a version the history still lists.
bool StorageFile::Storage_SaveDocument(int64_t id, const uint8_t* data, int32_t pos, int32_t len) {
  for (const Ptr<QuilloraDocument>& version : versions()) {
    if (version->id() == id) {
      logError(QX_HERE, "QX", "StorageFile: Document (%lld) is a version of the history already",
               static_cast<long long>(id));
      return false;
    }
  }
  // Kept until the commit puts it in place, and tried again until it is.
  files_.write(files_.recordPath(id, Record::document), data + pos, len);
  return true;
}

// Works out in advance which files the commit leaves without a holder, changing no count. The maps
// collect the net change per id. For example, a page with count 1 that the dropped version held
// gets -1 and is listed for removal; if the new version lists it too, the sum is 0 and it stays.
// This has to follow the way Storage moves references, or a file still in use could be listed.
std::vector<Utf16String> StorageFile::commitRemovals(const QuilloraDocument& version, const HistoryState& next) {
  // How the commit changes the holders of each item, in Storage's order.
  std::map<int64_t, int32_t> pages, objects, resources;
  const CArray<Ptr<QuilloraPage>>& pending = pendingPages();
  std::vector<bool> taken(static_cast<size_t>(pending.GetSize()), false);
  for (int i = version.pageCount() - 1; i >= 0; --i) {
    const int64_t id = version.pageId(i);
    int at = pending.GetSize() - 1;
    while (at >= 0 && (taken[static_cast<size_t>(at)] || pending[at]->id() != id)) --at;
    if (at >= 0) {
      // A pending entry serves one listing. If page 5 is pending once and the version lists it
      // twice, the first match takes over the entry's reference and the second adds 1.
      taken[static_cast<size_t>(at)] = true;  // the version takes the pending entry's
    } else {
      ++pages[id];
    }
  }
  std::vector<Utf16String> out;
  for (const Ptr<QuilloraDocument>& kept : versions()) {
    bool stays = false;
    // A version absent from the next history leaves, and gives back one reference for each of its
    // page listings, repeated ids included.
    for (int64_t id : next.ids) stays = stays || id == kept->id();
    if (stays) continue;
    out.push_back(files_.recordPath(kept->id(), Record::document));
    for (int i = 0; i < kept->pageCount(); ++i) --pages[kept->pageId(i)];
  }
  // The open page moves from the old one to the one the new version names. When both are the same
  // page, -1 and +1 cancel out.
  if (const QuilloraPage* open = openPage()) --pages[open->id()];
  ++pages[version.pageId(version.getPageIndex())];
  // Without the flag the pending items keep their references through the commit, so their counts
  // must not be lowered here.
  if (dropsPendingPages()) {
    for (int i = 0; i < pending.GetSize(); ++i) {
      if (!taken[static_cast<size_t>(i)]) --pages[pending[i]->id()];
    }
    for (const Ptr<QuilloraObject>& object : pendingObjects()) --objects[object->id()];
    for (const Ptr<QuilloraResource>& resource : pendingResources()) --resources[resource->id()];
  }
  // The items whose last holder goes, and what they hold.
  for (const auto& [id, change] : pages) {
    WorkspaceItems::PageMemory* memory = items_.findPage(id);
    if (!memory || memory->count + change >= 1) continue;
    out.push_back(files_.recordPath(id, Record::page));
    for (int i = 0; i < memory->page->count(); ++i) --objects[memory->page->objectAt(i)->id()];
  }
  for (const auto& [id, change] : objects) {
    WorkspaceItems::ObjectMemory* memory = items_.findObject(id);
    if (!memory || memory->count + change >= 1) continue;
    // An object without a file of its own has nothing to remove, yet its resources are still given
    // back below.
    if (memory->ownsFile) out.push_back(files_.recordPath(id, Record::object));
    for (int i = 0;; ++i) {
      const Ptr<QuilloraResource> resource = memory->object->getResource(-1, i);
      if (!resource) break;
      --resources[resource->id()];
    }
  }
  for (const auto& [id, change] : resources) {
    WorkspaceItems::ResourceRef* ref = items_.findResource(id);
    if (ref && ref->count + change < 1) out.push_back(files_.recordPath(id, Record::resource));
  }
  return out;
}

// Runs after Storage_SaveDocument has handed over the version's own record, so what remains to
// check is its pages and what they hold. The history is written only if that check succeeds.
bool StorageFile::Storage_PrepareCommit(const QuilloraDocument& version, const HistoryState& next) {
  // The versions the commit keeps are on the disk, or kept by files_ until they are.
  const Placed placed =
      ensureWritten(version) ? writeHistory(HistoryFile::write(next), commitRemovals(version, next)) : Placed::no;
  if (placed == Placed::yes) return true;
  logError(QX_HERE, "QX", "StorageFile: Document (%lld) is not on the disk", static_cast<long long>(version.id()));
  // Nothing lists it; when history.bin may, a store that opens it finds the file, and
  // one that opens the old history removes it.
  if (placed == Placed::no) files_.remove(files_.recordPath(version.id(), Record::document));
  return false;
}

// The base releases the page ids first, which may queue page, object and resource files as well.
// They stay on the disk until flushDeletions, as the history there may still list this version.
void StorageFile::Storage_DeleteDocument(QuilloraDocument* version) {
  Storage::Storage_DeleteDocument(version);
  files_.deleteLater(files_.recordPath(version->id(), Record::document));
}

// The count of 1 belongs to the pending entry. If an object or resource could not be written, the
// page is still kept, marked unwritten, and ensureWritten tries again at the commit.
void StorageFile::Storage_SavePage(QuilloraPage* page, const uint8_t* data, int32_t pos, int32_t len) {
  if (!page) return;
  files_.write(files_.recordPath(page->id(), Record::page), data + pos, len);
  const bool written = pageWritten(*page);
  items_.putPage(page->id(), WorkspaceItems::PageMemory{page, 1, written});
}

// Goes on only when releasePage returns the page, that is, when its last reference went. The local
// pointer keeps the page alive while its objects are released in turn.
void StorageFile::Storage_ReleasePage(int64_t id) {
  const Ptr<QuilloraPage> page = items_.releasePage(id);
  if (!page) return;
  files_.deleteLater(files_.recordPath(id, Record::page));
  files_.deleteLater(files_.briefPath(id));
  for (int i = page->count() - 1; i >= 0; --i) Storage_ReleaseObject(page->objectAt(i));
}

// The caller owes one Storage_ReleasePage for each page it gets.
Ptr<QuilloraPage> StorageFile::Storage_GetPage(int64_t id) {
  WorkspaceItems::PageMemory* memory = items_.findPage(id);
  if (!memory) {
    logError(QX_HERE, "QX", "Storage_GetPage(%lld) -> null", static_cast<long long>(id));
    return nullptr;
  }
  ++memory->count;
  return memory->page;
}

bool StorageFile::Storage_HasPage(int64_t id) { return items_.findPage(id) != nullptr; }

bool StorageFile::Storage_GetBriefPage(int64_t id, int32_t size, Bytes& out) {
  if (!items_.findPage(id)) {
    logError(QX_HERE, "QX", "Storage_GetBriefPage(%lld) -> null", static_cast<long long>(id));
    return false;
  }
  size = clampSize(size);
  const Utf16String path = files_.briefPath(id);
  Bytes cached;
  const OsError error = files_.read(path, cached);
  if (!error) {
    // The length comes first, because the kind, the id and the size at offset 16 are read from
    // fixed places in the record.
    if (cached.size() < QuilloraBriefPage::kRecordFixedSize) {
      logError(QX_HERE, "QX", "Broken brief-page file(%lld): %d bytes", static_cast<long long>(id), cached.size());
    } else if (readBinHead(cached.data()).kind != recordkind::kBriefPage ||
               (readBinId(cached.data()) & kPageIdMask) != id) {
      logError(QX_HERE, "QX", "Broken brief-page file(%lld): not the page's brief page", static_cast<long long>(id));
    } else if (static_cast<int16_t>(getUInt16BE(cached.data(), 16)) == size) {
      out = std::move(cached);
      return true;
    }
  } else if (!os::isNotFound(error)) {
    logError(QX_HERE, "QX", "Broken brief-page file(%lld) (error %u)", static_cast<long long>(id),
             static_cast<unsigned>(error));
  }
  // The open page keeps changing: its brief page is not kept.
  if (QuilloraPage* open = openPage(); open && open->id() == id) return renderBriefPage(*open, size, out);
  // Not null, as the page was found above and the lock is still held. The reference taken here is
  // given back after rendering, which leaves the count as it was and so deletes nothing.
  const Ptr<QuilloraPage> page = Storage_GetPage(id);
  const bool made = renderBriefPage(*page, size, out);
  Storage_ReleasePage(id);
  if (made) files_.writeCache(path, out.data(), out.size());
  return made;
}

void StorageFile::Storage_SaveResource(int64_t id, int32_t kind, const uint8_t* data, int32_t pos, int32_t len) {
  // Objects hold the resource of that id: its file must stay as they know it.
  if (items_.findResource(id)) {
    logError(QX_HERE, "QX", "StorageFile refused resource (%lld): the store holds that resource already",
             static_cast<long long>(id));
    return;
  }
  const Utf16String path = files_.recordPath(id, Record::resource);
  // Read back by name (QuilloraResourceBin) before the edit ends.
  const bool written = files_.writeNow(path, data + pos, len);
  // Another kind is traced but kept all the same.
  if (kind != recordkind::kBitmapResource) logError(QX_HERE, "QX", "Unkown Type Resource on ServerStorage");
  Ptr<QuilloraResource> resource = new QuilloraResourceBin(id, len, files_.fileSystem(), path);
  items_.putResource(id, WorkspaceItems::ResourceRef{resource, 1, written});
  keepPendingResource(std::move(resource));
}

// The duplicate test must precede the base call, which resolves the object's resources through the
// pool and takes references on them; refusing afterwards would leave those references without an
// owner.
Ptr<QuilloraObject> StorageFile::Storage_CreateObject(int64_t id, const uint8_t* data, int32_t pos, int32_t len) {
  // Pages hold the object of that id: its file must stay as they know it.
  if (items_.findObject(id)) {
    logError(QX_HERE, "QX", "StorageFile refused object (%lld): the store holds that object already",
             static_cast<long long>(id));
    return nullptr;
  }
  Ptr<QuilloraObject> object = Storage::Storage_CreateObject(id, data, pos, len);
  if (!object) return nullptr;
  files_.write(files_.recordPath(id, Record::object), data + pos, len);
  const bool written = objectWritten(*object);
  items_.putObject(id, WorkspaceItems::ObjectMemory{object, 1, written, true});
  return object;
}

// Mirrors Storage_ReleasePage one level down: while other holders remain nothing happens, and with
// the last one the object's file is queued and each of its resources loses one reference.
void StorageFile::Storage_ReleaseObject(QuilloraObject* object) {
  bool ownsFile = false;
  const Ptr<QuilloraObject> held = items_.releaseObject(object->id(), ownsFile);
  if (!held) return;
  if (ownsFile) files_.deleteLater(files_.recordPath(held->id(), Record::object));
  for (int i = 0;; ++i) {
    const Ptr<QuilloraResource> resource = held->getResource(-1, i);
    if (!resource) break;
    Storage_ReleaseResource(resource->id());
  }
}

void StorageFile::Storage_ReleaseResource(int64_t id) {
  if (items_.releaseResource(id)) files_.deleteLater(files_.recordPath(id, Record::resource));
}

// When a commit has already written this same state through Storage_PrepareCommit, the bytes match
// and only the queued deletions are left to do. If a write is needed and is not certainly in
// place, the deletions stay queued for a later call.
void StorageFile::Storage_SaveHistory() {
  const Bytes record = HistoryFile::write(historyState());
  if (sameBytes(historyOnDisk_, record)) {
    files_.flushDeletions();
    return;
  }
  // A record of a listed version not yet in place is put there first (writeHistory).
  if (writeHistory(record) == Placed::yes) files_.flushDeletions();
}

QuilloraObject::IResourcePool& StorageFile::Storage_ResourcePool() { return *this; }

// Either way the caller ends up with exactly one reference. A pending entry hands over its own, so
// a count of 1 stays 1; an object that is no longer pending, but held by a page, goes from 1 to 2.
Ptr<QuilloraObject> StorageFile::ResourcePool_GetObject(int64_t id) {
  if (Ptr<QuilloraObject> object = takePendingObject(id)) return object;
  if (WorkspaceItems::ObjectMemory* memory = items_.findObject(id)) {
    ++memory->count;
    return memory->object;
  }
  logError(QX_HERE, "QX", "Can't find Object (%lld) !!!", static_cast<long long>(id));
  return nullptr;
}

// Works as ResourcePool_GetObject does; the reference is given back through
// Storage_ReleaseResource when the object holding it goes.
Ptr<QuilloraResource> StorageFile::ResourcePool_GetResource(int64_t id) {
  if (Ptr<QuilloraResource> resource = takePendingResource(id)) return resource;
  if (WorkspaceItems::ResourceRef* ref = items_.findResource(id)) {
    ++ref->count;
    return ref->resource;
  }
  logError(QX_HERE, "QX", "Can't find Resource (%lld) !!!", static_cast<long long>(id));
  return nullptr;
}

}  // namespace dataspace
}  // namespace quillora
