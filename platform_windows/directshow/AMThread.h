// A worker thread that takes requests from other threads one at a time and replies to
// each. The caller's wait for a reply is bounded: a worker that does not answer in time
// gives the caller VFW_E_TIMEOUT instead of hanging it (the reply, when it comes late,
// is told apart from the next one's by its request number).
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform_windows/base/ScopedHandle.h"
#include "platform_windows/directshow/CritSec.h"

namespace quillora::directshow {

class CAMThread {
 public:
  static constexpr DWORD kReplyTimeoutMs = 5000;

  CAMThread();
  // The thread must have ended (Close) before a derived class goes.
  virtual ~CAMThread();
  CAMThread(const CAMThread&) = delete;
  CAMThread& operator=(const CAMThread&) = delete;

  // Starts the thread on ThreadProc; false when it runs already or cannot be started.
  bool Create();
  // Sends request and waits up to timeoutMs for the worker's Reply.
  HRESULT CallWorker(DWORD request, DWORD timeoutMs = kReplyTimeoutMs);
  // Waits for the thread to end; the worker must be on its way out (it was asked to exit).
  void Close();
  bool ThreadExists() const;

  // On the worker: waits for the next request and takes it.
  DWORD GetRequest();
  // On the worker: true with the pending request (left pending) when there is one.
  bool CheckRequest(DWORD* request);
  // On the worker: answers the request last taken by GetRequest.
  void Reply(HRESULT result);

 protected:
  virtual DWORD ThreadProc() = 0;

 private:
  static int threadEntry(void* self);

  CCritSec callLock_;   // one caller at a time
  CCritSec stateLock_;  // the fields below
  platform_windows::ScopedHandle thread_;
  platform_windows::ScopedHandle requestEvent_;  // manual reset: set while a request is pending
  platform_windows::ScopedHandle replyEvent_;    // auto reset
  bool requestPending_ = false;
  DWORD request_ = 0;
  uint32_t requestNumber_ = 0;
  uint32_t takenNumber_ = 0;  // the request the worker answers next
  uint32_t replyNumber_ = 0;
  HRESULT reply_ = S_OK;
};

}  // namespace quillora::directshow
