// Helpers of the channel and archive tests: a UI-thread dispatcher the test pumps, a
// trace recorder that threads may write to, a memory store with a tap and a gate on its
// input, and a channel listener that notes each reply. Test code only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "os/AutoResetEvent.h"
#include "os/Thread.h"
#include "os/TickCount.h"
#include "platform/Handler.h"
#include "platform/HandlerTestSupport.h"
#include "platform/Log.h"
#include "platform/TraceTestSupport.h"
#include "platform/dataspace/DataspaceTestSupport.h"
#include "platform/dataspace/EditIO.h"
#include "platform/dataspace/StorageMemory.h"

namespace quillora {
namespace dataspace {
namespace testsupport {

// How long a test waits for anything before it fails instead of hanging, in ms.
constexpr uint32_t kWatchdogMs = static_cast<uint32_t>(quillora::testsupport::kPatience.count());

using quillora::testsupport::UiDispatcher;

using quillora::testsupport::TraceLines;

// A one-way gate: closed until opened; waits are bounded so that a test never hangs.
class Gate {
 public:
  void open() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  bool pass(uint32_t limitMs = kWatchdogMs) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(limitMs), [&] { return open_; });
  }
  bool isOpen() {
    std::lock_guard<std::mutex> hold(mutex_);
    return open_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// A memory store that keeps a copy of every record it is sent, before handling it, and
// can hold a record of a chosen kind at its door (the store's lock not yet taken) until
// the test lets it in: the channel's send thread then waits inside SendDat.
class TappedStore : public StorageMemory {
 public:
  TappedStore(UserInfo* user, float width, float height, int32_t pageCount)
      : StorageMemory(user, width, height, 0, 0, 0, 0, 0, pageCount, 0) {}

  // The next record of kind waits at the door until gate opens; arrived() tells when
  // it got there.
  void holdNext(uint16_t kind, Gate* gate) {
    std::lock_guard<std::mutex> hold(mutex_);
    holdKind_ = kind;
    holdGate_ = gate;
    heldArrived_ = false;
  }
  bool waitHeld(uint32_t limitMs = kWatchdogMs) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(limitMs), [&] { return heldArrived_; });
  }

  void SendDat(const uint8_t* data, int32_t pos, int32_t len) override {
    Gate* gate = nullptr;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      received_.emplace_back(data + pos, data + pos + len);
      if (holdGate_ && kindOf(received_.back()) == holdKind_) {
        gate = holdGate_;
        holdGate_ = nullptr;
        heldArrived_ = true;
      }
    }
    changed_.notify_all();
    if (gate && !gate->pass()) ADD_FAILURE() << "a held record was never let in";
    StorageMemory::SendDat(data, pos, len);
  }

  std::vector<ByteVector> received() {
    std::lock_guard<std::mutex> hold(mutex_);
    return received_;
  }
  // Waits until n records have come in; false when they do not within limitMs.
  bool waitReceived(size_t n, uint32_t limitMs = kWatchdogMs) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(limitMs), [&] { return received_.size() >= n; });
  }
  // The records of kind received so far.
  std::vector<ByteVector> receivedOf(uint16_t kind) {
    std::vector<ByteVector> out;
    for (const ByteVector& r : received()) {
      if (kindOf(r) == kind) out.push_back(r);
    }
    return out;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ByteVector> received_;  // guarded by mutex_
  uint16_t holdKind_ = 0;
  Gate* holdGate_ = nullptr;  // not owned
  bool heldArrived_ = false;
};

// Notes each reply the channel delivers as a line ("LastId 41", "History 2 of [1 5 9]",
// "TouchMode 17", "ToolsInfo 6 bytes", "PalmSize pk 2.5", "Meta 400x300",
// "Document 1 [2]", "Page 4 [3 7]", "BriefPage (n bytes)", "Object 0x150 7 (20 bytes)",
// "Resource 9"), and the thread it came on. UI thread.
class RecordingNotify : public EditIO::Notify {
 public:
  std::vector<std::string> calls;
  std::vector<uint32_t> threads;

  void EditIO_Notify_OnLastId(int64_t id) override { note("LastId " + std::to_string(id)); }
  void EditIO_Notify_OnHistory(int32_t index, Bytes* ids) override {
    std::string line = "History " + std::to_string(index) + " of [";
    for (int32_t at = 0; ids->size() - at >= 8; at += 8) {
      line += (at ? " " : "") + std::to_string(getInt64BE(ids->data(), at));
    }
    note(line + "]");
  }
  void EditIO_Notify_OnToolsInfo(Bytes* blob) override { note("ToolsInfo " + std::to_string(blob->size()) + " bytes"); }
  void EditIO_Notify_OnTouchMode(uint8_t mode) override { note("TouchMode " + std::to_string(mode)); }
  void EditIO_Notify_OnPalmSize(const wchar_t* key, float value) override {
    std::string narrow;
    for (; *key; ++key) narrow += *key > 0 && *key < 0x80 ? static_cast<char>(*key) : '?';
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    note("PalmSize " + narrow + " " + text);
  }
  void EditIO_Notify_OnMetaDocumentData(document::QuilloraMetaDocument* meta) override {
    char text[64];
    std::snprintf(text, sizeof text, "Meta %gx%g", meta->pageWidth(), meta->pageHeight());
    note(text);
  }
  void EditIO_Notify_OnDocumentData(document::QuilloraDocument* document) override {
    std::string line = "Document " + std::to_string(document->id()) + " [";
    for (int i = 0; i < document->pageCount(); ++i) line += (i ? " " : "") + std::to_string(document->pageId(i));
    note(line + "]");
  }
  void EditIO_Notify_OnPageData(Bytes* record) override { note(describe(bytesOf(*record))); }
  void EditIO_Notify_OnBriefPageData(Bytes* record) override {
    note("BriefPage (" + std::to_string(record->size()) + " bytes)");
  }
  void BinaryIONotify_OnObjectData(Bytes* record) override { note("Object " + describe(bytesOf(*record))); }
  void EditIO_Notify_OnResourceData(document::QuilloraResource* resource) override {
    note("Resource " + std::to_string(resource->id()));
  }

 private:
  void note(std::string line) {
    calls.push_back(std::move(line));
    threads.push_back(os::Thread::currentId());
  }
};

}  // namespace testsupport
}  // namespace dataspace
}  // namespace quillora
