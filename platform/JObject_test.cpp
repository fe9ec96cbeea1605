#include "platform/JObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/CountMutex.h"
#include "os/Thread.h"

namespace quillora {
namespace {

// Counts its own deletions.
class Probe : public JObject {
 public:
  explicit Probe(std::atomic<int>* deaths) : deaths_(deaths) {}
  ~Probe() override { deaths_->fetch_add(1); }

 private:
  std::atomic<int>* deaths_;  // not owned
};

// True when the count mutex exists and a thread other than the caller cannot take it.
bool countMutexHeldByCaller() {
  os::Mutex* mutex = currentCountMutex();
  if (!mutex) return false;
  bool takenElsewhere = true;
  os::Thread other;
  other.start([&] {
    takenElsewhere = mutex->tryLock(0);
    if (takenElsewhere) mutex->unlock();
  });
  other.join();
  return !takenElsewhere;
}

// Runs a test body once without and once with the count mutex.
class JObjectModes : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) scope_ = std::make_unique<CountMutexScope>();
  }
  void TearDown() override { scope_.reset(); }

  std::unique_ptr<CountMutexScope> scope_;
};

INSTANTIATE_TEST_SUITE_P(CountMutex, JObjectModes, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Present" : "Absent";
                         });

TEST(JObject, NullPointersDoNoCountOperation) {
  // A count operation on null would read the header in front of address 0 and crash.
  Ptr<Probe> a;
  Ptr<Probe> b(nullptr);
  Ptr<Probe> c(a);
  c = b;
  c = static_cast<Probe*>(nullptr);
  Ptr<JObject> base(c);
  a.reset();
  a.reset();
  EXPECT_TRUE(a == nullptr);
  EXPECT_FALSE(c);
  EXPECT_EQ(base.get(), nullptr);
}

TEST_P(JObjectModes, LastReleaseDeletesAndNotBefore) {
  std::atomic<int> deaths{0};
  Probe* raw = new Probe(&deaths);
  EXPECT_EQ(JObject::refCount(raw), 0);

  Ptr<Probe> first(raw);
  Ptr<Probe> second(first);
  Ptr<JObject> asBase(second);
  EXPECT_EQ(JObject::refCount(raw), 3);

  Ptr<Probe> moved(std::move(second));
  EXPECT_TRUE(second == nullptr);
  EXPECT_EQ(JObject::refCount(raw), 3);

  first.reset();
  asBase = nullptr;
  EXPECT_EQ(deaths.load(), 0);
  EXPECT_EQ(JObject::refCount(raw), 1);

  moved = new Probe(&deaths);  // releases the last hold on raw
  EXPECT_EQ(deaths.load(), 1);
  moved.reset();
  EXPECT_EQ(deaths.load(), 2);
}

TEST_P(JObjectModes, AssigningTheHeldObjectToItsSoleHolderKeepsIt) {
  std::atomic<int> deaths{0};
  Ptr<Probe> only(new Probe(&deaths));
  Ptr<Probe>& alias = only;
  only = alias;
  only = only.get();
  EXPECT_EQ(deaths.load(), 0);
  ASSERT_TRUE(only);
  EXPECT_EQ(JObject::refCount(only.get()), 1);
}

TEST(JObject, ObjectNeverCountedIsLeftToItsCreator) {
  std::atomic<int> deaths{0};
  Probe* raw = new Probe(&deaths);
  EXPECT_EQ(JObject::refCount(raw), 0);
  delete raw;
  EXPECT_EQ(deaths.load(), 1);
}

TEST(JObject, BlockFromMallocIsReturnedWithFree) {
  // The sanitizer build reports a malloc block given to operator delete (and the reverse).
  std::atomic<int> deaths{0};
  void* block = std::malloc(sizeof(JObjectHeader) + sizeof(Probe));
  ASSERT_NE(block, nullptr);
  JObjectHeader* header = new (block) JObjectHeader;
  header->refcount.store(0);
  header->crtFree = 1;
  Probe* raw = ::new (static_cast<void*>(header + 1)) Probe(&deaths);
  ASSERT_EQ(JObject::headerOf(raw), header);

  Ptr<Probe> holder(raw);
  holder.reset();
  EXPECT_EQ(deaths.load(), 1);

  Ptr<Probe> fromNew(new Probe(&deaths));
  EXPECT_EQ(JObject::headerOf(fromNew.get())->crtFree, 0);
}

// A probe behind a second base: its JObject is not at the object's start.
struct Other {
  virtual ~Other() = default;
  int64_t padding = 7;
};
struct Mixed : Other, Probe {
  explicit Mixed(std::atomic<int>* deaths) : Probe(deaths) {}
};

// The header belongs to the complete object, also when JObject is not its first base.
TEST(JObject, CountsTheCompleteObjectBehindASecondBase) {
  std::atomic<int> deaths{0};
  Mixed* raw = new Mixed(&deaths);
  Ptr<Probe> asProbe(raw);
  Ptr<JObject> asBase(asProbe);
  EXPECT_EQ(JObject::refCount(raw), 2);
  asProbe.reset();
  asBase.reset();
  EXPECT_EQ(deaths.load(), 1);
}

// A pointer moved into a pointer to a base (a second base too) hands its reference over:
// the count stays, the source is null, and the last release still deletes once.
TEST(JObject, MovingToABaseHandsTheReferenceOver) {
  std::atomic<int> deaths{0};
  Mixed* raw = new Mixed(&deaths);
  Ptr<Mixed> own(raw);
  Ptr<Probe> kept(own);
  Ptr<JObject> moved(std::move(own));
  EXPECT_EQ(own, nullptr);
  EXPECT_EQ(moved.get(), static_cast<JObject*>(raw));
  EXPECT_EQ(JObject::refCount(raw), 2);
  const auto asBase = [](Ptr<Probe> p) -> Ptr<JObject> { return p; };
  Ptr<JObject> returned = asBase(std::move(kept));
  EXPECT_EQ(kept, nullptr);
  EXPECT_EQ(JObject::refCount(raw), 2);
  moved.reset();
  EXPECT_EQ(deaths.load(), 0);
  returned.reset();
  EXPECT_EQ(deaths.load(), 1);
}

