/*
 * Checks how a notice's text is taken apart and which links a click may open. Each test runs a
 * table of inputs through one function; the link test first registers a folder, since linkAction()
 * judges explorer links by what rememberExportFolder() was given.
 */
#include "main/advice/NoticeText.h"

#include <gtest/gtest.h>

namespace main {
namespace {

TEST(NoticeTextTest, TakesTheFirstLinkOutOfTheText) {
  struct Case {
    std::u16string text;
    std::u16string shown;
    std::u16string link;
  };
  // Only the first pair of tags goes; a tag that is never closed takes the rest of the text with
  // it and gives no link.
  const Case kCases[] = {
      {u"plain", u"plain", u""},
      {u"Get <a href=\"https://x.example/v\">the new version</a> now", u"Get the new version now",
       u"https://x.example/v"},
      {u"<a>no target</a>", u"no target", u""},
      {u"<a href=\"one\">1</a> <a href=\"two\">2</a>", u"1 <a href=\"two\">2</a>", u"one"},
      {u"cut <a href=\"x", u"cut ", u""},
  };
  for (const Case& c : kCases) {
    std::u16string text = c.text;
    // Starts non-empty so that the cases without a target prove that takeLink() clears the link.
    std::u16string link = u"stale";
    takeLink(text, link);
    EXPECT_EQ(text, c.shown);
    EXPECT_EQ(link, c.link);
  }
}

TEST(NoticeTextTest, CutsLinesAtLineFeedsButNotAtALeadingOne) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  // In "a\n\nb" the first feed cuts; the remainder "\nb" then opens with a feed and stays whole.
  const Case kCases[] = {
      {u"", {u""}},
      {u"one", {u"one"}},
      {u"Quillora3 \nversion 3.12.5.4363", {u"Quillora3 ", u"version 3.12.5.4363"}},
      {u"\nleading feed", {u"\nleading feed"}},
      {u"a\n\nb", {u"a", u"\nb"}},
      {u"a\nb\nc", {u"a", u"b", u"c"}},
  };
  for (const Case& c : kCases) EXPECT_EQ(splitLines(c.text), c.lines);
}

TEST(NoticeTextTest, OpensOnlyWebLinksAndTheFoldersOfExportNotices) {
  rememberExportFolder(u"C:\\Users\\me\\Pictures\\Export 1");
  struct Case {
    std::u16string link;
    LinkAction::Kind kind;
    std::u16string target;
  };
  // The scheme matches in any case while the target keeps its spelling. System32 is refused
  // because only Export 1 was registered.
  const Case kCases[] = {
      {u"https://quillora.example/latest", LinkAction::kOpen, u"https://quillora.example/latest"},
      {u"HTTP://quillora.example", LinkAction::kOpen, u"HTTP://quillora.example"},
      {u"explorer:C:\\Users\\me\\Pictures\\Export 1", LinkAction::kOpenFolder, u"C:\\Users\\me\\Pictures\\Export 1"},
      {u"explorer:C:\\Windows\\System32", LinkAction::kRefuse, u""},
      {u"explorer:", LinkAction::kRefuse, u""},
      {u"C:\\Windows\\System32\\calc.exe", LinkAction::kRefuse, u""},
      {u"file:///C:/x.bat", LinkAction::kRefuse, u""},
      {u"\\\\server\\share\\x.exe", LinkAction::kRefuse, u""},
      {u"", LinkAction::kRefuse, u""},
  };
  for (const Case& c : kCases) {
    const LinkAction action = linkAction(c.link);
    EXPECT_EQ(action.kind, c.kind);
    EXPECT_EQ(action.target, c.target);
  }
}

}  // namespace
}  // namespace main
