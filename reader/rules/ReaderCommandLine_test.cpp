/*
 * Checks the splitting of the command line with a table of lines, then plays the chain of reader
 * processes by feeding each remainder back through childCommandLine. A last test uses a very long
 * line to show that nothing is cut off.
 */
#include "reader/rules/ReaderCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace reader {
namespace {

using Kind = ReaderCommandLine::Kind;

TEST(ReaderCommandLine, SplitsTheFirstPathFromTheRest) {
  struct Case {
    const wchar_t* line;
    Kind kind;
    const wchar_t* path;
    const wchar_t* rest;
  };
  // An unquoted line is one path up to its end, even when quotes follow later. Blanks inside the
  // quotes belong to the path, while those around the closing part are dropped, and a remainder
  // may follow the closing quote without a blank.
  const Case cases[] = {
      {L"", Kind::kEmpty, L"", L""},
      {L" \t \r\n ", Kind::kEmpty, L"", L""},
      // One path with blanks needs no quotes; only the ends are trimmed.
      {L"  C:\\My Files\\a  b.pdf \t", Kind::kPath, L"C:\\My Files\\a  b.pdf", L""},
      {L"C:\\a.pdf \"C:\\b.pdf\"", Kind::kPath, L"C:\\a.pdf \"C:\\b.pdf\"", L""},
      {L"\"C:\\a.pdf\"", Kind::kPath, L"C:\\a.pdf", L""},
      {L"\" C:\\a.pdf \"", Kind::kPath, L" C:\\a.pdf ", L""},
      {L"\"C:\\a.pdf\"   \"C:\\b c.pdf\" \"d.pdf\"", Kind::kPath, L"C:\\a.pdf", L"\"C:\\b c.pdf\" \"d.pdf\""},
      {L"\"C:\\a.pdf\"C:\\b.pdf", Kind::kPath, L"C:\\a.pdf", L"C:\\b.pdf"},
      // A quote inside the first quoted path ends it.
      {L"\"a\"b\" c\"", Kind::kPath, L"a", L"b\" c\""},
      {L"\"\"", Kind::kPath, L"", L""},
      {L"\"", Kind::kUnbalanced, L"", L""},
      {L"  \"  ", Kind::kUnbalanced, L"", L""},
      {L"\"C:\\a.pdf", Kind::kUnbalanced, L"", L""},
  };
  for (const Case& c : cases) {
    const ReaderCommandLine parsed = parseReaderCommandLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind) << c.line;
    EXPECT_EQ(parsed.path, c.path) << c.line;
    EXPECT_EQ(parsed.rest, c.rest) << c.line;
  }
}

// Each process opens its first path and starts the next with the rest: one reader per
// quoted path, the last one with nothing to hand on.
TEST(ReaderCommandLine, ThreeQuotedPathsGiveAChainOfThreeReaders) {
  std::wstring line = L"\"C:\\one.pdf\" \"D:\\two files\\2.pdf\" \"three.pdf\"";
  std::vector<std::wstring> opened;
  std::vector<std::wstring> started;
  // The limit of five rounds ends the test even if the remainder stopped shrinking; three rounds
  // are expected.
  for (int process = 0; process < 5; ++process) {
    const ReaderCommandLine parsed = parseReaderCommandLine(line);
    ASSERT_EQ(parsed.kind, Kind::kPath);
    opened.push_back(parsed.path);
    // The last reader has nothing to hand on, so three paths are opened but only two processes are
    // started.
    if (parsed.rest.empty()) break;
    line = childCommandLine(parsed.rest);
    started.push_back(line);
  }
  EXPECT_EQ(opened, (std::vector<std::wstring>{L"C:\\one.pdf", L"D:\\two files\\2.pdf", L"three.pdf"}));
  EXPECT_EQ(started, (std::vector<std::wstring>{L" \"D:\\two files\\2.pdf\" \"three.pdf\"", L" \"three.pdf\""}));
}

TEST(ReaderCommandLine, TheLongestCommandLineKeepsEveryCharacter) {
  const std::wstring first(16000, L'a');
  const std::wstring second = L"\"" + std::wstring(16762, L'b') + L"\"";
  const std::wstring line = L"\"" + first + L"\" " + second;
  // Guards the arithmetic of the test itself: 16000 letters, two quotes and a blank make 16003,
  // and the second path with its quotes adds 16764.
  ASSERT_EQ(line.size(), 32767u);
  const ReaderCommandLine parsed = parseReaderCommandLine(line);
  EXPECT_EQ(parsed.path, first);
  EXPECT_EQ(parsed.rest, second);
}

}  // namespace
}  // namespace reader
