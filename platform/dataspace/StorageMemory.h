// The store that keeps a note in memory and forgets it when it goes: the annotation
// views and split panes make one of a single page, the PDF reader one of a page per PDF
// page. The protocol is the Storage's; pages are held by id with a count of the
// references on them, objects live in their pages and resources in their objects.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/CMap.h"
#include "platform/Bytes.h"
#include "platform/dataspace/Storage.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace dataspace {

class StorageMemory : public Storage, public document::QuilloraObject::IResourcePool {
 public:
  // A resource kept as the bytes of the record it came in.
  class QuilloraResourceBin : public document::QuilloraResource {
   public:
    static constexpr int32_t kStateBytes = -2;

    QuilloraResourceBin(int64_t id, Bytes record) : QuilloraResource(id, kStateBytes), record_(std::move(record)) {}
    // The record as it came.
    Bytes toBin() const override { return record_; }

   private:
    Bytes record_;
  };

  // The meta document of the seven floats (page width and height, the creator's further
  // value, the left, top, right and bottom margins) and one version (id 1) of pageCount
  // pages (at least one; ids 2, 3 ...) of the content size. pageIndex, held within the
  // pages, is the open page that 0xF1F reports; no page is open until an editor asks.
  StorageMemory(UserInfo* user, float width, float height, float third, float left, float top, float right,
                float bottom, int32_t pageCount, int32_t pageIndex);
  ~StorageMemory() override;

 protected:
  void Storage_SavePage(document::QuilloraPage* page, const uint8_t* data, int32_t pos, int32_t len) override
      REQUIRES(storeLock());
  void Storage_ReleasePage(int64_t id) override REQUIRES(storeLock());
  Ptr<document::QuilloraPage> Storage_GetPage(int64_t id) override REQUIRES(storeLock());
  void Storage_HoldPage(int64_t id) override REQUIRES(storeLock());
  // The first version's empty pages are counted here and made when first asked for: a
  // PDF of many pages opens without a page object per PDF page.
  void Storage_SaveEmptyPages(int64_t firstId, int32_t count, float width, float height) override
      REQUIRES(storeLock());
  bool Storage_IsUnmadeEmptyPage(int64_t id) override REQUIRES(storeLock());
  bool Storage_HasPage(int64_t id) override REQUIRES(storeLock());
  bool Storage_GetBriefPage(int64_t id, int32_t size, Bytes& out) override REQUIRES(storeLock());
  // Any kind is kept; kinds other than the bitmap resource are traced.
  void Storage_SaveResource(int64_t id, int32_t kind, const uint8_t* data, int32_t pos, int32_t len) override
      REQUIRES(storeLock());
  document::QuilloraObject::IResourcePool& Storage_ResourcePool() override;

  // Objects: the pending objects (the page takes the entry), then the objects of the
  // pending pages, then those of the open page; each list from its last entry.
  Ptr<document::QuilloraObject> ResourcePool_GetObject(int64_t id) override REQUIRES(storeLock());
  // Resources: the pending resources (the object takes the entry), then those of the
  // pending objects, of the open page's objects, and of every held page's objects.
  Ptr<document::QuilloraResource> ResourcePool_GetResource(int64_t id) override REQUIRES(storeLock());

 private:
  struct PageMemory {
    Ptr<document::QuilloraPage> page;
    int32_t count = 0;  // references on the page id
  };

  // The entry of a page id, an empty page made now if it was not yet; null when the
  // store does not hold that page.
  PageMemory* find(int64_t id);
  // The references on an empty page not made yet; null when id is none of those.
  int32_t* unmadeCount(int64_t id);
  // The object or resource with that id among the objects of page, last first.
  static document::QuilloraObject* objectIn(document::QuilloraPage& page, int64_t id);
  static Ptr<document::QuilloraResource> resourceIn(document::QuilloraPage& page, int64_t id);

  CMap<int64_t, int64_t, PageMemory, const PageMemory&> pageMemories_;
  // The empty pages from emptyFirstId_ on: each one's references while it is not made,
  // 0 once it is made (then in pageMemories_) or gone.
  int64_t emptyFirstId_ = 0;
  std::vector<int32_t> unmadeCounts_;
  float emptyWidth_ = 0;
  float emptyHeight_ = 0;
};

}  // namespace dataspace
}  // namespace quillora
