// The simulated sensor against the real codec, through the real adaptor: what the host
// sends, the sensor reads from the wire description, and its answers decode.
#include "devicelib/sim/SimSensor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "devicelib/hid/CHIDAdaptor.h"
#include "devicelib/sim/SimHidPort.h"
#include "devicelib/wire/CMmPkt.h"
#include "devicelib/wire/PacketBuilder.h"
#include "devicelib/wire/ReportWriter.h"

namespace qm8_hid_library {
namespace {

using namespace std::chrono_literals;

// Polls until done holds; false after a minute, which only a fault reaches (a loaded
// machine runs the TSan build slowly).
template <class Done>
bool Eventually(Done done) {
  // One deadline for the whole wait, on the steady clock, so a change of the system time neither
  // shortens nor extends it.
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!done()) {
    // The time is checked only after done() has failed, so a condition that already holds passes
    // without any wait.
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// One shape for everything the codec reports, so that a test can check the order across kinds.
// Which fields are filled depends on the kind; see OnPacket and OnFirmwareKind below.
struct Answer {
  uint16_t kind;
  // The command's id for text answers, but the part bits for a firmware-kind answer; 0 for the
  // rest.
  uint16_t id;
  bool final;
  std::string name;
  std::string text;
  std::vector<uint8_t> bytes;  // the payload of other kinds
};

// Records what the codec decodes from the reader thread's reports.
class Host : public CMmPkt::IMmPktNotify, public ReportSink {
 public:
  // Registers itself with the adaptor in place of a real owner. The captureless lambdas turn into
  // plain function pointers, so the object travels through the user argument.
  explicit Host(CHIDAdaptor& adaptor) : adaptor_(adaptor) {
    adaptor.SetCallbacks(
        this, [](void*) {},
        [](const uint8_t* data, uint32_t length, void* user) {
          auto* host = static_cast<Host*>(user);
          // The lock is held while the codec runs, and the codec calls OnPacket and OnFirmwareKind
          // from inside OnReport. Those two therefore append to answers_ without locking; taking
          // this non-recursive mutex again there would deadlock.
          std::lock_guard<std::mutex> hold(host->lock_);
          // The data may hold several reports back to back; the codec gets them one at a time, and
          // a tail shorter than 64 bytes is left out.
          for (uint32_t at = 0; at + 64 <= length; at += 64) host->codec_.OnReport(data + at, 64);
        });
  }
  bool SendQuery(uint16_t type, Part part) {
    uint8_t packet[kQueryMaxBytes];
    size_t length = BuildQuery(type, part, packet, sizeof packet);
    // A length of 0 means that no query was built, and nothing is written then.
    return length > 0 && WritePacket(packet, length, *this);
  }
  bool Send(const std::string& text, uint8_t id) {
    size_t length = 0;
    // Commands are built with builder_, apart from the codec_ that the callback feeds under the
    // lock, so sending needs no lock here.
    const uint8_t* packet = builder_.BuildCommand(text.data(), text.size(), id, &length);
    return packet && WritePacket(packet, length, *this);
  }
  // Returns a copy of what has arrived, even when the wait ran out, so callers check the size
  // themselves before they index. A count of 0 takes a snapshot at once.
  std::vector<Answer> Await(size_t count) {
    Eventually([&] {
      // Held for one look only; the callback needs the same lock to add the answers that are
      // waited for.
      std::lock_guard<std::mutex> hold(lock_);
      return answers_.size() >= count;
    });
    std::lock_guard<std::mutex> hold(lock_);
    return answers_;
  }

  // WritePacket hands its finished reports to this method, which passes them to the adaptor and so
  // to the simulated port.
  bool WriteReport(const uint8_t (&report)[kReportBytes]) override { return adaptor_.Write(report, kReportBytes) == 1; }
  // Claims every id, so a test can send any id without announcing it first.
  bool IsAwaited(uint8_t) override { return true; }
  void OnAnswered(uint8_t) override {}
  void OnPacketWord(uint16_t) override {}
  void OnFirmwareKind(uint16_t partBits, uint16_t value) override {
    // 0xFFFF marks an entry that did not come as a packet record; the value is kept as text.
    answers_.push_back(Answer{0xFFFF, partBits, false, "kind", std::to_string(value)});
  }
  void OnPacket(const MmPacket& record, bool) override {
    // strnlen stops after 8 characters, so a name that fills its field without a NUL is still read
    // correctly.
    Answer a{record.kind, 0, false, std::string(record.name, strnlen(record.name, 8)), ""};
    if (record.kind == kMmRsp || record.kind == kMmRse) {
      // Text answers start with the id, low byte first, then the final flag in byte 2 and the text
      // from byte 3.
      a.id = static_cast<uint16_t>(record.payload[0] | record.payload[1] << 8);
      a.final = record.payload[2] == 1;
      a.text = reinterpret_cast<const char*>(record.payload + 3);
    } else if (record.kind == kMmMsg) {
      a.text = reinterpret_cast<const char*>(record.payload);
    } else {
      // The record's size includes its head, so the head is taken off to get the payload length.
      a.bytes.assign(record.payload, record.payload + (record.size - kMmHeadBytes));
    }
    answers_.push_back(a);
  }

 private:
  CHIDAdaptor& adaptor_;
  CMmPkt codec_{this};
  CMmPkt builder_;
  std::mutex lock_;
  std::vector<Answer> answers_;
};

// Puts a simulated device behind the real adaptor. The order of the members matters: they are
// destroyed in reverse, so the log outlives the port and the sensor it holds, as SimSensor
// requires, and the port outlives the adaptor built on it.
class SimSensorTest : public ::testing::Test {
 protected:
  // Parses the script, plugs in one device that plays it and opens it. Callbacks or request checks
  // a test wants from the first moment have to be set before this call. A failed ASSERT leaves
  // only Start, and the test that called it goes on.
  void Start(const char* scriptText) {
    SimScript script;
    std::string error;
    ASSERT_TRUE(ParseSimScript(scriptText, script, error)) << error;
    // The port takes over the sensor, so tests see its work through the log they share.
    port.AddDevice(SimDeviceConfig(), std::make_unique<SimSensor>(script, &log));
    ASSERT_EQ(1, adaptor.Open(0x2200, 0x3100, 1, 0));
  }

  SimWireLog log;
  SimHidPort port;
  CHIDAdaptor adaptor{port};
  Host host{adaptor};
};

TEST_F(SimSensorTest, AnswersACommandWithTheScriptedAnswersAndItsId) {
  Start(
      "on \"calibration_screen_margin=?\" rsc main \"working\"\n"
      "on \"calibration_screen_margin=?\" rsp main \"calibration_screen_margin=5\"\n");
  ASSERT_TRUE(host.Send("calibration_screen_margin=?", 7));
  std::vector<Answer> answers = host.Await(2);
  ASSERT_EQ(2u, answers.size());
  // An RSC reaches the host as the same kind as an RSP; only the final flag tells the interim
  // answer from the closing one.
  EXPECT_EQ(kMmRsp, answers[0].kind);
  EXPECT_FALSE(answers[0].final);
  EXPECT_EQ("working", answers[0].text);
  EXPECT_EQ(7, answers[1].id);
  EXPECT_TRUE(answers[1].final);
  EXPECT_EQ("calibration_screen_margin=5", answers[1].text);

  std::vector<std::string> lines = log.Lines();
  // Five lines are the command's report, its text, the RSC with its report, and the RSP; the
  // report of the RSP would be the sixth.
  ASSERT_GE(lines.size(), 5u);
  // The command's one report: id 1, last fragment, 38 bytes (8 head, 27 text, NUL, CRC).
  EXPECT_EQ(0u, lines[0].rfind("out 01 01 26 07 10 00 00 00 07 1b 00 63 61 6c", 0)) << lines[0];
  EXPECT_EQ("host CMD id=7 \"calibration_screen_margin=?\"", lines[1]);
  EXPECT_EQ("sensor RSC id=7 \"working\"", lines[2]);
  // 0x11 is 17 bytes: 8 of head, 7 of text and 2 of CRC. Unlike the command, the answer carries no
  // NUL after its text. The word is 0x1009, type RSC from part main.
  EXPECT_EQ(0u, lines[3].rfind("in 01 01 11 09 10 00 00 00 07 07 00 77 6f", 0)) << lines[3];
  EXPECT_EQ("sensor RSP id=7 \"calibration_screen_margin=5\"", lines[4]);
}

TEST_F(SimSensorTest, AnUnknownCommandGetsAnEmptyErrorAnswer) {
  Start("");
  // Id 200 is above 127, so it would come back wrong if the byte were treated as signed on the
  // way.
  ASSERT_TRUE(host.Send("nothing=?", 200));
  std::vector<Answer> answers = host.Await(1);
  ASSERT_EQ(1u, answers.size());
  EXPECT_EQ(kMmRse, answers[0].kind);
  EXPECT_EQ(200, answers[0].id);
  EXPECT_EQ("", answers[0].text);
}

TEST_F(SimSensorTest, ALongCommandArrivesInFragments) {
  Start("");
  std::string text(150, 'k');
  ASSERT_TRUE(host.Send(text, 3));
  // The empty script answers with an error once the whole command has been read, so after this
  // wait the three reports and the text are in the log.
  host.Await(1);
  std::vector<std::string> lines = log.Lines();
  ASSERT_GE(lines.size(), 4u);
  // Flag 00 says that more follows, and 3d is 61, a full fragment.
  EXPECT_EQ(0u, lines[0].rfind("out 01 00 3d", 0));
  EXPECT_EQ(0u, lines[1].rfind("out 01 00 3d", 0));
  EXPECT_EQ(0u, lines[2].rfind("out 01 01 27", 0)) << "161 bytes: 61 + 61 + 39";
  EXPECT_EQ("host CMD id=3 \"" + text + "\"", lines[3]);
}

// The two lines are written in the reverse order of their times. The raw report claims to be a
// complete 8-byte message packet, so the codec gets as far as its CRC before dropping it.
TEST_F(SimSensorTest, TimedMessagesAndRawReportsArriveInOrder) {
  Start(
      "at 30 msg main CAL \"CAL_AXIS_COORD:16383,16383\"\n"
      "at 10 raw 01 01 08 06 10 00 00 58 59 5a 00\n");
  std::vector<Answer> answers = host.Await(1);
  ASSERT_EQ(1u, answers.size()) << "the raw report has no valid CRC and is dropped";
  EXPECT_EQ(kMmMsg, answers[0].kind);
  EXPECT_EQ("CAL_AXIS_COORD:16383,16383", answers[0].text);
  EXPECT_EQ(0u, answers[0].name.rfind("CAL", 0));
  std::vector<std::string> lines = log.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(0u, lines[0].rfind("in 01 01 08 06 10", 0)) << "the raw report went first";
}

TEST_F(SimSensorTest, AnswersTheThreeQueriesFromTheScript) {
  Start("firmware_kind 2\nmodel 0x3100\nversion 7 3 4 \"Dec 16 2026\" \"21:59:00\"\n");
  // The three queries go to different parts, so an answer that ignored the part it was asked for
  // would show.
  ASSERT_TRUE(host.SendQuery(kTypeFirmwareKind, Part::Camera2));
  ASSERT_TRUE(host.SendQuery(kTypeShortVersion, Part::MainModule));
  ASSERT_TRUE(host.SendQuery(kTypeVersion, Part::Camera1_1));
  std::vector<Answer> answers = host.Await(3);
  ASSERT_EQ(3u, answers.size());
  EXPECT_EQ("kind", answers[0].name);
  EXPECT_EQ("2", answers[0].text);
  // Camera2 is part 0x4, which stands in bits 12..15 of the packet word.
  EXPECT_EQ(0x4000, answers[0].id) << "the part bits of the answer";

  // The model 0x3100 sits in bytes 6 and 7, low byte first. The six bytes before it, where the
  // full version below has 7, 3 and 4, stay zero here.
  const uint8_t shortVersion[] = {0, 0, 0, 0, 0, 0, 0x00, 0x31};
  EXPECT_EQ(kMmVer, answers[1].kind);
  ASSERT_GE(answers[1].bytes.size(), sizeof shortVersion);
  EXPECT_TRUE(std::equal(shortVersion, shortVersion + 8, answers[1].bytes.begin()));

  EXPECT_EQ(kMmVer, answers[2].kind);
  // The name comes from the part in the answer's word, here camera 1-1.
  EXPECT_EQ("VER1-1", answers[2].name);
  // Three version numbers and the model as 16-bit values, low byte first, then 11 characters of
  // date and 8 of time with nothing between them: 8 + 11 + 8 = 27 bytes.
  const uint8_t version[] = {7,   0,   3,   0,   4,   0,   0x00, 0x31, 'D', 'e', 'c', ' ', '1', '6',
                             ' ', '2', '0', '2', '6', '2', '1',  ':',  '5', '9', ':', '0', '0'};
  // The record may be longer than the part checked here, so only its beginning is compared.
  ASSERT_GE(answers[2].bytes.size(), sizeof version);
  EXPECT_TRUE(std::equal(version, version + sizeof version, answers[2].bytes.begin()));
  EXPECT_EQ("host firmware kind query, part 0x4", log.Lines()[1]);
}

TEST_F(SimSensorTest, SendsScriptedTouchPoints) {
  Start("at 10 tpt 2 16384,16384,100,200,2 8192,24576,50,60,2\n");
  std::vector<Answer> answers = host.Await(1);
  ASSERT_EQ(1u, answers.size());
  EXPECT_EQ(kMmTpt, answers[0].kind);
  // The first 2 is the guessed number of objects from the script, the second the number of points
  // that follow. Then come x, y, width, height and status for both points, 24 bytes in all.
  const uint16_t expected[] = {2, 2, 16384, 16384, 100, 200, 2, 8192, 24576, 50, 60, 2};
  ASSERT_EQ(sizeof expected, answers[0].bytes.size());
  EXPECT_EQ(0, std::memcmp(expected, answers[0].bytes.data(), sizeof expected));
}

// Streams go only while the last instant mode asks for their kind, and stop when it is
// not renewed within its time.
TEST_F(SimSensorTest, StreamsFollowInstantMode) {
  // The mode command has a rule here only to get a normal answer; the sensor acts on
  // "instant_mode=" whether or not the script lists it.
  Start(
      "stream every 10 tpt 1 100,100,10,10,1\n"
      "on \"instant_mode=T,300\" rsp main \"ok\"\n");
  auto touches = [&] {
    size_t n = 0;
    // Await(0) does not wait, so this counts the touch packets that have arrived up to now.
    for (const Answer& a : host.Await(0)) n += a.kind == kMmTpt;
    return n;
  };
  // Ten periods of the stream pass here, enough for a packet to show if streams ran without being
  // asked for.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(0u, touches()) << "no instant mode yet";

  ASSERT_TRUE(host.Send("instant_mode=T,300", 2));
  // Three packets, not one, show that the stream repeats.
  EXPECT_TRUE(Eventually([&] { return touches() >= 3; }));
  std::this_thread::sleep_for(600ms);  // past the 300 ms without a renewal
  // The count is taken after the mode has run out, so any later growth means that the stream still
  // runs.
  const size_t stopped = touches();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(stopped, touches()) << "the stream stopped";

  // M and C are bits 0x01 and 0x02, which gives the 0x003 in the log line below; T would need
  // 0x20. The stream must stay quiet although a mode is active.
  ASSERT_TRUE(host.Send("instant_mode=MC,5000", 3));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(stopped, touches()) << "touch points were not asked for";
  bool logged = false;
  for (const std::string& line : log.Lines()) logged |= line == "sensor instant mode 0x003 for 5000 ms";
  EXPECT_TRUE(logged);
}

TEST_F(SimSensorTest, RefusesReportsAndPacketsThatBreakTheWireRules) {
  Start("");
  // A sensor of its own, called directly, so that reports reach it that the host's writer would
  // not build. It writes to the fixture's log, where the device opened by Start has left no lines.
  SimSensor sensor(SimScript(), &log);
  uint8_t report[64] = {1, 1, 0};  // length 0
  EXPECT_TRUE(sensor.OnOutputReport(report, 64).empty());
  report[2] = 62;  // more than a report holds
  EXPECT_TRUE(sensor.OnOutputReport(report, 64).empty());
  // The report itself is well formed, but its 4 bytes are fewer than the 6 a packet needs at
  // least.
  report[2] = 4;  // a packet too short for a CRC check to pass
  EXPECT_TRUE(sensor.OnOutputReport(report, 64).empty());
  std::vector<std::string> lines = log.Lines();
  // Each of the three calls logs the report and then the reason for its refusal, so the reasons
  // stand at 1, 3 and 5.
  ASSERT_EQ(6u, lines.size());
  EXPECT_EQ("host bad report", lines[1]);
  EXPECT_EQ("host bad report", lines[3]);
  EXPECT_EQ("host bad crc", lines[5]);
}

TEST_F(SimSensorTest, AScriptedUnplugReachesTheOwner) {
  // Static, so the counter still exists while the fixture shuts the adaptor down after the test
  // body; reset below in case the test is repeated in one process.
  static std::atomic<int> removals{0};
  removals = 0;
  // Takes the place of the callbacks Host has set, before Start opens the device, so that the
  // removal cannot come before the counter is in place.
  adaptor.SetCallbacks(
      &removals, [](void* user) { ++*static_cast<std::atomic<int>*>(user); }, [](const uint8_t*, uint32_t, void*) {});
  Start("unplug at 50\n");
  EXPECT_TRUE(Eventually([] { return removals.load() > 0; }));
  // The owner is told once, not again for further reads that fail.
  EXPECT_EQ(1, removals.load());
  uint8_t report[64] = {1, 1, 1, 0};
  EXPECT_EQ(0, adaptor.Write(report, 64));
  EXPECT_EQ(kQm80ErrorNoDevice, adaptor.LastError());
}

// The scripted run's sensor goes away and comes back when the run asks, however long its
// steps took: the host's reader hears of the unplug, and the log says when each happened.
// A handle opened before the unplug stays dead after the replug, as on a real system.
TEST_F(SimSensorTest, AnUnplugAndAReplugOnRequestComeWhenTheRunAsks) {
  static std::atomic<int> removals{0};
  removals = 0;
  std::atomic<bool> unplug{false}, replug{false};
  // The port asks by the name of the event. The two flags are atomic because the adaptor's reader
  // may cause the question while the test thread sets them.
  port.SetRequestCheck([&](const std::string& event) {
    return event == "unplug" ? unplug.load() : event == "replug" && replug.load();
  });
  adaptor.SetCallbacks(
      &removals, [](void* user) { ++*static_cast<std::atomic<int>*>(user); }, [](const uint8_t*, uint32_t, void*) {});
  Start("unplug on request\nreplug on request\n");
  std::vector<std::string> paths;
  ASSERT_TRUE(port.ListInterfaces(paths));
  ASSERT_EQ(1u, paths.size());
  // A second handle beside the adaptor's own, kept open across the unplug and replug to be tried
  // at the end.
  const HidHandle early = port.OpenIo(paths[0], true, false);
  // A valid report whose one-byte packet the sensor will refuse; only the success of the write
  // matters here.
  uint8_t report[64] = {1, 1, 1, 0};
  EXPECT_EQ(1, adaptor.Write(report, 64)) << "plugged in until the run asks";

  unplug = true;
  // Waits for the log line before asking for the replug; otherwise the device could be back before
  // the pending read had noticed that it was gone.
  ASSERT_TRUE(Eventually([&] {
    const std::vector<std::string> lines = log.Lines();
    return std::find(lines.begin(), lines.end(), "sim read refused: unplugged") != lines.end();
  })) << "the host's read did not see the unplug";
  EXPECT_TRUE(Eventually([] { return removals.load() > 0; }));
  ASSERT_TRUE(port.ListInterfaces(paths));
  EXPECT_TRUE(paths.empty()) << "gone until the run asks for the replug";

  replug = true;
  // No wait is needed after setting the flag: listing the interfaces is enough for the port to
  // notice the request.
  ASSERT_TRUE(port.ListInterfaces(paths));
  ASSERT_EQ(1u, paths.size());
  EXPECT_EQ(HidIo::kFailed, port.StartWrite(early, report, 64).status) << "a handle from before the unplug";
  // The adaptor's handle also dates from before the unplug, so it has to be closed and opened anew
  // to reach the device.
  adaptor.Close();
  ASSERT_EQ(1, adaptor.Open(0x2200, 0x3100, 1, 0));
  EXPECT_EQ(1, adaptor.Write(report, 64)) << "opened again after the replug";
  port.Close(early);

  // Keeps only the notes about the device itself. Comparing the whole list proves the order and
  // also that none of them was logged twice.
  std::vector<std::string> notes;
  for (const std::string& line : log.Lines()) {
    if (line.rfind("sim ", 0) == 0) notes.push_back(line);
  }
  EXPECT_EQ((std::vector<std::string>{"sim unplugged", "sim read refused: unplugged", "sim plugged in again"}), notes);
}

// Records what the codec makes of reports handed to it directly.
class Decoded : public CMmPkt::IMmPktNotify {
 public:
  // No id is awaited, since these tests look at data packets and not at answers. All calls come on
  // the test's own thread, so the records need no lock.
  bool IsAwaited(uint8_t) override { return false; }
  void OnAnswered(uint8_t) override {}
  void OnPacketWord(uint16_t) override {}
  void OnPacket(const MmPacket& record, bool) override { records.push_back(record); }
  void OnFirmwareKind(uint16_t, uint16_t) override {}
  std::vector<MmPacket> records;
};

TEST(SimSensorPackets, LineChunksPictureRowsAndGesturesDecode) {
  SimScript script;
  std::string error;
  // Three entries with the same time must leave in the order of the script, as the indices below
  // rely on it.
  ASSERT_TRUE(ParseSimScript("at 10 ird cam2-1 300 100 70\n"
                             "at 10 prv cam1 5 -2 3 200\n"
                             "at 10 gst 4 0x83 7 100 200 30 40 2.5 \"hi\"\n",
                             script, error))
      << error;
  SimSensor sensor(script, nullptr);
  Decoded host;
  CMmPkt codec(&host);
  // Due includes entries whose time equals the one given, so a single call at 10 returns all three
  // packets.
  for (const SimReport& r : sensor.Due(10)) codec.OnReport(r.data(), r.size());
  // The line chunk gives the line record, then its object range and detection records.
  ASSERT_EQ(host.records.size(), 5u);
  // One ird entry takes up records 0 to 2, so the picture row is record 3 and the gesture record
  // 4.
  const MmPacket& line = host.records[0];
  EXPECT_EQ(line.kind, kMmIrd);
  EXPECT_STREQ(line.name, "IRD2-1");
  EXPECT_EQ(line.payload[0] | line.payload[1] << 8, 300);
  EXPECT_EQ(line.payload[2] | line.payload[3] << 8, 100);
  EXPECT_EQ(line.payload[4] | line.payload[5] << 8, 70);
  // The simulated pixels count up from the offset: the first of the 70 is 100, the last 100 + 69 =
  // 169.
  EXPECT_EQ(line.payload[6], 100);
  EXPECT_EQ(line.payload[6 + 69], 169);
  const MmPacket& row = host.records[3];
  EXPECT_EQ(row.kind, kMmPrv);
  EXPECT_STREQ(row.name, "PRV1");
  EXPECT_EQ(row.payload[0] | row.payload[1] << 8, 5);
  // Rows are numbered around the middle of the picture, so the value must be read back as signed.
  EXPECT_EQ(static_cast<int16_t>(row.payload[2] | row.payload[3] << 8), -2);
  // Pixels start at byte 6; this is the last of the row's three.
  EXPECT_EQ(row.payload[6 + 2], 200);
  const MmPacket& gesture = host.records[4];
  EXPECT_EQ(gesture.kind, kMmGst);
  EXPECT_EQ(gesture.payload[0], 4);
  EXPECT_EQ(gesture.payload[1], 0x83);
  float zoom;
  // Zoom follows two bytes and five 16-bit values, 2 + 10 = 12. It is copied out because the
  // payload need not be aligned for a float.
  std::memcpy(&zoom, gesture.payload + 12, 4);
  EXPECT_EQ(zoom, 2.5f);
  EXPECT_STREQ(reinterpret_cast<const char*>(gesture.payload + 16), "hi");
}

TEST(SimSensorPackets, AStreamCatchesUpAndStampsItsTicks) {
  SimScript script;
  std::string error;
  ASSERT_TRUE(ParseSimScript("stamp_ticks\nstream every 1 tpt 1 5,5,5,5,2\n", script, error)) << error;
  SimSensor sensor(script, nullptr);
  // A fixed clock makes the stamp predictable; any other tick would mean that the packet was not
  // stamped on leaving.
  sensor.SetStampClock([]() -> uint16_t { return 0x1234; });
  // The 1 ms stream pulls the nap down from its default of 10.
  EXPECT_EQ(sensor.NapMs(), 1u);
  const std::string mode = "instant_mode=T,1000";
  uint8_t packet[512];
  size_t length = 0;
  CMmPkt builder;
  const uint8_t* built = builder.BuildCommand(mode.data(), mode.size(), 2, &length);
  ASSERT_NE(built, nullptr);
  std::memcpy(packet, built, length);
  // The packet is 8 + 19 + 1 + 2 = 30 bytes, so one report with the last-fragment flag carries it
  // whole.
  uint8_t report[64] = {1, 1, static_cast<uint8_t>(length)};
  std::memcpy(report + 3, packet, length);
  // Time 0 starts both the mode and the stream's schedule. The returned error answer, as the
  // script has no rule for the command, is ignored.
  sensor.OnOutputReport(report, sizeof report, 0);
  Decoded host;
  CMmPkt codec(&host);
  // A look 5 ms late sends the packets of every period that passed.
  for (const SimReport& r : sensor.Due(4)) codec.OnReport(r.data(), r.size());
  // Packets were due at 0, 1, 2, 3 and 4 ms, the starting moment included.
  ASSERT_EQ(host.records.size(), 5u);
  for (const MmPacket& record : host.records) {
    EXPECT_EQ(record.kind, kMmTpt);
    EXPECT_EQ(record.tick, 0x1234);
  }
}

}  // namespace
}  // namespace qm8_hid_library
