// Hands an archive a stream of replies, as its channel would deliver them on the UI
// thread, between the operations of views and tools. Object records reach the archive
// byte for byte from the workspace files, so whatever arrives the archive must not
// crash, read out of bounds or leave its counters below zero, and its page must draw.
//
// Input: chunks, each an operation byte, then for the operations that take a record a
// 16-bit big-endian length N and N bytes (cut at the end of the input). Operations (the
// byte modulo 8): 0 a reply, dispatched on its kind as the channel does; 1 a tool's
// commit of a copy of the page's top object; 2 gotoPage and 3 moveInHistory by the next
// (signed) byte; 4 setToolsInfo of the record; 5 detach or attach; 6 newDocument;
// 7 loadPageBin of the record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/ByteOrder.h"
#include "platform/Handler.h"
#include "platform/RecordKind.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/dataspace/EditIO.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/document/ZlibPngCodec.h"

namespace {

using namespace quillora;
using namespace quillora::document;

void check(bool condition) {
  if (!condition) std::abort();
}

// A dispatcher that delivers nothing: the fuzzer calls the archive directly.
class IdleDispatcher : public Handler::HandlerDispatcher {
 public:
  IdleDispatcher() { setCurrent(this); }
  ~IdleDispatcher() override { resetCurrent(); }
  BOOL wake(Handler*) override { return TRUE; }
  void setTimer(int) override {}
  void killTimer() override {}
};

// Sends nothing; writes each item's record as the real channel does at hand-over.
class WritingEditIO : public dataspace::EditIO {
 public:
  void LockEdit(Notify*) override {}
  void UnlockEdit() override {}
  bool RequestInfo(int32_t) override { return true; }
  bool SetToolsInfo(const Bytes&) override { return true; }
  bool SetTouchMode(int32_t) override { return true; }
  bool RequestPalmSize(const wchar_t*) override { return true; }
  bool SendPalmSize(const wchar_t*, float) override { return true; }
  bool OpenCurrent(int32_t) override { return true; }
  bool OpenDocument(int64_t) override { return true; }
  bool OpenPage(int32_t) override { return true; }
  bool OpenPageById(int64_t) override { return true; }
  bool RequestBriefPage(int64_t, int32_t) override { return true; }
  bool RequestObject(int64_t) override { return true; }
  bool RequestResource(int64_t) override { return true; }
  bool WriteDocument(Ptr<QuilloraDocument> d) override { return !d->toBin().empty(); }
  bool WritePage(Ptr<QuilloraPage> p) override { return !p->toBin().empty(); }
  bool WriteObject(Ptr<QuilloraObject> o) override {
    o->toBin();
    return true;
  }
  bool WriteResource(Ptr<QuilloraResource> r) override {
    r->toBin();
    return true;
  }
};

class QuietListener : public QuilloraArchive::Notify {
 public:
  int onDocumentChanged(int, const void*) override { return 1; }
};

// A reply as the channel hands it on: parsed where the channel parses it.
void reply(QuilloraArchive& archive, const uint8_t* data, int32_t len) {
  if (len < 2) return;
  Bytes record(data, len);
  const uint16_t kind = getUInt16BE(data, 0) >> 4;
  switch (kind) {
    case recordkind::kLastId:
      if (len >= 8) archive.EditIO_Notify_OnLastId(getInt64BE(data, 0) & 0xFFFFFFFFFFFFll);
      return;
    case recordkind::kHistory: {
      if (len < 6) return;
      const int32_t count = static_cast<int16_t>(getUInt16BE(data, 4));
      if (count < 0 || (len - 6) / 8 < count) return;
      Bytes ids(data + 6, 8 * count);
      archive.EditIO_Notify_OnHistory(static_cast<int16_t>(getUInt16BE(data, 2)), &ids);
      return;
    }
    case recordkind::kToolsInfo: {
      Ptr<Bytes> blob = new Bytes(data + 2, len - 2);
      archive.EditIO_Notify_OnToolsInfo(blob.get());
      return;
    }
    case recordkind::kTouchMode:
      if (len >= 3) archive.EditIO_Notify_OnTouchMode(data[2]);
      return;
    case recordkind::kMetaDocument:
      if (Ptr<QuilloraMetaDocument> meta = QuilloraMetaDocument::fromBytes(data, len))
        archive.EditIO_Notify_OnMetaDocumentData(meta.get());
      return;
    case recordkind::kDocument:
      if (Ptr<QuilloraDocument> document = QuilloraDocument::fromBytes(data, len))
        archive.EditIO_Notify_OnDocumentData(document.get());
      return;
    case recordkind::kPage:
      archive.EditIO_Notify_OnPageData(&record);
      return;
    case recordkind::kBriefPage:
      archive.EditIO_Notify_OnBriefPageData(&record);
      return;
    default:
      break;
  }
  if (recordkind::isObject(kind)) {
    archive.BinaryIONotify_OnObjectData(&record);
  } else if (recordkind::isResource(kind)) {
    if (Ptr<QuilloraResource> resource = CreateQuilloraResource(record))
      archive.EditIO_Notify_OnResourceData(resource.get());
  }
}

// What a tool does on release, with a copy of the page's top object as its new object.
void commit(QuilloraArchive& archive) {
  Ptr<QuilloraPage> page = archive.getEditPage(false);
  Ptr<QuilloraDocument> document = archive.getEditDocument(false);
  if (!page || !document) return;
  if (Ptr<QuilloraObject> top = page->get(page->count() - 1)) {
    if (Ptr<QuilloraObject> copy = top->clone()) {
      check(archive.addObject(copy));
      page->insert(page->count(), copy);
    }
  }
  check(archive.commitPage(page));
  document->replacePage(archive.getPageIndex(), page->id());
  check(archive.commitDocument(document, true));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZlibPngCodec codec;
  ScopedPngCodec use(&codec);
  IdleDispatcher dispatcher;
  QuietListener listener;
  Ptr<QuilloraArchive> archive = new QuilloraArchive(new WritingEditIO());
  archive->setNotify(&listener);
  Ptr<bitmap::wBitmap32> target = bitmap::wBitmap32::create(64, 48);
  bool attached = true;

  size_t at = 0;
  while (at < size) {
    const uint8_t op = data[at++] % 8;
    const int32_t arg = at < size ? static_cast<int8_t>(data[at]) : 0;
    const uint8_t* record = nullptr;
    int32_t len = 0;
    if (op == 0 || op == 4 || op == 7) {
      if (size - at < 2) break;
      len = getUInt16BE(data, static_cast<int32_t>(at));
      at += 2;
      if (static_cast<size_t>(len) > size - at) len = static_cast<int32_t>(size - at);
      record = data + at;
      at += static_cast<size_t>(len);
    } else if (op == 2 || op == 3) {
      at += at < size;
    }
    switch (op) {
      case 0:
        reply(*archive, record, len);
        break;
      case 1:
        commit(*archive);
        break;
      case 2:
        archive->gotoPage(arg);
        break;
      case 3:
        archive->moveInHistory(arg);
        break;
      case 4:
        archive->setToolsInfo(Bytes(record, len));
        break;
      case 5:
        attached = !attached;
        archive->setNotify(attached ? &listener : nullptr);
        break;
      case 6:
        archive->newDocument();
        break;
      case 7:
        archive->loadPageBin(Bytes(record, len));
        break;
    }
    check(archive->pendingCount() >= 0);
    check(archive->pagePending() == 0 || archive->pagePending() == 1);
    target->Clear();
    const int stopped = archive->drawPageFrom(target.get(), 0, QuilloraPage::kDrawAll, Matrix23(0.1f, 0, 0, 0.1f, 0, 0),
                                              nullptr);
    check(archive->page() ? stopped >= 0 && stopped <= archive->page()->count() : stopped == -1);
  }
  archive->setNotify(nullptr);
  return 0;
}
