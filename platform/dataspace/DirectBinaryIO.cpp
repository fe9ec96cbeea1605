#include "platform/dataspace/DirectBinaryIO.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <utility>

#include "os/AutoResetEvent.h"
#include "os/EventLock.h"
#include "os/Thread.h"
#include "os/ThreadAnnotations.h"
#include "os/Utf16.h"
#include "platform/BinHead.h"
#include "platform/ByteOrder.h"
#include "platform/BytesReader.h"
#include "platform/Log.h"
#include "platform/RecordKind.h"

namespace quillora {
namespace dataspace {

using document::QuilloraDocument;
using document::QuilloraMetaDocument;
using document::QuilloraObject;
using document::QuilloraPage;
using document::QuilloraResource;

namespace {

constexpr int32_t kIdRecordSize = 8;      // head and a 48-bit id
constexpr int32_t kTouchModeSize = 3;     // head and the mode byte
constexpr int32_t kHistoryFixedSize = 6;  // head, index, count

unsigned addressOf(const void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }

Bytes command(uint16_t kind, int32_t extra = 0) {
  Bytes record(2 + extra);
  putUInt16BE(record.data(), 0, headWord(kind));
  return record;
}

Bytes commandWithId(uint16_t kind, int64_t id) {
  Bytes record(kIdRecordSize);
  writeHeadAndId(record.data(), kind, id);
  return record;
}

Bytes commandWithInt(uint16_t kind, int32_t value) {
  Bytes record = command(kind, 4);
  putUInt32BE(record.data(), 2, static_cast<uint32_t>(value));
  return record;
}

// A head, `gap` bytes left for the caller at 2, then the key's UTF-16 units and a zero
// unit, each big-endian.
Bytes withKey(uint16_t kind, int32_t gap, const wchar_t* key) {
  const os::Utf16String units = os::wideToUtf16(key ? key : L"");
  Bytes record = command(kind, gap + 2 * static_cast<int32_t>(units.size()) + 2);
  int32_t at = 2 + gap;
  for (const os::Utf16Char unit : units) {
    putUInt16BE(record.data(), at, static_cast<uint16_t>(unit));
    at += 2;
  }
  putUInt16BE(record.data(), at, 0);
  return record;
}

}  // namespace

// One of the channel's two threads: a queue, the event that wakes it and the flag that
// stops it. Derived classes join in their destructors, before their own fields go.
class DirectBinaryIO::Thead {
 public:
  virtual ~Thead() = default;

  bool start() {
    return thread_.start([this] {
      run();
      done_.store(true);
      ended_.set();
    });
  }
  void push(Bytes record) {
    {
      os::EventLockGuard hold(queueLock_);
      queue_.push_back(std::move(record));
    }
    wake_.set();
  }
  // The thread leaves its loop at the next turn.
  void stop() {
    stop_.store(true);
    wake_.set();
  }
  // True when the thread ended within ms.
  bool waitEnded(uint32_t ms) { return done_.load() || ended_.wait(ms) || done_.load(); }
  bool done() const { return done_.load(); }

 protected:
  Thead() = default;

  virtual void run() = 0;
  bool stopping() const { return stop_.load(); }
  void join() { thread_.join(); }
  // Takes the first queued record into out; false when the queue is empty.
  bool take(Bytes& out) {
    os::EventLockGuard hold(queueLock_);
    if (queue_.empty()) return false;
    out = std::move(queue_.front());
    queue_.pop_front();
    return true;
  }
  // Drops what is still queued.
  void clearQueue() {
    os::EventLockGuard hold(queueLock_);
    queue_.clear();
  }

  os::AutoResetEvent wake_{false};  // set after every push and by stop

 private:
  Thead(const Thead&) = delete;
  Thead& operator=(const Thead&) = delete;

  os::EventLock queueLock_;
  std::deque<Bytes> queue_ GUARDED_BY(queueLock_);  // oldest first
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  os::AutoResetEvent ended_{false};
  os::Thread thread_;
};

// Parses the store's replies and posts them to the listener it was made with.
class DirectBinaryIO::ReceiveThead : public Thead {
 public:
  explicit ReceiveThead(EditIO::Notify* listener) : listener_(listener) {}
  ~ReceiveThead() override { join(); }

  // From here on every reply is dropped instead of posted: the listener may be gone.
  void dropListener() {
    os::MutexLock hold(listenerLock_);
    listener_ = nullptr;
  }

