// The edit channel to a store in this process: a send thread hands the editor's records
// to the store one at a time, and a receive thread turns the store's replies into
// messages that reach the listener on its UI thread. The UI thread never waits for the
// store, and the store never calls into the UI.
//
// Threads: LockEdit, UnlockEdit, the requests and the Write operations on the
// listener's UI thread; BinaryIONotify_OnData on whatever thread the store replies on
// (the send thread, or the UI thread inside LockEdit). Lock order: the store's lock,
// then this channel's field lock, then the receive queue's lock; the receive thread
// posts under its listener lock, which comes before the dispatcher's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "os/Mutex.h"
#include "platform/Bytes.h"
#include "platform/dataspace/BinaryIO.h"
#include "platform/dataspace/EditIO.h"

namespace quillora {
namespace dataspace {

class DirectBinaryIO : public EditIO, public BinaryIO::Notify {
 public:
  // How long UnlockEdit waits for each thread to end.
  static constexpr uint32_t kUnlockWaitMs = 5000;

  // store: counted, may be null (every request is then dropped). unlockWaitMs: the wait
  // of UnlockEdit; tests shorten it. No thread runs until LockEdit.
  explicit DirectBinaryIO(Ptr<BinaryIO> store, uint32_t unlockWaitMs = kUnlockWaitMs);
  // Detaches when the owner has not, then joins every thread still running (a thread
  // that outlived UnlockEdit's wait ends once the store lets it go).
  ~DirectBinaryIO() override;

  // Starts the threads when they are not running (the receive thread delivers to this
  // listener for its whole life; a second LockEdit only attaches again) and attaches to
  // the store, which answers with its LastId at once. A send thread that outlived the
  // last UnlockEdit is joined first, so the records it holds keep their order.
  void LockEdit(EditIO::Notify* listener) override;
  // Detaches from the store, stops both threads and waits for each up to the unlock
  // wait. The send thread hands everything queued so far to the store, even after the
  // wait runs out: a record handed over is never dropped. A receive thread that outlives
  // the wait drops the replies it still holds: once this returns nothing reaches the
  // listener.
  void UnlockEdit() override;

  bool RequestInfo(int32_t what) override;
  bool SetToolsInfo(const Bytes& blob) override;
  bool SetTouchMode(int32_t mode) override;
  bool RequestPalmSize(const wchar_t* key) override;
  bool SendPalmSize(const wchar_t* key, float value) override;
  bool OpenCurrent(int32_t value) override;
  bool OpenDocument(int64_t id) override;
  bool OpenPage(int32_t index) override;
  bool OpenPageById(int64_t id) override;
  bool RequestBriefPage(int64_t id, int32_t size) override;
  bool RequestObject(int64_t id) override;
  bool RequestResource(int64_t id) override;

  bool WriteDocument(Ptr<document::QuilloraDocument> document) override;
  bool WritePage(Ptr<document::QuilloraPage> page) override;
  bool WriteObject(Ptr<document::QuilloraObject> object) override;
  bool WriteResource(Ptr<document::QuilloraResource> resource) override;

  // A reply of the store: copied into the receive queue while attached, else dropped.
  void BinaryIONotify_OnData(const uint8_t* data, int32_t pos, int32_t len) override;

 private:
  class Thead;
  class ReceiveThead;
  class SendThead;

  DirectBinaryIO(const DirectBinaryIO&) = delete;
  DirectBinaryIO& operator=(const DirectBinaryIO&) = delete;

  // Queues a record for the send thread; false (dropped) without a store or send thread.
  bool push(Bytes record);
  // A stopped thread that ended within the wait is joined; one that did not is kept.
  void release(std::unique_ptr<Thead> thread, bool ended);
  // Joins the kept threads that have ended since.
  void reapLate();

  const Ptr<BinaryIO> store_;  // counted; may be null
  const uint32_t unlockWaitMs_;
  // Guards listener_ and receive_, which BinaryIONotify_OnData reads on the store's
  // thread while LockEdit or UnlockEdit change them.
  os::Mutex fieldsLock_;
  EditIO::Notify* listener_ GUARDED_BY(fieldsLock_) = nullptr;     // not owned
  std::unique_ptr<ReceiveThead> receive_ GUARDED_BY(fieldsLock_);  // owned; null while not running
  std::unique_ptr<SendThead> send_;          // owned; null while not running; UI thread only
  std::vector<std::unique_ptr<Thead>> late_;  // owned: receive threads that outlived the wait
  // Owned: the send thread that outlived the wait, still handing its queue to the store.
  std::unique_ptr<SendThead> lateSend_;
};

}  // namespace dataspace
}  // namespace quillora
