/*
 * Feeds byte strings to KeyValueText::parse through an in-memory file and checks what comes out.
 * Most cases compare a whole structure at once: dump walks the section ring from the head and
 * writes each section, entry and comment into one string. The other tests call the lookups, delete
 * a section from the ring, parse twice into the same text, and make parse fail through the size
 * limits, a short read or a null file. After such a failure the text has to look as it did before.
 */
#include "platform/text/KeyValueText.h"

#include <gtest/gtest.h>

#include <string>

#include "classlib/CMemFile.h"

namespace quillora {
namespace {

CMemFile fileOf(const std::string& bytes) {
  return CMemFile(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
}

// The text is the caller's, so a test can parse several inputs into one text and see them add up.
int parseInto(KeyValueText& text, const std::string& bytes) {
  CMemFile file(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  return text.parse(&file);
}

// The structure as one line per section and entry: "[name]{comment}" and
// "key=value{comment}", comments only when not empty.
std::string dump(const KeyValueText& text) {
  std::string out;
  const KeyValueText::Section* s = &text;
  // The sections form a ring, so the walk ends when it is back at the head. The test comes after
  // the body because a lone head points to itself and still has to be written once.
  do {
    out += "[" + s->getName().toUtf8() + "]";
    if (!s->getComment().IsEmpty()) out += "{" + s->getComment().toUtf8() + "}";
    out += "\n";
    for (int i = 0; i < s->getCount(); ++i) {
      out += s->getKey(i).toUtf8() + "=" + s->getValue(i).toUtf8();
      if (!s->getEntryComment(i).IsEmpty()) out += "{" + s->getEntryComment(i).toUtf8() + "}";
      out += "\n";
    }
    s = s->getNext();
  } while (s != &text);
  return out;
}

// The result is checked here because a refused input would also dump as "[]\n", which is just what
// an empty input gives.
std::string dumpOf(const std::string& bytes) {
  KeyValueText text;
  EXPECT_EQ(parseInto(text, bytes), 1);
  return dump(text);
}

TEST(KeyValueText, BuildsSectionsEntriesAndComments) {
  struct Case {
    const char* what;
    std::string input;
    std::string structure;
  };
  // Each structure begins with "[]", the head and its empty name. For "[S]\n; a\n\n; b\nk=v\n" the
  // blank line closes "; a" as the comment of S, while "; b" is still waiting when k=v arrives and
  // goes to that entry.
  const Case kCases[] = {
      {"empty input", "", "[]\n"},
      {"lines before the first header belong to the head", "a=1\n[S]\nb=2\n", "[]\na=1\n[S]\nb=2\n"},
      {"duplicate keys kept in order, a bare key has no value", "[S]\na = 1\na=2\nb\n", "[]\n[S]\na=1\na=2\nb=\n"},
      {"only ';' starts a comment", "#Name=x\n", "[]\n#Name=x\n"},
      {"a line starting with '=' is a key", "=x\n", "[]\n=x=\n"},
      {"only the first '=' splits", "k = a=b \n", "[]\nk=a=b\n"},
      {"a header must end with ']'", "[Tools] ; pens\n", "[]\n[Tools] ; pens=\n"},
      {"header name is kept as written inside the brackets", "  [ A b ]  \r\n[]\n", "[]\n[ A b ]\n[]\n"},
      {"last line without a line feed", "[S]\nk=v", "[]\n[S]\nk=v\n"},
      {"CR LF line ends", "[S]\r\nk=v\r\n", "[]\n[S]\nk=v\n"},
      {"section comment, then an entry's comment", "[S]\n; a\n\n; b\nk=v\n", "[]\n[S]{; a\r\n}\nk=v{; b\r\n}\n"},
      {"comment lines before a blank line join the section comment", "[S]\n; a\n; b\n\nk=v\n",
       "[]\n[S]{; a\r\n; b\r\n}\nk=v\n"},
      {"a comment block between blank lines before the first entry joins the section comment",
       "[S]\n; a\n\n; b\n\nk=v\n", "[]\n[S]{; a\r\n\r\n; b\r\n}\nk=v\n"},
      {"a comment after an entry waits for the next entry", "[S]\nk=v\n; c\nm=n\n", "[]\n[S]\nk=v\nm=n{; c\r\n}\n"},
      {"a blank line after entries keeps the comment with the next entry", "[S]\nk=v\n; c\n\nm=n\n",
       "[]\n[S]\nk=v\nm=n{; c\r\n\r\n}\n"},
      {"UTF-8 texts", "[\xED\x95\x9C]\n\xEC\x9D\xB4\xEB\xA6\x84=\xF0\x9F\x98\x80 $NUM$\n",
       "[]\n[\xED\x95\x9C]\n\xEC\x9D\xB4\xEB\xA6\x84=\xF0\x9F\x98\x80 $NUM$\n"},
      {"a line that is not UTF-8 counts as empty", "[S]\nk=caf\xE9\nm=\xED\xA0\x80\nn=1\n", "[]\n[S]\nn=1\n"},
      {"blank lines only", "\n\n", "[]\n"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(dumpOf(c.input), c.structure) << c.what;
  }
}

TEST(KeyValueText, ByteOrderMarkIsSkipped) {
  const std::string body = "Language=English\n[Languages]\nKO=Korean\n";
  // If the mark were kept, it would become part of the first key and the two dumps would differ.
  EXPECT_EQ(dumpOf("\xEF\xBB\xBF" + body), dumpOf(body));
  EXPECT_EQ(dumpOf("\xEF\xBB\xBF"), "[]\n");
  // Only at the very start: elsewhere it is text.
  EXPECT_EQ(dumpOf("a\n\xEF\xBB\xBF" "b\n"), "[]\na=\n\xEF\xBB\xBF" "b=\n");
}

TEST(KeyValueText, FindsKeysOneByOne) {
  KeyValueText text;
  // Section S gets a, a and b as entries 0, 1 and 2; Languages stays without entries, which the
  // null key check at the end needs.
  ASSERT_EQ(parseInto(text, "top=1\n[S]\na = 1\na=2\nb\n[Languages]\n"), 1);
  KeyValueText::Section* s = text.findSection(L"S");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->findKey(L"a"), 0);
  EXPECT_EQ(s->findNextKey(L"a", -1), 0);
  // Passing the last hit back in steps through duplicates: -1 gives 0, 0 gives 1, and 1 gives -1.
  EXPECT_EQ(s->findNextKey(L"a", 0), 1);
  EXPECT_EQ(s->findNextKey(L"a", 1), -1);
  EXPECT_EQ(s->findNextKey(L"", 1), 2);
  EXPECT_EQ(s->findNextKey(L"", 2), -1);
  EXPECT_EQ(s->findKey(L"A"), -1);
  // The empty key is a wildcard for findNextKey only; findKey looks for an entry whose key really
  // is empty.
  EXPECT_EQ(s->findKey(L""), -1);
  // The cast names the pointer overload, where null is not the same as an empty string.
  EXPECT_EQ(s->findKey(static_cast<const CString::XCHAR*>(nullptr)), 0);
  EXPECT_EQ(s->getValue(1), CString("2"));
  // Three entries end at index 2, so 3 is the first index past them.
  EXPECT_EQ(s->getValue(3), CString());
  EXPECT_EQ(s->getValue(-1), CString());

  // The head is reached through the text itself, never through findSection.
  EXPECT_EQ(text.findSection(L""), nullptr);
  EXPECT_EQ(text.getValue(text.findKey(L"top")), CString(L"1"));
  EXPECT_EQ(text.findSection(L"languages"), nullptr);
  KeyValueText::Section* languages = text.findSection(L"Languages");
  ASSERT_NE(languages, nullptr);
  EXPECT_EQ(languages->findKey(static_cast<const CString::XCHAR*>(nullptr)), -1);
}

TEST(KeyValueText, ParseAddsToWhatIsThere) {
  KeyValueText text;
  ASSERT_EQ(parseInto(text, "[A]\nx=1\n"), 1);
  // Lines before the second text's first header go on in the last section.
  ASSERT_EQ(parseInto(text, "y=2\n[B]\nz=3\n"), 1);
  EXPECT_EQ(dump(text), "[]\n[A]\nx=1\ny=2\n[B]\nz=3\n");
  text.clear();
  EXPECT_EQ(dump(text), "[]\n");
}

TEST(KeyValueText, DeletingASectionUnlinksIt) {
  KeyValueText text;
  ASSERT_EQ(parseInto(text, "[A]\n[B]\n[C]\n"), 1);
  // B sits between two sections, so its destructor has to join A and C. The dump follows the next
  // links, and the text's own destructor later deletes just the sections still in the ring.
  delete text.findSection(L"B");
  EXPECT_EQ(dump(text), "[]\n[A]\n[C]\n");
  EXPECT_EQ(text.findSection(L"B"), nullptr);
}

TEST(KeyValueText, RefusesTooMuchInputAndAddsNothing) {
  // "k=" takes two bytes, so 8190 times 'v' makes a line of exactly 8192. The third case adds an
  // "x" to reach 8193.
  const std::string longest(KeyValueText::kMaxLineBytes - 2, 'v');
  struct Case {
    const char* what;
    std::string input;
    int result;
  };
  // The line that is too long comes after lines that are fine, so a parse that added lines while
  // still checking would leave [S] behind. The last input is all line feeds, so the text limit
  // alone can refuse it.
  const Case kCases[] = {
      {"line at the limit", "k=" + longest + "\n", 1},
      {"last line at the limit without a line feed", "k=" + longest, 1},
      {"line one byte over the limit", "[S]\nk=1\nk=" + longest + "x\nm=2\n", 0},
      {"text over the limit", std::string(KeyValueText::kMaxTextBytes + 1, '\n'), 0},
  };
  for (const Case& c : kCases) {
    KeyValueText text;
    // Old content is there first, so that a refusal which emptied the text would show up too.
    ASSERT_EQ(parseInto(text, "[Kept]\nold=1\n"), 1);
    const std::string before = dump(text);
    EXPECT_EQ(parseInto(text, c.input), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(dump(text), before) << c.what;
    }
  }
}

// A file that fails after handing out a few bytes.
class FailingFile : public CMemFile {
 public:
  using CMemFile::CMemFile;
  // The first call gives four bytes at most and later calls give none. Nothing else is overridden,
  // so the file still reports its full length.
  UINT Read(void* buffer, UINT count) override {
    if (handedOut_) return 0;
    handedOut_ = true;
    return CMemFile::Read(buffer, count < 4 ? count : 4);
  }

 private:
  bool handedOut_ = false;
};

TEST(KeyValueText, ReadFailureAddsNothing) {
  const std::string bytes = "[S]\nk=v\n";
  FailingFile file(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  KeyValueText text;
  // The four bytes that do arrive are "[S]\n", a complete header line. Accepting them would add a
  // section S, which the dump below would show.
  EXPECT_EQ(text.parse(&file), 0);
  EXPECT_EQ(dump(text), "[]\n");
  EXPECT_EQ(text.parse(nullptr), 0);
}

TEST(KeyValueText, ReadsFromTheCurrentPosition) {
  CMemFile file = fileOf("skip\nk=v\n");
  // "skip" and its line feed take five bytes, so reading starts at "k=v".
  file.Seek(5, CFile::begin);
  KeyValueText text;
  ASSERT_EQ(text.parse(&file), 1);
  EXPECT_EQ(dump(text), "[]\nk=v\n");
}

}  // namespace
}  // namespace quillora
