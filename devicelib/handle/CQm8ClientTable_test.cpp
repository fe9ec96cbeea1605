#include "devicelib/handle/CQm8ClientTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devicelib/handle/ClientTableNames.h"
#include "devicelib/sys/Qm8Processes.h"

namespace qm8_hid_library {
namespace {

constexpr char kLock[] = "TableTest@SYNC_OBJECT";
constexpr char kMemory[] = "TableTest@SHARED_MEMORY";

// A second view of the same named memory, as another process has it.
class TableView {
 public:
  TableView() {
    bool created = false;
    EXPECT_TRUE(section_.Open(kLock, kMemory, kSharedSectionBytes, created));
  }
  template <class F>
  void Edit(F f) {
    Qm8SectionLock hold(section_);
    f(*reinterpret_cast<Qm80ClientTable*>(section_.Bytes()));
  }
  Qm80ClientTable Copy() {
    Qm80ClientTable copy;
    Edit([&](Qm80ClientTable& t) { std::memcpy(&copy, &t, sizeof(copy)); });
    return copy;
  }
  std::vector<uint8_t> Bytes() {
    Qm8SectionLock hold(section_);
    return std::vector<uint8_t>(section_.Bytes(), section_.Bytes() + kSharedSectionBytes);
  }

 private:
  Qm8NamedSection section_;
};

std::unique_ptr<CQm8ClientTable> Client(uint16_t mask, uint32_t pid, int32_t* errorOut = nullptr) {
  auto client = std::make_unique<CQm8ClientTable>();
  int32_t error = 0;
  bool ok = client->Register(kLock, kMemory, mask, pid, error);
  if (errorOut) *errorOut = error;
  return ok ? std::move(client) : nullptr;
}

TEST(ClientTable, TheCreatorFindsTheTableInitialisedWithItselfInSlotZero) {
  auto first = Client(0, 4242);
  ASSERT_TRUE(first);
  TableView view;
  std::vector<uint8_t> b = view.Bytes();
  auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, &b[at], 4);
    return v;
  };
  EXPECT_EQ(i32(8), 1);      // count
  EXPECT_EQ(i32(1552), 0);   // top-most slot
  EXPECT_EQ(b[524], 0xFF);   // extra -1
  EXPECT_EQ(b[527], 0xFF);
  EXPECT_EQ(b[1556], 1);     // packet-id counter
  EXPECT_EQ(b[12], 0);       // slot 0 mask
  EXPECT_EQ(b[13], 0);
  EXPECT_EQ(i32(528), 4242);
  for (int slot = 1; slot < kClientSlots; ++slot) {
    ASSERT_EQ(b[12 + 2 * slot], 0xFF) << slot;
    ASSERT_EQ(b[13 + 2 * slot], 0xFF) << slot;
    ASSERT_EQ(i32(528 + 4 * slot), 0) << slot;
  }
}

TEST(ClientTable, ClientsTakeTheFirstFreeSlotAndClosingFreesItWithTheUnionRecomputed) {
  auto first = Client(0x02, 100);
  auto second = Client(0x20, 200);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Slot(), 0);
  EXPECT_EQ(second->Slot(), 1);
  bool force = false;
  EXPECT_EQ(second->CombineMasks(0x20, -1, false, force).unionMask, 0x22);

  first->Unregister();
  TableView view;
  Qm80ClientTable t = view.Copy();
  EXPECT_EQ(t.slotMask[0], kFreeSlotMask);
  EXPECT_EQ(t.processId[0], 0);
  EXPECT_EQ(t.clientCount, 1);
  EXPECT_EQ(t.unionMask, 0x20);
  EXPECT_EQ(t.topMostSlot, -1);

  auto third = Client(0x01, 300);
  ASSERT_TRUE(third);
  EXPECT_EQ(third->Slot(), 0);
}

TEST(ClientTable, PacketIdsStartAtTwoAndFollow255WithOne) {
  auto first = Client(0, 1);
  auto second = Client(0, 2);
  EXPECT_EQ(first->NextPacketId(), 2);
  EXPECT_EQ(second->NextPacketId(), 3);  // one counter for every client
  TableView view;
  view.Edit([](Qm80ClientTable& t) { t.packetId = 254; });
  EXPECT_EQ(first->NextPacketId(), 255);
  EXPECT_EQ(first->NextPacketId(), 1);
}

