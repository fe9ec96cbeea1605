// The data file the report viewer runs: whole files compared byte for byte for small
// fixtures, and hostile values that must stay strings of the script. The hostile file is
// left as hostile.dat for a JSON parser outside the test (CMakeLists.txt).
#include "main/qm8_report/ReportDataFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"

namespace main::qm8_report {
namespace {

namespace os = quillora::os;
using os::testsupport::MemoryFileSystem;

CString c(const char* text) { return CString(text); }

// Makes the text comparable with plain strings. Everything outside ASCII becomes "?", so a
// character that should have been escaped but was not shows up as a difference.
std::string ascii(const os::Utf16String& text) {
  std::string out;
  for (os::Utf16Char ch : text) out += ch < 0x80 ? static_cast<char>(ch) : '?';
  return out;
}

// The fixed lines dataFileText starts with; a change there has to be made here too.
const std::string kHeader =
    "/*\r\n\tQuillora 3 touch sensor report data\r\n\tWritten by Quillora 3 for the report viewer\r\n*/\r\n\r\n"
    "var qm8data = {\r\n";

// A small unit with fixed values. An absent one still has its version facts, but no pairs,
// detection or threshold, which matches what writeUnit is expected to print for it.
std::unique_ptr<_CMSensorDataGroup> unit(int index, bool absent) {
  auto u = std::make_unique<_CMSensorDataGroup>();
  u->index = index;
  u->nv = c("3");
  u->version = c("1.2");
  u->model = c("32");
  u->datetime = c("Jan  1 2020 10:00:00");
  u->absent = absent ? 1 : 0;
  if (!absent) {
    u->factory = {{c("admin_serial="), c("S1")}, {c("f31="), c("7")}};
    u->settings = {{c("sensor_gain="), c("5")}};
    u->detection = c("01abff");
    u->threshold = c("20");
  }
  return u;
}

// Covers the path from opening to the finished bytes, with one entry or more in every part of the
// data, so that each comma between the parts is checked.
TEST(ReportDataFile, WritesTheMarkThenTheScriptInUtf16WithCrLf) {
  _CMSensorData data;
  data.nv = c("1");
  data.version = c("2.0");
  data.model = c("3200");
  data.datetime = c("d t");
  data.factory = {{c("f41="), c("a")}, {c("f42="), c("b")}};
  data.settings = {{c("softkey="), c("p1")}};
  data.host = {{c("display_0"), c("0, 0, 1920, 1080")}, {c("primary_display"), c("0")}};
  data.notes = {c("cam1 no cam")};
  data.units.push_back(unit(0, false));

  MemoryFileSystem files;
  // The folder must be there first, because opening a file does not create it.
  files.putFolder("D");
  std::unique_ptr<os::File> file;
  ASSERT_TRUE(openDataFile(files, c("D\\Qm8"), file));
  ASSERT_TRUE(writeDataFile(data, *file));
  // Lets go of the file before its content is read back.
  file.reset();

  const std::string text =
      kHeader +
      "\"cm1\":{\r\n"
      "\t\"version_info\":{\r\n"
      "\t\t\"nv\":\"3\",\r\n\t\t\"version\":\"1.2\",\r\n\t\t\"model\":\"32\",\r\n"
      "\t\t\"datetime\":\"Jan  1 2020 10:00:00\"\r\n"
      "\t},\r\n"
      "\t\"factory\":{\r\n"
      "\t\t\"admin_serial\":\"S1\",\r\n\t\t\"f31\":\"7\"\r\n"
      "\t},\r\n"
      "\t\"sensor_gain\":\"5\",\r\n"
      "\t\"detection\":\"01abff\",\r\n"
      "\t\"threshold\":\"20\"\r\n"
      "},\r\n"
      "\"version_info\":{\r\n"
      "\t\"nv\":\"1\",\r\n\t\"version\":\"2.0\",\r\n\t\"model\":\"3200\",\r\n\t\"datetime\":\"d t\"\r\n"
      "},\r\n"
      "\"factory\":{\r\n\t\"f41\":\"a\",\r\n\t\"f42\":\"b\"\r\n},\r\n"
      "\"softkey\":\"p1\",\r\n"
      "\"host\":{\r\n\t\"display_0\":\"0, 0, 1920, 1080\",\r\n\t\"primary_display\":\"0\"\r\n},\r\n"
      "\"rse\":{\r\n\t\"0\":\"cam1 no cam\"\r\n}\r\n"
      "};\r\nqm8_start();\r\n";
  // The text is all ASCII, so each character is its own byte followed by a zero, behind the two
  // bytes of the mark.
  std::vector<uint8_t> expected{0xFF, 0xFE};
  for (char ch : text) {
    expected.push_back(static_cast<uint8_t>(ch));
    expected.push_back(0);
  }
  // ".dat" is added to a path without a dot.
  EXPECT_EQ(files.content("D\\Qm8.dat"), expected);
}

// Four units cover all the names; the last one is absent.
TEST(ReportDataFile, UnitsAreNamedByTheirPlaceAndAbsentOnesListTheirKeysEmpty) {
  _CMSensorData data;
  for (int i = 0; i < 4; ++i) data.units.push_back(unit(i, i == 3));
  const std::string text = ascii(dataFileText(data));
  // Each search starts where the previous name was found, so the names must also come in this
  // order. Once one is missing, the later ones fail as well.
  size_t at = 0;
  for (const char* name : {"\"cm1\":{", "\"cm2\":{", "\"cm1-1\":{", "\"cm2-1\":{"}) {
    at = text.find(name, at);
    EXPECT_NE(at, std::string::npos) << name;
  }
  // Cuts the text at the absent unit, so a present one cannot satisfy the search below.
  const std::string absent = text.substr(text.find("\"cm2-1\":{"));
  // Starts behind the unit's own version_info and runs into the main one, so it also covers the
  // comma after the last unit.
  const std::string absentPart =
      "\t\"factory\":{\r\n"
      "\t\t\"sensor_gain\":\"\",\r\n\t\t\"ambient_light\":\"\",\r\n\t\t\"f31\":\"\",\r\n"
      "\t\t\"admin_detection_line\":\"\",\r\n\t\t\"admin_detection_center\":\"\",\r\n"
      "\t\t\"admin_detection_barrel\":\"\",\r\n\t\t\"admin_setting_time\":\"\",\r\n\t\t\"admin_serial\":\"\",\r\n"
      "\t\t\"detection_line\":\"\",\r\n\t\t\"detection_threshold\":\"\",\r\n\t\t\"detection_range\":\"\",\r\n"
      "\t\t\"detection_coef1\":\"\",\r\n\t\t\"detection_coef2\":\"\",\r\n\t\t\"detection_coef3\":\"\"\r\n"
      "\t},\r\n"
      "\t\"sensor_gain\":\"\",\r\n\t\"ambient_light\":\"\",\r\n\t\"detection_line\":\"\",\r\n"
      "\t\"detection_threshold\":\"\",\r\n\t\"detection_range\":\"\",\r\n\t\"detection_coef1\":\"\",\r\n"
      "\t\"detection_coef2\":\"\",\r\n\t\"detection_coef3\":\"\",\r\n"
      "\t\"detection\":\"\",\r\n\t\"threshold\":\"\"\r\n"
      "},\r\n\"version_info\":{\r\n";
  EXPECT_NE(absent.find(absentPart), std::string::npos) << absent;
}

// Empty lists must still give their objects, with nothing between the braces. The key "a=b=" loses
// both signs and becomes "ab", while the value "x=y" keeps its own.
TEST(ReportDataFile, WithoutUnitsOrNotesTheMainPartFollowsTheHeaderAndTheNotesAreEmpty) {
  _CMSensorData data;
  data.settings = {{c("a=b="), c("x=y")}};
  EXPECT_EQ(ascii(dataFileText(data)),
            kHeader +
                "\"version_info\":{\r\n\t\"nv\":\"\",\r\n\t\"version\":\"\",\r\n\t\"model\":\"\",\r\n"
                "\t\"datetime\":\"\"\r\n},\r\n\"factory\":{\r\n},\r\n\"ab\":\"x=y\",\r\n"
                "\"host\":{\r\n},\r\n\"rse\":{\r\n}\r\n};\r\nqm8_start();\r\n");
}

TEST(ReportDataFile, EscapesWhatWouldEndTheStringOrTheScript) {
  struct Case {
    // The input is UTF-16 so that it can hold single surrogate halves, which the last row lists as
    // numbers: both halves are there, but the "a" between them leaves each unpaired.
    std::u16string in;
    std::string out;
  };
  const Case kCases[] = {
      {u"plain 1.2", "plain 1.2"},
      {u"a\"b\\c", "a\\\"b\\\\c"},
      {u"\r\n\t\b\f", "\\r\\n\\t\\b\\f"},
      {std::u16string(u"\x01\x1f"), "\\u0001\\u001f"},
      {u"</script><b>", "\\u003c/script>\\u003cb>"},
      {u"x\u2028y\u2029", "x\\u2028y\\u2029"},
      {std::u16string{0xD800, 'a', 0xDC00}, "\\ud800a\\udc00"},
  };
  for (const Case& k : kCases) {
    // Copied unit by unit, so the two string types need not be the same.
    const os::Utf16String in(k.in.begin(), k.in.end());
    // The expected text is also the label, since it is printable even where the input is not.
    EXPECT_EQ(ascii(escapeScriptText(in)), k.out) << k.out;
  }
  // A character outside the first plane stays as its pair.
  const os::Utf16String pair{0xD83D, 0xDE00};
  // Compared as UTF-16, because ascii would turn both halves into "?" and hide a change.
  EXPECT_EQ(escapeScriptText(pair), pair);
}

// Puts the same dangerous characters into every kind of place: version facts, a key, setting and
// host values, a note and a unit's detection.
TEST(ReportDataFile, HostileKeysValuesAndNotesStayStringsOfTheData) {
  // The head tells in a failure's output which value went wrong. The tail holds a quote, a
  // backslash, a raw line end, a line separator and a closing script tag.
  const auto hostile = [](const char* head) {
    os::Utf16String text = CString(head).str();
    for (char16_t ch : std::u16string(u"\"\\\r\n\u2028</script>")) text += static_cast<os::Utf16Char>(ch);
    return CString(text);
  };
  _CMSensorData data;
  data.model = hostile("model");
  data.settings = {{hostile("key="), hostile("value")}};
  data.host = {{c("display_0"), hostile("monitor")}};
  data.notes = {hostile("note")};
  auto u = unit(0, false);
  u->detection = hostile("detection");
  data.units.push_back(std::move(u));

  // The real file system, since the file has to outlast the test for the outside parser.
  os::FileSystem& files = os::nativeFileSystem();
  std::unique_ptr<os::File> file;
  ASSERT_TRUE(openDataFile(files, CString("hostile.dat"), file));
  ASSERT_TRUE(writeDataFile(data, *file));
  file.reset();
  // Built again from the same data, so the checks need not read the file back.
  const std::string text = ascii(dataFileText(data));
  // The data holds several "</script>", so this passes only if each "<" was escaped.
  EXPECT_EQ(text.find("</"), std::string::npos);
  // One line per member: no raw line end inside a value.
  EXPECT_NE(text.find("\"note\\\"\\\\\\r\\n\\u2028\\u003c/script>\"\r\n"), std::string::npos) << text;
}

// Three failures in turn: creating the file, writing the mark and writing the text.
TEST(ReportDataFile, AFileThatCannotBeCreatedOrWrittenIsReported) {
  MemoryFileSystem files;
  std::unique_ptr<os::File> file;
  files.putFolder("D");
  // The folder "missing" was never put into the file system, so creating fails.
  EXPECT_FALSE(openDataFile(files, c("D\\missing\\Qm8.dat"), file));
  // Every write fails but creating works, so the mark is what openDataFile stumbles over.
  files.failWith = [](MemoryFileSystem::Op op, const std::string&) -> os::OsError {
    return op == MemoryFileSystem::Op::write ? os::kErrorDiskFull : 0;
  };
  EXPECT_FALSE(openDataFile(files, c("D\\Qm8.dat"), file));
  // Lets the first write through, which is the mark, and fails from the second on. Only writes are
  // counted, because && stops before ++writes for other operations.
  int writes = 0;
  files.failWith = [&](MemoryFileSystem::Op op, const std::string&) -> os::OsError {
    return op == MemoryFileSystem::Op::write && ++writes > 1 ? os::kErrorDiskFull : 0;
  };
  ASSERT_TRUE(openDataFile(files, c("D\\Qm8.dat"), file));
  // Empty data is enough, since the fixed lines always give something to write.
  EXPECT_FALSE(writeDataFile(_CMSensorData(), *file));
}

}  // namespace
}  // namespace main::qm8_report
