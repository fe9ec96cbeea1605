/*
 * Exercises the store against an in-memory profile, along with the state text and hand-over file
 * helpers it builds on. The fixture wires a counting lock, a profile store that notes accesses
 * made without that lock, and the store under test. Tests either go through the store's methods or
 * plant raw values to imitate a profile written elsewhere, then read the values back directly.
 * Planting and reading back happen outside the lock, so the access counter means something only
 * when it is reset right before an operation.
 */
#include "reader/model/ReaderMruStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "classlib/MemoryProfileStore.h"

namespace reader::model {
namespace {

const wchar_t kSection[] = L"Reader MRU";
const wchar_t kTemp[] = L"C:\\Users\\t\\AppData\\Local\\Temp\\";
// The last nonzero word is word 2, so the text form has three words, 24 digits.
const StateWords kDefaults = {0x11118049, 0x70FFFFFF, 0x001F0000, 0, 0, 0, 0, 0};

CString name(const wchar_t* family, int n) {
  CString text;
  text.Format(L"%s%d", family, n);
  return text;
}

CString file(int n) {
  CString path;
  path.Format(L"C:\\Docs\\file%d.pdf", n);
  return path;
}

// Counts acquisitions and whether the profile is touched only while the lock is held.
class CheckingLock : public MruLock {
 public:
  bool acquire() override {
    ++acquired;
    // A refused lock counts as an attempt but is not held.
    held = grant;
    return grant;
  }
  void release() override {
    ++released;
    held = false;
  }
  bool grant = true;  // false: the wait timed out
  bool held = false;
  int acquired = 0;
  int released = 0;
};

// Forwards to the in-memory store after noting whether the lock is held. An access without it is
// counted, not failed, because the fixture's own helpers touch the profile without locking.
class CheckingStore : public MemoryProfileStore {
 public:
  explicit CheckingStore(const CheckingLock& lock) : lock_(lock) {}
  int unlocked = 0;
  bool readInt(const CString& s, const CString& k, uint32_t* v) override {
    note();
    return MemoryProfileStore::readInt(s, k, v);
  }
  bool readString(const CString& s, const CString& k, CString* v) override {
    note();
    return MemoryProfileStore::readString(s, k, v);
  }
  bool writeInt(const CString& s, const CString& k, uint32_t v) override {
    note();
    return MemoryProfileStore::writeInt(s, k, v);
  }
  bool writeString(const CString& s, const CString& k, const CString& v) override {
    note();
    return MemoryProfileStore::writeString(s, k, v);
  }
  bool deleteValue(const CString& s, const CString& k) override {
    note();
    return MemoryProfileStore::deleteValue(s, k);
  }

 private:
  void note() {
    if (!lock_.held) ++unlocked;
  }
  // Refers to the fixture's lock, which must outlive this store.
  const CheckingLock& lock_;
};

class ReaderMruStoreTest : public ::testing::Test {
 public:
  // Reads past the store under test, so the stored values are checked independently of its own
  // reading code.
  CString item(int n) { return profile.GetProfileString(kSection, name(L"Item", n)); }
  uint32_t number(const wchar_t* family, int k) { return profile.GetProfileInt(kSection, name(family, k), 0); }
  // Stops at the first 0, as the store does. Numbers left behind a gap do not show here and need a
  // direct check with number().
  std::vector<uint32_t> list(const wchar_t* family) {
    std::vector<uint32_t> values;
    for (int k = 1; number(family, k) != 0; ++k) values.push_back(number(family, k));
    return values;
  }
  int itemCount() {
    int n = 0;
    while (!item(n + 1).IsEmpty()) ++n;
    return n;
  }
  // Goes through the store, so it sees the paths a caller would, most recent first.
  std::vector<CString> recentPaths() {
    std::vector<CString> paths;
    for (int i = 0; i < store.getReaderRecentCount(); ++i) paths.push_back(store.getReaderRecentPath(i));
    return paths;
  }
  // Every item is referred to, every reference names an item, items are 1..N.
  void expectConsistent() {
    // The assertions below return from this helper alone; the calling test goes on. They also keep
    // referred[v] inside the vector.
    const int n = itemCount();
    std::vector<bool> referred(static_cast<size_t>(n) + 1, false);
    for (const wchar_t* family : {L"Recent", L"Shortcut"}) {
      for (uint32_t v : list(family)) {
        ASSERT_GE(v, 1u);
        ASSERT_LE(v, static_cast<uint32_t>(n)) << "names no item";
        referred[v] = true;
      }
    }
    for (int i = 1; i <= n; ++i) EXPECT_TRUE(referred[static_cast<size_t>(i)]) << "item " << i << " unreferred";
    EXPECT_LE(list(L"Recent").size(), 10u);
  }
  // Plants an item as if written elsewhere: no lock, no pruning and no check of the text.
  void putItem(int n, const CString& text) { profile.WriteProfileString(kSection, name(L"Item", n), text); }
  void putNumber(const wchar_t* family, int k, uint32_t v) {
    profile.WriteProfileInt(kSection, name(family, k), static_cast<int>(v));
  }