// A counted object whose type asks for an alignment beyond the header's 8 bytes (SSE
// lanes, a cache line).
template <std::size_t kAlignment>
class Aligned : public JObject {
 public:
  explicit Aligned(std::atomic<int>* deaths) : deaths_(deaths) {}
  ~Aligned() override { deaths_->fetch_add(1); }
  float sum() const { return lanes_[0] + lanes_[1] + lanes_[2] + lanes_[3]; }

 private:
  std::atomic<int>* deaths_;  // not owned
  alignas(kAlignment) float lanes_[4] = {1, 2, 3, 4};
};

// Several objects of each kind, so that the allocator's placement varies; the sanitizer
// build also reports any member access on a misaligned object.
template <class T>
void expectAlignedAndCounted() {
  std::atomic<int> deaths{0};
  std::vector<Ptr<JObject>> held;
  for (int i = 0; i < 8; ++i) {
    T* raw = new T(&deaths);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(raw) % alignof(T), 0u) << "alignment " << alignof(T);
    EXPECT_EQ(raw->sum(), 10.0f);
    held.push_back(raw);
    EXPECT_EQ(JObject::refCount(raw), 1);
  }
  held.clear();  // through the base: the deleting destructor returns each block its own way
  EXPECT_EQ(deaths.load(), 8);
}

TEST(JObject, ObjectsStartOnTheAlignmentTheirTypeAsksFor) {
  expectAlignedAndCounted<Aligned<8>>();
  expectAlignedAndCounted<Aligned<16>>();
  expectAlignedAndCounted<Aligned<64>>();
}

// Holds the last reference to the next node; notes how and where it was deleted.
class Node : public JObject {
 public:
  struct Death {
    int index;
    uint32_t thread;
    bool underCountMutex;
  };
  Node(int index, std::vector<Death>* log, Ptr<Node> next)
      : index_(index), log_(log), next_(std::move(next)) {}
  ~Node() override {
    log_->push_back(Death{index_, os::Thread::currentId(), countMutexHeldByCaller()});
  }

 private:
  int index_;
  std::vector<Death>* log_;  // not owned
  Ptr<Node> next_;           // counted
};

TEST_P(JObjectModes, LastReleaseOfAChainDeletesItOnTheReleasingThread) {
  std::vector<Node::Death> log;
  Ptr<Node> head(new Node(0, &log, new Node(1, &log, new Node(2, &log, nullptr))));
  head.reset();

  ASSERT_EQ(log.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log[i].index, i);
    EXPECT_EQ(log[i].thread, os::Thread::currentId());
    // Nested releases take the re-entrant count mutex again on the same thread.
    EXPECT_EQ(log[i].underCountMutex, GetParam());
  }
}

TEST_P(JObjectModes, TwoThreadsDroppingTheLastTwoReferencesDeleteOnce) {
  constexpr int kObjects = 2000;
  std::atomic<int> deaths{0};
  std::vector<Ptr<Probe>> mine(kObjects);
  std::vector<Ptr<Probe>> theirs(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    mine[i] = new Probe(&deaths);
    theirs[i] = mine[i];
  }
  std::atomic<bool> go{false};
  auto dropAll = [&go](std::vector<Ptr<Probe>>& holders) {
    while (!go.load()) {
    }
    for (Ptr<Probe>& p : holders) p.reset();
  };
  os::Thread a;
  os::Thread b;
  a.start([&] { dropAll(mine); });
  b.start([&] { dropAll(theirs); });
  go.store(true);
  a.join();
  b.join();
  EXPECT_EQ(deaths.load(), kObjects);
}

TEST_P(JObjectModes, ConcurrentCopiesKeepTheCountExact) {
  std::atomic<int> deaths{0};
  const Ptr<Probe> shared(new Probe(&deaths));
  os::Thread threads[4];
  for (os::Thread& t : threads) {
    t.start([&shared] {
      for (int i = 0; i < 1000; ++i) {
        Ptr<Probe> copy(shared);
        Ptr<JObject> another(copy);
      }
    });
  }
  for (os::Thread& t : threads) t.join();
  EXPECT_EQ(JObject::refCount(shared.get()), 1);
  EXPECT_EQ(deaths.load(), 0);
}

TEST(JObject, CountChangesWaitForTheCountMutex) {
  CountMutexScope scope;
  std::atomic<int> deaths{0};
  const Ptr<Probe> shared(new Probe(&deaths));
  std::atomic<bool> copied{false};

  currentCountMutex()->lock();
  os::Thread other;
  other.start([&] {
    Ptr<Probe> copy(shared);
    copied.store(true);
  });
  // Cannot fail spuriously: a slow thread only makes the check weaker.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(copied.load());
  currentCountMutex()->unlock();
  other.join();
  EXPECT_TRUE(copied.load());
}

TEST(CountMutex, ScopeCreatesItOnceAndClosesIt) {
  EXPECT_FALSE(hasCountMutex());
  {
    CountMutexScope scope;
    os::Mutex* mutex = currentCountMutex();
    ASSERT_NE(mutex, nullptr);
    createCountMutex();
    EXPECT_EQ(currentCountMutex(), mutex);
  }
  EXPECT_FALSE(hasCountMutex());
  closeCountMutex();
  EXPECT_EQ(currentCountMutex(), nullptr);
}

}  // namespace
}  // namespace quillora
