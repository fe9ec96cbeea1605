// The recent-files store's lock between the user's reader processes: a named mutex.
// A wait that runs out goes on without the lock rather than stop a reader behind a hung
// one; a mutex whose owner died is taken over.
#pragma once

#include <windows.h>

#include <cstdint>

#include "classlib/ScopedResource.h"
#include "reader/model/MruLock.h"

namespace reader::mruwin {

class MruNamedMutex : public model::MruLock {
 public:
  static constexpr uint32_t kWaitMs = 2000;

  explicit MruNamedMutex(const wchar_t* name = L"Quillora::3::ReaderMru", uint32_t waitMs = kWaitMs);

  // Held by the calling thread (each thread that uses the store takes it itself).
  bool acquire() override;
  void release() override;

 private:
  struct HandleTraits {
    using Handle = HANDLE;
    static Handle none() { return nullptr; }
    static bool valid(Handle h) { return h != nullptr; }
    static void close(Handle h) { CloseHandle(h); }
  };

  ScopedResource<HandleTraits> mutex_;  // null when it could not be made: no lock
  uint32_t waitMs_;
};

}  // namespace reader::mruwin
