/*
 * Holds pages in a map from page id to a page and its reference count, while the first version's
 * empty pages are bare counts in a vector. Asking for such a page goes through find(), which
 * builds it and moves its count into the map; hold, release and existence checks work on the bare
 * count and build nothing. The ResourcePool_ methods resolve the ids that arriving records name,
 * trying what is still pending before what already sits in pages.
 */
#include "platform/dataspace/StorageMemory.h"

#include <utility>

#include "platform/Log.h"
#include "platform/RecordKind.h"

namespace quillora {
namespace dataspace {

using document::QuilloraObject;
using document::QuilloraPage;
using document::QuilloraResource;

namespace {

constexpr UINT kPageBuckets = 17;

}  // namespace

StorageMemory::StorageMemory(UserInfo* user, float width, float height, float third, float left, float top,
                             float right, float bottom, int32_t pageCount, int32_t pageIndex)
    : Storage(user, new document::QuilloraMetaDocument(width, height, third, left, top, right, bottom)) {
  // The base and the fields are constructed by now, so an override that startFresh reaches is this
  // class's own and finds them ready.
  pageMemories_.InitHashTable(kPageBuckets);
  startFresh(0, pageCount, pageIndex);
}

StorageMemory::~StorageMemory() = default;

void StorageMemory::Storage_SavePage(QuilloraPage* page, const uint8_t*, int32_t, int32_t) {
  // The count starts at 1, the reference of whoever saves the page. An entry already under this id
  // is replaced together with its count.
  if (page) pageMemories_[page->id()] = PageMemory{page, 1};
}

void StorageMemory::Storage_SaveEmptyPages(int64_t firstId, int32_t count, float width, float height) {
  emptyFirstId_ = firstId;
  // Each page starts with one reference. A count of zero or less leaves the vector empty, so
  // unmadeCount() then answers null for every id.
  unmadeCounts_.assign(static_cast<size_t>(count > 0 ? count : 0), 1);
  emptyWidth_ = width;
  emptyHeight_ = height;
}

int32_t* StorageMemory::unmadeCount(int64_t id) {
  // With first id 2 and three pages, id 4 is slot 2 and id 5 falls outside.
  if (id < emptyFirstId_ || id - emptyFirstId_ >= static_cast<int64_t>(unmadeCounts_.size())) return nullptr;
  int32_t& count = unmadeCounts_[static_cast<size_t>(id - emptyFirstId_)];
  return count > 0 ? &count : nullptr;
}

bool StorageMemory::Storage_IsUnmadeEmptyPage(int64_t id) { return unmadeCount(id) != nullptr; }

void StorageMemory::Storage_ReleasePage(int64_t id) {
  // An unmade page that drops to 0 is gone without ever having been built.
  if (int32_t* unmade = unmadeCount(id)) {
    --*unmade;
    return;
  }
  // The unmade case has returned above, so find() only looks in the map here and builds no page.
  PageMemory* memory = find(id);
  if (memory && --memory->count <= 0) pageMemories_.RemoveKey(id);
}

void StorageMemory::Storage_HoldPage(int64_t id) {
  if (int32_t* unmade = unmadeCount(id)) {
    ++*unmade;
    return;
  }
  // Called for the reference it adds; the returned page is not needed.
  Storage_GetPage(id);
}

Ptr<QuilloraPage> StorageMemory::Storage_GetPage(int64_t id) {
  PageMemory* memory = find(id);
  if (!memory) {
    logError(QX_HERE, "QX", "Storage_GetPage(%lld) -> null", static_cast<long long>(id));
    return nullptr;
  }
  // Every successful call has to be matched by a Storage_ReleasePage. A page built by this very
  // call brings its old count along, so 1 becomes 2.
  ++memory->count;
  return memory->page;
}

bool StorageMemory::Storage_HasPage(int64_t id) {
  // Looks in both places itself, because find() would build the page just to answer.
  return unmadeCount(id) != nullptr || pageMemories_.PLookup(id) != nullptr;
}

bool StorageMemory::Storage_GetBriefPage(int64_t id, int32_t size, Bytes& out) {
  PageMemory* memory = find(id);
  if (!memory) {
    logError(QX_HERE, "QX", "Storage_GetBriefPage(%lld) -> null", static_cast<long long>(id));
    return false;
  }
  return renderBriefPage(*memory->page, size, out);
}

void StorageMemory::Storage_SaveResource(int64_t id, int32_t kind, const uint8_t* data, int32_t pos, int32_t len) {
  if (kind != recordkind::kBitmapResource) logError(QX_HERE, "QX", "Unkown Type Resource on ServerStorage");
  keepPendingResource(new QuilloraResourceBin(id, Bytes(data + pos, len)));
}

QuilloraObject::IResourcePool& StorageMemory::Storage_ResourcePool() { return *this; }

Ptr<QuilloraObject> StorageMemory::ResourcePool_GetObject(int64_t id) {
  if (Ptr<QuilloraObject> object = takePendingObject(id)) return object;
  const CArray<Ptr<QuilloraPage>>& pages = pendingPages();
  for (int p = pages.GetSize() - 1; p >= 0; --p) {
    // Unlike a pending object, one found in a page also stays in that page.
    if (QuilloraObject* object = objectIn(*pages[p], id)) return object;
  }
  if (QuilloraPage* open = openPage()) {
    if (QuilloraObject* object = objectIn(*open, id)) return object;
  }
  logError(QX_HERE, "QX", "Can't find Object (%lld) !!!", static_cast<long long>(id));
  return nullptr;
}

StorageMemory::PageMemory* StorageMemory::find(int64_t id) {
  if (auto* entry = pageMemories_.PLookup(id)) return &entry->value;
  int32_t* unmade = unmadeCount(id);
  if (!unmade) return nullptr;
  PageMemory& memory = pageMemories_[id];
  // The count is copied before the slot is cleared; the other way round the page would start with
  // no references.
  memory = PageMemory{new QuilloraPage(id, emptyWidth_, emptyHeight_), *unmade};
  *unmade = 0;
  return &memory;
}

QuilloraObject* StorageMemory::objectIn(QuilloraPage& page, int64_t id) {
  for (int i = page.count() - 1; i >= 0; --i) {
    if (page.objectAt(i)->id() == id) return page.objectAt(i);
  }
  return nullptr;
}

Ptr<QuilloraResource> StorageMemory::resourceIn(QuilloraPage& page, int64_t id) {
  for (int i = page.count() - 1; i >= 0; --i) {
    if (Ptr<QuilloraResource> resource = page.objectAt(i)->getResource(id, 0)) return resource;
  }
  return nullptr;
}

Ptr<QuilloraResource> StorageMemory::ResourcePool_GetResource(int64_t id) {
  if (Ptr<QuilloraResource> resource = takePendingResource(id)) return resource;
  // Objects answer ids below 1 with resources of other ids (by index, or pending).
  if (id > 0) {
    const CArray<Ptr<QuilloraObject>>& objects = pendingObjects();
    for (int i = objects.GetSize() - 1; i >= 0; --i) {
      if (Ptr<QuilloraResource> resource = objects[i]->getResource(id, 0)) return resource;
    }
    if (QuilloraPage* open = openPage()) {
      if (Ptr<QuilloraResource> resource = resourceIn(*open, id)) return resource;
    }
    // Unmade pages are not in this map, and being empty they have no resource to offer.
    POSITION at = pageMemories_.GetStartPosition();
    while (at) {
      int64_t pageId;
      PageMemory memory;
      pageMemories_.GetNextAssoc(at, pageId, memory);
      if (Ptr<QuilloraResource> resource = resourceIn(*memory.page, id)) return resource;
    }
  }
  logError(QX_HERE, "QX", "Can't find Resource (%lld) !!!", static_cast<long long>(id));
  return nullptr;
}

}  // namespace dataspace
}  // namespace quillora
