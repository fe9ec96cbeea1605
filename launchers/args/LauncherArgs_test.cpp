/*
 * Checks the command line parser against a table of lines and the number parser against a shorter
 * one. The lines are written as UTF-8 literals, converted to UTF-16 for the call, and the
 * resulting path is converted back for comparison. Every row checks all the output fields, so a
 * row also shows which ones must keep their defaults.
 */
#include "launchers/args/LauncherArgs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "os/Utf16.h"

namespace launcher {
namespace {

Utf16String u16(const std::string& text) { return quillora::os::utf8ToUtf16(text); }
std::string u8(const Utf16String& text) { return quillora::os::utf16ToUtf8(text); }

// The rows fill this by position, so the order of the fields must match them: line, launcher,
// expected mode, the four edges, path.
struct ArgCase {
  const char* commandLine;
  bool recorder;
  int32_t flag;
  int32_t left, top, right, bottom;
  const char* path;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so a
// failing case names its launcher and command line instead of raw bytes.
void PrintTo(const ArgCase& c, std::ostream* out) { *out << (c.recorder ? "recorder: " : "reader: ") << c.commandLine; }

// Carries nothing but the parameter; each row becomes a test of its own.
class ParseArgTest : public ::testing::TestWithParam<ArgCase> {};

TEST_P(ParseArgTest, GivesTheModeAndTheRecorderValues) {
  const ArgCase& c = GetParam();
  const LaunchArgs args = parseArg(u16(c.commandLine), c.recorder);
  EXPECT_EQ(args.modeFlag, c.flag);
  EXPECT_EQ(args.left, c.left);
  EXPECT_EQ(args.top, c.top);
  EXPECT_EQ(args.right, c.right);
  EXPECT_EQ(args.bottom, c.bottom);
  EXPECT_EQ(u8(args.path), c.path);
}

// Rows worth tracing: "0x10,020,-5,7" mixes bases and gives 16, 16, -5 and 7. "5,,7,8 p.mp4" stops
// at the empty second field, so the path is not read either. "C:\a,b.mp4" has a comma but no
// leading digit and is a path as a whole, as is "-x,1 p", where no digit follows the minus. In the
// row with the huge numbers the first two are clamped, "0x" reads as 0 and "08" stops after its
// octal 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgTest,
    ::testing::Values(
        // reader
        ArgCase{"/cmd:default_ext", false, kCommandMode, 0, 0, 0, 0, ""},
        ArgCase{"  C:\\docs\\a.pdf  ", false, kNoMode, 0, 0, 0, 0, ""},
        ArgCase{"", false, kNoMode, 0, 0, 0, 0, ""},
        ArgCase{"C:\\a.pdf /cmd:default_ext", false, kCommandMode, 0, 0, 0, 0, ""},
        ArgCase{"C:\\a.pdf    /cmd:x", false, kCommandMode, 0, 0, 0, 0, ""},
        ArgCase{"/CMD:default_ext", false, kNoMode, 0, 0, 0, 0, ""},
        ArgCase{"/record 1,2,3,4 x.mp4", false, kNoMode, 0, 0, 0, 0, ""},  // the reader has no recorder mode
        // An apostrophe before the first blank makes the rest one token.
        ArgCase{"it's /cmd:x", false, kNoMode, 0, 0, 0, 0, ""},
        ArgCase{"a b'c /cmd:x", false, kNoMode, 0, 0, 0, 0, ""},
        // A quoted path is one token, whatever it holds.
        ArgCase{"\"C:\\x /cmd:default_ext.pdf\"", false, kNoMode, 0, 0, 0, 0, ""},
        ArgCase{"\"C:\\x /cmd:a.pdf\" /cmd:default_ext", false, kCommandMode, 0, 0, 0, 0, ""},
        ArgCase{"\"C:\\unclosed /cmd:x", false, kNoMode, 0, 0, 0, 0, ""},
        // recorder
        ArgCase{"/record 10,20,800,600 \"C:\\v\\my clip.mp4\"", true, kRecorderMode, 10, 20, 800, 600,
                "C:\\v\\my clip.mp4"},
        ArgCase{"/RECORD 0x10,020,-5,7 clip.mp4", true, kRecorderMode, 16, 16, -5, 7, "clip.mp4"},
        ArgCase{"/record 0X1f, 2,  3,4   out.avi", true, kRecorderMode, 31, 2, 3, 4, "out.avi"},
        ArgCase{"/record -1,2,3,4", true, kRecorderMode, -1, 2, 3, 0, ""},
        ArgCase{"/record 5,6", true, kRecorderMode, 5, 0, 0, 0, ""},
        ArgCase{"/record 5,,7,8 p.mp4", true, kRecorderMode, 5, 0, 0, 0, ""},
        ArgCase{"/record C:\\a,b.mp4", true, kRecorderMode, 0, 0, 0, 0, "C:\\a,b.mp4"},
        ArgCase{"/record 1.mp4", true, kRecorderMode, 0, 0, 0, 0, "1.mp4"},
        ArgCase{"/record -x,1 p", true, kRecorderMode, 0, 0, 0, 0, "-x,1 p"},
        ArgCase{"/record ab", true, kRecorderMode, 0, 0, 0, 0, ""},
        ArgCase{"/record", true, kRecorderMode, 0, 0, 0, 0, ""},
        ArgCase{"/record 1,2,3,4 ab", true, kRecorderMode, 1, 2, 3, 4, ""},
        ArgCase{"/record 1,2,3,4 \"\"", true, kRecorderMode, 1, 2, 3, 4, ""},
        ArgCase{"/record 1,2,3,4 \"a\"", true, kRecorderMode, 1, 2, 3, 4, "a"},
        ArgCase{"/record 99999999999,-99999999999,0x,08 p.mp4", true, kRecorderMode, INT32_MAX, INT32_MIN, 0, 0,
                "p.mp4"},
        ArgCase{"x.mp4 /cmd:default_ext", true, kCommandMode, 0, 0, 0, 0, ""},
        ArgCase{"/cmd:default_ext /record 1,2,3,4 p.mp4", true, kCommandMode, 0, 0, 0, 0, ""},
        ArgCase{"/recorder 1,2,3,4 p.mp4", true, kNoMode, 0, 0, 0, 0, ""},
        ArgCase{"clip.mp4", true, kNoMode, 0, 0, 0, 0, ""}));

TEST(ParsePrefixedIntTest, FollowsThePrefixAndStopsAtTheFirstOtherCharacter) {
  // "0x1A" is 1 * 16 + 10 = 26. Text without a digit, such as "" or a lone "-", gives 0 and not an
  // error, and 2147483648 is one past the upper limit and is clamped to it.
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"42", 42}, {"  -42", -42}, {"+7", 7}, {"0x1A", 26}, {"017", 15}, {"0", 0},
               {"09", 0},  {"12ab", 12},  {"", 0},   {"-", 0},     {"0xg", 0},  {"2147483648", INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(parsePrefixedInt(u16(c.text)), c.value) << c.text;
}

}  // namespace
}  // namespace launcher
