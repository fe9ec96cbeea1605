/*
 * Passes requests to a worker thread and matches each reply to its request by number. CallWorker
 * numbers and stores a request under stateLock_ and sets requestEvent_; GetRequest takes it and
 * notes the number; Reply stamps its result with that number and sets replyEvent_. CallWorker,
 * Create and Close hold callLock_ throughout, so they run one after the other.
 */
#include "platform_windows/directshow/AMThread.h"

#include <vfwmsgs.h>

#include "platform_windows/base/StartThread.h"

namespace quillora::directshow {

CAMThread::CAMThread()
    : requestEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      replyEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CAMThread::~CAMThread() = default;

int CAMThread::threadEntry(void* self) {
  return static_cast<int>(static_cast<CAMThread*>(self)->ThreadProc());
}

bool CAMThread::Create() {
  CAutoLock lock(&callLock_);
  // Events that could not be created in the constructor show up here, as a failed start.
  if (thread_ || !requestEvent_ || !replyEvent_) return false;
  {
    CAutoLock state(&stateLock_);
    // A request or reply left by an earlier thread must not reach the new one.
    requestPending_ = false;
    ResetEvent(requestEvent_.get());
    ResetEvent(replyEvent_.get());
  }
  thread_ = platform_windows::startThread(&CAMThread::threadEntry, this);
  return static_cast<bool>(thread_);
}

// Stays true for a thread that has ended by itself, until Close drops the handle.
bool CAMThread::ThreadExists() const { return static_cast<bool>(thread_); }

HRESULT CAMThread::CallWorker(DWORD request, DWORD timeoutMs) {
  CAutoLock lock(&callLock_);
  if (!thread_) return E_FAIL;
  uint32_t number;
  {
    CAutoLock state(&stateLock_);
    number = ++requestNumber_;
    request_ = request;
    requestPending_ = true;
    SetEvent(requestEvent_.get());
  }
  const DWORD started = GetTickCount();
  for (;;) {
    // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    const DWORD waited = GetTickCount() - started;
    if (waited >= timeoutMs) break;
    HANDLE waits[2] = {replyEvent_.get(), thread_.get()};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, timeoutMs - waited);
    CAutoLock state(&stateLock_);
    // Tested before the cause of waking, so a worker that replies and ends at once still counts as
    // having answered. A late reply to request 4 that wakes the call for request 5 fails the test,
    // and the loop waits out the time that is left.
    if (replyNumber_ == number) return reply_;
    if (woke == WAIT_OBJECT_0 + 1) {
      // The worker ended without answering: the request will never be taken.
      requestPending_ = false;
      ResetEvent(requestEvent_.get());
      return E_FAIL;
    }
    if (woke != WAIT_OBJECT_0) break;
  }
  CAutoLock state(&stateLock_);
  // The reply may have come between the end of the wait and the taking of the lock.
  if (replyNumber_ == number) return reply_;
  return VFW_E_TIMEOUT;
}

void CAMThread::Close() {
  CAutoLock lock(&callLock_);
  if (!thread_) return;
  // Never call this on the worker: it would wait for itself.
  WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
}

DWORD CAMThread::GetRequest() {
  for (;;) {
    WaitForSingleObject(requestEvent_.get(), INFINITE);
    CAutoLock state(&stateLock_);
    if (!requestPending_) continue;
    requestPending_ = false;
    ResetEvent(requestEvent_.get());
    // Noted at the taking, so a late Reply keeps its own number even if a newer request has been
    // stored meanwhile.
    takenNumber_ = requestNumber_;
    return request_;
  }
}

bool CAMThread::CheckRequest(DWORD* request) {
  CAutoLock state(&stateLock_);
  if (!requestPending_) return false;
  if (request != nullptr) *request = request_;
  return true;
}

void CAMThread::Reply(HRESULT result) {
  CAutoLock state(&stateLock_);
  reply_ = result;
  replyNumber_ = takenNumber_;
  SetEvent(replyEvent_.get());
}

}  // namespace quillora::directshow
