// clang-format off
#include <windows.h>
#include <sddl.h>
// clang-format on

#include "devicelib/sys/Qm8NamedSection.h"

namespace qm8_hid_library {

namespace {

// Full access for the current user and SYSTEM only: a table that every authenticated
// user could write would let any of them steer the indexes every client uses.
PSECURITY_DESCRIPTOR OwnUserDescriptor() {
  HANDLE token = nullptr;
  // The query right is enough here, because the token is only read for the user's SID.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  DWORD needed = 0;
  // Called without a buffer, this fails on purpose and only reports the size that the second call
  // needs.
  GetTokenInformation(token, TokenUser, nullptr, 0, &needed);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (needed > 0) {
    auto* user = static_cast<TOKEN_USER*>(LocalAlloc(LPTR, needed));
    LPSTR sid = nullptr;
    if (user && GetTokenInformation(token, TokenUser, user, needed, &needed) &&
        ConvertSidToStringSidA(user->User.Sid, &sid)) {
      // The P in the string keeps inherited entries out, so the two listed ones are the whole
      // access list.
      std::string sddl = std::string("D:P(A;;GA;;;SY)(A;;GA;;;") + sid + ")";
      if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        descriptor = nullptr;
      LocalFree(sid);
    }
    LocalFree(user);
  }
  CloseHandle(token);
  return descriptor;
}

}  // namespace

// Creates or joins both named objects. The lock is held from before the mapping is made until
// setup returns, so a second process that uses the same lock cannot see the memory half prepared.
// On failure the object is left closed, and created then means nothing.
bool Qm8NamedSection::Open(const std::string& lockName, const std::string& memoryName, size_t bytes, bool& created,
                           const Setup& setup) {
  Close();
  if (bytes == 0) return false;
  PSECURITY_DESCRIPTOR descriptor = OwnUserDescriptor();
  if (!descriptor) return false;
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, TRUE};
  // A name already taken by an object of the other kind gives no handle.
  HANDLE lock = kind_ == Qm8LockKind::Mutex ? CreateMutexA(&attributes, FALSE, lockName.c_str())
                                            : CreateSemaphoreA(&attributes, 1, 1, lockName.c_str());
  if (!lock) {
    LocalFree(descriptor);
    return false;
  }
  lock_ = lock;
  // A wait that fails for another reason also comes back as TimedOut, so it ends the opening too.
  const Qm8LockResult held = Lock();
  if (held == Qm8LockResult::TimedOut) {
    LocalFree(descriptor);
    CloseHandle(lock);
    lock_ = nullptr;
    return false;
  }
  created = true;
  HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0,
                                      static_cast<DWORD>(bytes), memoryName.c_str());
  // The last error must be read before any other call, such as LocalFree, can replace it.
  if (mapping && GetLastError() == ERROR_ALREADY_EXISTS) created = false;
  LocalFree(descriptor);
  void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, bytes) : nullptr;
  if (!view) {
    if (mapping) CloseHandle(mapping);
    Unlock();
    CloseHandle(lock);
    lock_ = nullptr;
    return false;
  }
  mapping_ = mapping;
  memory_ = static_cast<uint8_t*>(view);
  size_ = bytes;
  // Setup runs with the lock held. With the semaphore kind it must not call Lock, which would wait
  // for the count this very call has taken.
  if (setup) setup(memory_, created, held == Qm8LockResult::Abandoned);
  Unlock();
  return true;
}

// Can be repeated, since each handle is tested and then cleared.
void Qm8NamedSection::Close() {
  if (memory_) UnmapViewOfFile(memory_);
  if (mapping_) CloseHandle(mapping_);
  if (lock_) CloseHandle(lock_);
  lock_ = mapping_ = nullptr;
  memory_ = nullptr;
  size_ = 0;
}

// Abandoned still means that the caller owns the mutex, but its last owner ended without releasing
// it, so the data may be half written. A semaphore has no owner and never reports this.
Qm8LockResult Qm8NamedSection::Lock() {
  if (!lock_) return Qm8LockResult::TimedOut;
  switch (WaitForSingleObject(lock_, waitLimitMs_)) {
    case WAIT_OBJECT_0:
      return Qm8LockResult::Taken;
    case WAIT_ABANDONED:
      return Qm8LockResult::Abandoned;
    default:
      return Qm8LockResult::TimedOut;
  }
}

// Belongs after a Lock that returned Taken or Abandoned. A stray call on a semaphore would give
// away another holder's turn.
void Qm8NamedSection::Unlock() {
  if (kind_ == Qm8LockKind::Mutex)
    ReleaseMutex(lock_);
  else
    ReleaseSemaphore(lock_, 1, nullptr);
}

}  // namespace qm8_hid_library