 private:
  void run() override {
    logInfo(QX_HERE, "QX", "-- start DirectBinaryIO ReceiveThead --");
    while (!stopping()) {
      Bytes record;
      if (!take(record)) {
        wake_.wait();
        continue;
      }
      // Shorter than a head: nothing to dispatch on.
      if (record.size() >= 2) handle(std::move(record));
    }
    logInfo(QX_HERE, "QX", "!! exit DirectBinaryIO ReceiveThead !!");
    clearQueue();
  }

  void handle(Bytes record) {
    const BinHead head = readBinHead(record.data());
    const uint16_t kind = head.kind;
    switch (kind) {
      case recordkind::kLastId: {
        if (head.version != 0) {
          logError(QX_HERE, "QX", "Not support bin VERSION of LastId");
        } else if (record.size() < kIdRecordSize) {
          logError(QX_HERE, "QX", "DirectBinaryIO dropped a LastId of %d bytes", record.size());
        } else {
          const uint64_t id = static_cast<uint64_t>(readBinId(record.data()));
          post(EditIO::Notify::kLastId, nullptr, 0, static_cast<int32_t>(static_cast<uint32_t>(id)),
               static_cast<int32_t>(static_cast<uint32_t>(id >> 32)));
        }
        return;
      }
      case recordkind::kHistory:
        if (head.version != 0) {
          logError(QX_HERE, "QX", "Not support bin VERSION of History");
        } else {
          postHistory(record);
        }
        return;
      case recordkind::kToolsInfo:
        post(EditIO::Notify::kToolsInfo, new Bytes(record.data() + 2, record.size() - 2));
        return;
      case recordkind::kTouchMode:
        if (record.size() < kTouchModeSize) {
          logError(QX_HERE, "QX", "DirectBinaryIO dropped a TouchMode of %d bytes", record.size());
        } else {
          post(EditIO::Notify::kTouchMode, nullptr, record.data()[2]);
        }
        return;
      case recordkind::kPalmSize:
        post(EditIO::Notify::kPalmSize, new Bytes(record.data() + 2, record.size() - 2));
        return;
      case recordkind::kMetaDocument: {
        Ptr<QuilloraMetaDocument> meta = QuilloraMetaDocument::fromBytes(record.data(), record.size());
        if (meta) {
          post(EditIO::Notify::kMetaDocument, meta);
        } else {
          logError(QX_HERE, "QX", "DirectBinaryIO dropped a MetaDocument it cannot read");
        }
        return;
      }
      case recordkind::kDocument: {
        Ptr<QuilloraDocument> document = QuilloraDocument::fromBytes(record.data(), record.size());
        if (document) {
          post(EditIO::Notify::kDocument, document);
        } else {
          logError(QX_HERE, "QX", "DirectBinaryIO dropped a Document it cannot read");
        }
        return;
      }
      case recordkind::kPage:
        post(EditIO::Notify::kPage, new Bytes(std::move(record)));
        return;
      case recordkind::kBriefPage:
        post(EditIO::Notify::kBriefPage, new Bytes(std::move(record)));
        return;
      default:
        break;
    }
    if (recordkind::isObject(kind)) {
      post(EditIO::Notify::kObject, new Bytes(std::move(record)));
    } else if (recordkind::isResource(kind)) {
      Ptr<QuilloraResource> resource = document::CreateQuilloraResource(record);
      if (resource) post(EditIO::Notify::kResource, resource);
    } else {
      logError(QX_HERE, "QX", "DirectBinaryIO::ReceiveThead::run Unknown Binary HeadType(0x%x) !!!", kind);
    }
  }

  // Index and ids of a History record; an index at or beyond the count becomes the last.
  void postHistory(const Bytes& record) {
    BytesReader reader(record);
    reader.skip(2);
    int32_t index = reader.readInt16();
    const int32_t count = reader.readInt16();
    if (count < 0 || !reader.checkCount(count, 8)) {
      logError(QX_HERE, "QX", "DirectBinaryIO dropped a History of %d bytes naming %d versions", record.size(),
               count);
      return;
    }
    if (index >= count) index = count - 1;
    post(EditIO::Notify::kHistory, new Bytes(record.data() + kHistoryFixedSize, 8 * count), index);
  }

  void post(int32_t code, Ptr<JObject> payload, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    os::MutexLock hold(listenerLock_);
    if (!listener_) {
      logInfo(QX_HERE, "QX", "DirectBinaryIO dropped a reply (%d) after UnlockEdit", code);
      return;
    }
    auto* message = new EditIO::Notify::NotifyObject(code, std::move(payload), a, b, c);
    if (!listener_->post(message)) delete message;
  }

