// The records of other processes are read only within the bytes their sender declared.
#include "main/records/CopyDataRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace main {
namespace {

// Lays a record out as a sender's bytes: four bytes for an int, low byte first, then the text's
// UTF-16 units in the same order, then two zero bytes when terminator is set. {40} with an empty
// text and a terminator gives the six bytes 28 00 00 00 00 00.
std::vector<uint8_t> bytesOf(std::initializer_list<int32_t> ints, const std::u16string& text, bool terminator) {
  std::vector<uint8_t> out;
  for (const int32_t v : ints) {
    // The cast to unsigned makes the shift work on the two's complement pattern, so -7 goes out as
    // F9 FF FF FF.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  for (const char16_t c : text) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (terminator) out.insert(out.end(), {0, 0});
  return out;
}

TEST(CopyDataRecordTest, ARecordIsReadWithinItsDeclaredSizeOrRefused) {
  struct Case {
    const char* name;
    uint32_t kind;
    std::vector<uint8_t> bytes;
    size_t size;  // what the sender declared
    bool accepted;
    int32_t value, a, b;
    std::wstring text;
  };
  const auto pen = bytesOf({5, -7, 9}, u"", false);
  // 14 units and the terminator make 30 bytes; the cut cases below declare 28, without the zero
  // unit, and 29, with half of it.
  const auto path = bytesOf({}, u"C:\\n.quillora3", true);
  const auto progress = bytesOf({40}, u"", true);
  const auto file = bytesOf({100}, u"D:\\a b.pdf", true);
  // The declared size stands apart from the bytes. In the cut rows the terminator is still there
  // behind the declared end, so a reader that ran past the size would find it, accept the record
  // and fail the row.
  const Case cases[] = {
      {"pen", 3, pen, 12, true, 5, -7, 9, L""},
      {"pen with cbData 8", 3, pen, 8, false, 0, 0, 0, L""},
      {"path", 1, path, path.size(), true, 0, 0, 0, L"C:\\n.quillora3"},
      {"path cut before its terminator", 1, path, path.size() - 2, false, 0, 0, 0, L""},
      {"path cut inside its terminator", 1, path, path.size() - 1, false, 0, 0, 0, L""},
      {"empty text", 1, bytesOf({}, u"", true), 2, true, 0, 0, 0, L""},
      {"no bytes", 1, {}, 0, false, 0, 0, 0, L""},
      {"background path", 2, path, path.size(), true, 0, 0, 0, L"C:\\n.quillora3"},
      {"progress", 4, progress, progress.size(), true, 40, 0, 0, L""},
      {"value without its text", 4, progress, 4, false, 0, 0, 0, L""},
      {"value cut", 5, progress, 3, false, 0, 0, 0, L""},
      {"file", 5, file, file.size(), true, 100, 0, 0, L"D:\\a b.pdf"},
      {"unknown kind", 6, pen, 12, false, 0, 0, 0, L""},
  };
  for (const Case& c : cases) {
    CopyDataRecord record;
    // A text left from before must not survive an accepted record: the pen rows carry no text and
    // still expect an empty one.
    record.text = L"stale";
    // The row without bytes passes null with size 0, which has to be refused without a read.
    EXPECT_EQ(readCopyData(c.kind, c.bytes.empty() ? nullptr : c.bytes.data(), c.size, record), c.accepted) << c.name;
    // A refused record is judged by the return value alone; its fields are not compared.
    if (!c.accepted) continue;
    EXPECT_EQ(record.value, c.value) << c.name;
    EXPECT_EQ(record.a, c.a) << c.name;
    EXPECT_EQ(record.b, c.b) << c.name;
    EXPECT_EQ(record.text, c.text) << c.name;
  }
}

TEST(CopyDataRecordTest, ExtensionsMatchInAnyCaseAndNeedAName) {
  EXPECT_TRUE(hasExtension(L"C:\\a\\Notes.QUILLORA3", L".quillora3"));
  EXPECT_TRUE(hasExtension(L"x.Pdf", L".pdf"));
  // The extension alone is no match: at least one character must come before it.
  EXPECT_FALSE(hasExtension(L".pdf", L".pdf"));
  EXPECT_FALSE(hasExtension(L"x.pdf.exe", L".pdf"));
  // The dot belongs to the extension, so equal letters at the end are not enough.
  EXPECT_FALSE(hasExtension(L"xpdf", L".pdf"));
}

TEST(CopyDataRecordTest, PenValuesAreCheckedAgainstTheirRanges) {
  struct Case {
    int32_t kind, colour, level;
    const char* fault;  // "" when in range
  };
  // The tool kinds have gaps: 10 and 17 pass while 3, 15 and 18 fail, so a plain check between a
  // lowest and a highest kind would not do. Colour and level are tried one step outside their
  // ends.
  const Case cases[] = {
      {-1, 0, 0, ""},         {10, 0xFFFFFF, 6, ""}, {0, 0, 1, ""},        {17, 0x123456, 0, ""},
      {-2, 0, 0, "kind"},     {3, 0, 0, "kind"},     {15, 0, 0, "kind"},    {18, 0, 0, "kind"},
      {10, -1, 0, "colour"},  {10, 0x1000000, 0, "colour"},
      {10, 0, -1, "level"},   {10, 0, 7, "level"},
  };
  for (const Case& c : cases) {
    CopyDataRecord record;
    record.value = c.kind;
    record.a = c.colour;
    record.b = c.level;
    // The start value differs from every expected one, so the function has to set fault on success
    // too, to an empty string.
    const char* fault = "unset";
    // An empty fault column stands for a record in range, so the expected result follows from it.
    EXPECT_EQ(penValuesInRange(record, fault), *c.fault == 0) << c.kind << " " << c.colour << " " << c.level;
    EXPECT_STREQ(fault, c.fault) << c.kind << " " << c.colour << " " << c.level;
  }
}

}  // namespace
}  // namespace main
