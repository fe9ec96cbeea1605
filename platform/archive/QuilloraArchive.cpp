/*
 * Keeps the document version and the page on show, between tools that edit copies and a channel to
 * the store. Incoming data runs in steps: a document leads to a request for its page, the page
 * record is resolved through a pool into shared objects and placeholders, and later replies fill
 * the gaps until nothing is pending and the pool is freed. Edits run the other way: a tool changes
 * clones, then commits objects, page and document in that order. Versions sent join a local
 * history before the store confirms them. Nothing here locks, so calls and notifications must come
 * one at a time.
 */
#include "platform/archive/QuilloraArchive.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "platform/BinHead.h"
#include "platform/ByteOrder.h"
#include "platform/Log.h"
#include "platform/RecordError.h"
#include "platform/bitmap/wSingleBufferBitmap.h"
#include "platform/archive/NullObject.h"
#include "platform/document/PenRecordReaders.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/QuilloraUnknownObject.h"

namespace quillora {
namespace document {

namespace {

// The index a document shows, held within its pages; 0 without pages.
int shownIndex(const QuilloraDocument& document) { return std::max(document.getPageIndex(), 0); }

}  // namespace

// Resolves the ids of a page record while it is read: objects and pictures the archive
// already holds (on the page shown before, or the new page) are shared, the rest is
// asked of the store and stands as a placeholder meanwhile.
class QuilloraArchive::ResourcePool final : public QuilloraObject::IResourcePool {
 public:
  // The pool's own reference keeps the old page alive after renewPool clears page_, so its objects
  // can still be shared.
  ResourcePool(Ptr<QuilloraPage> oldPage, QuilloraArchive* archive)
      : archive_(archive), oldPage_(std::move(oldPage)) {}

  // Called after a read. Until then newPage_ is null or the page read before through this same
  // pool.
  void setPage(Ptr<QuilloraPage> page) { newPage_ = std::move(page); }

  // A match may itself be a placeholder of the old page. It is then returned uncounted and not
  // asked for here; settle finds it through requery once the count is 0.
  Ptr<QuilloraObject> ResourcePool_GetObject(int64_t id) override {
    for (QuilloraPage* page : {oldPage_.get(), newPage_.get()}) {
      if (!page) continue;
      for (int i = page->count() - 1; i >= 0; --i) {
        QuilloraObject* object = page->objectAt(i);
        if (object->id() == id) return object;
      }
    }
    ++archive_->pendingCount_;
    if (archive_->io_) archive_->io_->RequestObject(id);
    return new NullObject(id);
  }

  // A pending placeholder when nothing holds the picture; it is asked for once the
  // objects are in (requery). No picture has an id below 1: a record that names one (a
  // picture placed before it had its id) gets a null picture, never asked for, so that
  // the page does not wait for it for ever.
  Ptr<QuilloraResource> ResourcePool_GetResource(int64_t id) override {
    if (id <= 0) return CreateQuilloraNullResource(id);
    for (QuilloraPage* page : {oldPage_.get(), newPage_.get()}) {
      if (!page) continue;
      for (int i = page->count() - 1; i >= 0; --i) {
        Ptr<QuilloraResource> resource = page->objectAt(i)->getResource(id, 0);
        if (resource) return resource;
      }
    }
    // Not added to pendingCount_ here: requery counts it when it asks.
    return new QuilloraResource(id);
  }

