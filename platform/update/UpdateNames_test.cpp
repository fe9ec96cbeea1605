/*
 * Pins down the parsing and refusal rules of UpdateNames with tables of names and expected
 * results. The tables run each row through both the patch and the installer function, or through
 * readUpdateServer, and print the input on failure. The last two tests check the request text,
 * base name and host comparison helpers directly.
 */
#include "platform/update/UpdateNames.h"

#include <gtest/gtest.h>

namespace quillora::update {
namespace {

TEST(UpdateNames, NumbersReadAsStrtolWithBaseZero) {
  // Each name goes to both readers, which shows that the prefixes exclude each other: after
  // "Quillora" one needs a dot, the other "3_3.". Base 0 makes 0x10 read as 16 and 010 as 8, and
  // 99999999999 is clamped because it exceeds 2147483647.
  struct Case {
    const char* name;
    int32_t patch;
    int32_t installer;
  } const cases[] = {
      {"Quillora.345.zip", 345, 0},
      {"Quillora.0x10.zip", 16, 0},
      {"Quillora.010.zip", 8, 0},
      {"quillora.345.zip", 0, 0},  // prefix is case-sensitive
      {"Quillora.99999999999.zip", INT32_MAX, 0},
      {"Quillora3_3.1.2.345.exe", 0, 345},
      {"Quillora3_3.1.2.0x20.msi", 0, 32},
      {"Quillora3_3.1", 0, 0},      // no first dot at or after index 12
      {"Quillora3_3.1.2", 0, 0},    // no second dot after the first
      {"Quillora3_3.1.2.", 0, 0},   // nothing after the second dot
      {"Quillora3_3.", 0, 0},       // not longer than the prefix
  };
  for (const Case& c : cases) {
    EXPECT_EQ(patchNumberFromFileName(c.name), c.patch) << c.name;
    EXPECT_EQ(buildNumberFromInstallerName(c.name), c.installer) << c.name;
  }
}

TEST(UpdateNames, TheServerValueGivesAHostThatCannotSplitARequestAndAPortInRange) {
  // Ports outside 1 to 65535 and ports without digits fall back to 80. In the row with the line
  // break the last colon stands before 80, so the break stays in the host part and the whole host
  // is cleared.
  struct Case {
    const char* value;
    const char* host;
    uint16_t port;
  } const cases[] = {
      {"updates.example.com", "updates.example.com", 80},
      {"updates.example.com:8080", "updates.example.com", 8080},
      {"127.0.0.1:0", "127.0.0.1", 80},
      {"127.0.0.1:65536", "127.0.0.1", 80},
      {"127.0.0.1:-5", "127.0.0.1", 80},
      {"127.0.0.1:x", "127.0.0.1", 80},
      {"a:b:81", "a:b", 81},  // the port follows the last colon
      {"evil.example\r\nX-Injected: 1:80", "", 80},
      {"two words:80", "", 80},
      {"", "", 80},
  };
  for (const Case& c : cases) {
    const std::string value = c.value;
    // The starting values differ from every expected result, so a row passes only if both outputs
    // are written.
    std::string host = "stale";
    uint16_t port = 1;
    readUpdateServer(value, host, port);
    EXPECT_EQ(host, c.host) << c.value;
    EXPECT_EQ(port, c.port) << c.value;
  }
}

TEST(UpdateNames, OnlyPlainNamesPass) {
  // The two checks differ on purpose in some rows: "Quillora.0x10.zip" is no patch name, since
  // only decimal digits count there, yet it is a plain installer name. "Quillora..zip" fails both,
  // once for having no digits and once for the "..".
  struct Case {
    const char* name;
    bool patch;
    bool installer;
  } const cases[] = {
      {"Quillora.345.zip", true, true},
      {"Quillora.0x10.zip", false, true},
      {"Quillora..zip", false, false},
      {"Quillora.345.exe", false, true},
      {"Quillora3_3.1.2.345.msi", false, true},
      {"Quillora3_3.1.2.345.MSI", false, false},
      {"Quillora.345.zip.bat", false, false},
      {"Quillora/../../evil.exe", false, false},
      {"Quillora\\x.exe", false, false},
      {"Quillora..\\x.exe", false, false},
      {"QuilloraC:x.exe", false, false},
      {"Quillora setup.exe", false, false},
      {"Quillora\r\n.exe", false, false},
      {"Other.exe", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isPatchFileName(c.name), c.patch) << c.name;
    EXPECT_EQ(isInstallerFileName(c.name), c.installer) << c.name;
  }
}

TEST(UpdateNames, RequestTextRefusesWhatWouldSplitALine) {
  EXPECT_TRUE(isRequestText("/files/Quillora.345.zip?x=1"));
  EXPECT_FALSE(isRequestText("/a b"));
  EXPECT_FALSE(isRequestText("/a\r\nHost: evil"));
  // The two bytes of the accented letter lie outside printable ASCII, so UTF-8 text is refused as
  // well as control characters.
  EXPECT_FALSE(isRequestText("/caf\xc3\xa9"));
  EXPECT_FALSE(isRequestText(""));
}

TEST(UpdateNames, EntryBaseNameAndHostNames) {
  EXPECT_EQ(entryBaseName("../../Windows/evil.exe"), "evil.exe");
  EXPECT_EQ(entryBaseName("dir\\setup.msi"), "setup.msi");
  EXPECT_EQ(entryBaseName("setup.exe"), "setup.exe");
  EXPECT_TRUE(sameHostName("Update.Example.org", "update.example.ORG"));
  // The lengths differ, so a host that merely begins with the expected name does not count as
  // equal.
  EXPECT_FALSE(sameHostName("update.example.org.evil", "update.example.org"));
}

}  // namespace
}  // namespace quillora::update
