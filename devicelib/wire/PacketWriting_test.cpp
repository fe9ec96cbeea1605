// What leaves the host: the CRC, the text command and query packets byte for byte, and
// their 64-byte output reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devicelib/wire/CMmPkt.h"
#include "devicelib/wire/CMmPktTestSupport.h"
#include "devicelib/wire/Crc16.h"
#include "devicelib/wire/PacketBuilder.h"
#include "devicelib/wire/ReportWriter.h"

namespace qm8_hid_library {
namespace {

// Keeps each accepted report as hex, two characters a byte, so a byte offset doubles in the string
// checks below.
class SavingSink : public ReportSink {
 public:
  bool WriteReport(const uint8_t (&report)[kReportBytes]) override {
    if (failAt == static_cast<int>(reports.size())) return false;
    reports.push_back(toHex(report, kReportBytes));
    return true;
  }
  // Zero-based index of the write to refuse, compared with the number of reports already saved; -1
  // matches no count, so nothing fails.
  int failAt = -1;
  std::vector<std::string> reports;
};

TEST(Crc16Test, CheckValueAndGoodResidue) {
  const std::string check = "123456789";
  const auto* text = reinterpret_cast<const uint8_t*>(check.data());
  // Crc16Compute leaves out the final complement, so the test applies it here to reach 0x906E.
  // Crc16Append then has to store 6E before 90.
  EXPECT_EQ(Crc16Compute(text, check.size()) ^ 0xFFFF, 0x906E);
  uint8_t packet[11] = {};
  std::copy(text, text + 9, packet);
  EXPECT_EQ(Crc16Append(packet, 9), 11u);
  EXPECT_EQ(packet[9], 0x6E);
  EXPECT_EQ(packet[10], 0x90);
  EXPECT_EQ(Crc16Compute(packet, 11), kCrcGoodResidue);
}

TEST(PacketWritingTest, CommandPacketByteForByte) {
  CMmPkt codec;
  const std::string text = "instant_mode=C,1000,0x00000001";
  size_t length = 0;
  const uint8_t* packet = codec.BuildCommand(text.data(), text.size(), 1, &length);
  ASSERT_NE(packet, nullptr);
  // Eight bytes precede the text, ending in its length 1e 00 = 30; a NUL and two CRC bytes follow
  // it, so 8 + 30 + 1 + 2 = 41 bytes.
  EXPECT_EQ(toHex(packet, length),
            "0710000000011e00696e7374616e745f6d6f64653d432c313030302c30783030303030303031003171");

  // One character past the limit must be refused. The call before left 41 in length, so the check
  // for 0 shows that a refusal resets it.
  EXPECT_EQ(
      codec.BuildCommand(std::string(CMmPkt::kCommandTextMax + 1, 'a').data(), CMmPkt::kCommandTextMax + 1, 1, &length),
      nullptr);
  EXPECT_EQ(length, 0u);
}

TEST(PacketWritingTest, QueriesAreTheListedFieldsWithTheirCrc) {
  struct Query {
    uint16_t type;
    Part part;
    const char* hex;
  };
  const Query queries[] = {
      {kTypeFirmwareKind, Part::Camera1, "042100000000f68c"},
      {kTypeShortVersion, Part::MainModule, "0511000000000c5c"},
      {kTypeVersion, Part::Camera2_1, "00c000000000000000000000000000000000000000000000000000000000000000e5d0"},
  };
  for (const Query& q : queries) {
    SCOPED_TRACE(q.hex);
    // The longest query has 35 bytes, below the 61 a report can carry, so each of them must leave
    // as one report that starts with id 1 and last flag 1.
    uint8_t packet[kQueryMaxBytes];
    const size_t length = BuildQuery(q.type, q.part, packet, sizeof packet);
    EXPECT_EQ(toHex(packet, length), q.hex);
    SavingSink sink;
    ASSERT_TRUE(WritePacket(packet, length, sink));
    ASSERT_EQ(sink.reports.size(), 1u) << "one report, flagged last";
    EXPECT_EQ(sink.reports[0].substr(0, 4), "0101");
  }
  // One byte short of the 8 that this query needs, CRC included.
  uint8_t small[7];
  EXPECT_EQ(BuildQuery(kTypeFirmwareKind, Part::Camera1, small, sizeof small), 0u);
  // An unknown type leaves the length at 0 in BuildQuery, which refuses it whatever the capacity.
  EXPECT_EQ(BuildQuery(0x106, Part::Camera1, small, sizeof small), 0u);
  EXPECT_EQ(PartCode(static_cast<Part>(5)), 0);
  EXPECT_EQ(PartCode(Part::Camera2), 0x4000);
}

// The cases sit around the slice limit. 72 bytes split into 61 + 11 (0x0b), exactly 61 and 122
// must not be followed by an empty report, and 123 spill a single byte into a third one.
TEST(PacketWritingTest, FragmentsInto61ByteSlicesWithZeroPadding) {
  struct Fragmenting {
    size_t textLength;  // packet = text + 11
    std::vector<std::string> heads;
  };
  const Fragmenting cases[] = {
      {61, {"01003d", "01010b"}},   // 72 bytes
      {50, {"01013d"}},             // 61 bytes
      {111, {"01003d", "01013d"}},  // 122 bytes
      {112, {"01003d", "01003d", "010101"}},
  };
  for (const Fragmenting& c : cases) {
    SCOPED_TRACE(c.textLength);
    CMmPkt codec;
    const std::string text(c.textLength, 'a');
    size_t length = 0;
    const uint8_t* packet = codec.BuildCommand(text.data(), text.size(), 2, &length);
    SavingSink sink;
    ASSERT_TRUE(WritePacket(packet, length, sink));
    ASSERT_EQ(sink.reports.size(), c.heads.size());
    std::string joined;
    for (size_t i = 0; i < sink.reports.size(); ++i) {
      const std::string& r = sink.reports[i];
      EXPECT_EQ(r.substr(0, 6), c.heads[i]);
      // Characters 4 and 5 are the third byte, the payload length. Only that many bytes are
      // joined, and what follows up to the slice limit must be zero.
      const size_t used = std::stoul(r.substr(4, 2), nullptr, 16);
      joined += r.substr(6, 2 * used);
      EXPECT_EQ(r.substr(6 + 2 * used), std::string(2 * (61 - used), '0')) << "padding";
    }
    EXPECT_EQ(joined, toHex(packet, length));
  }
}

// The packet has 150 + 11 = 161 bytes and would need three reports. The second write is refused,
// so just the first is saved and the call reports failure. An empty packet fails before the sink
// is asked.
TEST(PacketWritingTest, FailedWriteStopsThePacket) {
  CMmPkt codec;
  const std::string text(150, 'a');
  size_t length = 0;
  const uint8_t* packet = codec.BuildCommand(text.data(), text.size(), 2, &length);
  SavingSink sink;
  sink.failAt = 1;
  EXPECT_FALSE(WritePacket(packet, length, sink));
  EXPECT_EQ(sink.reports.size(), 1u);
  EXPECT_FALSE(WritePacket(packet, 0, sink));
}

// Host-built commands read back through the codec as the sensor's echo would.
TEST(PacketWritingTest, CommandReadsBackThroughTheCodec) {
  // The packet of 130 + 11 = 141 bytes spans three reports, so the reader has to reassemble it
  // before it can notify once. The payload then holds the id 9 at its start and the text from byte
  // 2 up to its NUL.
  CMmPkt builder;
  const std::string text(130, 'q');
  size_t length = 0;
  const uint8_t* packet = builder.BuildCommand(text.data(), text.size(), 9, &length);
  SavingSink sink;
  ASSERT_TRUE(WritePacket(packet, length, sink));
  RecordingNotify notify;
  CMmPkt reader(&notify);
  feedReports(reader, sink.reports);
  ASSERT_EQ(notify.records.size(), 1u);
  EXPECT_EQ(notify.records[0].kind, kMmCmd);
  EXPECT_EQ(notify.records[0].payload[0], 9);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&notify.records[0].payload[2])), text);
}

}  // namespace
}  // namespace qm8_hid_library
