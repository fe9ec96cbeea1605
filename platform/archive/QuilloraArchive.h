// What a view holds of the note it shows: the meta document, the current version and
// the page shown, the store's last id, the undo/redo history and three user values. The
// archive is the only client of an edit channel: views and tools never talk to a store,
// they read this cache, edit the copies it hands out and commit them, and learn of every
// change through the archive's listener.
//
// Copy on write: the cached document and page are never changed. Tools edit the copies
// of getEditDocument / getEditPage; a commit gives the copy the next id, makes it the
// current item and sends it to the store, which keeps every committed document as a
// version. Pages resolve lazily: objects the archive does not hold yet stand as
// placeholders (NullObject) until the store sends them.
//
// How a tool commits (pens on release, the eraser, the select tool, the views), all on
// the UI thread:
//
//   Ptr<QuilloraPage> page = archive->getEditPage(false);        // null: nothing shown
//   Ptr<QuilloraDocument> doc = archive->getEditDocument(false);  // null: no document
//   if (!page || !doc) return;                                  // commit nothing
//   archive->addResource(picture);          // each new resource first (pictures only)
//   page->insert(page->count(), object);    // change the edit page: insert, setObject,
//                                           // removeObject, the selection operations
//   archive->commitPageEdit(page, doc, {object});
//
// commitPageEdit keeps the order the store relies on (objects and resources, then the
// Page, then the Document): each new object gets its id and is sent, then the page, then
// the version showing it at getPageIndex(); a page turn made since the last version goes
// first as its own. New items must have id 0 when they are added; an item must never change
// once it has an id (tools change clones). getPageIndex is the index to replace: the
// page the edit copy of the document shows.
//
// UI thread only: the channel's replies arrive as handler messages on the thread of the
// dispatcher the archive was built under (a dispatcher must exist by then).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "classlib/CArray.h"
#include "classlib/CString.h"
#include "platform/Bytes.h"
#include "platform/IRect.h"
#include "platform/JObject.h"
#include "platform/Matrix23.h"
#include "platform/RectF.h"
#include "platform/dataspace/EditIO.h"
#include "platform/document/QuilloraDocument.h"
#include "platform/document/QuilloraMetaDocument.h"
#include "platform/document/QuilloraObject.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/QuilloraResource.h"

namespace quillora {
namespace bitmap {
class BitmapCache;
class wSingleBufferBitmap;
}  // namespace bitmap

namespace document {

class QuilloraArchive : public JObject, public dataspace::EditIO::Notify {
 public:
  // The listener of a view: one call per change, on the UI thread. data is valid for
  // the call only; a listener that keeps an item takes its own counted reference.
  class Notify {
   public:
    enum Change : int32_t {
      kHistory = 2,        // data null: historyIds / historyIndex changed
      kToolsInfo = 3,      // data: const Ptr<Bytes>* (the archive's toolsInfo)
      kPalmSize = 5,       // data: const PalmSizeChange*
      kMetaDocument = 256, // data: QuilloraMetaDocument*
      kDocument = 257,     // data: QuilloraDocument*; return 0 to keep the archive from
                           // asking for its page
      kPage = 258,         // data: QuilloraPage*, the page now shown
      kBriefPage = 259,    // data: QuilloraBriefPage*, alive during the call only
      kObject = 260,       // data: QuilloraObject*, a requested object that arrived
      kResource = 261      // data: QuilloraResource*, a requested resource that arrived
    };

    // The result counts for kDocument only.
    virtual int onDocumentChanged(int change, const void* data) = 0;

   protected:
    ~Notify() = default;
  };

  // The data of change kPalmSize.
  struct PalmSizeChange {
    const wchar_t* key;
    float* value;
  };

  // io: counted, may be null (the archive then only keeps its listener).
  explicit QuilloraArchive(Ptr<dataspace::EditIO> io);
  // Detaches from the channel when the owner has not (see setNotify).
  ~QuilloraArchive() override;

  // listener (not owned) set: attaches to the channel when not attached yet: locks it,
  // asks for the touch mode and tool palette and opens the current version (the store
  // answers with LastId, TouchMode, ToolsInfo, the meta document, History and the
  // document, whose page the archive then asks for). Null: detaches (the channel's
  // threads stop) and forgets document and page; the meta document, the history, the
  // user values and the counters stay. The owner sets null before it lets the archive go.
  void setNotify(Notify* listener);

