#include "devicelib/com/DeferredHandleRelease.h"

#include <map>
#include <mutex>

#include "devicelib/client/CQm80Handle.h"
#include "devicelib/com/CMvtdQm80Module.h"

namespace qm8_hid_library {

namespace {

thread_local int notificationDepth = 0;

std::mutex& PendingLock() {
  static std::mutex lock;
  return lock;
}

std::map<UINT_PTR, CQm80Handle*>& Pending() {
  static std::map<UINT_PTR, CQm80Handle*> pending;
  return pending;
}

void CALLBACK DeleteLater(HWND, UINT, UINT_PTR timer, DWORD) {
  CQm80Handle* handle = nullptr;
  {
    std::lock_guard<std::mutex> guard(PendingLock());
    auto it = Pending().find(timer);
    if (it == Pending().end()) {
      KillTimer(nullptr, timer);
      return;
    }
    // Dispatched by the handle's own wait pump: the timer comes again after the wait.
    if (it->second->Busy()) return;
    handle = it->second;
    Pending().erase(it);
  }
  KillTimer(nullptr, timer);
  delete handle;
  CMvtdQm80Module::Get().Unlock();
}

}  // namespace

NotificationScope::NotificationScope() { ++notificationDepth; }
NotificationScope::~NotificationScope() { --notificationDepth; }
bool NotificationScope::Active() { return notificationDepth > 0; }

void ReleaseDeviceHandle(CQm80Handle* handle) {
  if (!handle) return;
  if (!NotificationScope::Active()) {
    delete handle;
    return;
  }
  handle->DetachNotify();
  handle->CloseDevice();
  // The module stays loaded until the timer has run.
  CMvtdQm80Module::Get().Lock();
  std::lock_guard<std::mutex> guard(PendingLock());
  const UINT_PTR timer = SetTimer(nullptr, 0, 0, &DeleteLater);
  if (timer == 0) {
    // No timer: the handle is leaked rather than deleted under its own code.
    return;
  }
  Pending()[timer] = handle;
}

}  // namespace qm8_hid_library
