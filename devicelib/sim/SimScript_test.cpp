/*
 * Runs short scripts through ParseSimScript and checks the SimScript that comes out, or the error
 * text when a line is refused. The parser returns its result in a struct and a string, so no
 * device or thread takes part. Packets built while parsing are compared with the Sim...Head
 * builders or by their first bytes, which ties the script syntax to the wire layout. Two tests
 * look at neighbours of the parser instead: SimWireLog, which must append to its file, and SimCrc,
 * against a published check value.
 */
#include "devicelib/sim/SimScript.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "devicelib/sim/SimWireLog.h"

namespace qm8_hid_library {
namespace {

// Rules of many kinds in one text, with a comment line and a blank line between them that must
// yield nothing. The timed lines stand out of order, so the checks below go by the sorted position
// and not by the place in the text.
TEST(SimScript, ReadsEveryRule) {
  const char* text =
      "# answers\n"
      "on \"calibration_screen_margin=?\" rsp main \"calibration_screen_margin=5\"\n"
      "on \"cam2/sub/mode=sideview\" rsc cam2-1 \"busy\"\n"
      "on \"cam2/sub/mode=sideview\" rse cam2-1 \"no cam\"\n"
      "\n"
      "at 300 raw 01 81 0c\n"
      "at 200 msg main CAL \"CAL_AXIS_COORD:16383,16383\"\n"
      "raw 01 01 02 aa bb\n"
      "unplug at 500\n"
      "replug after 700\n"
      "stall writes\n"
      "fail reads 31\n"
      "fail writes 1167\n"
      "feature10 0\n"
      "firmware_kind 2\n"
      "model 0x3100\n"
      "version 7 3 4 \"Dec 16 2026\" \"21:59:00\"\n"
      "at 400 tpt 2 16384,16384,100,200,2 8192,24576,50,60,2\n"
      "stream every 20 tpt 1 100,100,10,10,1\n"
      "stream every 50 msg main ST \"tick\"\n";
  SimScript script;
  std::string error;
  ASSERT_TRUE(ParseSimScript(text, script, error)) << error;
  // Three "on" lines give two rules, because the two lines for the same command are merged into
  // one.
  ASSERT_EQ(2u, script.rules.size());
  EXPECT_EQ("calibration_screen_margin=?", script.rules[0].command);
  ASSERT_EQ(1u, script.rules[0].answers.size());
  EXPECT_EQ(kSimRsp, script.rules[0].answers[0].type);
  EXPECT_EQ(0x1, script.rules[0].answers[0].partCode);
  ASSERT_EQ(2u, script.rules[1].answers.size()) << "answers to one command accumulate in order";
  EXPECT_EQ(kSimRsc, script.rules[1].answers[0].type);
  EXPECT_EQ(kSimRse, script.rules[1].answers[1].type);
  EXPECT_EQ(0xC, script.rules[1].answers[1].partCode);
  EXPECT_EQ("no cam", script.rules[1].answers[1].text);

  ASSERT_EQ(4u, script.timed.size());
  // A raw line without "at" gets time 0, so it comes before the lines at 200, 300 and 400 although
  // two of them are written above it.
  EXPECT_EQ(0u, script.timed[0].atMs);
  EXPECT_EQ((std::vector<uint8_t>{1, 1, 2, 0xAA, 0xBB}), script.timed[0].report);
  EXPECT_EQ(200u, script.timed[1].atMs) << "sorted by time";
  // The packet word is 0x1006, low byte first: part 0x1 (main) in bits 12..15 and type 0x006 below
  // them.
  EXPECT_EQ(0x06, script.timed[1].packet[0]);
  EXPECT_EQ(0x10, script.timed[1].packet[1]);
  EXPECT_EQ(300u, script.timed[2].atMs);
  EXPECT_EQ(500, script.unplugAtMs);
  EXPECT_EQ(700, script.replugAfterMs);
  EXPECT_FALSE(script.unplugOnRequest);
  EXPECT_FALSE(script.replugOnRequest);
  EXPECT_TRUE(script.stallWrites);
  EXPECT_EQ(31u, script.failReads);
  EXPECT_EQ(1167u, script.failWrites);
  EXPECT_EQ(0, script.feature10);
  EXPECT_EQ(2, script.firmwareKind);
  EXPECT_EQ(0x3100, script.model);
  EXPECT_EQ(7, script.nvVersion);
  EXPECT_EQ(3, script.minor);
  EXPECT_EQ(4, script.major);
  EXPECT_EQ("Dec 16 2026", script.date);
  EXPECT_EQ("21:59:00", script.time);
  // A point is five 16-bit values, so two points take 20 bytes.
  EXPECT_EQ(8u + 20u + 2u, script.timed[3].packet.size()) << "head, two points, CRC";
  ASSERT_EQ(2u, script.streams.size());
  EXPECT_EQ(20u, script.streams[0].everyMs);
  // The parser derives the mask bit from the packet's kind: a tpt stream waits for letter T
  // (0x20), a msg stream for M (0x01).
  EXPECT_EQ(0x20u, script.streams[0].maskBit);
  EXPECT_EQ(0x00, script.streams[0].packet[0]);
  EXPECT_EQ(0x13, script.streams[0].packet[1]);
  EXPECT_EQ(0x01u, script.streams[1].maskBit);
}

// An "on" line may carry long data packets instead of a text answer. One prv line becomes one
// timed entry per picture row, while an ird or itd line becomes a single entry.
TEST(SimScript, CommandsMayAskForPicturesAndDetectionLines) {
  SimScript script;
  std::string error;
  ASSERT_TRUE(
      ParseSimScript("on \"cam2/mode=sideview\" prv cam2 4 3 9\n"
                     "on \"cam1/mode=detection\" ird cam1 3 0 3\n"
                     "on \"cam1/mode=detection\" itd cam1 2 0 2\n",
                     script, error))
      << error;
  ASSERT_EQ(script.rules.size(), 2u);
  // Every row of the picture, top to bottom: positions 1, 0, -1, -2 for a height of 4.
  const SimRule& picture = script.rules[0];
  // Data lines add no text answer of their own, so a command with only such lines is answered by
  // its data alone.
  EXPECT_TRUE(picture.answers.empty());
  ASSERT_EQ(picture.data.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // The script gives height before width (4 3), the head builder takes width before height (3,
    // 4).
    EXPECT_EQ(picture.data[i].packet, SimPictureRowHead(0x4, 3, 4, static_cast<int16_t>(1 - static_cast<int>(i))));
    EXPECT_EQ(picture.data[i].data, std::vector<uint8_t>(3, 9));
  }
  const SimRule& lines = script.rules[1];
  ASSERT_EQ(lines.data.size(), 2u);
  EXPECT_EQ(lines.data[0].packet, SimLineHead(0x2, 3, 3, 0));
  EXPECT_EQ(lines.data[1].packet, SimLineHead(0x2, 2, 2, 0, true));
  // 0x2802 is part 0x2 (cam1) over type 0x802.
  EXPECT_EQ(lines.data[1].packet[0] | lines.data[1].packet[1] << 8, 0x2802) << "ITD";
  // The data bytes count up from the line's offset: offset 0 and length 2 give 0, 1.
  EXPECT_EQ(lines.data[1].data, (std::vector<uint8_t>{0, 1}));
}

TEST(SimScript, QuotesMayHoldQuotesAndBackslashes) {
  SimScript script;
  std::string error;
  // Without the C++ escapes the command reads "a=\"x\\y\"" in the script, and the parser takes one
  // more level off, leaving a="x\y". The text also has no newline at its end, which must not
  // matter.
  ASSERT_TRUE(ParseSimScript("on \"a=\\\"x\\\\y\\\"\" rsp main \"ok\"", script, error)) << error;
  EXPECT_EQ("a=\"x\\y\"", script.rules[0].command);
}

TEST(SimScript, RefusesAGarbageLineWithItsNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"stall writes\nhello world\n", "line 2: unknown rule \"hello\""},
      {"on \"x\" rsp main\n", "line 1: expected: on \"command\" rsp|rsc|rse part \"answer\""},
      {"on \"x\" rsq main \"y\"\n", "line 1: expected: on \"command\" rsp|rsc|rse part \"answer\""},
      {"on \"x\" rsp cam3 \"y\"\n", "line 1: expected: on \"command\" rsp|rsc|rse part \"answer\""},
      {"on \"unterminated rsp main \"y\n", "line 1: expected: on \"command\" rsp|rsc|rse part \"answer\""},
      {"\n\nraw 01 zz\n", "line 3: a raw report is hex bytes"},
      {"raw 0101\n", "line 1: a raw report is hex bytes"},
      {"at soon msg main CAL \"x\"\n", "line 1: expected: at ms msg|tpt|raw ..."},
      {"at 5 msg main TOOLONG \"x\"\n", "line 1: expected: at ms msg part TAG \"text\""},
      {"unplug 500\n", "line 1: expected: unplug at ms, or unplug on request"},
      {"unplug on demand\n", "line 1: expected: unplug at ms, or unplug on request"},
      {"replug at 5\n", "line 1: expected: replug after ms, or replug on request"},
      {"replug on request now\n", "line 1: expected: replug after ms, or replug on request"},
      {"fail writes 0\n", "line 1: expected: fail writes|reads error"},
      {"feature10 256\n", "line 1: expected: feature10 byte"},
      {"stall writes now\n", "line 1: expected: stall writes"},
      {"\"quoted\"\n", "line 1: a rule starts with a keyword"},
      {"at 5 tpt 2 1,2,3,4\n", "line 1: expected: at ms tpt guess x,y,width,height,status ..."},
      {"at 5 tpt 2 1,2,3,4,70000\n", "line 1: expected: at ms tpt guess x,y,width,height,status ..."},
      {"at 5 dvc 1\n", "line 1: expected msg, tpt, gst, ird, itd, prv or raw after the time"},
      {"at 5 ird cam1 100 0\n", "line 1: expected: at ms ird part line offset length"},
      {"at 5 ird cam3 100 0 10\n", "line 1: expected: at ms ird part line offset length"},
      {"at 5 itd cam1 100 0\n", "line 1: expected: at ms itd part line offset length"},
      {"on \"x\" prv cam1 0 4 10\n", "line 1: expected: on \"command\" prv part height width grey"},
      {"on \"x\" itd cam1 100 0\n", "line 1: expected: on \"command\" ird|itd part line offset length"},
      {"at 5 prv cam1 5 x 4 10\n", "line 1: expected: at ms prv part height row width grey"},
      {"at 5 prv cam1 5 0 4 256\n", "line 1: expected: at ms prv part height row width grey"},
      {"at 5 gst 1 0x81 0 1 1 1 1 1.5\n", "line 1: expected: at ms gst group type mask x y width height zoom \"message\""},
      {"monitor 0,0,0,1080\n", "line 1: expected: monitor left,top,right,bottom [primary]"},
      {"monitor 0,0,10,10 main\n", "line 1: expected: monitor left,top,right,bottom [primary]"},
      {"stamp_ticks now\n", "line 1: expected: stamp_ticks"},
      {"version 1 2 3 \"Dec 16 2026 x\" \"00:00:00\"\n", "line 1: expected: version nv minor major \"date\" \"time\""},
      {"model 65536\n", "line 1: expected: model number"},
      {"stream every 0 tpt 1 1,1,1,1,1\n", "line 1: expected: stream every ms tpt|msg ..."},
      {"stream every 10 raw 01\n", "line 1: expected: stream every ms tpt|msg ..."},
      {"stream every 10 msg main CAL\n", "line 1: expected: at ms msg part TAG \"text\""},
  };
  for (const auto& c : cases) {
    SimScript script;
    // The first case has a good "stall writes" line ahead of the bad one; if the parser wrote into
    // the caller's script as it went, this flag would turn true.
    script.stallWrites = false;
    std::string error;
    EXPECT_FALSE(ParseSimScript(c.text, script, error)) << c.text;
    EXPECT_EQ(c.error, error) << c.text;
    EXPECT_FALSE(script.stallWrites) << "nothing half-read is kept";
  }
  // One byte more than the 64 a report holds; every byte is well formed, so only the count can be
  // refused.
  std::string raw65 = "raw";
  for (int i = 0; i < 65; ++i) raw65 += " 00";
  SimScript script;
  std::string error;
  EXPECT_FALSE(ParseSimScript(raw65, script, error));
  EXPECT_EQ("line 1: a raw report has 1 to 64 bytes", error);
}