 private:
  QuilloraArchive* archive_;   // not owned: the archive owns this pool
  Ptr<QuilloraPage> oldPage_;  // the page shown when the pool was made; may be null
  Ptr<QuilloraPage> newPage_;  // the page being resolved, once read
};

QuilloraArchive::QuilloraArchive(Ptr<dataspace::EditIO> io) : io_(std::move(io)) {}

QuilloraArchive::~QuilloraArchive() {
  // A channel left attached would go on posting to this handler.
  if (attached_ && io_) io_->UnlockEdit();
  // The pool is a raw pointer, so it has to be freed by hand.
  freePool(false);
}

// Without a listener the answer is 1, since 0 means that a document is turned down.
int QuilloraArchive::changed(int change, const void* data) {
  return listener_ ? listener_->onDocumentChanged(change, data) : 1;
}

// Attaches on the first listener and detaches on null. Replacing one listener by another only
// swaps the pointer: nothing is asked for again. Without a channel the pointer is all that is
// kept.
void QuilloraArchive::setNotify(Notify* listener) {
  listener_ = listener;
  if (!io_) return;
  if (listener && !attached_) {
    toolsInfo_ = nullptr;
    touchMode_ = 0;
    attached_ = true;
    // Cleared so that the first history report after attaching is taken as it is, not measured
    // against a version or move from before.
    unconfirmedVersion_ = 0;
    movedTo_ = 0;
    io_->LockEdit(this);
    io_->RequestInfo(dataspace::EditIO::kInfoTouchMode);
    io_->RequestInfo(dataspace::EditIO::kInfoToolsInfo);
    // Set before the request, so that a page read during the call could still clear it.
    pagePending_ = 1;
    io_->OpenCurrent(0);
  } else if (!listener && attached_) {
    attached_ = false;
    io_->UnlockEdit();
    // With these gone, getEditPage and getEditDocument return null and commits are refused.
    document_ = nullptr;
    editDocument_ = nullptr;
    page_ = nullptr;
    editPage_ = nullptr;
  }
}

// The new pool takes its reference before page_ is cleared; the other way round there would be
// nothing to share. While page_ is null, object and resource replies are counted but not applied.
void QuilloraArchive::renewPool() {
  freePool(false);
  pool_ = new ResourcePool(page_, this);
  page_ = nullptr;
  editPage_ = nullptr;
}

void QuilloraArchive::freePool(bool traced) {
  if (!pool_) return;
  delete pool_;
  pool_ = nullptr;
  if (traced) logInfo(QX_HERE, "QX", "release resourcePool");
}

void QuilloraArchive::EditIO_Notify_OnLastId(int64_t id) { lastId_ = id; }

// ids is a run of 8-byte big-endian numbers; a shorter rest is ignored (20 bytes give two ids),
// and null gives an empty list.
void QuilloraArchive::EditIO_Notify_OnHistory(int32_t index, Bytes* ids) {
  CArray<int64_t> reported;
  if (ids) {
    for (int32_t at = 0; ids->size() - at >= 8; at += 8) reported.Add(getInt64BE(ids->data(), at));
  }
  // Written before the store took the last version sent: what the archive holds is newer.
  if (unconfirmedVersion_ != 0 && indexOf(reported, unconfirmedVersion_) < 0) return;
  unconfirmedVersion_ = 0;
  // The store opens the version moved to after this reply: the move stands.
  if (movedTo_ != 0) {
    // Example: with [40 42 44] and an undo to 42, a report that still says index 2 is taken as
    // index 1.
    const int32_t at = indexOf(reported, movedTo_);
    if (at >= 0) {
      index = at;
    } else {
      // The store no longer lists that version, so its own index counts.
      movedTo_ = 0;
    }
  }
  historyIndex_ = index;
  historyIds_ = std::move(reported);
  changed(Notify::kHistory, nullptr);
}

int32_t QuilloraArchive::indexOf(const CArray<int64_t>& ids, int64_t id) {
  for (int32_t i = 0; i < ids.GetSize(); ++i) {
    if (ids[i] == id) return i;
  }
  return -1;
}

// Only a version the channel accepted enters the history. Example: with [40 41 42] at index 0,
// sending 43 removes 42 and 41 and leaves [40 43] at index 1. The new version also ends a move
// still waiting for its answer.
void QuilloraArchive::sentVersion(const Ptr<QuilloraDocument>& version) {
  if (!io_ || !io_->WriteDocument(version)) return;
  // The store drops the versions after the current one and adds this one; undo and redo
  // pressed before its reply step from here.
  while (historyIndex_ >= 0 && historyIndex_ < historyIds_.GetSize() - 1) {
    historyIds_.RemoveAt(historyIds_.GetSize() - 1);
  }
  historyIds_.Add(version->id());
  historyIndex_ = historyIds_.GetSize() - 1;
  unconfirmedVersion_ = version->id();
  movedTo_ = 0;
}

void QuilloraArchive::EditIO_Notify_OnToolsInfo(Bytes* blob) {
  toolsInfo_ = blob;
  // The listener gets the address of the Ptr, not of the blob, and the Ptr may be null.
  changed(Notify::kToolsInfo, &toolsInfo_);
}

void QuilloraArchive::EditIO_Notify_OnTouchMode(uint8_t mode) { touchMode_ = mode; }

void QuilloraArchive::EditIO_Notify_OnPalmSize(const wchar_t* key, float value) {
  // The change and the value it points to live only during the call; a listener must copy what it
  // wants to keep.
  PalmSizeChange change{key, &value};
  changed(Notify::kPalmSize, &change);
}

void QuilloraArchive::EditIO_Notify_OnMetaDocumentData(QuilloraMetaDocument* meta) {
  meta_ = meta;
  document_ = nullptr;
  editDocument_ = nullptr;
  if (page_) renewPool();
  if (meta_) changed(Notify::kMetaDocument, meta_.get());
}

// A null document only clears what is shown. Otherwise the listener is told first, and its answer
// 0 prevents the page from being asked for.
void QuilloraArchive::EditIO_Notify_OnDocumentData(QuilloraDocument* document) {
  // The store has opened the version moved to; with a commit unanswered this may be the
  // answer to an earlier move to the same version.
  if (document && document->id() == movedTo_ && unconfirmedVersion_ == 0) movedTo_ = 0;
  document_ = document;
  editDocument_ = nullptr;
  // Without a page the existing pool stays: it may still hold the last page shown, and a new pool
  // would have nothing to share.
  if (page_) renewPool();
  if (!document_) return;
  if (listener_ && listener_->onDocumentChanged(Notify::kDocument, document_.get()) == 0) return;
  pagePending_ = 1;
  if (io_) io_->OpenPage(shownIndex(*document_));
}

bool QuilloraArchive::readPage(const Bytes& record) {
  // Null after a page turn, for example, when no document came before the page: the page on show
  // then becomes the old page.
  if (!pool_) pool_ = new ResourcePool(page_, this);
  pagePending_ = 0;
  // Zeroed before the read, because the pool counts up while the record is being resolved.
  pendingCount_ = 0;
  try {
    page_ = QuilloraPage::read(record.data(), record.size(), pool_);
  } catch (const RecordError& e) {
    logError(QX_HERE, "QX", "exception * EditIO_Notify_OnPageData: %s", e.text());
    // A damaged record leaves no page and no pool; false keeps the callers from settling or
    // reporting it.
    page_ = nullptr;
    freePool(false);
  }
  editPage_ = nullptr;
  if (!page_) return false;
  // From now on records that arrive later can share pictures with the new page too.
  if (pool_) pool_->setPage(page_);
  return true;
}

// Frees the pool once nothing is left to ask for. Example: a page lacks objects 7 and 8, so the
// count is 2. After both replies it is 0, and requery asks for the picture of 7, which makes it 1.
// That reply brings it back to 0, requery finds nothing, and the pool goes.
void QuilloraArchive::settle() {
  if (pendingCount_ == 0 && (!page_ || !requery())) freePool(true);
}

void QuilloraArchive::EditIO_Notify_OnPageData(Bytes* record) {
  if (!record || !readPage(*record)) return;
  // Before the report, so that the listener already sees the count of the new requests. The page
  // may be reported while still incomplete.
  settle();
  changed(Notify::kPage, page_.get());
}

// Reads a page as a notification does, but without telling the listener.
void QuilloraArchive::loadPageBin(const Bytes& record) {
  if (readPage(record)) settle();
}

// Asks for what the page still lacks and returns whether it asked. Callers make sure that page_ is
// set. getResource(0, n) must name only pictures still wanted, as the pool stays for as long as
// this returns true.
bool QuilloraArchive::requery() {
  bool asked = false;
  for (int i = page_->count() - 1; i >= 0; --i) {
    QuilloraObject* object = page_->objectAt(i);
    if (NullObject::is(object)) {
      // Skipped and not counted; otherwise an unreadable object would be asked for in every round.
      if (static_cast<NullObject*>(object)->givenUp()) continue;
      ++pendingCount_;
      if (io_) io_->RequestObject(object->id());
      logInfo(QX_HERE, "QX", "re-query object:%lld", static_cast<long long>(object->id()));
      asked = true;
      continue;
    }
    for (int n = 0;; ++n) {
      Ptr<QuilloraResource> resource = object->getResource(0, n);
      if (!resource) break;
      ++pendingCount_;
      if (io_) io_->RequestResource(resource->id());
      logInfo(QX_HERE, "QX", "re-query resource:%lld", static_cast<long long>(resource->id()));
      asked = true;
    }
  }
  return asked;
}

void QuilloraArchive::BinaryIONotify_OnObjectData(Bytes* record) {
  if (!page_ || !pool_ || !record || record->size() < 2) {
    // A useless reply still answers a request, so it has to be counted or the page would never be
    // complete.
    countDown();
    return;
  }
  editPage_ = nullptr;
  const uint16_t head = getUInt16BE(record->data(), 0);
  // The readers are tried from the particular to the general, the first result wins, and the one
  // that keeps plain bytes comes last. Those that may name pictures are given the pool.
  Ptr<QuilloraObject> object = PenRecordReaders::read(head, *record);
  if (!object) object = QuilloraBitmapObject::fromBytes(head, *record, pool_);
  if (!object) {
    logError(QX_HERE, "qx", "Broken bin in BinaryIONotify_OnObjectData");
    object = PenRecordReaders::readUnknownStroke(head, *record);
  }
  if (!object) object = QuilloraUnknownObject::fromBytes(record->data(), record->size(), pool_);
  if (!object) {
    // Nothing reads it, not even as bytes to keep: the placeholder keeps the object's
    // place on the page, is not asked for again (the store would send the same bytes)
    // and no longer holds the page's drawing back.
    bool marked = false;
    if (record->size() >= 8) {
      const int64_t id = readBinId(record->data());
      for (int i = page_->count() - 1; i >= 0; --i) {
        QuilloraObject* placeholder = page_->objectAt(i);
        if (NullObject::is(placeholder) && placeholder->id() == id) {
          static_cast<NullObject*>(placeholder)->giveUp();
          marked = true;
        }
      }
    }
    countDown();
    if (pendingCount_ == 0) {
      // Without an id to mark, asking again could ask for these bytes again.
      if (marked) {
        settle();
      } else {
        freePool(true);
      }
    }
    return;
  }
  // Goes through the whole page, so every placeholder with this id is replaced, not just the
  // first.
  for (int i = page_->count() - 1; i >= 0; --i) {
    QuilloraObject* placeholder = page_->objectAt(i);
    if (NullObject::is(placeholder) && placeholder->id() == object->id()) page_->setObject(i, object);
  }
  // Read before the count changes: only the step from 1 to 0 settles. A reply that arrives with
  // nothing counted starts no new round.
  const bool wasLast = pendingCount_ == 1;
  countDown();
  if (wasLast) settle();
  changed(Notify::kObject, object.get());
}

void QuilloraArchive::EditIO_Notify_OnResourceData(QuilloraResource* resource) {
  countDown();
  if (!page_ || !pool_ || !resource) return;
  editPage_ = nullptr;
  Ptr<QuilloraResource> held = resource;
  // Offered to every object, since several may show the same picture; a placeholder ignores it.
  for (int i = page_->count() - 1; i >= 0; --i) page_->objectAt(i)->setResource(held);
  settle();
  changed(Notify::kResource, resource);
}

void QuilloraArchive::EditIO_Notify_OnBriefPageData(Bytes* record) {
  if (!record) return;
  Ptr<QuilloraBriefPage> brief;
  try {
    brief = QuilloraBriefPage::read(record->data(), record->size());
  } catch (const RecordError& e) {
    logError(QX_HERE, "QX", "exception * EditIO_Notify_OnBriefPageData: %s", e.text());
    return;
  } catch (const std::exception& e) {
    logError(QX_HERE, "QX", "exception e EditIO_Notify_OnBriefPageData: %s", e.what());
    return;
  }
  // A brief page goes straight to the listener; the page on show and the pending count are
  // untouched.
  changed(Notify::kBriefPage, brief.get());
}

// The first byte sets the length of a leading part: 3 gives 2 * 3 + 2 = 8 bytes. A longer blob
// replaces the one held. One of 8 bytes or fewer only overwrites the start of the held blob, never
// past either end, and is not kept when none is held. The channel gets the blob in each case.
void QuilloraArchive::setToolsInfo(const Bytes& blob) {
  const int32_t header = blob.empty() ? 2 : 2 * blob.data()[0] + 2;
  if (header < blob.size()) {
    toolsInfo_ = new Bytes(blob);
  } else if (toolsInfo_) {
    const int32_t n = std::min({header, blob.size(), toolsInfo_->size()});
    if (n > 0) std::memcpy(toolsInfo_->data(), blob.data(), static_cast<size_t>(n));
  }
  if (io_) io_->SetToolsInfo(blob);
}

// The key is remembered for setPalmSize, which does nothing while it is empty; null counts as
// empty.
void QuilloraArchive::setPalmSizeKey(const wchar_t* key) {
  palmSizeKey_ = key ? CString(key) : CString();
  if (io_) io_->RequestPalmSize(palmSizeKey_.toWide().c_str());
}

void QuilloraArchive::setPalmSize(float value) {
  if (palmSizeKey_.IsEmpty()) return;
  // A named string, because both the channel call and the change use its pointer.
  const std::wstring key = palmSizeKey_.toWide();
  if (io_) io_->SendPalmSize(key.c_str(), value);
  PalmSizeChange change{key.c_str(), &value};
  changed(Notify::kPalmSize, &change);
}

// The edit copy comes first, so a page turn counts before it is committed.
int QuilloraArchive::getPageIndex() const {
  const QuilloraDocument* document = editDocument_ ? editDocument_.get() : document_.get();
  return document ? shownIndex(*document) : 0;
}

int QuilloraArchive::getStoredPageIndex() const { return document_ ? shownIndex(*document_) : 0; }

RectF& QuilloraArchive::getDocumentExtent(RectF& out) const {
  const QuilloraDocument* document = editDocument_ ? editDocument_.get() : document_.get();
  out = document ? document->extent() : RectF();
  return out;
}

// The turn is noted only in the edit document and sent with the next commit. The index is clamped:
// of 5 pages, 9 becomes 4 and -2 becomes 0. Without pages it is first -1, then 0, which is why the
// lower bound is checked last.
void QuilloraArchive::gotoPage(int index) {
  Ptr<QuilloraDocument> document = getEditDocument(false);
  if (!document) return;
  const int count = document->pageCount();
  if (index >= count) index = count - 1;
  if (index < 0) index = 0;
  document->setPageIndex(index);
  pagePending_ = 1;
  if (io_) io_->OpenPage(index);
}

bool QuilloraArchive::requestPageById(int64_t id) {
  if (!io_) return false;
  pagePending_ = 1;
  return io_->OpenPageById(id);
}

bool QuilloraArchive::requestBriefPage(int64_t id, int32_t size) { return io_ && io_->RequestBriefPage(id, size); }

void QuilloraArchive::drawPage(IRect& area, bitmap::wSingleBufferBitmap* target, const Matrix23& pageToView,
                               uint8_t mask) {
  QuilloraPage* page = editPage_ ? editPage_.get() : page_.get();
  if (page) page->Draw(target, 0, mask, 0, pageToView, area, nullptr);
}

// Returns -1 when there is no page; otherwise the result is that of the page's Draw, begun at
// start. A null target gives an empty area.
int QuilloraArchive::drawPageFrom(bitmap::wSingleBufferBitmap* target, int start, uint8_t mask,
                                  const Matrix23& pageToView, bitmap::BitmapCache* cache) {
  QuilloraPage* page = editPage_ ? editPage_.get() : page_.get();
  if (!page) return -1;
  IRect area(0, 0, target ? target->width() : 0, target ? target->height() : 0);
  return page->Draw(target, 0, mask, start, pageToView, area, cache);
}

void QuilloraArchive::moveInHistory(int delta) {
  const int count = historyIds_.GetSize();
  if (count == 0) return;
  // Computed in 64 bits, so that no delta can overflow. With three versions at index 2, -1 moves
  // to 1, while +1 gives 3 and is ignored.
  const int64_t moved = int64_t{historyIndex_} + delta;
  if (moved < 0 || moved > count - 1) return;
  historyIndex_ = static_cast<int32_t>(moved);
  if (io_ && io_->OpenDocument(historyIds_[historyIndex_])) movedTo_ = historyIds_[historyIndex_];
}

// Repeated calls return the same copy, so changes add up; blank throws that copy away for an empty
// page of the same size. Arriving objects and pictures also drop it, after which a page still held
// by a tool can no longer be committed.
Ptr<QuilloraPage> QuilloraArchive::getEditPage(bool blank) {
  if (!page_) return nullptr;
  if (blank) {
    editPage_ = new QuilloraPage(0, page_->width(), page_->height());
  } else if (!editPage_) {
    editPage_ = page_->clone();
  }
  return editPage_;
}

Ptr<QuilloraDocument> QuilloraArchive::getEditDocument(bool fresh) {
  if (!document_) return nullptr;
  if (!editDocument_ || fresh) editDocument_ = document_->clone();
  return editDocument_;
}

bool QuilloraArchive::addResource(Ptr<QuilloraResource> resource) {
  if (!document_ || !page_ || !resource) return false;
  resource->setId(nextId());
  if (io_) io_->WriteResource(resource);
  return true;
}

bool QuilloraArchive::addObject(Ptr<QuilloraObject> object) {
  if (!document_ || !page_ || !object) return false;
  // A picture the tool did not add yet goes first: the object's record names it, and a
  // store keeps no picture that no object took.
  for (int i = 0;; ++i) {
    Ptr<QuilloraResource> resource = object->getResource(-1, i);
    if (!resource) break;
    // Id 0 marks a picture not yet added. One that is not loaded has nothing to send and is passed
    // over.
    if (resource->id() == 0 && resource->state() == QuilloraResource::kLoaded) addResource(resource);
  }
  object->setId(nextId());
  if (io_) io_->WriteObject(object);
  return true;
}

// Each record names ids given in the step before, so the order matters: object 42, then page 43
// with [42], then document 44 with [43]. Objects that already have an id are not sent again.
bool QuilloraArchive::commitPageEdit(const Ptr<QuilloraPage>& page, const Ptr<QuilloraDocument>& document,
                                     std::initializer_list<Ptr<QuilloraObject>> added) {
  if (!page || !document) return false;
  for (const Ptr<QuilloraObject>& object : added) {
    if (object && object->id() == 0) addObject(object);
  }
  if (!commitPage(page)) return false;
  // The index is read while the edit document is still in place, so it includes a turn not yet
  // committed.
  document->replacePage(getPageIndex(), page->id());
  return commitDocument(document, true);
}

bool QuilloraArchive::commitPage(Ptr<QuilloraPage> page) {
  // Compared by pointer: only the copy that getEditPage handed out last is accepted.
  if (!page || page != editPage_) return false;
  page->setId(nextId());
  page_ = page;
  editPage_ = nullptr;
  if (io_) io_->WritePage(page);
  return true;
}

bool QuilloraArchive::commitDocument(Ptr<QuilloraDocument> document, bool pageFirst) {
  if (!document_ || !document || document != editDocument_) return false;
  // Sends the page turn as a version of its own. Example: stored index 0, edited index 2: first
  // the old content at index 2, then the edit, so that undoing the edit stays on page 2.
  if (pageFirst && document_->getPageIndex() != document->getPageIndex()) {
    // Overwrites editDocument_, so it must follow the check above; the by-value parameter keeps
    // the caller's document alive.
    Ptr<QuilloraDocument> turn = getEditDocument(true);
    turn->setId(nextId());
    turn->setPageIndex(document->getPageIndex());
    sentVersion(turn);
  }
  document->setId(nextId());
  document_ = document;
  editDocument_ = nullptr;
  sentVersion(document);
  return true;
}

void QuilloraArchive::newDocument() {
  if (!meta_ || !document_) return;
  Ptr<QuilloraPage> page = new QuilloraPage(0, meta_->contentWidth(), meta_->contentHeight());
  page->setId(nextId());
  page_ = page;
  editPage_ = nullptr;
  // The page goes out before the document that names it.
  if (io_) io_->WritePage(page);
  Ptr<QuilloraDocument> document = new QuilloraDocument(*meta_, 0);
  document->insertPage(page->id(), 0);
  document->setId(nextId());
  document->setPageIndex(document->getPageIndex());
  sentVersion(document);
  if (io_) {
    // Asked for after the new version was sent, so that this is the current one by then. document_
    // is not set here: the reply to OpenCurrent brings it.
    io_->RequestInfo(dataspace::EditIO::kInfoKeepCurrentOnly);
    io_->OpenCurrent(0);
  }
}

}  // namespace document
}  // namespace quillora
