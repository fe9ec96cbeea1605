/*
 * Drives the parser with hand-made byte strings and compares what reaches a recording listener.
 * eventsOf runs a list of reads through a fresh parser and returns the events as text, with a
 * closing drop line when feed fails. Most cases compare those lists, while the progress and reset
 * tests keep their own recorder and parser so that they can look between reads.
 */
#include "remote/protocol/RemoteStreamParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace quillora::remote {
namespace {

// Makes arbitrary data bytes readable in an event line: "ab" becomes 6162.
std::string hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Records what the parser hands on, one line an event; progress lines apart, since where
// a read ends decides them.
class Recorder : public RemoteStreamParser::Listener {
 public:
  void onCommand(const char* text, size_t length) override {
    EXPECT_EQ(text[length], '\0');
    events.push_back("cmd " + std::string(text, length));
  }
  bool onFrameBegin(uint8_t kind, uint32_t size) override {
    // The data is gathered anew for each frame, so the upload event shows just the bytes of its
    // own frame.
    data.clear();
    events.push_back("begin " + std::to_string(kind) + " " + std::to_string(size));
    return refuseFramesFrom == 0 || size < refuseFramesFrom;
  }
  bool onFrameData(const uint8_t* bytes, size_t length) override {
    data.append(reinterpret_cast<const char*>(bytes), length);
    return !refuseData;
  }
  void onUpload(uint8_t kind, uint32_t size) override {
    // Ties the announced size to the bytes that really arrived through onFrameData.
    EXPECT_EQ(data.size(), size);
    events.push_back("upload " + std::to_string(kind) + " " + hex(data));
  }
  void onReceiveProgress(uint8_t kind, int percent) override {
    progress.push_back(std::to_string(kind) + " " + std::to_string(percent));
  }

  std::vector<std::string> events;
  std::vector<std::string> progress;
  std::string data;
  uint32_t refuseFramesFrom = 0;
  bool refuseData = false;
};

// A total of 0 means the true length, data plus 5; any other value is written as given, so a
// header can announce data that does not follow. For kind 0x40 and "ab" the bytes are 40 07 00 00
// 00 61 62.
std::string frame(uint8_t kind, const std::string& data, uint32_t total = 0) {
  if (total == 0) total = static_cast<uint32_t>(data.size() + 5);
  std::string out(1, static_cast<char>(kind));
  for (int i = 0; i < 4; ++i) out += static_cast<char>(total >> (8 * i));
  return out + data;
}

bool feed(RemoteStreamParser& parser, const std::string& bytes) {
  return parser.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Stops at the first refused read, as the owner of a connection would, and adds the fault's text
// so that a drop can be compared like any other event.
std::vector<std::string> eventsOf(const std::vector<std::string>& reads) {
  Recorder recorder;
  RemoteStreamParser parser(recorder);
  for (const std::string& read : reads) {
    if (!feed(parser, read)) {
      recorder.events.push_back(std::string("drop ") + RemoteStreamParser::faultText(parser.fault()));
      break;
    }
  }
  return recorder.events;
}

// How the bytes were cut into reads changes none of the units: each unit cut at every
// point, and merged with the unit after it.
TEST(RemoteStreamParser, EveryCutOfAUnitAndItsNeighbourGivesTheSameUnits) {
  // The strings hold braces, escaped quotes and a backslash, and one frame's data is made of bytes
  // that could open a unit. Counting braces inside strings, or looking for units inside frame
  // data, would change the events.
  const std::vector<std::string> units = {
      "{}",
      R"({"type":"request","cmd":"undo"})",
      R"({"type":"request","cmd":"setPenInfo","data":{"type":"Chalk","colorRGB":"ff0000"}})",
      R"({"s":"} { \" \\","n":{"m":[1,{"k":"}"}]}})",
      frame(0x40, "0123456789"),
      frame(0x80, ""),
      frame(0x80, std::string("{\x80@}\0\x40", 6)),
      " \r\n\t",
      R"({"type":"request","cmd":"redo"})",
  };
  for (size_t u = 0; u < units.size(); ++u) {
    // The last unit wraps round to the first, so each one is also tested with something after it.
    const std::string merged = units[u] + units[(u + 1) % units.size()];
    const std::vector<std::string> whole = eventsOf({merged});
    // Cuts at 0 and at the full size are included, which makes one of the two reads empty; an
    // empty read must change nothing.
    for (size_t cut = 0; cut <= merged.size(); ++cut) {
      SCOPED_TRACE("unit " + std::to_string(u) + " cut at " + std::to_string(cut));
      EXPECT_EQ(eventsOf({merged.substr(0, cut), merged.substr(cut)}), whole);
    }
    std::vector<std::string> bytes;
    for (char c : merged) bytes.emplace_back(1, c);
    EXPECT_EQ(eventsOf(bytes), whole) << "unit " << u << " byte by byte";
  }
}