  // The order of these members matters: they are built from top to bottom, and each later one but
  // the paths is given an earlier one.
  CheckingLock lock;
  CheckingStore memory{lock};
  CProfile profile{&memory};
  GivenFilePaths paths{CString(kTemp)};
  ReaderMruStore store{profile, &lock, paths};
};

// Words 0 and 1 are written even when zero; after them the text ends at the last nonzero word.
// Zero words before that one must be kept, since a word's place in the text is its index.
TEST(MruStateText, WordsAsLowerCaseHexUpToTheLastNonZero) {
  struct Case {
    const char* what;
    StateWords words;
    const wchar_t* text;
  };
  const Case kCases[] = {
      {"the defaults: 24 digits", kDefaults, L"1111804970ffffff001f0000"},
      {"words 0 and 1 always", {0, 0, 0, 0, 0, 0, 0, 0}, L"0000000000000000"},
      {"words 6 and 7 set: all 64", {1, 2, 0, 0, 0, 0, 3, 4},
       L"00000001000000020000000000000000000000000000000000000003" L"00000004"},
      {"word 3 set, word 2 zero", {1, 2, 0, 0xABCDEF01, 0, 0, 0, 0}, L"000000010000000200000000abcdef01"},
      {"all bits", {0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0}, L"ffffffffffffffff"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const CString text = formatStateText(c.words);
    EXPECT_EQ(text, CString(c.text));
    // A filler that none of the cases uses tells a word left alone from one that was read as 0.
    StateWords back = {9, 9, 9, 9, 9, 9, 9, 9};
    StateWordTargets targets;
    for (size_t k = 0; k < 8; ++k) targets[k] = &back[k];
    ASSERT_TRUE(parseStateText(text, targets));
    for (size_t k = 0; k < 8; ++k) {
      // Words the text leaves off keep what the caller had.
      EXPECT_EQ(back[k], static_cast<int>(k) < text.GetLength() / 8 ? c.words[k] : 9u) << "word " << k;
    }
  }
}

// A state needs two complete hex words. If either is bad nothing is stored, not even a good word
// 0, as the case with the bad digit in word 1 shows. Past those two, the first short or bad word
// ends the reading without making the result false.
TEST(MruStateText, TextsThatHoldNoState) {
  struct Case {
    const char* what;
    const wchar_t* text;
    bool ok;
    uint32_t word0, word2, word3;
  };
  const Case kCases[] = {
      {"15 digits", L"1111804970fffff", false, 7, 7, 7},
      {"empty", L"", false, 7, 7, 7},
      {"not hex in word 1", L"111180497ffffffg", false, 7, 7, 7},
      {"a sign where a digit belongs", L"-111804970ffffff", false, 7, 7, 7},
      {"upper-case digits read too", L"1111804970FFFFFF", true, 0x11118049, 7, 7},
      {"a word cut short is not read", L"1111804970ffffff001f00", true, 0x11118049, 7, 7},
      {"a bad word ends the words read", L"1111804970ffffff001f000x00000005", true, 0x11118049, 7, 7},
      {"high bit words are not clamped", L"80000000ffffffff7fffffff80000001", true, 0x80000000, 0x7FFFFFFF,
       0x80000001},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The sevens show which words were left alone. In the bad-word case word 3 would be readable
    // as 5, but it must stay 7 because word 2 before it is broken.
    uint32_t w[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    // The null targets stand for words the caller does not want.
    EXPECT_EQ(parseStateText(CString(c.text), {&w[0], &w[1], &w[2], &w[3], nullptr, nullptr, nullptr, nullptr}),
              c.ok);
    EXPECT_EQ(w[0], c.word0);
    EXPECT_EQ(w[2], c.word2);
    EXPECT_EQ(w[3], c.word3);
  }
}

// The file must lie directly in the temporary folder and have both the name's beginning and the
// .tmp ending; letter case and the kind of slash do not matter. The near misses change one of
// these at a time, such as a subfolder, a step up with two dots, another ending or another drive.
TEST(MruFilePaths, OnlyTheBoardsHandOverFileIsTheBoards) {
  struct Case {
    const wchar_t* path;
    bool handOver;
  };
  const Case kCases[] = {
      {L"C:\\Users\\t\\AppData\\Local\\Temp\\~BQx1A2.tmp", true},
      {L"c:/users/T/appdata/local/temp/~bqx1a2.TMP", true},
      {L"C:\\Users\\t\\AppData\\Local\\Temp\\notes.tmp", false},
      {L"C:\\Users\\t\\AppData\\Local\\Temp\\sub\\~BQx1.tmp", false},
      {L"C:\\Users\\t\\AppData\\Local\\Temp\\..\\~BQx1.tmp", false},
      {L"C:\\Users\\t\\AppData\\Local\\Temp\\~BQx1.pdf", false},
      {L"D:\\x.tmpl\\report.pdf", false},
      {L"C:\\a.tmp\\b.pdf", false},
      {L"D:\\~BQx1.tmp", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(CString(c.path).toUtf8());
    EXPECT_EQ(isBoardHandOverFile(CString(c.path), CString(kTemp)), c.handOver);
  }
  EXPECT_FALSE(isBoardHandOverFile(CString(L"C:\\T\\~BQx1.tmp"), CString()));
}

TEST_F(ReaderMruStoreTest, FirstFileBecomesItem1AndRecent1) {
  store.addReaderRecent(CString(L"C:\\Docs\\A.pdf"), kDefaults);
  EXPECT_EQ(item(1), CString(L"1111804970ffffff001f0000|C:\\Docs\\A.pdf"));
  EXPECT_EQ(list(L"Recent"), (std::vector<uint32_t>{1}));
  EXPECT_EQ(store.getReaderRecentPath(0), CString(L"C:\\Docs\\A.pdf"));

  // Words 3 to 7 start with distinct values, because the stored text has just three words and the
  // read must leave the others as they are.
  StateWords w = {0, 0, 0, 3, 4, 5, 6, 7};
  StateWordTargets targets;
  for (size_t k = 0; k < 8; ++k) targets[k] = &w[k];
  // Asked for in another letter case, to show that the lookup compares lower-cased paths.
  ASSERT_TRUE(store.getReaderFileState(CString(L"c:\\docs\\a.PDF"), targets));
  EXPECT_EQ(w, (StateWords{0x11118049, 0x70FFFFFF, 0x001F0000, 3, 4, 5, 6, 7}));
}

// Records the same file three times, so each state must fully replace the one before. The first
// case has zeros between set words and the second has all bits set.
TEST_F(ReaderMruStoreTest, StateWordsRoundTripThroughTheStore) {
  const StateWords kCases[] = {
      {0x11118049, 0x70FFFFFF, 0, 0, 0, 0, 0x00640032, 0x02D00400},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
      {0x80000000, 1, 0x7FFFFFFF, 0x3F800000, 0xBF800000, 0xC0000000, 0, 0},
  };
  for (const StateWords& words : kCases) {
    store.addReaderRecent(file(1), words);
    // Starts from zeros, since trailing zero words are not stored and could not be read back: the
    // last case is kept as six words.
    StateWords back = {};
    StateWordTargets targets;
    for (size_t k = 0; k < 8; ++k) targets[k] = &back[k];
    ASSERT_TRUE(store.getReaderFileState(file(1), targets));
    EXPECT_EQ(back, words);
  }
  // The second state was made of this run of digits, and the third contains no such run.
  EXPECT_EQ(item(1).Find(CString(L"ffffffff")), -1) << "the last state replaced the earlier ones";
  EXPECT_EQ(itemCount(), 1);
}

// The third call finds item 1 at position 2 of the list 2, 1 and moves it to the front, giving 1,
// 2. The item keeps its number while its text takes the path as last given.
TEST_F(ReaderMruStoreTest, TheSameFileInOtherLetterCaseKeepsItsItemAndTakesTheNewCase) {
  store.addReaderRecent(CString(L"d:\\docs\\a.PDF"), kDefaults);
  store.addReaderRecent(CString(L"C:\\other.pdf"), kDefaults);
  store.addReaderRecent(CString(L"D:\\Docs\\A.pdf"), kDefaults);
  EXPECT_EQ(item(1), CString(L"1111804970ffffff001f0000|D:\\Docs\\A.pdf"));
  EXPECT_EQ(list(L"Recent"), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(itemCount(), 2);
}

// Runs twice, as a file dropped from the recent list loses its item unless a bookmark still refers
// to it.
TEST_F(ReaderMruStoreTest, TheEleventhFileDropsTheOldest) {
  for (int bookmarked = 0; bookmarked < 2; ++bookmarked) {
    SCOPED_TRACE(bookmarked ? "oldest bookmarked" : "oldest not bookmarked");
    // A null value name clears the whole section, so the second round starts empty.
    profile.WriteProfileString(kSection, nullptr, nullptr);
    for (int i = 1; i <= 10; ++i) store.addReaderRecent(file(i), kDefaults);
    if (bookmarked) {
      EXPECT_TRUE(store.addReaderShortcut(file(1)));
    }
    // Without the bookmark, item 1 loses its last reference and pruning moves item 11 into its
    // number. With it, 11 items remain for 10 recent entries.
    store.addReaderRecent(file(11), kDefaults);
    const std::vector<CString> paths = recentPaths();
    ASSERT_EQ(paths.size(), 10u);
    EXPECT_EQ(paths.front(), file(11));
    EXPECT_EQ(paths.back(), file(2));
    StateWords w = {};
    EXPECT_EQ(store.getReaderFileState(file(1), {&w[0], &w[1]}), bookmarked == 1);
    EXPECT_EQ(itemCount(), 10 + bookmarked);
    expectConsistent();
  }
}

// Recording gives 4, 3, 2, 1. File 2 is then found in third place, the two before it move down
// one, and file 1 behind it stays.
TEST_F(ReaderMruStoreTest, AFileAlreadyListedMovesToTheFront) {
  for (int i = 1; i <= 4; ++i) store.addReaderRecent(file(i), kDefaults);
  store.addReaderRecent(file(2), kDefaults);
  EXPECT_EQ(recentPaths(), (std::vector<CString>{file(2), file(4), file(3), file(1)}));
  EXPECT_EQ(itemCount(), 4);
}

TEST_F(ReaderMruStoreTest, AListLongerThanTenWrittenElsewhereIsCut) {
  struct Case {
    const char* what;
    int recorded;  // the file recorded into the 12 listed ones
    int last;      // the file then at the list's end
  };
  // A new file and the twelfth both push the first nine down and drop the rest. The third listed
  // moves just files 1 and 2, so after the cut to ten places file 10 is still last.
  const Case kCases[] = {{"a new file", 13, 9}, {"the third listed", 3, 10}, {"the twelfth listed", 12, 9}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    profile.WriteProfileString(kSection, nullptr, nullptr);
    for (int i = 1; i <= 12; ++i) {
      putItem(i, formatStateText(kDefaults) + L"|" + file(i));
      putNumber(L"Recent", i, static_cast<uint32_t>(i));
    }
    store.addReaderRecent(file(c.recorded), kDefaults);
    const std::vector<CString> paths = recentPaths();
    ASSERT_EQ(paths.size(), 10u);
    EXPECT_EQ(paths.front(), file(c.recorded));
    EXPECT_EQ(paths.back(), file(c.last));
    // Checked directly: counting stops at the first missing entry and would not notice a number
    // left further back.
    EXPECT_EQ(number(L"Recent", 12), 0u);
    expectConsistent();
  }
}

// The list starts as 3, 2, 1. After the first removal item 3 is the last one and unreferenced, so
// it is deleted without any renumbering.
TEST_F(ReaderMruStoreTest, RemovingShiftsTheRestUp) {
  for (int i = 1; i <= 3; ++i) store.addReaderRecent(file(i), kDefaults);
  store.removeReaderRecent(0);
  EXPECT_EQ(recentPaths(), (std::vector<CString>{file(2), file(1)}));
  EXPECT_EQ(number(L"Recent", 3), 0u);
  EXPECT_EQ(itemCount(), 2);
  expectConsistent();
  // Takes out file 1, whose item has number 1. File 2's item moves into that number and its list
  // entry must follow.
  store.removeReaderRecent(1);
  EXPECT_EQ(recentPaths(), (std::vector<CString>{file(2)}));
  store.removeReaderRecent(5);  // past the list: nothing
  store.removeReaderRecent(-1);
  EXPECT_EQ(recentPaths(), (std::vector<CString>{file(2)}));
  store.removeReaderRecent(0);
  EXPECT_EQ(store.getReaderRecentCount(), 0);
  EXPECT_EQ(itemCount(), 0);
}

// A bookmark stores an item number, so a file without an item cannot have one. Bookmarks keep the
// order in which they were added, unlike the recent list.
TEST_F(ReaderMruStoreTest, BookmarksOnlyForFilesTheStoreKnows) {
  EXPECT_FALSE(store.addReaderShortcut(file(1)));
  EXPECT_EQ(itemCount(), 0);
  EXPECT_EQ(store.getReaderShortcutCount(), 0);

  store.addReaderRecent(file(1), kDefaults);
  store.addReaderRecent(file(2), kDefaults);
  EXPECT_TRUE(store.addReaderShortcut(CString(L"c:\\DOCS\\FILE2.PDF")));
  EXPECT_TRUE(store.addReaderShortcut(file(2)));  // already bookmarked: no change
  EXPECT_TRUE(store.addReaderShortcut(file(1)));
  ASSERT_EQ(store.getReaderShortcutCount(), 2);
  EXPECT_EQ(store.getReaderShortcutPath(0), file(2));
  EXPECT_EQ(store.getReaderShortcutPath(1), file(1));

  // Out of the recent list, still bookmarked: the item stays.
  store.removeReaderRecent(0);
  // Index 0 again, because the remaining entry has moved up.
  store.removeReaderRecent(0);
  EXPECT_EQ(store.getReaderRecentCount(), 0);
  EXPECT_EQ(itemCount(), 2);
  // File 2 now has neither kind of reference, so its item goes, while file 1 moves up to the first
  // bookmark.
  store.removeReaderShortcut(0);
  EXPECT_EQ(store.getReaderShortcutPath(0), file(1));
  expectConsistent();
}

// Removing the middle entry leaves items 1 and 3 in use. Item 3 becomes item 2, and both lists
// that named 3 must now name 2.
TEST_F(ReaderMruStoreTest, PruningMovesTheLastItemIntoTheGap) {
  for (int i = 1; i <= 3; ++i) putItem(i, (formatStateText(kDefaults) + L"|" + file(i)));
  putNumber(L"Recent", 1, 1);
  putNumber(L"Recent", 2, 2);
  putNumber(L"Recent", 3, 3);
  putNumber(L"Shortcut", 1, 3);
  store.removeReaderRecent(1);  // the only reference to item 2
  EXPECT_EQ(itemCount(), 2);
  // The path follows the state text and the bar, so it is found beyond position 0.
  EXPECT_TRUE(item(2).Find(file(3)) > 0);
  EXPECT_EQ(list(L"Recent"), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(list(L"Shortcut"), (std::vector<uint32_t>{2}));
}

TEST_F(ReaderMruStoreTest, PruningLeavesNoUnreferredItemBehind) {
  // 10,000 items of which only the last is referred to, as a store left by a crash
  // might hold.
  for (int i = 1; i <= 10000; ++i) putItem(i, (formatStateText(kDefaults) + L"|" + file(i)));
  putNumber(L"Recent", 1, 10000);
  // The new file becomes item 10001. Pruning moves it to 1 and item 10000 to 2, then deletes the
  // unreferenced ones from the end down to 3; moving one of those into a gap instead would leave
  // it behind.
  store.addReaderRecent(file(20000), kDefaults);
  EXPECT_EQ(itemCount(), 2);
  EXPECT_EQ(item(3), CString());
  EXPECT_EQ(recentPaths(), (std::vector<CString>{file(20000), file(10000)}));
  expectConsistent();
}

// The first two checks read the planted values as they are, and the rest show that recording works
// on top of them. A number naming no item is still a list entry: it counts, has no path and
// survives pruning. For that reason expectConsistent() is not called here.
TEST_F(ReaderMruStoreTest, BadValuesInTheProfile) {
  struct Case {
    const char* what;
    std::function<void(ReaderMruStoreTest&)> setUp;
    int recentCount;         // as read before anything is added
    const wchar_t* recent0;  // path of entry 0
  };
  const CString good = formatStateText(kDefaults) + L"|" + file(1);
  const Case kCases[] = {
      {"Recent as a text", [&](ReaderMruStoreTest& t) {
         t.putItem(1, good);
         t.profile.WriteProfileString(kSection, CString(L"Recent1"), CString(L"1"));
       }, 0, L""},
      {"Item as a number", [](ReaderMruStoreTest& t) {
         // A number is no item text, so the item reads as missing; recording then takes number 1
         // as free and overwrites it.
         t.profile.WriteProfileInt(kSection, CString(L"Item1"), 5);
         t.putNumber(L"Recent", 1, 1);
       }, 1, L""},
      {"Recent naming no item", [&](ReaderMruStoreTest& t) {
         t.putItem(1, good);
         // Entry 1 names the good item, so the count of 2 shows that a dangling first entry does
         // not end the list.
         t.putNumber(L"Recent", 1, 9);
         t.putNumber(L"Recent", 2, 1);
       }, 2, L""},
      {"Item without a bar", [](ReaderMruStoreTest& t) {
         t.putItem(1, CString(L"C:\\Docs\\file1.pdf"));
         t.putNumber(L"Recent", 1, 1);
       }, 1, L"C:\\Docs\\file1.pdf"},
      {"Item with the bar first", [](ReaderMruStoreTest& t) {
         t.putItem(1, CString(L"|C:\\Docs\\file1.pdf"));
         t.putNumber(L"Recent", 1, 1);
       }, 1, L"C:\\Docs\\file1.pdf"},
      {"Recent 0xFFFFFFFF", [&](ReaderMruStoreTest& t) {
         t.putItem(1, good);
         // The largest number a list value can hold. It must neither turn negative in the item's
         // name nor be used as an index when pruning.
         t.putNumber(L"Recent", 1, 0xFFFFFFFF);
       }, 1, L""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    profile.WriteProfileString(kSection, nullptr, nullptr);
    c.setUp(*this);
    EXPECT_EQ(store.getReaderRecentCount(), c.recentCount);
    EXPECT_EQ(store.getReaderRecentPath(0), CString(c.recent0));
    // Whatever was there, recording the file leaves a usable store with it in front.
    store.addReaderRecent(file(1), kDefaults);
    EXPECT_EQ(store.getReaderRecentPath(0), file(1));
    StateWords w = {};
    EXPECT_TRUE(store.getReaderFileState(file(1), {&w[0], &w[1]}));
    EXPECT_EQ(w[0], kDefaults[0]);
    store.addReaderRecent(file(2), kDefaults);
    // File 1 must be right behind file 2, whatever bad entries follow it.
    EXPECT_EQ(store.getReaderRecentPath(1), file(1));
  }
}

// The lookup stops at the first item of the file, item 2, whose state has 9 digits where 16 are
// needed. Item 3 has a complete state for the same file but is not consulted.
TEST_F(ReaderMruStoreTest, AShortStateCountsAsNone) {
  // Takes up number 1 so that the scan has to step past an item that does not match.
  putItem(1, CString(L"no bar at all"));
  putItem(2, (CString(L"111180497") + L"|" + file(1)));
  putItem(3, (formatStateText(kDefaults) + L"|" + file(1)));  // a later item of the same file
  putNumber(L"Recent", 1, 2);
  // Two different values, to show that a failed read leaves both targets alone.
  uint32_t w0 = 5, w1 = 6;
  EXPECT_FALSE(store.getReaderFileState(file(1), {&w0, &w1}));
  EXPECT_EQ(w0, 5u);
  EXPECT_EQ(w1, 6u);
}

TEST_F(ReaderMruStoreTest, PathsTheStoreCannotKeyAreNotRecorded) {
  struct Case {
    const char* what;
    CString path;
    bool recorded;
  };
  // The prefix has 8 characters and the ending 4, so 247 letters between them make 259, the
  // longest path recorded; 248 make 260.
  const CString prefix(L"C:\\Docs\\");
  const Case kCases[] = {
      {"259 characters", prefix + CString(u'x', 259 - 8 - 4) + L".pdf", true},
      {"260 characters", prefix + CString(u'x', 260 - 8 - 4) + L".pdf", false},
      {"the board's hand-over file", CString(kTemp) + L"~BQx1A2.tmp", false},
      {"a user's own .tmp file", CString(kTemp) + L"notes.tmp", true},
      {"a file under a folder named .tmpl", CString(L"D:\\x.tmpl\\report.pdf"), true},
      {"no path at all", CString(), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    profile.WriteProfileString(kSection, nullptr, nullptr);
    store.addReaderRecent(c.path, kDefaults);
    EXPECT_EQ(store.getReaderRecentCount(), c.recorded ? 1 : 0);
    EXPECT_EQ(itemCount(), c.recorded ? 1 : 0);
    uint32_t w0 = 0, w1 = 0;
    // A path that was not recorded has no item, so reading its state and bookmarking it must fail
    // as well.
    EXPECT_EQ(store.getReaderFileState(c.path, {&w0, &w1}), c.recorded);
    EXPECT_EQ(store.addReaderShortcut(c.path), c.recorded);
  }
}

TEST_F(ReaderMruStoreTest, EveryOperationRunsUnderTheLock) {
  // Two files are recorded first, so that the operations below have entries to work on.
  store.addReaderRecent(file(1), kDefaults);
  store.addReaderRecent(file(2), kDefaults);
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  uint32_t w0 = 0, w1 = 0;
  // The cases run in this order on one store: the bookmark is added before the cases that read and
  // remove it.
  const Case kCases[] = {
      {"addReaderRecent", [&] { store.addReaderRecent(file(3), kDefaults); }},
      {"getReaderRecentCount", [&] { store.getReaderRecentCount(); }},
      {"getReaderRecentPath", [&] { store.getReaderRecentPath(0); }},
      {"getReaderFileState", [&] { store.getReaderFileState(file(1), {&w0, &w1}); }},
      {"addReaderShortcut", [&] { store.addReaderShortcut(file(1)); }},
      {"getReaderShortcutCount", [&] { store.getReaderShortcutCount(); }},
      {"getReaderShortcutPath", [&] { store.getReaderShortcutPath(0); }},
      {"removeReaderShortcut", [&] { store.removeReaderShortcut(0); }},
      {"removeReaderRecent", [&] { store.removeReaderRecent(0); }},
      {"pruneReaderMruItems", [&] { store.pruneReaderMruItems(); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    lock.acquired = lock.released = memory.unlocked = 0;
    c.run();
    // Exactly one acquisition: a public method that called another public one would take the lock
    // twice and fail here.
    EXPECT_EQ(lock.acquired, 1);
    EXPECT_EQ(lock.released, 1);
    EXPECT_EQ(memory.unlocked, 0);
  }
  // A lock not had in time: the operation goes on, and what was not taken is not given back.
  lock.grant = false;
  lock.acquired = lock.released = 0;
  store.addReaderRecent(file(4), kDefaults);
  // The read after it runs without the lock too, and the new file is in front as usual.
  EXPECT_EQ(store.getReaderRecentPath(0), file(4));
  EXPECT_EQ(lock.released, 0);
}

}  // namespace
}  // namespace reader::model
