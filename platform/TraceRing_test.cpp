// The trace ring on an in-memory block of exactly the shared size (so that ASan sees
// any access outside it), with a clock the tests set.
#include "platform/TraceRing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/CMemFile.h"
#include "platform/TraceRing_testdata.h"
#include "os/AutoResetEvent.h"
#include "os/Utf16.h"

namespace quillora {
namespace {

// Writes entries through a ring and checks them in two ways: as raw header and entry bytes in the
// block, and as the text of a dump that is decoded from UTF-16LE and split into lines and fields.
// The fixture gives each test a fresh block, an in-process lock and a ring over both. The clock is
// this global, so it keeps its value between tests until the fixture sets it again. Tests of
// damaged data write straight into the block, after it has been initialised, and then use the ring
// as usual.
uint32_t gTick = 0;
uint32_t testTick() { return gTick; }

// Printed as "2024-03-05 07:08:09" in both stamps. entryLines() and the exact-dump test spell that
// text out, so a change here must be made there too.
const os::LocalTime kTime{2024, 3, 5, 7, 8, 9};

// The event starts signalled, meaning the lock is free: a successful wait consumes the signal and
// release() sets it again. With refuse set, acquire() fails at once without touching the event, so
// the lock is still free when refuse is cleared.
class InProcessLock : public TraceLock {
 public:
  bool acquire(uint32_t timeoutMs) override { return !refuse && event_.wait(timeoutMs); }
  void release() override { event_.set(); }
  bool refuse = false;

 private:
  os::AutoResetEvent event_{true};
};

// Matches a left-aligned printf width: shorter text is filled with spaces, longer text is kept
// whole and never cut.
std::string pad(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The prefix must carry the time, a tab and the delta. Without a delta it still ends in its tab,
// so the line then has two tabs in a row and the later columns keep their places.
std::string expectedLine(const std::string& prefix, int level, const std::string& category, const std::string& text,
                         const std::string& name, unsigned line) {
  return prefix + "\t" + pad(std::to_string(level), 5) + "\t" + pad(category, 25) + "\t" + pad(text, 100) + "\t" +
         name + "\t(" + std::to_string(line) + ")\r\n";
}

// The fields of one dump line: time, delta ("+n" or empty), level, category, text,
// file name, "(line)"; padding removed.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  // Drops the closing CR LF, which would otherwise stay attached to the last field.
  std::stringstream stream(line.substr(0, line.size() - 2));
  std::string field;
  while (std::getline(stream, field, '\t')) {
    // For a field that is empty or all spaces the search gives npos, and npos + 1 wraps to 0, so
    // the whole field is erased. It is still pushed, which keeps the field indexes fixed.
    field.erase(field.find_last_not_of(' ') + 1);
    out.push_back(field);
  }
  return out;
}

class TraceRingTest : public ::testing::Test {
 protected:
  TraceRingTest() {
    TraceRing::initialise(block.data());
    // Must not be 0: in a ring that has not wrapped, the dump takes an entry with tick 0 for one
    // never written and leaves it out.
    gTick = 1000;
  }

  int32_t header(uint32_t at) const {
    int32_t value;
    std::memcpy(&value, block.data() + at, sizeof value);
    return value;
  }
  void setHeader(uint32_t at, int32_t value) { std::memcpy(block.data() + at, &value, sizeof value); }
  unsigned char* entry(uint32_t index) { return block.data() + TraceRing::kHeaderSize + index * TraceRing::kEntrySize; }

  TraceRing::WriteResult write(const char* text, const char* file = "src/a.cpp", int line = 1) {
    return ring.write(file, line, 1, "QX", text);
  }

  // The dump decoded from UTF-16LE; fails the test on an odd byte count.
  std::string dumpText(const wchar_t* heading = nullptr) {
    CMemFile file;
    TraceRing::writeDump(&ring, heading, file, kTime);
    EXPECT_EQ(file.GetLength() % 2, 0u);
    os::Utf16String text;
    // The bound i + 1 keeps the loop inside the data even when the length is odd, since the EXPECT
    // above does not stop the test.
    for (uint64_t i = 0; i + 1 < file.GetLength(); i += 2) {
      text += static_cast<os::Utf16Char>(file.GetData()[i] | file.GetData()[i + 1] << 8);
    }
    return os::utf16ToUtf8(text);
  }
  // The entry lines of the dump, between the blank line and the END line.
  std::vector<std::string> entryLines() {
    const std::string text = dumpText();
    std::vector<std::string> lines;
    size_t at = text.find("WRITE \r\n\r\n");
    if (at == std::string::npos) return lines;
    // 10 is the length of the marker just found: "WRITE", a space and two CR LF pairs. An empty
    // ring leaves at equal to end, so no line is returned.
    at += 10;
    const size_t end = text.rfind("2024-03-05 07:08:09 END \r\n");
    while (at < end) {
      const size_t stop = text.find("\r\n", at) + 2;
      lines.push_back(text.substr(at, stop - at));
      at = stop;
    }
    return lines;
  }