TEST(RemoteStreamParser, UnitsAreTakenWholeAndInOrder) {
  EXPECT_EQ(eventsOf({"{}"}), (std::vector<std::string>{"cmd {}"}));
  // A frame and a request in one read: both, the frame's tail not taken for data.
  EXPECT_EQ(eventsOf({frame(0x40, "ab") + "{\"x\":1}"}),
            (std::vector<std::string>{"begin 64 2", "upload 64 6162", "cmd {\"x\":1}"}));
  // An upload of total 5 alone is an empty upload, not a short read to ignore.
  EXPECT_EQ(eventsOf({frame(0x80, "")}), (std::vector<std::string>{"begin 128 0", "upload 128 "}));
}

TEST(RemoteStreamParser, ProgressFollowsEachReadThatLeavesAFrameUnfinished) {
  const std::string upload = frame(0x40, "0123456789");
  Recorder whole;
  RemoteStreamParser one(whole);
  ASSERT_TRUE(feed(one, upload));
  EXPECT_TRUE(whole.progress.empty());
  EXPECT_EQ(whole.events.back(), "upload 64 30313233343536373839");

  Recorder split;
  RemoteStreamParser two(split);
  // Eight bytes are the 5 of the header and 3 of the 10 data bytes, hence the 30 percent expected
  // below. The second read completes the frame and adds no progress line.
  ASSERT_TRUE(feed(two, upload.substr(0, 8)));
  EXPECT_TRUE(two.inFrame());
  ASSERT_TRUE(feed(two, upload.substr(8)));
  EXPECT_EQ(split.progress, (std::vector<std::string>{"64 30"}));
  EXPECT_EQ(split.events.back(), "upload 64 30313233343536373839");

  // A read that only completes the header has no data to report yet.
  Recorder header;
  RemoteStreamParser three(header);
  ASSERT_TRUE(feed(three, upload.substr(0, 5)));
  EXPECT_TRUE(header.progress.empty());
}

TEST(RemoteStreamParser, WhatNoAppSendsDropsTheConnection) {
  // The text around the filler takes 8 bytes, 6 before and 2 after, so this request is exactly
  // 4096 long and the next one 4097.
  const std::string longest = "{\"k\":\"" + std::string(4096 - 8, 'x') + "\"}";
  ASSERT_EQ(longest.size(), 4096u);
  const std::string tooLong = "{\"k\":\"" + std::string(4096 - 7, 'x') + "\"}";
  struct Case {
    const char* name;
    std::string bytes;
    std::string last;
  };
  // Only headers are sent for the size limits, so a frame at its cap ends with its begin event and
  // no upload. A total is the data plus 5: the cap plus 5 passes, the cap plus 6 does not. The
  // 0x41 literal is split because a hex escape would otherwise swallow the letters after it.
  const Case cases[] = {
      {"a request of 4096 bytes", longest, "cmd " + longest},
      {"a request of 4097 bytes", tooLong, "drop request too long"},
      {"a unit that begins with 0x41", "\x41" "abcdef", "drop Invalid protocol"},
      {"a request followed by a stray byte", "{}x", "drop Invalid protocol"},
      {"a total of 4", std::string("\x40\x04\0\0\0", 5), "drop frame shorter than its header"},
      {"a document one byte over its cap", frame(0x40, "", (256u << 20) + 6), "drop frame too large"},
      {"a document at its cap", frame(0x40, "", (256u << 20) + 5), "begin 64 268435456"},
      {"a note database one byte over its cap", frame(0x80, "", (1u << 30) + 6), "drop frame too large"},
      {"a note database at its cap", frame(0x80, "", (1u << 30) + 5), "begin 128 1073741824"},
  };
  for (const Case& c : cases) {
    if (c.last.empty()) continue;
    const std::vector<std::string> events = eventsOf({c.bytes});
    ASSERT_FALSE(events.empty()) << c.name;
    EXPECT_EQ(events.back(), c.last) << c.name;
  }
  for (uint32_t total = 0; total < 5; ++total) {
    // Built by hand because frame() takes a total of 0 to mean the true length.
    std::string header = "\x80";
    for (int i = 0; i < 4; ++i) header += static_cast<char>(total >> (8 * i));
    EXPECT_EQ(eventsOf({header}).back(), "drop frame shorter than its header") << total;
  }
}

TEST(RemoteStreamParser, ARefusalDropsAndNothingMoreIsTakenUntilReset) {
  Recorder recorder;
  recorder.refuseData = true;
  RemoteStreamParser parser(recorder);
  EXPECT_FALSE(feed(parser, frame(0x40, "abc")));
  EXPECT_EQ(parser.fault(), RemoteStreamParser::Fault::kRefused);
  // A well-formed request is refused too: the fault lasts until reset, whatever comes next.
  EXPECT_FALSE(feed(parser, "{}"));
  parser.reset();
  EXPECT_TRUE(feed(parser, "{}"));
  EXPECT_EQ(recorder.events.back(), "cmd {}");

  // A connection's end forgets its unfinished frame: the next one starts afresh.
  recorder.refuseData = false;
  // Seven bytes give the header and 2 of 6 data bytes. Without the reset, the braces sent next
  // would be taken as two more bytes of data.
  ASSERT_TRUE(feed(parser, frame(0x40, "abcdef").substr(0, 7)));
  parser.reset();
  ASSERT_TRUE(feed(parser, "{}"));
  EXPECT_EQ(recorder.events.back(), "cmd {}");
}

}  // namespace
}  // namespace quillora::remote