TEST(ClientTable, TheClientPast254IsRefusedAndTheTableStaysAsItWas) {
  std::vector<std::unique_ptr<CQm8ClientTable>> clients;
  for (uint32_t i = 0; i < 254; ++i) {
    clients.push_back(Client(0x01, 1000 + i));
    ASSERT_TRUE(clients.back()) << i;
  }
  TableView view;
  const std::vector<uint8_t> before = view.Bytes();
  int32_t error = 0;
  EXPECT_FALSE(Client(0x01, 9999, &error));
  EXPECT_EQ(error, -4);
  EXPECT_EQ(view.Bytes(), before);
}

TEST(ClientTable, ACountThatSaysFullWhileNoSlotIsFreeIsRefusedWithoutDrift) {
  auto first = Client(0, 1);
  TableView view;
  // Every slot taken by another process, the count left low.
  view.Edit([](Qm80ClientTable& t) {
    for (int i = 0; i < kClientSlots; ++i) t.slotMask[i] = 0;
    t.clientCount = 3;
  });
  const std::vector<uint8_t> before = view.Bytes();
  int32_t error = 0;
  EXPECT_FALSE(Client(0, 2, &error));
  EXPECT_EQ(error, -4);
  EXPECT_EQ(view.Bytes(), before);
}

// Another process may write anything into the table: no index read from it may reach
// outside the 256 slots, and the table is repaired under the lock.
TEST(ClientTable, ACorruptedTableYieldsNoIndexOutsideTheSlots) {
  struct Case {
    const char* name;
    void (*corrupt)(Qm80ClientTable&);
  };
  const Case cases[] = {
      {"top-most 999", [](Qm80ClientTable& t) { t.topMostSlot = 999; }},
      {"top-most -5", [](Qm80ClientTable& t) { t.topMostSlot = -5; }},
      {"count -5", [](Qm80ClientTable& t) { t.clientCount = -5; }},
      {"count 300", [](Qm80ClientTable& t) { t.clientCount = 300; }},
      {"pids all ones",
       [](Qm80ClientTable& t) {
         for (int32_t& pid : t.processId) pid = -1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto first = Client(0x02, 100);
    auto second = Client(0x20, 200);
    ASSERT_TRUE(first && second);
    TableView view;
    view.Edit(c.corrupt);
    bool changed = false;
    second->TrackForeground(0xFFFFFFFFu, changed);
    first->ClaimTopMost();
    bool force = true;
    second->CombineMasks(0x20, 5, true, force);
    second->SetTopMostFlag(true);
    first->SweepDeadClients({100});
    auto third = Client(0x01, 300);
    Qm80ClientTable t = view.Copy();
    EXPECT_TRUE(t.topMostSlot == -1 || (t.topMostSlot >= 0 && t.topMostSlot < kClientSlots)) << t.topMostSlot;
    EXPECT_GE(t.clientCount, 0);
    EXPECT_LE(t.clientCount, kClientSlots);
    if (third) {
      EXPECT_GE(third->Slot(), 0);
      EXPECT_LT(third->Slot(), kClientSlots);
    }
  }
}

TEST(ClientTable, TheExtraValueSentFollowsTheTableTheForceFlagAndTheTopMostClients) {
  auto first = Client(0x02, 100);
  auto second = Client(0x30, 200);
  bool force = false;
  // Nobody has set one: the sensor gets 0.
  EXPECT_EQ(first->CombineMasks(0x02, -1, false, force).extra, 0);
  // The first to give one puts it in force for everyone.
  EXPECT_EQ(first->CombineMasks(0x02, 7, false, force).extra, 7);
  EXPECT_EQ(second->CombineMasks(0x30, 9, false, force).extra, 7);
  // The forcing client's own value wins, once.
  force = true;
  EXPECT_EQ(second->CombineMasks(0x30, 9, false, force).extra, 9);
  EXPECT_FALSE(force);
  // A client marked top-most gives its extra value to every renewal.
  second->SetTopMostFlag(true);
  second->CombineMasks(0x30, 11, true, force);
  auto combined = first->CombineMasks(0x02, 3, false, force);
  EXPECT_EQ(combined.extra, 11);
  EXPECT_EQ(combined.unionMask, 0x32);
}

TEST(ClientTable, TopMostGoesToTheForegroundClientAndToTheOnlyClient) {
  auto first = Client(0x02, 100);
  auto second = Client(0x20, 200);
  EXPECT_TRUE(first->ClaimTopMost());
  EXPECT_FALSE(second->ClaimTopMost());
  bool changed = false;
  EXPECT_TRUE(first->TrackForeground(200, changed));
  EXPECT_TRUE(changed);
  EXPECT_TRUE(second->ClaimTopMost());
  EXPECT_TRUE(first->TrackForeground(200, changed));
  EXPECT_FALSE(changed);
  EXPECT_FALSE(first->TrackForeground(777, changed));  // not a client
  second->Unregister();
  EXPECT_TRUE(first->ClaimTopMost());  // alone
}

TEST(ClientTable, TheSweepFreesTheSlotsOfProcessesThatAreGone) {
  auto first = Client(0x02, 100);
  auto second = Client(0x20, 200);
  auto third = Client(0x01, 300);
  EXPECT_EQ(first->SweepDeadClients({100, 300}), 1);
  TableView view;
  Qm80ClientTable t = view.Copy();
  EXPECT_EQ(t.slotMask[1], kFreeSlotMask);
  EXPECT_EQ(t.clientCount, 2);
  EXPECT_EQ(t.topMostSlot, -1);
  EXPECT_EQ(first->SweepDeadClients({}), 0);  // no list: nothing is touched
  EXPECT_EQ(view.Copy().clientCount, 2);
}

// Names of a table of this test alone, new for each use.
std::string FreshName(const char* what) {
  static std::atomic<int> next{0};
  return std::string("TableTest@") + what + "@" + std::to_string(Qm8CurrentProcessId()) + "-" +
         std::to_string(next++);
}

// The test's threads meet here once per step.
class Rendezvous {
 public:
  explicit Rendezvous(int parties) : parties_(parties) {}
  void Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    const uint64_t generation = generation_;
    if (++arrived_ == parties_) {
      arrived_ = 0;
      ++generation_;
      all_.notify_all();
      return;
    }
    all_.wait(hold, [&] { return generation_ != generation; });
  }

 private:
  const int parties_;
  std::mutex lock_;
  std::condition_variable all_;
  int arrived_ = 0;
  uint64_t generation_ = 0;
};

// Many clients opening at once on a table nobody has created yet, round after round:
// each finds the table initialised, whichever of them created it.
TEST(ClientTableThreads, ClientsOpeningAtOnceOnANewTableAreAllAdmitted) {
  constexpr int kClients = 64;
  constexpr int kRounds = 10;
  std::vector<std::string> locks, memories;
  for (int round = 0; round < kRounds; ++round) {
    locks.push_back(FreshName("SYNC_OBJECT"));
    memories.push_back(FreshName("SHARED_MEMORY"));
  }
  // Per round and client: the slot taken, or -1000 - the error.
  std::vector<std::vector<int>> outcome(kRounds, std::vector<int>(kClients, 0));
  Rendezvous meet(kClients);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < kRounds; ++round) {
        CQm8ClientTable client;
        int32_t error = 0;
        meet.Wait();
        const bool admitted = client.Register(locks[round], memories[round], 0x01, 1000 + i, error);
        outcome[round][i] = admitted ? client.Slot() : -1000 - error;
        meet.Wait();  // every client of the round is in before any leaves
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const std::set<int> slots(outcome[round].begin(), outcome[round].end());
    EXPECT_EQ(slots.size(), static_cast<size_t>(kClients));
    EXPECT_GE(*slots.begin(), 0) << "refused with " << -1000 - *slots.begin();
    EXPECT_LT(*slots.rbegin(), kClients);
  }
}

