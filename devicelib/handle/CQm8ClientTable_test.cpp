#include "devicelib/handle/CQm8ClientTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "devicelib/handle/ClientTableNames.h"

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
