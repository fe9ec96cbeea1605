// What the Properties page makes of the host's answers: versions, the home page and the
// links a click may open, the patch notice's markup, the update word and the check time.
#include "main/setting/PropertiesRules.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace main::setting {
namespace {

// Covers a mixed value, zero and all bits set, so that a shift or mask of the wrong width shows in
// at least one text.
TEST(PropertiesRules, VersionTexts) {
  EXPECT_EQ(hostVersionText(0x0C050103).toUtf8(), "3.12.5.259");
  EXPECT_EQ(hostVersionText(0).toUtf8(), "3.0.0.0") << "no answer from the host";
  EXPECT_EQ(hostVersionText(0xFFFFFFFFu).toUtf8(), "3.255.255.65535");
  EXPECT_EQ(libraryVersionText().toUtf8(), "3.12.5.4363");
}

// Pairs each link with its shown form and its verdict, because the two rules differ: https counts
// as a web link but keeps its prefix on the button.
TEST(PropertiesRules, OnlyWebLinksOpenAndOnlyALeadingHttpIsLeftOut) {
  struct Case {
    const char* link;
    const char* shown;
    bool web;
  };
  const std::string longPath(4089, 'a');
  const Case cases[] = {
      {"http://x.example/a", "x.example/a", true},
      {"HTTP://X.example", "X.example", true},
      {"https://x.example/a", "https://x.example/a", true},
      {"x.example/a", "x.example/a", false},
      {"see http://x.example", "see http://x.example", false},
      {"file:///C:/Windows/System32/calc.exe", "file:///C:/Windows/System32/calc.exe", false},
      {"javascript:alert(1)", "javascript:alert(1)", false},
      {"C:\\Windows\\notepad.exe", "C:\\Windows\\notepad.exe", false},
      {"http:/x", "http:/x", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    // Names the link in a failure message, as the loop's checks share the same source lines.
    SCOPED_TRACE(c.link);
    EXPECT_EQ(shownHomepage(CString(c.link)).toUtf8(), c.shown);
    EXPECT_EQ(isWebLink(CString(c.link)), c.web);
  }
  const CString longLink = CString::fromUtf8("http://" + longPath);
  EXPECT_EQ(shownHomepage(longLink).toUtf8(), longPath);
  EXPECT_TRUE(isWebLink(longLink));
}

// Checks the markup first and then the actions, since the restart link written by the one must be
// understood by the other.
TEST(PropertiesRules, ThePatchNoticeLinksItsBracedPartToTheRestart) {
  EXPECT_EQ(patchNoticeMarkup(CString(L"New patch is available.\n{Do you want to restart Quillora3 to apply it?}"))
                .toUtf8(),
            "New patch is available.\n<a href=\"cmd:restart\">Do you want to restart Quillora3 to apply it?</a>");
  // The percent sign changes even where it is ordinary text, and the equals sign inside the
  // inserted tag stays single.
  EXPECT_EQ(patchNoticeMarkup(CString(L"100% {sure}")).toUtf8(), "100= <a href=\"cmd:restart\">sure</a>");
  EXPECT_EQ(patchNoticeMarkup(CString(L"plain")).toUtf8(), "plain");

  struct Case {
    const char* link;
    NoticeLink action;
  };
  const Case cases[] = {
      {"cmd:restart", NoticeLink::kRestart},        {"cmd:upgrade", NoticeLink::kUpgrade},
      {"https://x.example/n", NoticeLink::kOpen},    {"http://x.example", NoticeLink::kOpen},
      {"cmd:format", NoticeLink::kRefuse},           {"CMD:RESTART", NoticeLink::kRefuse},
      {"file:///C:/x.exe", NoticeLink::kRefuse},     {"C:\\x.exe", NoticeLink::kRefuse},
      {"", NoticeLink::kRefuse},
  };
  // "CMD:RESTART" is refused because commands are compared with case, and an unknown "cmd:" falls
  // through to the web link test and fails it.
  for (const Case& c : cases) EXPECT_EQ(noticeLinkAction(CString(c.link)), c.action) << c.link;
}

// Checks the split of the word and the fill together, with an inner width of 200 so that each
// percent is worth two units.
TEST(PropertiesRules, TheUpdateWordGivesTheBarAndItsFill) {
  struct Case {
    int64_t word;
    bool downloading;
    int32_t fillOf200;
  };
  // 0x02FF carries 255 percent and is held to the full 200. 0x0350 counts as downloading but fills
  // nothing, since its state is 3. For -1 both bytes are 255, so the state is not 2 and the fill
  // is 0.
  const Case cases[] = {
      {0x0000, false, 0},   {0x00FF, false, 0},   {0x0100, true, 0},    {0x0232, true, 100},
      {0x0200, true, 0},    {0x0264, true, 200},  {0x02FF, true, 200},  {0x0350, true, 0},
      {0x0432, true, 0},    {0xFF32, true, 0},    {0x10232, true, 100}, {-1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const UpdateState update = updateStateOf(c.word);
    EXPECT_EQ(update.downloading(), c.downloading);
    EXPECT_EQ(progressFill(update, 200), c.fillOf200);
  }
  // Without a positive inner width there is nothing to fill, even at 50 percent.
  EXPECT_EQ(progressFill(updateStateOf(0x0232), 0), 0);
  EXPECT_EQ(progressFill(updateStateOf(0x0232), -5), 0);
}

// Minutes as the update service stores them: the UTC fields read as local time.
int32_t storedMinutes(time_t when) {
  struct tm utc {};
#ifdef _WIN32
  gmtime_s(&utc, &when);
#else
  gmtime_r(&when, &utc);
#endif
  // mktime takes the fields as local time, which shifts the count by the zone's offset; this is
  // the shift checkTimeText has to undo.
  return static_cast<int32_t>(static_cast<int64_t>(mktime(&utc)) / 60);
}

// Formats the expected text straight from the true time, so the comparison works in whatever zone
// the machine uses.
std::string localText(time_t when) {
  struct tm local {};
#ifdef _WIN32
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  char text[64] = "";
  strftime(text, sizeof text, "%Y %b %d %H:%M", &local);
  return text;
}

TEST(PropertiesRules, TheCheckTimeIsTheStoredMinuteInLocalTime) {
#ifndef _WIN32
  // A zone away from UTC, so that the stored count's offset shows.
  const char* before = getenv("TZ");
  // The value is copied because the pointer from getenv may not survive the setenv below.
  const std::string saved = before ? before : "";
  // POSIX writes the sign the other way round: "CET-1" is one hour ahead of UTC.
  setenv("TZ", "CET-1", 1);
  tzset();
#endif
  const time_t checked = 1765887000;  // 2025 Dec 16 12:10 UTC
  const time_t now = checked + 3 * 3600;
  // The stored count is 29431390, 60 less than the true minute 29431450 in this zone, and the
  // result must show the true one.
  EXPECT_EQ(checkTimeText(storedMinutes(checked), now), localText(checked));
#ifndef _WIN32
  EXPECT_EQ(checkTimeText(storedMinutes(checked), now), "2025 Dec 16 13:10");
#endif
  EXPECT_EQ(checkTimeText(0, now), "") << "no check yet";
  EXPECT_EQ(checkTimeText(-5, now), "");
#ifndef _WIN32
  // Puts the zone back for later tests in the process, unsetting it if it was not set before. The
  // checks above are EXPECT, not ASSERT, so a failure still reaches this point.
  if (before) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
#endif
}

}  // namespace
}  // namespace main::setting