  // Held while posting, so that once dropListener returns no post is under way.
  os::Mutex listenerLock_;
  EditIO::Notify* listener_ GUARDED_BY(listenerLock_);  // not owned
};

// Hands the queued records to the store, one at a time, in queue order.
class DirectBinaryIO::SendThead : public Thead {
 public:
  explicit SendThead(Ptr<BinaryIO> store) : store_(std::move(store)) {}
  ~SendThead() override { join(); }

 private:
  // A stop ends the thread only once the queue is empty: a record handed over before
  // UnlockEdit (the last stroke of a closing view) still reaches the store.
  void run() override {
    logInfo(QX_HERE, "QX", "-- start DirectBinaryIO SendThead --");
    for (;;) {
      Bytes record;
      if (!take(record)) {
        if (stopping()) break;
        wake_.wait();
        continue;
      }
      if (store_) store_->SendDat(record.data(), 0, record.size());
    }
    logInfo(QX_HERE, "QX", "!! exit DirectBinaryIO SendThead !!");
  }

  const Ptr<BinaryIO> store_;  // counted; may be null
};

DirectBinaryIO::DirectBinaryIO(Ptr<BinaryIO> store, uint32_t unlockWaitMs)
    : store_(std::move(store)), unlockWaitMs_(unlockWaitMs) {
  logInfo(QX_HERE, "QX", "DirectBinaryIO() 0x%x", addressOf(this));
}

DirectBinaryIO::~DirectBinaryIO() {
  logInfo(QX_HERE, "QX", "~DirectBinaryIO() 0x%x", addressOf(this));
  bool running;
  {
    os::MutexLock hold(fieldsLock_);
    running = receive_ != nullptr || send_ != nullptr;
  }
  if (running) UnlockEdit();
  late_.clear();
  lateSend_.reset();
}

void DirectBinaryIO::LockEdit(EditIO::Notify* listener) {
  logInfo(QX_HERE, "QX", "DirectBinaryIO::LockEdit() 0x%x", addressOf(this));
  reapLate();
  {
    os::MutexLock hold(fieldsLock_);
    listener_ = listener;
    if (!receive_) {
      auto thread = std::make_unique<ReceiveThead>(listener);
      if (thread->start()) {
        receive_ = std::move(thread);
      } else {
        logError(QX_HERE, "QX", "DirectBinaryIO::LockEdit could not start the receive thread");
      }
    }
  }
  if (!send_) {
    // A send thread that outlived the last UnlockEdit may still hold records: they reach
    // the store before any record of the new one.
    lateSend_.reset();
    auto thread = std::make_unique<SendThead>(store_);
    if (thread->start()) {
      send_ = std::move(thread);
    } else {
      logError(QX_HERE, "QX", "DirectBinaryIO::LockEdit could not start the send thread");
    }
  }
  if (store_) store_->SetNotify(this);
}

void DirectBinaryIO::UnlockEdit() {
  logInfo(QX_HERE, "QX", "DirectBinaryIO::UnlockEdit() 0x%x", addressOf(this));
  reapLate();
  // After this the store no longer replies here, so no new record reaches the queue.
  if (store_) store_->RemoveNotify(this);
  std::unique_ptr<ReceiveThead> receive;
  {
    os::MutexLock hold(fieldsLock_);
    receive = std::move(receive_);
  }
  if (receive) {
    receive->stop();
    const bool ended = receive->waitEnded(unlockWaitMs_);
    // Replies posted until now reach a listener that is still alive; later ones are dropped.
    receive->dropListener();
    release(std::move(receive), ended);
  }
  logInfo(QX_HERE, "QX", "DirectBinaryIO::UnlockEdit()2 0x%x", addressOf(this));
  if (send_) {
    std::unique_ptr<SendThead> send = std::move(send_);
    send->stop();
    if (!send->waitEnded(unlockWaitMs_)) {
      logError(QX_HERE, "QX", "DirectBinaryIO 0x%x: a thread outlived the wait of UnlockEdit", addressOf(this));
      lateSend_ = std::move(send);
    }
  }
  logInfo(QX_HERE, "QX", "DirectBinaryIO::UnlockEdit()3 0x%x", addressOf(this));
  os::MutexLock hold(fieldsLock_);
  listener_ = nullptr;
}

void DirectBinaryIO::release(std::unique_ptr<Thead> thread, bool ended) {
  if (ended) return;  // joined at once as it goes
  logError(QX_HERE, "QX", "DirectBinaryIO 0x%x: a thread outlived the wait of UnlockEdit", addressOf(this));
  late_.push_back(std::move(thread));
}

void DirectBinaryIO::reapLate() {
  for (size_t i = late_.size(); i-- > 0;) {
    if (late_[i]->done()) late_.erase(late_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (lateSend_ && lateSend_->done()) lateSend_.reset();
}

bool DirectBinaryIO::push(Bytes record) {
  if (!store_ || !send_ || record.empty()) return false;
  send_->push(std::move(record));
  return true;
}

bool DirectBinaryIO::RequestInfo(int32_t what) {
  if (!store_) return false;
  switch (what) {
    case kInfoToolsInfo:
      return push(command(recordkind::kAskToolsInfo));
    case kInfoTouchMode:
      return push(command(recordkind::kAskTouchMode));
    case kInfoKeepCurrentOnly:
      return push(command(recordkind::kKeepCurrentVersionOnly));
    default:
      return false;
  }
}

bool DirectBinaryIO::SetToolsInfo(const Bytes& blob) {
  if (!store_) return false;
  Bytes record = command(recordkind::kToolsInfo, blob.size());
  if (!blob.empty()) std::memcpy(record.data() + 2, blob.data(), static_cast<size_t>(blob.size()));
  return push(std::move(record));
}

bool DirectBinaryIO::SetTouchMode(int32_t mode) {
  if (!store_) return false;
  Bytes record = command(recordkind::kTouchMode, 1);
  record.data()[2] = static_cast<uint8_t>(mode);
  return push(std::move(record));
}

bool DirectBinaryIO::RequestPalmSize(const wchar_t* key) {
  if (!store_) return false;
  return push(withKey(recordkind::kAskPalmSize, 0, key));
}

bool DirectBinaryIO::SendPalmSize(const wchar_t* key, float value) {
  if (!store_) return false;
  Bytes record = withKey(recordkind::kPalmSize, 4, key);
  // Written so that NaN is stored as 0 too.
  putFloatBE(record.data(), 2, value > 0.0f ? value : 0.0f);
  return push(std::move(record));
}

bool DirectBinaryIO::OpenCurrent(int32_t value) {
  if (!store_) return false;
  return push(commandWithInt(recordkind::kOpenCurrentVersion, value));
}

bool DirectBinaryIO::OpenDocument(int64_t id) {
  if (!store_) return false;
  return push(commandWithId(recordkind::kOpenVersionById, id));
}

bool DirectBinaryIO::OpenPage(int32_t index) {
  if (!store_) return false;
  return push(commandWithInt(recordkind::kOpenPageByIndex, index));
}

bool DirectBinaryIO::OpenPageById(int64_t id) {
  if (!store_) return false;
  return push(commandWithId(recordkind::kOpenPageById, id));
}

bool DirectBinaryIO::RequestBriefPage(int64_t id, int32_t size) {
  if (!store_) return false;
  Bytes record(kIdRecordSize + 4);
  writeHeadAndId(record.data(), recordkind::kAskBriefPage, id);
  putUInt32BE(record.data(), kIdRecordSize, static_cast<uint32_t>(size));
  return push(std::move(record));
}

bool DirectBinaryIO::RequestObject(int64_t id) {
  if (!store_) return false;
  return push(commandWithId(recordkind::kAskObject, id));
}

bool DirectBinaryIO::RequestResource(int64_t id) {
  if (!store_) return false;
  return push(commandWithId(recordkind::kAskResource, id));
}

bool DirectBinaryIO::WriteDocument(Ptr<QuilloraDocument> document) {
  if (!store_ || !send_ || !document) return false;
  return push(document->toBin());
}

bool DirectBinaryIO::WritePage(Ptr<QuilloraPage> page) {
  if (!store_ || !send_ || !page) return false;
  return push(page->toBin());
}

bool DirectBinaryIO::WriteObject(Ptr<QuilloraObject> object) {
  if (!store_ || !send_ || !object) return false;
  return push(object->toBin());
}

bool DirectBinaryIO::WriteResource(Ptr<QuilloraResource> resource) {
  if (!store_ || !send_ || !resource) return false;
  Bytes record = resource->toBin();
  if (record.size() < kIdRecordSize) return false;
  return push(std::move(record));
}

void DirectBinaryIO::BinaryIONotify_OnData(const uint8_t* data, int32_t pos, int32_t len) {
  if (!data || len <= 0) return;
  os::MutexLock hold(fieldsLock_);
  if (!listener_ || !receive_) return;
  receive_->push(Bytes(data + pos, len));
}

}  // namespace dataspace
}  // namespace quillora
