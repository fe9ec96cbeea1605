// Helpers of the archive tests and of every tool test that commits through an archive:
// a stand-in channel that notes each call, a listener that notes each change, and a
// real archive on a real channel and memory store (ArchiveOnStore). Test code only.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/ByteOrder.h"
#include "platform/dataspace/ChannelTestSupport.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/dataspace/EditIO.h"
#include "platform/archive/QuilloraArchive.h"

namespace quillora {
namespace document {
namespace testsupport {

inline std::string idList(const CArray<int64_t>& ids) {
  std::string out = "[";
  for (int i = 0; i < ids.GetSize(); ++i) out += (i ? " " : "") + std::to_string(ids[i]);
  return out + "]";
}

inline std::string narrowKey(const wchar_t* key) {
  std::string out;
  for (; key && *key; ++key) out += *key > 0 && *key < 0x80 ? static_cast<char>(*key) : '?';
  return out;
}

inline std::string number(float f) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", f);
  return text;
}

// A channel that sends nothing and notes each call as a line: "LockEdit",
// "RequestInfo 2", "OpenPage 2", "RequestObject 7", "WriteObject 42",
// "WritePage 43 [42]", "WriteDocument 44 [43] at 0", "SendPalmSize pk 0" ... Items
// handed over are kept. UI thread.
class RecordingEditIO : public dataspace::EditIO {
 public:
  std::vector<std::string> calls;
  std::vector<Ptr<QuilloraDocument>> documents;
  std::vector<Ptr<QuilloraPage>> pages;
  EditIO::Notify* listener = nullptr;  // not owned

  // Takes the calls noted so far.
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }

  void LockEdit(EditIO::Notify* l) override {
    listener = l;
    calls.push_back("LockEdit");
  }
  void UnlockEdit() override {
    listener = nullptr;
    calls.push_back("UnlockEdit");
  }
  bool RequestInfo(int32_t what) override { return note("RequestInfo " + std::to_string(what)); }
  bool SetToolsInfo(const Bytes& blob) override { return note("SetToolsInfo " + std::to_string(blob.size()) + " bytes"); }
  bool SetTouchMode(int32_t mode) override { return note("SetTouchMode " + std::to_string(mode)); }
  bool RequestPalmSize(const wchar_t* key) override { return note("RequestPalmSize " + narrowKey(key)); }
  bool SendPalmSize(const wchar_t* key, float value) override {
    return note("SendPalmSize " + narrowKey(key) + " " + number(value));
  }
  bool OpenCurrent(int32_t value) override { return note("OpenCurrent " + std::to_string(value)); }
  bool OpenDocument(int64_t id) override { return note("OpenDocument " + std::to_string(id)); }
  bool OpenPage(int32_t index) override { return note("OpenPage " + std::to_string(index)); }
  bool OpenPageById(int64_t id) override { return note("OpenPageById " + std::to_string(id)); }
  bool RequestBriefPage(int64_t id, int32_t size) override {
    return note("RequestBriefPage " + std::to_string(id) + " " + std::to_string(size));
  }
  bool RequestObject(int64_t id) override { return note("RequestObject " + std::to_string(id)); }
  bool RequestResource(int64_t id) override { return note("RequestResource " + std::to_string(id)); }
  bool WriteDocument(Ptr<QuilloraDocument> d) override {
    documents.push_back(d);
    return note("WriteDocument " + std::to_string(d->id()) + " " + idList(d->pageIds()) + " at " +
                number(d->pagePosition()));
  }
  bool WritePage(Ptr<QuilloraPage> p) override {
    pages.push_back(p);
    std::string line = "WritePage " + std::to_string(p->id()) + " [";
    for (int i = 0; i < p->count(); ++i) line += (i ? " " : "") + std::to_string(p->objectAt(i)->id());
    return note(line + "]");
  }
  bool WriteObject(Ptr<QuilloraObject> o) override { return note("WriteObject " + std::to_string(o->id())); }
  bool WriteResource(Ptr<QuilloraResource> r) override { return note("WriteResource " + std::to_string(r->id())); }

 private:
  bool note(std::string line) {
    calls.push_back(std::move(line));
    return true;
  }
};

// Notes each change as a line: "2", "3 6 bytes", "5 pk 2.5", "256", "257 doc 5",
// "258 page 4", "259 brief 4", "260 object 7", "261 resource 9". `documentResult` is
// what it answers to change 257. UI thread.
class RecordingArchiveListener : public QuilloraArchive::Notify {
 public:
  std::vector<std::string> changes;
  int documentResult = 1;

  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(changes);
    return out;
  }

  int onDocumentChanged(int change, const void* data) override {
    std::string line = std::to_string(change);
    switch (change) {
      case kToolsInfo: {
        const Ptr<Bytes>& blob = *static_cast<const Ptr<Bytes>*>(data);
        line += " " + std::to_string(blob ? blob->size() : -1) + " bytes";
        break;
      }
      case kPalmSize: {
        const auto* palm = static_cast<const QuilloraArchive::PalmSizeChange*>(data);
        line += " " + narrowKey(palm->key) + " " + number(*palm->value);
        break;
      }
      case kDocument:
        line += " doc " + std::to_string(static_cast<const QuilloraDocument*>(data)->id());
        break;
      case kPage:
        line += " page " + std::to_string(static_cast<const QuilloraPage*>(data)->id());
        break;
      case kObject:
        line += " object " + std::to_string(static_cast<const QuilloraObject*>(data)->id());
        break;
      case kResource:
        line += " resource " + std::to_string(static_cast<const QuilloraResource*>(data)->id());
        break;
      default:
        break;
    }
    changes.push_back(line);
    return change == kDocument ? documentResult : 1;
  }
};

// A real archive on a real channel and memory store, the UI thread being the test's own
// (a dispatcher it pumps). attach() sets the listener and waits until the page is shown
// and complete; settle() waits until the page shown is complete again (after an undo,
// say); pumpUntil waits for anything else the store answers.
//
//   ArchiveOnStore note(400, 300);          // a memory store of one 400 x 300 page
//   ASSERT_TRUE(note.attach());
//   ... commit as a tool does (QuilloraArchive.h)
//   ASSERT_TRUE(note.pumpUntil([&] { return note.archive->historyConfirmed(); }));  // the store has it
//   note.archive->moveInHistory(-1);       // undo
//   ASSERT_TRUE(note.pumpUntil([&] { return note.archive->page() && ...; }));
struct ArchiveOnStore {
  ArchiveOnStore(float width, float height, int32_t pageCount = 1, dataspace::UserInfo* user = nullptr)
      : store(new dataspace::testsupport::TappedStore(user, width, height, pageCount)),
        channel(new dataspace::DirectBinaryIO(store)),
        archive(new QuilloraArchive(channel)) {}
  ~ArchiveOnStore() {
    if (archive) archive->setNotify(nullptr);
  }

  bool attach() {
    archive->setNotify(&listener);
    return settle();
  }
  // Pumps until the archive shows a complete page.
  bool settle() {
    return dispatcher.pumpUntil([&] { return archive->page() && archive->isPageComplete(); });
  }
  bool pumpUntil(const std::function<bool()>& done) { return dispatcher.pumpUntil(done); }

  dataspace::testsupport::UiDispatcher dispatcher;  // first: the archive registers with it
  Ptr<dataspace::testsupport::TappedStore> store;
  Ptr<dataspace::DirectBinaryIO> channel;
  Ptr<QuilloraArchive> archive;
  RecordingArchiveListener listener;
};

}  // namespace testsupport
}  // namespace document
}  // namespace quillora
