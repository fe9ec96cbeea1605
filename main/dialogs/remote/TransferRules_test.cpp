#include "main/dialogs/remote/TransferRules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace main {
namespace dialogs {
namespace {

TEST(TransferRulesTest, TheShownPercentIsHalfPackingHalfTransfer) {
  struct Case {
    int32_t base, transfer, shown;
  };
  for (const Case c : {Case{0, 0, 0}, Case{50, 0, 25}, Case{100, 0, 50}, Case{100, 50, 75}, Case{100, 100, 100},
                       Case{100, 51, 75} /* truncated */, Case{-20, 0, 0}, Case{250, 250, 100}}) {
    EXPECT_EQ(syncPercent(c.base, c.transfer), c.shown) << c.base << " " << c.transfer;
  }
  EXPECT_FALSE(backupDone(100, 99));
  EXPECT_FALSE(backupDone(99, 100));
  EXPECT_TRUE(backupDone(100, 100));
  EXPECT_FALSE(downloadDone(99));
  EXPECT_TRUE(downloadDone(100));
}

std::vector<uint8_t> le(int32_t value) {
  const auto raw = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(raw), static_cast<uint8_t>(raw >> 8), static_cast<uint8_t>(raw >> 16),
          static_cast<uint8_t>(raw >> 24)};
}

TEST(TransferRulesTest, OnlyAFourByteRecordOfAPercentIsRead) {
  struct Case {
    const char* what;
    uintptr_t kind;
    std::vector<uint8_t> bytes;
    uint32_t size;
    TransferRecord result;
    int32_t percent;  // -7: left as it was
  };
  const std::vector<uint8_t> eight = {40, 0, 0, 0, 9, 9, 9, 9};
  const Case cases[] = {
      {"0", 1, le(0), 4, TransferRecord::kRead, 0},
      {"100", 1, le(100), 4, TransferRecord::kRead, 100},
      {"little-endian", 1, le(0x41), 4, TransferRecord::kRead, 0x41},
      {"another kind", 2, le(50), 4, TransferRecord::kOtherKind, -7},
      {"short", 1, le(50), 3, TransferRecord::kRefused, -7},
      {"long", 1, eight, 8, TransferRecord::kRefused, -7},
      {"empty", 1, {}, 0, TransferRecord::kRefused, -7},
      {"negative", 1, le(-1), 4, TransferRecord::kRefused, -7},
      {"above 100", 1, le(101), 4, TransferRecord::kRefused, -7},
      {"huge", 1, le(0x7FFFFFFF), 4, TransferRecord::kRefused, -7},
  };
  for (const Case& c : cases) {
    int32_t percent = -7;
    EXPECT_EQ(readTransferRecord(c.kind, c.bytes.empty() ? nullptr : c.bytes.data(), c.size, percent), c.result)
        << c.what;
    EXPECT_EQ(percent, c.percent) << c.what;
  }
  int32_t percent = -7;
  EXPECT_EQ(readTransferRecord(1, nullptr, 4, percent), TransferRecord::kRefused) << "no data behind the size";
}

TEST(TransferRulesTest, TheWatchEndsATransferStillForMoreThanTenSeconds) {
  StallWatch watch;
  EXPECT_FALSE(watch.stalled(0, 50000)) << "not armed: never";
  watch.arm(0, 1000);
  EXPECT_FALSE(watch.stalled(0, 11000)) << "exactly 10 s is not more";
  EXPECT_TRUE(watch.stalled(0, 11001));
  // A change starts the count again.
  watch.arm(0, 1000);
  EXPECT_FALSE(watch.stalled(30, 9000));
  EXPECT_FALSE(watch.stalled(30, 19000));
  EXPECT_TRUE(watch.stalled(30, 19001));
  // A change set by its writer counts from then, whenever a painting comes to see it.
  watch.arm(0, 1000);
  watch.seen(70, 5000);
  EXPECT_FALSE(watch.stalled(70, 15000));
  EXPECT_TRUE(watch.stalled(70, 15001));
  // Disarmed (a restore's file arrived): the value may stay for good.
  watch.disarm();
  EXPECT_FALSE(watch.armed());
  EXPECT_FALSE(watch.stalled(30, 900000));
  // Across the tick count's wrap.
  watch.arm(5, 0xFFFFF000u);
  EXPECT_FALSE(watch.stalled(5, 0x00001000u));
  EXPECT_TRUE(watch.stalled(5, 0xFFFFF000u + 10001u));
}

// A backup's packing runs on the UI thread, however long, while the transfer is still
// 0: the watch counts from the end of the packing, not from the window's start.
TEST(TransferRulesTest, ALongPackingIsNoStall) {
  StallWatch watch;
  const uint32_t start = 1000;
  for (uint32_t t = start; t < start + 60000; t += 20) EXPECT_FALSE(watch.stalled(0, t));
  const uint32_t packed = start + 60000;
  watch.arm(0, packed);
  EXPECT_FALSE(watch.stalled(0, packed + 20));
  EXPECT_FALSE(watch.stalled(0, packed + 10000));
  EXPECT_TRUE(watch.stalled(0, packed + 10001));
}

// The UI thread arms, disarms and sets the value while the painting thread asks: the watch
// is shared between them (run under TSan too).
TEST(TransferRulesTest, TheWatchIsSharedBetweenTheWriterAndThePaintingThread) {
  StallWatch watch;
  std::atomic<bool> running{true};
  std::atomic<uint32_t> now{1000};
  std::thread painter([&] {
    while (running.load()) watch.stalled(42, now.load());
  });
  for (int32_t i = 0; i < 2000; ++i) {
    now += 3;
    if (i % 500 == 0) watch.arm(i, now.load());
    watch.seen(i, now.load());
    if (i % 700 == 699) watch.disarm();
  }
  running = false;
  painter.join();
  watch.arm(7, 0);
  EXPECT_TRUE(watch.stalled(7, StallWatch::kStallMs + 1));
}

// A restore record may come from any process: only the server's own upload is deleted.
TEST(TransferRulesTest, OnlyTheServersUploadCountsAsATransferFile) {
  const CString temp(L"C:\\Users\\t\\Temp\\");
  struct Case {
    const wchar_t* path;
    bool ours;
  };
  const Case cases[] = {
      {L"C:\\Users\\t\\Temp\\~BQx1A2.tmp", true},
      {L"c:/users/T/temp/~bqx1a2.TMP", true},
      {L"C:\\Users\\t\\Temp\\notes.quillora3", false},
      {L"C:\\Users\\t\\Temp\\sub\\~BQx1.tmp", false},
      {L"C:\\Users\\t\\Temp\\~BQx\\..\\..\\Documents\\thesis.docx", false},
      {L"C:\\Users\\t\\Documents\\~BQx1.tmp", false},
      {L"C:\\Users\\t\\Temp", false},
      {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isTransferFile(CString(c.path), temp), c.ours) << CString(c.path).toUtf8();
  EXPECT_TRUE(isTransferFile(CString(L"C:\\T\\~BQ1.tmp"), CString(L"C:\\T"))) << "a folder without its backslash";
  EXPECT_FALSE(isTransferFile(CString(L"C:\\T\\~BQ1.tmp"), CString())) << "no folder known";
}

}  // namespace
}  // namespace dialogs
}  // namespace main