#ifndef _WIN32
// The moment that matters, made certain: another client opens the new table just as its
// creator first lets go of the lock. The table is initialised by then, so it is admitted.
TEST(ClientTableThreads, AClientOpeningJustAsTheCreatorLetsGoFindsTheTableReady) {
  const std::string lock = FreshName("SYNC_OBJECT"), memory = FreshName("SHARED_MEMORY");
  CQm8ClientTable first, second;
  int32_t firstError = 0, secondError = 0;
  bool secondAdmitted = false;
  std::atomic<bool> fired{false};
  Qm8SetLockReleasedHook([&](const std::string& name) {
    if (name != lock || fired.exchange(true)) return;
    secondAdmitted = second.Register(lock, memory, 0x20, 200, secondError);
  });
  const bool firstAdmitted = first.Register(lock, memory, 0x02, 100, firstError);
  Qm8SetLockReleasedHook(nullptr);
  ASSERT_TRUE(fired.load());
  EXPECT_TRUE(firstAdmitted) << firstError;
  EXPECT_TRUE(secondAdmitted) << secondError;
  EXPECT_NE(first.Slot(), second.Slot());
  bool force = false;
  EXPECT_EQ(first.CombineMasks(0x02, -1, false, force).unionMask, 0x22);
}
#endif