  // User values.
  //
  // Keeps the tool-palette blob and sends it to the store. The blob's first 2 * blob[0]
  // + 2 bytes are its header (the selection): a blob no longer than that only overwrites
  // the header of the blob kept.
  void setToolsInfo(const Bytes& blob);
  // A counted reference to the blob kept; null while there is none.
  Ptr<Bytes> getToolRef() const { return toolsInfo_; }
  // Keeps the key and asks the store for the palm size under it (answered as kPalmSize).
  void setPalmSizeKey(const wchar_t* key);
  // Stores value (negative as 0) under the kept key and reports kPalmSize; nothing
  // without a key.
  void setPalmSize(float value);

  // Reading and navigation.
  //
  // The page shown: of the edit copy of the document when there is one, else of the
  // current version; held within its pages; 0 without a document.
  int getPageIndex() const;
  // The same of the current version alone.
  int getStoredPageIndex() const;
  // The extent of the edit copy, else of the current version; the empty RectF without
  // a document.
  RectF& getDocumentExtent(RectF& out) const;
  // Turns to page index (held within the pages) in the edit copy of the document and
  // asks for that page. The turn becomes a version with the next commitDocument(.., true).
  void gotoPage(int index);
  // Draws the edit page when there is one, else the page shown, from object 0 for owner
  // 0 with mask (QuilloraPage::Draw). area: the clip in, what was drawn out.
  void drawPage(IRect& area, bitmap::wSingleBufferBitmap* target, const Matrix23& pageToView, uint8_t mask);
  // The same from object start over the whole target, with cache. Returns where drawing
  // stopped (the object count when it reached the end; an object not loaded yet stops
  // it: resume from there after kObject / kResource); -1 without a page.
  int drawPageFrom(bitmap::wSingleBufferBitmap* target, int start, uint8_t mask, const Matrix23& pageToView,
                   bitmap::BitmapCache* cache);
  // Asks the store for the page with that id, which becomes the page shown when it
  // arrives (kPage); the page counts as outstanding until then. False without a channel.
  bool requestPageById(int64_t id);
  // Asks the store for the thumbnail of the page with that id at size pixels (kBriefPage).
  bool requestBriefPage(int64_t id, int32_t size);
  // Undo (-1) and redo (+1): reopens the version delta steps away; nothing when there is
  // none. The store answers with that version (kDocument, then its page).
  void moveInHistory(int delta);
  bool canUndo() const { return historyIndex_ > 0; }
  bool canRedo() const { return historyIndex_ < historyIds_.GetSize() - 1; }
  // Whether the page shown has everything it names.
  bool isPageComplete() const { return pagePending_ == 0 && pendingCount_ == 0; }

  const Ptr<QuilloraMetaDocument>& meta() const { return meta_; }
  const Ptr<QuilloraDocument>& document() const { return document_; }
  const Ptr<QuilloraPage>& page() const { return page_; }
  int64_t lastId() const { return lastId_; }
  const CArray<int64_t>& historyIds() const { return historyIds_; }
  int32_t historyIndex() const { return historyIndex_; }
  // False from a version sent until a History reply of the store shows it: until then
  // the history holds it already but the store may not.
  bool historyConfirmed() const { return unconfirmedVersion_ == 0; }
  uint8_t touchMode() const { return touchMode_; }
  const CString& palmSizeKey() const { return palmSizeKey_; }
  // 1 from a page request until page data arrives.
  int32_t pagePending() const { return pagePending_; }
  // Object and resource requests not answered yet.
  int32_t pendingCount() const { return pendingCount_; }

