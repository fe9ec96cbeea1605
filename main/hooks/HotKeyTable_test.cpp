/*
 * Checks the hot-key table through its public calls: which entry answers a key press, how many
 * entries are kept, and what a reader gets during replacement. Commands differ between entries
 * where the test must tell which one answered. The last test runs a second thread against the
 * writer, and its result is read after that thread has been joined.
 */
#include "main/hooks/HotKeyTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace main::hooks {
namespace {

constexpr uint8_t kCtrlShiftAlt = kModCtrl | kModShift | kModAlt;
constexpr uint8_t kF7 = 0x76;

TEST(HotKeyTable, MatchesModifiersExactlyAndKeyZeroAsAnyKey) {
  // Order matters: the first and last entries have the same combination, so 32774 must win over
  // 999.
  const HotKey entries[] = {
      {kCtrlShiftAlt, kF7, 32774},
      {kModCtrl | kModShift, 0, 500},  // any key under exactly Ctrl+Shift
      {kCtrlShiftAlt, 'R', 32859},
      {kCtrlShiftAlt, kF7, 999},  // shadowed by the first
  };
  HotKeyTable table;
  table.set(entries, 4);
  const struct {
    const char* what;
    uint8_t modifiers;
    uint8_t key;
    uint16_t command;
  } cases[] = {
      {"exact combination", kCtrlShiftAlt, kF7, 32774},
      {"second entry", kCtrlShiftAlt, 'R', 32859},
      {"Ctrl+Shift alone does not fire a Ctrl+Shift+Alt entry", kModCtrl | kModShift, kF7, 500},
      {"key 0 fires on the modifier key itself", kModCtrl | kModShift, 0x10, 500},
      {"an extra modifier matches nothing", kCtrlShiftAlt | kModWin, kF7, 0},
      {"no modifiers", 0, kF7, 0},
      {"unknown key", kCtrlShiftAlt, 'Q', 0},
  };
  for (const auto& c : cases) EXPECT_EQ(table.match(c.modifiers, c.key), c.command) << c.what;
}

TEST(HotKeyTable, KeepsAtMostFiftyEntriesAndEmptiesOnZero) {
  std::vector<HotKey> entries;
  // Entry i has key 0x30 + i and command 100 + i, so index 49, the last one kept, answers 149.
  for (int i = 0; i < 60; ++i) entries.push_back({kModCtrl, static_cast<uint8_t>(0x30 + i), static_cast<uint16_t>(100 + i)});
  HotKeyTable table;
  table.set(entries.data(), 60);
  EXPECT_EQ(table.match(kModCtrl, 0x30 + 49), 149);
  EXPECT_EQ(table.match(kModCtrl, 0x30 + 50), 0) << "the 51st entry is dropped";

  for (const int32_t empty : {0, -3}) {
    // Filled again on each pass, so that the 0 found afterwards comes from the emptying call.
    table.set(entries.data(), 60);
    table.set(entries.data(), empty);
    EXPECT_EQ(table.match(kModCtrl, 0x30), 0) << empty;
  }
  // The count of 5 must be ignored here, as there is nothing to copy from.
  table.set(nullptr, 5);
  EXPECT_EQ(table.match(kModCtrl, 0x30), 0);
}

TEST(HotKeyTable, ModifierBitsOfKeys) {
  const struct {
    uint32_t key;
    uint8_t bit;
  } cases[] = {{0x10, kModShift}, {0xA1, kModShift}, {0x11, kModCtrl}, {0xA2, kModCtrl}, {0x12, kModAlt},
               {0xA5, kModAlt},   {0x5B, kModWin},   {0x5C, kModWin},  {kF7, 0},         {'A', 0}};
  for (const auto& c : cases) EXPECT_EQ(modifierOfKey(c.key), c.bit) << c.key;
}

// The UI thread replaces the table while the hook thread reads it: a reader sees one
// whole table or the other, never a mix.
TEST(HotKeyTable, ReadersSeeWholeTablesWhileTheyAreReplaced) {
  const HotKey first[] = {{kModCtrl, 'A', 1}, {kModCtrl, 'B', 1}};
  const HotKey second[] = {{kModCtrl, 'A', 2}, {kModCtrl, 'B', 2}};
  HotKeyTable table;
  table.set(first, 2);
  std::atomic<bool> stop{false};
  std::atomic<int> mixed{0};
  std::thread reader([&] {
    while (!stop.load()) {
      const uint16_t a = table.match(kModCtrl, 'A');
      const uint16_t b = table.match(kModCtrl, 'B');
      // Each lookup locks by itself, so a replacement may fall between them and 1 then 2 is
      // allowed. Both tables hold both keys, so a 0 would mean a scan of a partly written table.
      if (a == 0 || b == 0) mixed.fetch_add(1);
    }
  });
  for (int i = 0; i < 2000; ++i) table.set(i % 2 ? first : second, 2);
  // Must come before the join, as the reader loops until it sees the flag.
  stop.store(true);
  reader.join();
  EXPECT_EQ(mixed.load(), 0);
}

}  // namespace
}  // namespace main::hooks
