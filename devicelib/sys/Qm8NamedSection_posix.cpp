// Natively every test runs in one process, so the named objects are kept in a table of
// this process with the Windows lifetime and behaviour: an object lives while a section
// holds it; a freed lock goes to the waiters in the order they came, not back to the
// thread that freed it and asks again at once; a mutex belongs to the thread that took it
// (taken again by it, it counts up) and is abandoned when that thread ends holding it, as
// the system abandons the mutexes of a thread that dies. The behaviour across processes
// is tested under Wine with the real objects.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "devicelib/sys/Qm8NamedSection.h"

namespace qm8_hid_library {

namespace {

struct NamedLock {
  NamedLock(const std::string& n, Qm8LockKind k) : name(n), kind(k) {}
  const std::string name;
  const Qm8LockKind kind;
  std::mutex guard;
  std::condition_variable freed;
  int depth = 0;  // 0: free; a semaphore is 0 or 1
  std::thread::id owner;
  bool abandoned = false;
  std::deque<uint64_t> waiting;  // tickets, in the order the waiters came
  uint64_t nextTicket = 0;
};

struct NamedMemory {
  std::vector<uint8_t> bytes;
};

using LockRef = std::shared_ptr<NamedLock>;
using MemoryRef = std::shared_ptr<NamedMemory>;

// The mutexes this thread holds; those still held when it ends are abandoned.
class HeldMutexes {
 public:
  ~HeldMutexes() {
    const std::thread::id me = std::this_thread::get_id();
    for (const LockRef& lock : held_) {
      {
        std::lock_guard<std::mutex> hold(lock->guard);
        if (lock->depth == 0 || lock->owner != me) continue;
        lock->depth = 0;
        lock->owner = std::thread::id();
        lock->abandoned = true;
      }
      lock->freed.notify_all();
    }
  }
  void Add(const LockRef& lock) { held_.push_back(lock); }
  void Remove(const LockRef& lock) {
    auto at = std::find(held_.begin(), held_.end(), lock);
    if (at != held_.end()) held_.erase(at);
  }

 private:
  std::vector<LockRef> held_;
};

HeldMutexes& ThisThreadsMutexes() {
  thread_local HeldMutexes held;
  return held;
}

std::mutex hookLock;
std::atomic<bool> hookSet{false};
std::function<void(const std::string&)>& ReleasedHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

void CallReleasedHook(const std::string& name) {
  if (!hookSet.load()) return;
  std::function<void(const std::string&)> hook;
  {
    std::lock_guard<std::mutex> hold(hookLock);
    hook = ReleasedHook();
  }
  if (hook) hook(name);
}

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::string, std::weak_ptr<NamedLock>>& Locks() {
  static std::map<std::string, std::weak_ptr<NamedLock>> table;
  return table;
}

std::map<std::string, std::weak_ptr<NamedMemory>>& Memories() {
  static std::map<std::string, std::weak_ptr<NamedMemory>> table;
  return table;
}

// Null when the name belongs to a lock of the other kind, as the system refuses it.
LockRef OpenLock(const std::string& name, Qm8LockKind kind) {
  std::lock_guard<std::mutex> hold(TableLock());
  LockRef lock = Locks()[name].lock();
  if (!lock) {
    lock = std::make_shared<NamedLock>(name, kind);
    Locks()[name] = lock;
  }
  return lock->kind == kind ? lock : nullptr;
}

MemoryRef OpenMemory(const std::string& name, size_t bytes, bool& created) {
  std::lock_guard<std::mutex> hold(TableLock());
  MemoryRef memory = Memories()[name].lock();
  created = memory == nullptr;
  if (created) {
    memory = std::make_shared<NamedMemory>();
    memory->bytes.assign(bytes, 0);
    Memories()[name] = memory;
  }
  return memory;
}

}  // namespace

bool Qm8NamedSection::Open(const std::string& lockName, const std::string& memoryName, size_t bytes, bool& created,
                           const Setup& setup) {
  Close();
  if (bytes == 0) return false;
  LockRef lock = OpenLock(lockName, kind_);
  if (!lock) return false;
  lock_ = new LockRef(std::move(lock));
  const Qm8LockResult held = Lock();
  if (held == Qm8LockResult::TimedOut) {
    Close();
    return false;
  }
  MemoryRef memory = OpenMemory(memoryName, bytes, created);
  if (memory->bytes.size() < bytes) {
    Unlock();
    Close();
    return false;
  }
  memory_ = memory->bytes.data();
  mapping_ = new MemoryRef(std::move(memory));
  size_ = bytes;
  if (setup) setup(memory_, created, held == Qm8LockResult::Abandoned);
  Unlock();
  return true;
}

void Qm8NamedSection::Close() {
  {
    std::lock_guard<std::mutex> hold(TableLock());
    delete static_cast<MemoryRef*>(mapping_);
    delete static_cast<LockRef*>(lock_);
  }
  lock_ = mapping_ = nullptr;
  memory_ = nullptr;
  size_ = 0;
}

Qm8LockResult Qm8NamedSection::Lock() {
  if (!lock_) return Qm8LockResult::TimedOut;
  const LockRef& lock = *static_cast<LockRef*>(lock_);
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock<std::mutex> hold(lock->guard);
  if (lock->kind == Qm8LockKind::Mutex && lock->depth > 0 && lock->owner == me) {
    ++lock->depth;
    return Qm8LockResult::Taken;
  }
  const uint64_t ticket = lock->nextTicket++;
  lock->waiting.push_back(ticket);
  if (!lock->freed.wait_for(hold, std::chrono::milliseconds(waitLimitMs_),
                            [&] { return lock->depth == 0 && lock->waiting.front() == ticket; })) {
    lock->waiting.erase(std::find(lock->waiting.begin(), lock->waiting.end(), ticket));
    lock->freed.notify_all();  // the one behind may be first now
    return Qm8LockResult::TimedOut;
  }
  lock->waiting.pop_front();
  lock->depth = 1;
  lock->owner = me;
  const bool abandoned = lock->abandoned;
  lock->abandoned = false;
  if (lock->kind == Qm8LockKind::Mutex) ThisThreadsMutexes().Add(lock);
  return abandoned ? Qm8LockResult::Abandoned : Qm8LockResult::Taken;
}

void Qm8NamedSection::Unlock() {
  if (!lock_) return;
  const LockRef& lock = *static_cast<LockRef*>(lock_);
  {
    std::lock_guard<std::mutex> hold(lock->guard);
    if (lock->depth == 0) return;
    if (lock->kind == Qm8LockKind::Mutex) {
      if (lock->owner != std::this_thread::get_id()) return;  // not this thread's to give
      if (--lock->depth > 0) return;
      ThisThreadsMutexes().Remove(lock);
    } else {
      lock->depth = 0;
    }
    lock->owner = std::thread::id();
  }
  lock->freed.notify_all();
  CallReleasedHook(lock->name);
}

void Qm8SetLockReleasedHook(std::function<void(const std::string& lockName)> hook) {
  std::lock_guard<std::mutex> hold(hookLock);
  hookSet.store(hook != nullptr);
  ReleasedHook() = std::move(hook);
}

}  // namespace qm8_hid_library