  // Editing (see the commit sequence at the top).
  //
  // Null without a page. blank: a new empty page of the shown page's size replaces any
  // edit copy. Otherwise the edit copy, made from the page shown when there is none.
  Ptr<QuilloraPage> getEditPage(bool blank);
  // Null without a document. The edit copy, made from the current version when there
  // is none, or always when fresh.
  Ptr<QuilloraDocument> getEditDocument(bool fresh);
  // With a document and a page shown: the item gets the next id and is sent; true.
  // Otherwise nothing is sent; false.
  bool addResource(Ptr<QuilloraResource> resource);
  bool addObject(Ptr<QuilloraObject> object);
  // Only the current edit page: it gets the next id, becomes the page shown and is sent;
  // true. Any other page: false, nothing sent.
  bool commitPage(Ptr<QuilloraPage> page);
  // Only the current edit document, with a current version: with pageFirst, a page turn
  // since the current version is first sent as a version of its own (a copy of the
  // current version showing the new page); then document gets the next id, becomes the
  // current version and is sent; true. Otherwise false, nothing sent.
  bool commitDocument(Ptr<QuilloraDocument> document, bool pageFirst);
  // One edit of the page shown, committed whole: each object of added without an id is
  // added (addObject), then page (commitPage) takes the place of the page shown in
  // document (at getPageIndex()), which becomes the new version (commitDocument with
  // pageFirst). page and document are the edit copies. False when the page or the version
  // is refused; nothing after a refused step is sent.
  bool commitPageEdit(const Ptr<QuilloraPage>& page, const Ptr<QuilloraDocument>& document,
                      std::initializer_list<Ptr<QuilloraObject>> added = {});
  // Starts a new note in the same store: one empty page of the meta document's content
  // size, a version of it, the older versions dropped, then reopened as at attachment.
  void newDocument();
  // Makes a Page record the caller obtained itself the page shown, without a request
  // and without notifying.
  void loadPageBin(const Bytes& record);

  // The channel side (EditIO::Notify), called with the store's replies.
  void EditIO_Notify_OnLastId(int64_t id) override;
  void EditIO_Notify_OnHistory(int32_t index, Bytes* ids) override;
  void EditIO_Notify_OnToolsInfo(Bytes* blob) override;
  void EditIO_Notify_OnTouchMode(uint8_t mode) override;
  void EditIO_Notify_OnPalmSize(const wchar_t* key, float value) override;
  void EditIO_Notify_OnMetaDocumentData(QuilloraMetaDocument* meta) override;
  void EditIO_Notify_OnDocumentData(QuilloraDocument* document) override;
  void EditIO_Notify_OnPageData(Bytes* record) override;
  void EditIO_Notify_OnBriefPageData(Bytes* record) override;
  void BinaryIONotify_OnObjectData(Bytes* record) override;
  void EditIO_Notify_OnResourceData(QuilloraResource* resource) override;

 private:
  class ResourcePool;

  QuilloraArchive(const QuilloraArchive&) = delete;
  QuilloraArchive& operator=(const QuilloraArchive&) = delete;

  int64_t nextId() { return ++lastId_; }
  int changed(int change, const void* data);
  // Frees the pool and makes a new one on the page shown, which then stops being shown.
  void renewPool();
  void freePool(bool traced);
  // Reads record into the page shown (steps shared by page data and loadPageBin); false
  // when no page came of it.
  bool readPage(const Bytes& record);
  // After the last answer: asks again for every placeholder and pending picture of the
  // page; true when it asked for something.
  bool requery();
  // Frees the pool when nothing is outstanding and nothing is left to ask for.
  void settle();
  // Hands a new version to the store and takes it into the history at once.
  void sentVersion(const Ptr<QuilloraDocument>& version);
  static int32_t indexOf(const CArray<int64_t>& ids, int64_t id);
  void countDown() {
    if (pendingCount_ > 0) --pendingCount_;
  }

  Ptr<QuilloraMetaDocument> meta_;
  Ptr<QuilloraDocument> document_;      // the current version
  Ptr<QuilloraDocument> editDocument_;  // its edit copy (id 0), or null
  Ptr<QuilloraPage> page_;              // the page shown
  Ptr<QuilloraPage> editPage_;          // its edit copy (id 0), or null
  int64_t lastId_ = 0;                  // the next item gets lastId_ + 1
  CArray<int64_t> historyIds_;          // versions the store keeps, oldest first
  int32_t historyIndex_ = 0;
  // The last version sent whose commit no History reply has shown yet (0: none): replies
  // without it were written before the store took it.
  int64_t unconfirmedVersion_ = 0;
  // The version undo or redo asked the store to open, until it arrives (0: none).
  int64_t movedTo_ = 0;
  Ptr<Bytes> toolsInfo_;                // counted; shared with the tool bars
  uint8_t touchMode_ = 0;
  CString palmSizeKey_;
  int32_t pagePending_ = 0;
  int32_t pendingCount_ = 0;  // never below 0: a late answer of an earlier page only counts down to 0
  Ptr<dataspace::EditIO> io_;  // counted; may be null
  bool attached_ = false;
  Notify* listener_ = nullptr;  // not owned
  ResourcePool* pool_ = nullptr;  // owned; exists while the page shown is being resolved
};

}  // namespace document
}  // namespace quillora
