// Natively every test runs in one process, so the named objects are kept in a table of
// this process with the Windows lifetime: an object lives while a section holds it. The
// behaviour across processes is tested under Wine with the real objects.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "devicelib/sys/Qm8NamedSection.h"

namespace qm8_hid_library {

namespace {

struct NamedSemaphore {
  std::mutex lock;
  std::condition_variable freed;
  bool taken = false;
};

struct NamedMemory {
  std::vector<uint8_t> bytes;
};

std::mutex& TableLock() {
  static std::mutex lock;
  return lock;
}

template <class T>
std::map<std::string, std::weak_ptr<T>>& Table() {
  static std::map<std::string, std::weak_ptr<T>> table;
  return table;
}

template <class T>
std::shared_ptr<T> OpenNamed(const std::string& name, bool& created) {
  std::lock_guard<std::mutex> hold(TableLock());
  auto& table = Table<T>();
  std::shared_ptr<T> object = table[name].lock();
  created = object == nullptr;
  if (created) {
    object = std::make_shared<T>();
    table[name] = object;
  }
  return object;
}

}  // namespace

bool Qm8NamedSection::Open(const std::string& lockName, const std::string& memoryName, size_t bytes, bool& created) {
  Close();
  if (bytes == 0) return false;
  bool unused = false;
  auto* semaphore = new std::shared_ptr<NamedSemaphore>(OpenNamed<NamedSemaphore>(lockName, unused));
  lock_ = semaphore;
  Lock();
  auto* memory = new std::shared_ptr<NamedMemory>(OpenNamed<NamedMemory>(memoryName, created));
  if (created) (*memory)->bytes.assign(bytes, 0);
  if ((*memory)->bytes.size() < bytes) {
    Unlock();
    delete memory;
    delete semaphore;
    lock_ = nullptr;
    return false;
  }
  mapping_ = memory;
  memory_ = (*memory)->bytes.data();
  size_ = bytes;
  Unlock();
  return true;
}

void Qm8NamedSection::Close() {
  if (mapping_) {
    std::lock_guard<std::mutex> hold(TableLock());
    delete static_cast<std::shared_ptr<NamedMemory>*>(mapping_);
  }
  if (lock_) {
    std::lock_guard<std::mutex> hold(TableLock());
    delete static_cast<std::shared_ptr<NamedSemaphore>*>(lock_);
  }
  lock_ = mapping_ = nullptr;
  memory_ = nullptr;
  size_ = 0;
}

void Qm8NamedSection::Lock() {
  NamedSemaphore& s = **static_cast<std::shared_ptr<NamedSemaphore>*>(lock_);
  std::unique_lock<std::mutex> hold(s.lock);
  s.freed.wait(hold, [&s] { return !s.taken; });
  s.taken = true;
}

void Qm8NamedSection::Unlock() {
  NamedSemaphore& s = **static_cast<std::shared_ptr<NamedSemaphore>*>(lock_);
  {
    std::lock_guard<std::mutex> hold(s.lock);
    s.taken = false;
  }
  s.freed.notify_one();
}

}  // namespace qm8_hid_library