  // Declared before the ring, which keeps a pointer to these bytes and a reference to the lock.
  // The vector may be refilled in place but must not be resized. Its zeroed contents also make all
  // entries count as unwritten, as initialise() clears the header alone.
  std::vector<unsigned char> block = std::vector<unsigned char>(TraceRing::kBlockSize);
  InProcessLock lock;
  TraceRing ring{block.data(), block.size(), lock, 50, testTick};
};

TEST_F(TraceRingTest, FreshBlockHasTheHeaderOfAnEmptyRing) {
  std::vector<unsigned char> expected(TraceRing::kHeaderSize, 0);
  for (const auto& field : testdata::kEmptyRingHeader) std::memcpy(expected.data() + field.at, &field.value, 4);
  EXPECT_EQ(std::vector<unsigned char>(block.begin(), block.begin() + TraceRing::kHeaderSize), expected);
  EXPECT_TRUE(TraceRing::enabled(block.data(), block.size()));
  setHeader(TraceRing::kDisabledAt, 1);
  EXPECT_FALSE(TraceRing::enabled(block.data(), block.size()));
  EXPECT_FALSE(TraceRing::enabled(block.data(), TraceRing::kHeaderSize - 1));
}

TEST_F(TraceRingTest, DumpHasExactLinesInUtf16WithoutByteOrderMark) {
  // 61234 ms prints as 001:01.234. The first entry's delta is counted from 0, so it is also 61234,
  // above the limit of 10000, and is not printed.
  gTick = 61234;
  ASSERT_EQ(ring.write("src/a.cpp", 12, 1, "QX", "hello"), TraceRing::WriteResult::kWritten);
  gTick += 10000;  // a delta of 10000 is still printed
  ring.write("src/b.cpp", 40000, 2, "QX:Bitmap", "second");
  gTick += 10001;  // one of 10001 is not
  ring.write("src/a.cpp", 7, 6, "Cat", "third");

  CMemFile file;
  TraceRing::writeDump(&ring, L"Unhandled exception", file, kTime);
  // Only five entries written: times count from tick 0, i.e. they are the raw ticks.
  const std::string expected =
      "Unhandled exception\r\n"
      "2024-03-05 07:08:09 WRITE \r\n"
      "\r\n" +
      expectedLine("001:01.234\t", 1, "QX", "hello", "src/a.cpp", 12) +
      expectedLine("001:11.234\t+10000", 2, "QX:Bitmap", "second", "src/b.cpp", 40000) +
      expectedLine("001:21.235\t", 6, "Cat", "third", "src/a.cpp", 7) + "2024-03-05 07:08:09 END \r\n";
  // The expected text is ASCII, so each character is its own low byte followed by 0. Comparing the
  // whole file also shows that nothing precedes the heading or follows the END line.
  std::vector<unsigned char> bytes;
  for (char c : expected) {
    bytes.push_back(static_cast<unsigned char>(c));
    bytes.push_back(0);
  }
  EXPECT_EQ(std::vector<unsigned char>(file.GetData(), file.GetData() + file.GetLength()), bytes);
}

TEST_F(TraceRingTest, KeepsTheLatest256OfThreeHundredAndDumpsThemOldestFirst) {
  for (int i = 0; i < 300; ++i) {
    gTick = 1000 + 20 * i;
    ASSERT_EQ(write(("entry " + std::to_string(i)).c_str()), TraceRing::WriteResult::kWritten);
  }
  // Write 256 brings next back to 0, where it meets oldest; from then on each write pushes oldest
  // one past next and counts an overrun. After 300 writes next is 300 - 256 = 44, oldest is 45 and
  // overruns are 300 - 255 = 45.
  EXPECT_EQ(header(TraceRing::kNextAt), 44);
  EXPECT_EQ(header(TraceRing::kOldestAt), 45);
  EXPECT_EQ(header(TraceRing::kOverrunsAt), 45);
  const std::vector<std::string> lines = entryLines();
  ASSERT_EQ(lines.size(), 256u);
  // The dump starts at next, not at oldest, so slot 44 comes first and still holds entry 44. Its
  // tick, 1880, becomes time zero; entry 299 has tick 6980 and prints as 5100 ms.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(fields(lines[i])[4], "entry " + std::to_string(44 + i));
  EXPECT_EQ(fields(lines[0])[0], "000:00.000");
  EXPECT_EQ(fields(lines[0])[1], "+0");
  EXPECT_EQ(fields(lines[255])[0], "000:05.100");
  EXPECT_EQ(fields(lines[255])[1], "+20");
}

TEST_F(TraceRingTest, TextsAreCutToTheirFields) {
  const std::string category40(40, 'c');
  const std::string text500(500, 't');
  std::string path300(300, 'p');
  path300 += "end.cpp";
  // The path has 307 characters, so its last 255 are 248 times 'p' and "end.cpp". Line numbers are
  // stored in 16 bits and printed unsigned, which turns -1 into 65535.
  const struct {
    const char* what;
    std::string category, text, file;
    int line;
    std::string keptCategory, keptText, keptName, printedLine;
  } kCases[] = {
      {"long category", category40, "x", "a.cpp", 5, std::string(31, 'c'), "x", "a.cpp", "(5)"},
      {"long text", "QX", text500, "a.cpp", 5, "QX", std::string(319, 't'), "a.cpp", "(5)"},
      {"long path keeps its end", "QX", "x", path300, 5, "QX", "x", path300.substr(path300.size() - 255), "(5)"},
      {"line above 32767", "QX", "x", "a.cpp", 40000, "QX", "x", "a.cpp", "(40000)"},
      {"negative line", "QX", "x", "a.cpp", -1, "QX", "x", "a.cpp", "(65535)"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ring.write(c.file.c_str(), c.line, 1, c.category.c_str(), c.text.c_str());
  }
  const std::vector<std::string> lines = entryLines();
  ASSERT_EQ(lines.size(), std::size(kCases));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(kCases[i].what);
    const std::vector<std::string> f = fields(lines[i]);
    EXPECT_EQ(f[3], kCases[i].keptCategory);
    EXPECT_EQ(f[4], kCases[i].keptText);
    EXPECT_EQ(f[5], kCases[i].keptName);
    EXPECT_EQ(f[6], kCases[i].printedLine);
  }
}

TEST_F(TraceRingTest, FileTableIsKeyedByTheNameText) {
  char first[] = "src/view/View.cpp";
  const std::string sameTextElsewhere = first;
  char reused[32] = "src/one.cpp";
  write("1", first);
  write("2", sameTextElsewhere.c_str());
  write("3", reused);
  std::strcpy(reused, "src/two.cpp");  // another name at the same address
  write("4", reused);
  // The count alone does not settle what the key is: keying by address would also give three slots
  // here. The name on the fourth line does, as it would then still be "src/one.cpp".
  EXPECT_EQ(header(TraceRing::kFileCountAt), 3);
  const std::vector<std::string> lines = entryLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(fields(lines[0])[5], "src/view/View.cpp");
  EXPECT_EQ(fields(lines[1])[5], "src/view/View.cpp");
  EXPECT_EQ(fields(lines[2])[5], "src/one.cpp");
  EXPECT_EQ(fields(lines[3])[5], "src/two.cpp");
}

TEST_F(TraceRingTest, FullFileTableGivesNewNamesNoSlotButKeepsKnownOnes) {
  for (int i = 0; i < 256; ++i) write("fill", ("file" + std::to_string(i) + ".cpp").c_str());
  EXPECT_EQ(header(TraceRing::kFileCountAt), 256);
  write("new", "extra.cpp");
  write("known", "file7.cpp");
  int16_t slot;
  std::memcpy(&slot, entry(256 % 256) + TraceRing::kFileSlotAt, 2);
  EXPECT_EQ(slot, -1);
  const std::vector<std::string> lines = entryLines();
  ASSERT_EQ(lines.size(), 256u);
  EXPECT_EQ(fields(lines[254])[5], "");
  EXPECT_EQ(fields(lines[255])[5], "file7.cpp");
  EXPECT_EQ(header(TraceRing::kFileCountAt), 256);
}

TEST_F(TraceRingTest, LockTimeOutWritesNothing) {
  lock.refuse = true;
  EXPECT_EQ(write("lost"), TraceRing::WriteResult::kLockTimedOut);
  lock.refuse = false;
  EXPECT_EQ(header(TraceRing::kNextAt), 0);
  EXPECT_TRUE(entryLines().empty());
}

// Another process may write anything into the header: a writer and the dump must stay
// inside the block whatever they read, and use a ring that still makes sense.
TEST_F(TraceRingTest, HeaderWrittenByAnotherProcessNeverLeadsOutsideTheBlock) {
  // Each case damages one field of a good header. A capacity of 257 needs 257 * 364 = 93548 bytes,
  // more than the 93184 before the file table; 93188 leaves a remainder of 4 when divided by 8.
  // File count and next are clamped or reset instead of refused, and oldest is only compared,
  // never used as an index.
  const struct {
    const char* what;
    uint32_t at;
    int32_t value;
    bool usable;
  } kCases[] = {
      {"capacity 0", TraceRing::kCapacityAt, 0, false},
      {"negative capacity", TraceRing::kCapacityAt, -1, false},
      {"capacity past the block", TraceRing::kCapacityAt, 100000, false},
      {"ring running into the file table", TraceRing::kCapacityAt, 257, false},
      {"smaller ring", TraceRing::kCapacityAt, 16, true},
      {"file table on the ring", TraceRing::kFileTableOffsetAt, 0, false},
      {"file table past the block", TraceRing::kFileTableOffsetAt, 200000, false},
      {"negative file-table offset", TraceRing::kFileTableOffsetAt, -8, false},
      {"misaligned file table", TraceRing::kFileTableOffsetAt, 93188, false},
      {"file table too large", TraceRing::kFileTableCapacityAt, 1000, false},
      {"negative file-table capacity", TraceRing::kFileTableCapacityAt, -5, false},
      {"no file table", TraceRing::kFileTableCapacityAt, 0, true},
      {"negative file count", TraceRing::kFileCountAt, -3, true},
      {"file count past the table", TraceRing::kFileCountAt, 100000, true},
      {"next past the ring", TraceRing::kNextAt, 5000, true},
      {"negative next", TraceRing::kNextAt, -7, true},
      {"negative oldest", TraceRing::kOldestAt, -7, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    std::fill(block.begin(), block.end(), 0xA5);  // every text and name unterminated
    TraceRing::initialise(block.data());
    // Has to follow initialise(), which would overwrite the damaged field.
    setHeader(c.at, c.value);
    EXPECT_EQ(TraceRing::enabled(block.data(), block.size()), c.usable);
    bool allWritten = true;
    for (int i = 0; i < 300; ++i) {
      gTick = 100 + i;
      // The write stands left of && so that it runs on every pass, even after one has failed.
      allWritten =
          write("x", ("f" + std::to_string(i % 300)).c_str()) == TraceRing::WriteResult::kWritten && allWritten;
    }
    EXPECT_EQ(allWritten, c.usable);
    EXPECT_EQ(entryLines().empty(), !c.usable);
  }
}

TEST_F(TraceRingTest, EntryWrittenByAnotherProcessIsReadWithinItsFields) {
  setHeader(TraceRing::kFileCountAt, 1);
  // Points at an entry that was never written, so the dump takes 0 as its base, skips the empty
  // entries and lists entries 0 to 3 in order. With next at 0 the base would be 500, and the empty
  // entries would be printed as well.
  setHeader(TraceRing::kNextAt, 4);
  // Fills all 256 bytes of the name, including the one for the NUL. The dump ends its own copy at
  // index 255, hence the 255 characters expected.
  std::memset(block.data() + TraceRing::kHeaderSize + TraceRing::kFileTableOffset + TraceRing::kNameAt, 'N', 256);
  const struct {
    const char* what;
    int16_t slot;
    std::string name;
  } kCases[] = {
      {"slot in use, name unterminated", 0, std::string(255, 'N')},
      {"slot past the file count", 1, ""},
      {"slot past the table", 300, ""},
      {"no slot", -1, ""},
  };
  for (uint32_t i = 0; i < std::size(kCases); ++i) {
    unsigned char* e = entry(i);
    const uint32_t tick = 500 + i;
    std::memcpy(e + TraceRing::kTickAt, &tick, 4);
    std::memcpy(e + TraceRing::kFileSlotAt, &kCases[i].slot, 2);
    // This fill and the next also cover the NUL byte of their fields, so 31 and 319 characters
    // must come out.
    std::memset(e + TraceRing::kCategoryAt, 'C', 32);
    std::memset(e + TraceRing::kTextAt, 'T', 320);
  }
  const std::vector<std::string> lines = entryLines();
  ASSERT_EQ(lines.size(), std::size(kCases));
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(kCases[i].what);
    const std::vector<std::string> f = fields(lines[i]);
    EXPECT_EQ(f[3], std::string(31, 'C'));
    EXPECT_EQ(f[4], std::string(319, 'T'));
    EXPECT_EQ(f[5], kCases[i].name);
  }
}

}  // namespace
}  // namespace quillora