// A thread that ends holding the table's lock (as a process killed or crashed while
// holding it): the system gives the lock to the next waiter as abandoned, and the table
// is checked before that client goes on.
TEST(ClientTableThreads, AHolderThatDiesHoldingTheLockHoldsUpNobody) {
  auto first = Client(0x02, 100);
  ASSERT_TRUE(first);
  std::thread dying([] {
    Qm8NamedSection section;
    bool created = true;
    ASSERT_TRUE(section.Open(kLock, kMemory, kSharedSectionBytes, created));
    ASSERT_EQ(section.Lock(), Qm8LockResult::Taken);
    // Half a registration: the count raised, a slot taken with no process yet.
    auto& t = *reinterpret_cast<Qm80ClientTable*>(section.Bytes());
    t.clientCount += 1;
    t.slotMask[5] = 0x20;
    t.topMostSlot = 999;
  });
  dying.join();
  const auto start = std::chrono::steady_clock::now();
  auto second = Client(0x20, 200);
  ASSERT_TRUE(second);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(Qm8NamedSection::kWaitLimitMs));
  EXPECT_EQ(second->Slot(), 1);
  TableView view;
  Qm80ClientTable t = view.Copy();
  EXPECT_EQ(t.clientCount, 2);
  EXPECT_EQ(t.slotMask[5], kFreeSlotMask);
  EXPECT_EQ(t.topMostSlot, -1);
  first->Unregister();
  EXPECT_EQ(view.Copy().clientCount, 1);
}

// A holder that lives on and never lets go: every wait has a limit, so a client's open
// fails (-20) and its close leaves the table alone, rather than freezing the program.
TEST(ClientTableThreads, ALockHeldForEverDelaysAClientButNeverFreezesIt) {
  auto first = Client(0x02, 100);
  ASSERT_TRUE(first);
  std::atomic<bool> held{false}, done{false};
  std::thread holder([&] {
    Qm8NamedSection section;
    bool created = true;
    ASSERT_TRUE(section.Open(kLock, kMemory, kSharedSectionBytes, created));
    ASSERT_EQ(section.Lock(), Qm8LockResult::Taken);
    held = true;
    while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    section.Unlock();
  });
  while (!held.load()) std::this_thread::yield();
  int32_t error = 0;
  EXPECT_FALSE(Client(0x20, 200, &error));
  EXPECT_EQ(error, -20);
  first->Unregister();  // gives up the slot's update, not the program
  EXPECT_FALSE(first->Registered());
  done = true;
  holder.join();
}

TEST(ClientTableNames, AnotherModelUsesItsPathWithPercentForEveryBackslash) {
  EXPECT_EQ(ClientObjectName("Qm80Handle@SHARED_MEMORY", "\\\\?\\hid#x", true), "Qm80Handle@SHARED_MEMORY");
  EXPECT_EQ(ClientObjectName("Qm80Handle@SHARED_MEMORY", "\\\\?\\hid#vid_2200&pid_3200#{4d}", false),
            "Qm80Handle@SHARED_MEMORY@%%?%hid#vid_2200&pid_3200#{4d}");
  SensorId primary{};
  auto present = [](const SensorId& id) { return id.pid == 0x3200 || id.pid == 0x3900 ? 1 : 0; };
  ASSERT_TRUE(FindPrimaryId(present, primary));
  EXPECT_EQ(primary.pid, 0x3200);
  EXPECT_FALSE(FindPrimaryId([](const SensorId&) { return 0; }, primary));
}

}  // namespace
}  // namespace qm8_hid_library
