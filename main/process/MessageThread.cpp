/*
 * Starts a thread and holds the starter back until the body calls ready or the thread ends; an
 * event carries the wake-up and ok_ the answer.
 */
#include "main/process/MessageThread.h"

namespace main {

bool MessageThread::start(Body body, void* owner) {
  platform_windows::ScopedHandle started(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!started) return false;
  body_ = body;
  owner_ = owner;
  started_ = started.get();
  ok_.store(false);
  // The members above are set first because the new thread may read them at once.
  handle_.reset(CreateThread(nullptr, 0, entry, this, 0, &id_));
  if (!handle_) return false;
  // The thread's end counts as "not ready": a body that returned without a word.
  const HANDLE waits[] = {started.get(), handle_.get()};
  WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  started_ = nullptr;
  if (ok_.load()) return true;
  WaitForSingleObject(handle_.get(), INFINITE);
  handle_.reset();
  return false;
}

void MessageThread::ready(bool ok) {
  // Stored before the event is set, so the woken starter reads the new value.
  ok_.store(ok);
  SetEvent(started_);
}

void MessageThread::stop() {
  if (!handle_) return;
  PostThreadMessageW(id_, WM_QUIT, 0, 0);
  WaitForSingleObject(handle_.get(), INFINITE);
  handle_.reset();
}

DWORD WINAPI MessageThread::entry(void* self) {
  auto* thread = static_cast<MessageThread*>(self);
  MSG message;
  // PeekMessageW makes the system create the thread's queue; without one, PostThreadMessageW in
  // stop would fail.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  thread->body_(thread->owner_, *thread);
  return 0;
}

}  // namespace main
