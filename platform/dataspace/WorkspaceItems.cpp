/*
 * Keeps the counted entries of three hash tables, filled through the put methods of the header.
 * The find methods give a pointer into the table, through which a caller raises the count in
 * place. The release methods take a holder off and remove the entry with the last one, while clear
 * drops everything whatever the counts.
 */
#include "platform/dataspace/WorkspaceItems.h"

namespace quillora {
namespace dataspace {

using document::QuilloraObject;
using document::QuilloraPage;

namespace {

// A workspace holds thousands of objects: chains of a few entries, not hundreds.
constexpr UINT kPageBuckets = 2053;
constexpr UINT kObjectBuckets = 16381;
constexpr UINT kResourceBuckets = 2053;

template <class Map>
auto* find(Map& map, int64_t id) {
  auto* entry = map.PLookup(id);
  return entry ? &entry->value : nullptr;
}

}  // namespace

WorkspaceItems::WorkspaceItems() {
  pages_.InitHashTable(kPageBuckets);
  objects_.InitHashTable(kObjectBuckets);
  resources_.InitHashTable(kResourceBuckets);
}

WorkspaceItems::PageMemory* WorkspaceItems::findPage(int64_t id) { return find(pages_, id); }

WorkspaceItems::ObjectMemory* WorkspaceItems::findObject(int64_t id) { return find(objects_, id); }

WorkspaceItems::ResourceRef* WorkspaceItems::findResource(int64_t id) { return find(resources_, id); }

Ptr<QuilloraPage> WorkspaceItems::releasePage(int64_t id) {
  PageMemory* memory = findPage(id);
  // A count of 2 falls to 1 and the entry stays; a count of 1 falls to 0 and it goes. The page is
  // copied out first because memory points into the entry that RemoveKey destroys.
  if (!memory || --memory->count >= 1) return nullptr;
  Ptr<QuilloraPage> page = memory->page;
  pages_.RemoveKey(id);
  return page;
}

Ptr<QuilloraObject> WorkspaceItems::releaseObject(int64_t id, bool& ownsFile) {
  ObjectMemory* memory = findObject(id);
  if (!memory || --memory->count >= 1) return nullptr;
  Ptr<QuilloraObject> object = memory->object;
  // Set on the last release alone; otherwise the caller's value stays.
  ownsFile = memory->ownsFile;
  objects_.RemoveKey(id);
  return object;
}

bool WorkspaceItems::releaseResource(int64_t id) {
  ResourceRef* ref = findResource(id);
  if (!ref || --ref->count >= 1) return false;
  resources_.RemoveKey(id);
  return true;
}

void WorkspaceItems::clear() {
  pages_.RemoveAll();
  objects_.RemoveAll();
  resources_.RemoveAll();
}

}  // namespace dataspace
}  // namespace quillora
