// The codec against report streams written from the wire description (their CRCs were
// computed apart from the codec): every kind's record, the reassembly bounds, CRC rules
// and the packets whose declared sizes do not fit the bytes present.
#include "devicelib/wire/CMmPkt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "devicelib/wire/CMmPktTestSupport.h"
#include "devicelib/wire/Crc16.h"

namespace {

// Switches the counting in operator new on and off, so that only the allocations of the measured
// loop are counted and not those of the test framework or the setup.
std::atomic<bool> g_countAllocations{false};
std::atomic<long> g_allocations{0};

}  // namespace

// Replaces the global operator for the whole test program; the default array form calls it too.
// The deletes below must stay paired with it, since the memory comes from malloc.
void* operator new(std::size_t size) {
  if (g_countAllocations.load()) g_allocations.fetch_add(1);
  // malloc(0) may return null, which would look like a failure here, so a size of 0 asks for one
  // byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace qm8_hid_library {
namespace {

using Reports = std::vector<std::string>;

std::string zeros(size_t bytes) { return std::string(2 * bytes, '0'); }

struct ExpectedRecord {
  uint16_t kind;
  uint16_t tick;
  const char* name;
  uint16_t size;
  std::string payload;  // hex of the payload's first bytes; the rest must be zero
};

struct DecodeCase {
  const char* what;
  Reports reports;
  std::vector<ExpectedRecord> records;
};

// Compares the records in order. The ASSERT lines leave only this function, so the calling test
// goes on with its next case.
void expectRecords(const std::vector<SeenRecord>& seen, const std::vector<ExpectedRecord>& expected) {
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    EXPECT_EQ(seen[i].kind, expected[i].kind);
    EXPECT_EQ(seen[i].tick, expected[i].tick);
    EXPECT_EQ(seen[i].name, expected[i].name);
    ASSERT_EQ(seen[i].size, expected[i].size);
    const std::vector<uint8_t> head = fromHex(expected[i].payload);
    // Guards the subtraction below, which would wrap for an expected payload longer than the
    // record's, and the read of head.size() bytes.
    ASSERT_LE(head.size(), seen[i].payload.size());
    EXPECT_EQ(toHex(seen[i].payload.data(), head.size()), expected[i].payload);
    const size_t rest = seen[i].payload.size() - head.size();
    EXPECT_EQ(toHex(seen[i].payload.data() + head.size(), rest), zeros(rest)) << "bytes behind the fields";
  }
}

const Reports kVer = {"00012100c002010700020003000208323032362d4465632d313631323a33343a35362320"};
// The text is six bytes long: ok, a NUL and xyz. The RSP record must end at the NUL and leave
// zeros behind it, while the RSE case further down keeps the bytes after its NUL. Packet byte 5
// holds the id, 4.
const Reports kRsp = {"00011008100a00000406006f6b0078797aa6d7"};
const Reports kTpt = {"00011e00230d00020001000a0014000300040002001e00280005000600000038c1"};
const Reports kDvc = {"00011e02130e000102030405060708090a0b0c0d0e0f101112131415161718f3bc"};
// The head report declares 8 data bytes, 640 by 64, and the two ranges (1, 2) and (3, 4); the
// second report brings the 8 bytes.
const Reports kIrd = {"00811e01280f0008008002400002000000803e0000403f01000200030004009f06", "008108a0a1a2a3a4a5a6a7"};
// The head declares 0x0040 = 64 data bytes, which come as 61 in a 0x80 report and 3 in the closing
// 0x81 report. Other tests reuse these three reports singly, so their split matters.
const Reports kPrv = {
    "00810c052813004000e001fdff1789",
    "00803d000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f30313233"
    "3435363738393a3b3c",
    "0081033d3e3f"};

// Takes the first byte of i in memory, which is its value on a little-endian machine.
std::string prvPixels() {
  std::string hex;
  for (int i = 0; i < 64; ++i) hex += toHex(reinterpret_cast<const uint8_t*>(&i), 1);
  return hex;
}

TEST(CMmPktTest, DecodesEveryKindFromItsReports) {
  // Payloads are written in wire order, low byte first. Pairs sent side by side come out as two
  // arrays: the OBJ pairs (1.0, 2.0) and (3.0, 4.0) give 1.0, 3.0 and then, 44 bytes after the
  // start of the first array, 2.0, 4.0. The DTC record does the same with its ranges as 32-bit
  // values, in two arrays of 40 bytes, which is room for ten ranges.
  const std::vector<DecodeCase> cases = {
      {"VER of camera 2's sub-camera",
       kVer,
       {{kMmVer, 0x0102, "VER2-1", 41, "0700020003000208323032362d4465632d313631323a33343a3536"}}},
      {"MSG with a 4-character tag from camera 1's sub-camera",
       {"00011106a0050041424344050068656c6c6f9b6d"},
       {{kMmMsg, 5, "ABCD1-1", 268, "68656c6c6f"}}},
      {"MSG with a shorter tag from the main module",
       {"00010e0610060043414c0002006f6b6d78"},
       {{kMmMsg, 6, "CAL", 268, "6f6b"}}},
      {"GST has no suffix",
       {"00011f012307000385f0006400c8001e002800000000000000c03f03007a696ea231"},
       {{kMmGst, 7, "GST", 272, "0385f0006400c8001e0028000000c03f7a696e"}}},
      {"OBJ keeps its count and fills the sent pairs",
       {"00011a03200800020000000000803f0000004000004040000080403890"},
       {{kMmObj, 8, "OBJ1", 104,
         "0200"
         "0000803f00004040" +
             zeros(36) + "0000004000008040"}}},
      {"CMD", {"00010e071009000003040070696e672545"}, {{kMmCmd, 9, "CMD", 516, "030070696e67"}}},
      {"RSP text is taken as a string", kRsp, {{kMmRsp, 10, "RSP", 517, "0400016f6b"}}},
      {"RSE text is taken as bytes",
       {"0001100a100b000004060065720078797a0d63"},
       {{kMmRse, 11, "RSE", 517, "04000165720078797a"}}},
      {"STT from camera 2", {"00010d0c400c000000030072756ed7d0"}, {{kMmStt, 12, "STT2", 514, "72756e"}}},
      {"short version answer", {"0001080541230100002cd9"}, {{kMmVer, 0x0123, "VER2", 41, "0000000000002301"}}},
      {"TPT with two points",
       kTpt,
       {{kMmTpt, 13, "TPT", 38,
         "010002000a001400030004000200"
         "1e002800050006000000"}}},
      {"DVC", kDvc, {{kMmDvc, 14, "DVC", 38, "0102030405060708090a0b0c0d0e0f101112131415161718"}}},
      {"IRD gives IRD, OBC and DTC in that order",
       kIrd,
       {{kMmIrd, 15, "IRD1", 28, "800240000800a0a1a2a3a4a5a6a7"},
        {kMmObc, 15, "OBC1", 24, "02000000803e0000403f"},
        {kMmDtc, 15, "DTC1", 96,
         "0200"
         "0100000003000000" +
             zeros(32) + "0200000004000000"}}},
      {"ITD without ranges takes its data from behind the head",
       {"0081160228100004008002000000000000003f0000003f0332", "008104d1d2d3d4"},
       {{kMmItd, 16, "ITD1", 24, "800200000400d1d2d3d4"},
        {kMmObc, 16, "OBC1", 24, "00000000003f0000003f"},
        {kMmDtc, 16, "DTC1", 96, "0000"}}},
      {"PRV row", kPrv, {{kMmPrv, 19, "PRV1", 84, "e001fdff4000" + prvPixels()}}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new codec and notify for each case, so nothing half received or recorded carries over to
    // the next one.
    RecordingNotify notify;
    CMmPkt codec(&notify);
    feedReports(codec, c.reports);
    expectRecords(notify.records, c.records);
  }
}

TEST(CMmPktTest, DropsPacketsWhoseDeclaredSizesExceedTheBytesPresent) {
  // None of these may give a record. A PRV data block must match its announced length exactly, so
  // 63 and 65 bytes both fail against 64. Eleven ranges are one more than the DTC record has room
  // for. The last case is about a head byte instead of a size: an RSP with byte 4 set is dropped
  // too.
  const std::vector<DecodeCase> cases = {
      {"TPT announcing 3 points with 2 present",
       {"00011e00131400030001000a0014000300040002000a001400030004000200610b"},
       {}},
      {"MSG with n = 300 in a 20-byte packet", {"000116061015004c4f4e472c01303132333435363738398d9b"}, {}},
      {"IRD with 11 ranges",
       {"00803d012811000400800200000b000000003f0000003f0100010001000100010001000100010001000100010001000100010001"
        "000100010001000100010001",
        "008105000100f961", "008104d1d2d3d4"},
       {}},
      {"IRD announcing 2 ranges with 1 in its head",
       {"00811a0128120004008002000002000000003f0000003f01000200bd8f", "008104d1d2d3d4"},
       {}},
      {"PRV announcing 64 bytes with 63 present", {kPrv[0], kPrv[1], "0081023d3e"}, {}},
      {"PRV announcing 64 bytes with 65 present", {kPrv[0], kPrv[1], "0081043d3e3f40"}, {}},
      {"RSP whose byte 4 is not 0", {"00011008100a00010406006f6b0078797a81fb"}, {}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingNotify notify;
    CMmPkt codec(&notify);
    feedReports(codec, c.reports);
    expectRecords(notify.records, c.records);
    // The codec is back at rest: the next packet decodes whole.
    notify.records.clear();
    feedReports(codec, kTpt);
    EXPECT_EQ(notify.records.size(), 1u);
  }
}

// Builds the reports of a packet whose CRC is appended here (the CRC itself is checked
// against its reference values elsewhere).
Reports packetReports(std::vector<uint8_t> packet, bool withCrc, uint8_t lastKind) {
  // The packet is taken by value, so the CRC added here stays out of the caller's copy. Pass false
  // for the data block of a long packet, which has no CRC of its own. The texts are left short;
  // feedReports pads them to 64 bytes.
  if (withCrc) {
    packet.resize(packet.size() + 2);
    Crc16Append(packet.data(), packet.size() - 2);
  }
  Reports reports;
  // Short packets use kind 0 for more and 1 for last, long ones 0x80 and 0x81, so the last kind
  // decides the other.
  const uint8_t moreKind = lastKind == 1 ? 0 : 0x80;
  for (size_t at = 0; at < packet.size(); at += 61) {
    const size_t take = std::min<size_t>(61, packet.size() - at);
    const bool last = at + take == packet.size();
    const uint8_t head[3] = {0, last ? lastKind : moreKind, static_cast<uint8_t>(take)};
    reports.push_back(toHex(head, 3) + toHex(packet.data() + at, take));
  }
  return reports;
}

std::vector<uint8_t> sttPacket(size_t total) {  // total bytes with the CRC
  std::vector<uint8_t> p(total - 2, 'x');
  // Eight head bytes and two CRC bytes leave total - 10 for the text, so total must be at least
  // 10. For 512 this is 502 = 0x01F6, stored as F6 01. The CRC itself is left to packetReports.
  const size_t n = total - 10;
  p[0] = 0x0C;
  p[1] = 0x10;
  p[2] = 1;
  p[3] = 0;
  p[4] = 0;
  p[5] = 0;
  p[6] = static_cast<uint8_t>(n & 0xFF);
  p[7] = static_cast<uint8_t>(n >> 8);
  return p;
}

TEST(CMmPktTest, ReassemblyBoundsOfBothBuffers) {
  struct Bound {
    const char* what;
    Reports reports;
    size_t records;
  };
  // A PRV row whose head and data fill the long buffer to the given total.
  auto prvRow = [](size_t total) {
    // Only the ten head bytes without their CRC count toward the total: 4096 leaves 4086 data
    // bytes, and one more byte must drop the packet.
    const size_t d = total - 10;
    std::vector<uint8_t> head = {0x05, 0x18, 2, 0, static_cast<uint8_t>(d & 0xFF), static_cast<uint8_t>(d >> 8),
                                 1,    0,    0, 0};
    Reports reports = packetReports(head, true, 0x81);
    const Reports data = packetReports(std::vector<uint8_t>(d, 0x7E), false, 0x81);
    reports.insert(reports.end(), data.begin(), data.end());
    return reports;
  };
  // The two limits differ: a short packet that would fill all 512 bytes is already dropped, while
  // a long one may fill all 4096.
  const std::vector<Bound> bounds = {
      {"short packet of 511 bytes", packetReports(sttPacket(511), true, 1), 1},
      {"short packet of 512 bytes", packetReports(sttPacket(512), true, 1), 0},
      {"long packet of 4096 bytes", prvRow(4096), 1},
      {"long packet of 4097 bytes", prvRow(4097), 0},
  };
  for (const Bound& b : bounds) {
    SCOPED_TRACE(b.what);
    RecordingNotify notify;
    CMmPkt codec(&notify);
    feedReports(codec, b.reports);
    ASSERT_EQ(notify.records.size(), b.records);
    if (b.records == 0) continue;
    const SeenRecord& r = notify.records[0];
    // The 511-byte packet carries 501 text bytes, but the record's payload has 514 - 14 = 500, the
    // last of them for the NUL.
    if (r.kind == kMmStt) {
      // The text is cut to 499 bytes and NUL-terminated.
      EXPECT_EQ(r.payload[498], 'x');
      EXPECT_EQ(r.payload[499], 0);
    } else {
      EXPECT_EQ(r.kind, kMmPrv);
      EXPECT_EQ(r.size, 4086 + 20);
      EXPECT_EQ(r.payload.back(), 0x7E);
    }
  }
}

TEST(CMmPktTest, AnswersAreAwaitedOnceAndDroppedAnswersStillEndTheWait) {
  const Reports rsc = {"00011009100a00000406006f6b0078797a4ca9"};
  RecordingNotify notify;
  CMmPkt codec(&notify);
  // Id 4 is awaited once. The RSC answers it and RecordingNotify removes it, so the RSP with the
  // same id must arrive as not awaited.
  notify.pending = {4};
  feedReports(codec, rsc);
  feedReports(codec, kRsp);
  ASSERT_EQ(notify.records.size(), 2u);
  EXPECT_TRUE(notify.records[0].awaited);
  EXPECT_EQ(notify.records[0].name, "RSC");
  EXPECT_EQ(notify.records[0].payload[2], 0) << "an RSC is not final";
  EXPECT_FALSE(notify.records[1].awaited);
  // The record comes between the question and the answer. The RSP that was not awaited is asked
  // about too, but gets neither an answered nor a word event.
  EXPECT_EQ(notify.events, (std::vector<std::string>{"asked 4", "record RSC", "answered 4", "asked 4", "record RSP"}));

  // An RSP with byte 4 set gives no record, but its id is still answered.
  notify.events.clear();
  notify.records.clear();
  // The wait must end even without a record, or the sender of the command would go on waiting for
  // an answer that has already come.
  notify.pending = {4};
  feedReports(codec, {"00011008100a00010406006f6b0078797a81fb"});
  EXPECT_TRUE(notify.records.empty());
  EXPECT_EQ(notify.events, (std::vector<std::string>{"asked 4", "answered 4"}));
}

TEST(CMmPktTest, OtherShortPacketsReportTheirWordAndFirmwareKind) {
  RecordingNotify notify;
  CMmPkt codec(&notify);
  feedReports(codec, kTpt);
  feedReports(codec, packetReports({0x04, 0x21, 0x03, 0x00, 0, 0}, true, 1));
  feedReports(codec, packetReports({0x77, 0x17, 0, 0}, true, 1));  // unknown type
  // The word follows whatever the packet gave: the TPT record, then the firmware kind, for which
  // 0x2104 passes on 0x2000 as part bits and packet bytes 2 and 3 as the value. The unknown type
  // gives its word alone.
  EXPECT_EQ(notify.events,
            (std::vector<std::string>{"record TPT", "word 2300", "firmware 2000 0003", "word 2104", "word 1777"}));
}

TEST(CMmPktTest, UnknownFragmentKindResetsBothBuffers) {
  for (const uint8_t kind : {0x02, 0x7F, 0x82, 0xFF}) {
    SCOPED_TRACE(kind);
    RecordingNotify notify;
    CMmPkt codec(&notify);
    // 100 bytes split into 61 and 39, so the first report leaves the short buffer half full.
    const Reports shortHalf = packetReports(sttPacket(100), true, 1);  // two reports
    // Both buffers are now half full, the long one with a head and 61 of its 64 data bytes. If
    // either outlived the odd report, the closing halves fed after it would complete a packet and
    // give a record.
    feedReports(codec, {shortHalf[0], kPrv[0], kPrv[1]});
    const uint8_t odd[3] = {0, kind, 0};
    feedReports(codec, {toHex(odd, 3)});
    feedReports(codec, {shortHalf[1], kPrv[2]});
    EXPECT_TRUE(notify.records.empty());
    feedReports(codec, kPrv);
    EXPECT_EQ(notify.records.size(), 1u);
  }
}

TEST(CMmPktTest, BadCrcIsCountedForShortPacketsOnly) {
  RecordingNotify notify;
  CMmPkt codec(&notify);
  Reports badTpt = kTpt;
  // Flips the low bit of the last hex digit, turning the CRC's final 1 into 0.
  badTpt[0].back() ^= 1;
  Reports badLong = kIrd;
  // Character 20 is the high digit of report byte 10, which is packet byte 7 and lies under the
  // head's CRC: 02 becomes 12. The declared data length stays as it was, so the CRC is what fails.
  badLong[0][20] = badLong[0][20] == '0' ? '1' : '0';

  // The count is shared by every codec of the process, so the test compares differences and not
  // absolute values.
  const uint32_t before = CMmPkt::BadCrcCount();
  feedReports(codec, badTpt);
  EXPECT_EQ(CMmPkt::BadCrcCount(), before + 1);
  feedReports(codec, badLong);
  EXPECT_EQ(CMmPkt::BadCrcCount(), before + 1);
  EXPECT_TRUE(notify.records.empty());
}

TEST(CMmPktTest, Word1302IsTakenWithoutItsCrcButNoOtherPartsDevicePacket) {
  Reports bad1302 = kDvc;
  // The last four digits are the packet's CRC.
  bad1302[0].replace(bad1302[0].size() - 4, 4, "0000");
  Reports bad2302 = bad1302;
  // Skips the six digits of id, kind and count to reach the packet word, which changes from 0x1302
  // to 0x2302.
  bad2302[0].replace(6, 4, "0223");  // the same bytes from camera 1
  RecordingNotify notify;
  CMmPkt codec(&notify);
  const uint32_t before = CMmPkt::BadCrcCount();
  feedReports(codec, bad1302);
  ASSERT_EQ(notify.records.size(), 1u);
  EXPECT_EQ(notify.records[0].kind, kMmDvc);
  feedReports(codec, bad2302);
  EXPECT_EQ(notify.records.size(), 1u);
  // Only the 0x2302 packet adds to the count; the 0x1302 packet is accepted and not counted as
  // bad.
  EXPECT_EQ(CMmPkt::BadCrcCount(), before + 1);
}

TEST(CMmPktTest, ReportsOfOtherLengthsAndBrokenCountsAreIgnored) {
  RecordingNotify notify;
  CMmPkt codec(&notify);
  std::vector<uint8_t> report = fromHex(kTpt[0]);
  // The valid report is padded with zeros to one byte short and then one byte long, so the length
  // alone is wrong.
  for (const size_t length : {63, 65}) {
    report.resize(length, 0);
    codec.OnReport(report.data(), report.size());
  }
  EXPECT_TRUE(notify.records.empty());

  // A count beyond the report's 61 data bytes drops the packet rather than read on.
  const std::vector<uint8_t> packet = fromHex(kTpt[0].substr(6));
  std::vector<uint8_t> broken(64, 0);
  broken[1] = 1;
  // Data starts at byte 3, so a count of 62 would read byte 64, one past the end of the report.
  // The packet in it is otherwise whole.
  broken[2] = 62;
  std::copy(packet.begin(), packet.end(), broken.begin() + 3);
  codec.OnReport(broken.data(), broken.size());
  EXPECT_TRUE(notify.records.empty());
  feedReports(codec, kTpt);
  EXPECT_EQ(notify.records.size(), 1u);
}

// Only adds numbers. RecordingNotify would not do here, as its strings and vectors allocate and
// would be counted against the codec.
class CountingNotify : public CMmPkt::IMmPktNotify {
 public:
  bool IsAwaited(uint8_t) override { return true; }
  void OnAnswered(uint8_t) override {}
  void OnPacketWord(uint16_t) override {}
  void OnPacket(const MmPacket& record, bool) override {
    bytes += record.size;
    ++records;
  }
  void OnFirmwareKind(uint16_t, uint16_t) override {}
  long records = 0;
  long bytes = 0;
};

TEST(CMmPktTest, AllocatesNothingPerPacket) {
  // The reports are built and padded before counting starts, so the loop below does nothing but
  // feed them.
  std::vector<std::vector<uint8_t>> reports;
  for (const Reports* stream : {&kTpt, &kRsp, &kIrd, &kPrv, &kVer}) {
    for (const std::string& hex : *stream) {
      reports.push_back(fromHex(hex));
      reports.back().resize(64, 0);
    }
  }
  CountingNotify notify;
  CMmPkt codec(&notify);
  g_allocations = 0;
  g_countAllocations = true;
  for (int round = 0; round < 2000; ++round) {  // 5 packets a round
    for (const std::vector<uint8_t>& report : reports) codec.OnReport(report.data(), report.size());
  }
  // Counting ends before the checks, which may allocate themselves.
  g_countAllocations = false;
  EXPECT_EQ(g_allocations.load(), 0);
  // Five packets give seven records a round, because the IRD packet alone gives three: IRD, OBC
  // and DTC.
  EXPECT_EQ(notify.records, 2000 * 7);
}

}  // namespace
}  // namespace qm8_hid_library
