// The items a disk store holds, by id, each with the count of its holders: for a page the
// versions that list it, the open page and its pending entry; for an object the pages
// that list it and its pending entry; for a resource the objects that carry it and its
// pending entry. When the last holder goes the item goes, and its files with it.
#pragma once

#include <cstdint>

#include "classlib/CMap.h"
#include "platform/JObject.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace dataspace {

class WorkspaceItems {
 public:
  // written is false while the item's file, or the file of an item it names, could not
  // be written (no commit may take it then).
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

  WorkspaceItems();

  // The entry of an id; null when the item is not held.
  PageMemory* findPage(int64_t id);
  ObjectMemory* findObject(int64_t id);
  ResourceRef* findResource(int64_t id);
  // Enters an item, replacing an entry of its id.
  void putPage(int64_t id, PageMemory memory) { pages_[id] = std::move(memory); }
  void putObject(int64_t id, ObjectMemory memory) { objects_[id] = std::move(memory); }
  void putResource(int64_t id, ResourceRef ref) { resources_[id] = std::move(ref); }
  // One holder less. When that was the last, the entry is removed and its item given
  // (with whether it owns its file); otherwise, or for an id not held, null.
  Ptr<document::QuilloraPage> releasePage(int64_t id);
  Ptr<document::QuilloraObject> releaseObject(int64_t id, bool& ownsFile);
  // True when the last holder went.
  bool releaseResource(int64_t id);
  void clear();

 private:
  WorkspaceItems(const WorkspaceItems&) = delete;
  WorkspaceItems& operator=(const WorkspaceItems&) = delete;

  CMap<int64_t, int64_t, PageMemory, const PageMemory&> pages_;
  CMap<int64_t, int64_t, ObjectMemory, const ObjectMemory&> objects_;
  CMap<int64_t, int64_t, ResourceRef, const ResourceRef&> resources_;
};

}  // namespace dataspace
}  // namespace quillora