TEST(SimWireLog, AppendsEveryLineToItsFile) {
  const std::string file = ::testing::TempDir() + "simwirelog.txt";
  // The log appends, so a file left by an earlier run would add its lines to the text compared
  // below.
  std::remove(file.c_str());
  {
    // The inner scope ends the first log before the second opens the same file; its line must
    // survive that.
    SimWireLog first(file);
    const uint8_t report[] = {0x01, 0x01, 0xff};
    first.Report("out", report, sizeof report);
  }
  SimWireLog second(file);
  second.Line("host CMD id=2 \"a\"");
  // The file is read while the second log is still open, so a line has to reach the file when it
  // is written, not when the log is destroyed.
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ("out 01 01 ff\nhost CMD id=2 \"a\"\n", text);
  // Lines() holds what this object logged, not what was already in the file.
  EXPECT_EQ(1u, second.Lines().size());
  std::remove(file.c_str());
}

TEST(SimScript, ReadsMonitorsAndTheStampSwitch) {
  SimScript script;
  std::string error;
  ASSERT_TRUE(ParseSimScript("monitor 0,0,1920,1080 primary\nmonitor -1280,0,0,1024\nstamp_ticks\n", script, error))
      << error;
  ASSERT_EQ(script.monitors.size(), 2u);
  EXPECT_TRUE(script.monitors[0].primary);
  // A monitor to the left of the primary one has negative coordinates, so the parser must accept a
  // sign here.
  EXPECT_EQ(script.monitors[1].left, -1280);
  EXPECT_FALSE(script.monitors[1].primary);
  EXPECT_TRUE(script.stampTicks);
}

TEST(SimScript, CrcIsX25) {
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // 0x906E is the standard check value of CRC-16/X-25 for the digits 1 to 9.
  EXPECT_EQ(0x906E, SimCrc(check, sizeof check));
}

}  // namespace
}  // namespace qm8_hid_library
