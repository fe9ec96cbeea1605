/*
 * Runs the recent-files store against the real registry, the system's path functions and a real
 * named mutex. Each registry test works in a section of its own under the current user's key,
 * which ScratchSection deletes when the test ends. In the last test two threads with stores of
 * their own meet only in the registry and the mutex, and the lists they leave are then checked by
 * reading the raw values.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/RegistryProfileStore.h"
#include "reader/model/ReaderMruStore.h"
#include "reader/mruwin/MruNamedMutex.h"
#include "reader/mruwin/SystemMruStore.h"
#include "reader/mruwin/SystemFilePaths.h"

namespace reader::mruwin {
namespace {

using model::ReaderMruStore;
using model::StateWords;

const StateWords kDefaults = {0x11118049, 0x70FFFFFF, 0x001F0000, 0, 0, 0, 0, 0};

// A profile section of its own for each test, deleted at the end.
class ScratchSection {
 public:
  // The process id keeps test runs that overlap from sharing a section.
  explicit ScratchSection(const wchar_t* name) {
    section_.Format(L"%s%lu", name, GetCurrentProcessId());
    path_ = CString(L"Software\\Varnoke\\Quillora3\\") + section_;
  }
  ~ScratchSection() { RegDeleteTreeW(HKEY_CURRENT_USER, path_.toWide().c_str()); }
  ScratchSection(const ScratchSection&) = delete;
  ScratchSection& operator=(const ScratchSection&) = delete;

  const CString& section() const { return section_; }
  // The type of a value as the registry holds it; REG_NONE when missing.
  DWORD typeOf(const wchar_t* value) const {
    DWORD type = REG_NONE;
    // With no data buffer the call reports just the type, and RRF_RT_ANY accepts whichever type is
    // there.
    if (RegGetValueW(HKEY_CURRENT_USER, path_.toWide().c_str(), value, RRF_RT_ANY, &type, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      return REG_NONE;
    }
    return type;
  }
  void putBinary(const wchar_t* value) const {
    HKEY key = nullptr;
    // A failed ASSERT_EQ leaves only this helper; the test that called it goes on.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path_.toWide().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const BYTE bytes[] = {1, 0, 0, 0};
    RegSetValueExW(key, value, 0, REG_BINARY, bytes, sizeof bytes);
    RegCloseKey(key);
  }

 private:
  CString section_;
  CString path_;
};

CString file(int n) {
  CString path;
  path.Format(L"C:\\Docs\\file%d.pdf", n);
  return path;
}

TEST(MruStoreOnTheRegistry, ValuesHaveTheirTypesAndReadBack) {
  ScratchSection scratch(L"TestReaderMru");
  RegistryProfileStore registry;
  CProfile profile(&registry);
  SystemMruStore system(profile, scratch.section());
  ReaderMruStore& store = system.store();

  // The path is made full before it is stored, so the dot and the Sub step drop out. The item's
  // text is the eight words at eight hex digits each, a bar, then the path.
  store.addReaderRecent(CString(L"C:\\Docs\\.\\Sub\\..\\A.pdf"), {0xFFFFFFFF, 1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(profile.GetProfileString(scratch.section(), CString(L"Item1")),
            CString(L"ffffffff000000010000000200000003000000040000000500000006"
                    L"00000007|C:\\Docs\\A.pdf"));
  EXPECT_EQ(scratch.typeOf(L"Item1"), static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(scratch.typeOf(L"Recent1"), static_cast<DWORD>(REG_DWORD));

  // Found again in other letter case and another spelling of the same path.
  StateWords back = {};
  ASSERT_TRUE(store.getReaderFileState(CString(L"c:\\DOCS\\a.PDF"), {&back[0], &back[1], &back[2], &back[3], &back[4],
                                                                     &back[5], &back[6], &back[7]}));
  EXPECT_EQ(back, (StateWords{0xFFFFFFFF, 1, 2, 3, 4, 5, 6, 7}));

  // A value of a type the store never writes ends its list like a missing one.
  scratch.putBinary(L"Recent2");
  EXPECT_EQ(store.getReaderRecentCount(), 1);
  // The new file goes to the front and moves A.pdf to Recent2, where a DWORD replaces the binary
  // value.
  store.addReaderRecent(file(2), kDefaults);
  EXPECT_EQ(store.getReaderRecentCount(), 2);
  EXPECT_EQ(store.getReaderRecentPath(1), CString(L"C:\\Docs\\A.pdf"));
  EXPECT_EQ(scratch.typeOf(L"Recent2"), static_cast<DWORD>(REG_DWORD));

  // The shortcut still refers to A.pdf's item once both recent entries are gone, so that item
  // stays. The other file's item has no reference left and goes, which leaves no Item2.
  EXPECT_TRUE(store.addReaderShortcut(CString(L"C:\\Docs\\A.pdf")));
  store.removeReaderRecent(1);
  store.removeReaderRecent(0);
  EXPECT_EQ(store.getReaderRecentCount(), 0);
  EXPECT_EQ(store.getReaderShortcutPath(0), CString(L"C:\\Docs\\A.pdf"));
  EXPECT_EQ(scratch.typeOf(L"Item2"), static_cast<DWORD>(REG_NONE));
}

TEST(MruStoreOnTheRegistry, TheBoardsHandOverFileIsNotRecorded) {
  ScratchSection scratch(L"TestReaderMruTemp");
  RegistryProfileStore registry;
  CProfile profile(&registry);
  SystemFilePaths paths;
  ReaderMruStore store(profile, nullptr, paths, scratch.section());
  const CString temp = paths.temporaryFolder();
  ASSERT_FALSE(temp.IsEmpty());
  store.addReaderRecent(temp + L"~BQx1A2.tmp", kDefaults);
  EXPECT_EQ(store.getReaderRecentCount(), 0);
  // Same folder and extension as the file above, so it is the name that decides.
  store.addReaderRecent(temp + L"notes.tmp", kDefaults);
  EXPECT_EQ(store.getReaderRecentCount(), 1);
}

TEST(MruNamedMutex, ExcludesAnotherThreadAndGivesUpWaitingAfterTwoSeconds) {
  MruNamedMutex mine(L"Quillora::3::ReaderMruTest");
  ASSERT_TRUE(mine.acquire());
  std::atomic<int> state{0};  // 1 waiting, 2 has the lock, 3 gave up
  // Needs a second thread, because a Windows mutex lets the thread that owns it take it again at
  // once.
  std::thread other([&] {
    MruNamedMutex theirs(L"Quillora::3::ReaderMruTest");
    state = 1;
    state = theirs.acquire() ? 2 : 3;
    if (state == 2) theirs.release();
  });
  while (state == 0) Sleep(1);
  other.join();  // about two seconds: the lock stays with this thread
  EXPECT_EQ(state, 3);

  std::thread after([&] {
    MruNamedMutex theirs(L"Quillora::3::ReaderMruTest");
    state = theirs.acquire() ? 2 : 3;
    if (state == 2) theirs.release();
  });
  Sleep(50);
  // Must run on this thread, as only the owner can release a mutex. It comes well within the other
  // thread's two seconds.
  mine.release();
  after.join();
  EXPECT_EQ(state, 2);
}

TEST(MruStoreOnTheRegistry, TwoReadersClosingFilesAtOnceLeaveAConsistentStore) {
  ScratchSection scratch(L"TestReaderMruRace");
  const int kFiles = 60;
  // Each thread makes its own profile, lock and store, as a separate process would; the section
  // and the mutex name are what they share.
  auto reader = [&](int first) {
    RegistryProfileStore registry;
    CProfile profile(&registry);
    SystemFilePaths paths;
    MruNamedMutex lock;
    ReaderMruStore store(profile, &lock, paths, scratch.section());
    for (int i = 0; i < kFiles; ++i) {
      store.addReaderRecent(file(first + i), kDefaults);
      if (i % 7 == 0) store.addReaderShortcut(file(first + i));
      if (i % 5 == 0) store.removeReaderRecent(1);
    }
  };
  // The files are 100 to 159 here and 200 to 259 below, so the threads never add the same path.
  std::thread a(reader, 100);
  std::thread b(reader, 200);
  a.join();
  b.join();

  RegistryProfileStore registry;
  CProfile profile(&registry);
  // Gives 0 for a missing value, which ends the list loops below; real entries count items from 1.
  auto number = [&](const wchar_t* family, int k) {
    CString name;
    name.Format(L"%s%d", family, k);
    return profile.GetProfileInt(scratch.section(), name, 0);
  };
  int items = 0;
  std::vector<CString> seen;
  for (;; ++items) {
    CString name;
    name.Format(L"Item%d", items + 1);
    const CString text = profile.GetProfileString(scratch.section(), name);
    if (text.IsEmpty()) break;
    CString path = text.Mid(text.Find(u'|') + 1);
    path.MakeLower();
    for (const CString& other : seen) EXPECT_NE(other, path) << "one file, two items";
    seen.push_back(path);
  }
  // One slot more than there are items, because item numbers start at 1.
  std::vector<bool> referred(static_cast<size_t>(items) + 1, false);
  int recent = 0;
  for (const wchar_t* family : {L"Recent", L"Shortcut"}) {
    std::vector<bool> listed(static_cast<size_t>(items) + 1, false);
    for (int k = 1; number(family, k) != 0; ++k) {
      const UINT v = number(family, k);
      // These two checks stop the test before a bad number could index past the vectors.
      ASSERT_GE(v, 1u);
      ASSERT_LE(v, static_cast<UINT>(items)) << "a list entry names no item";
      EXPECT_FALSE(listed[v]) << "item " << v << " twice in one list";
      listed[v] = true;
      referred[v] = true;
      if (family[0] == L'R') ++recent;
    }
  }
  // An item that neither list refers to should have been removed.
  for (int n = 1; n <= items; ++n) EXPECT_TRUE(referred[static_cast<size_t>(n)]) << "item " << n;
  // Each thread adds four more files after its last removal at i = 55, so the list is full again.
  EXPECT_EQ(recent, 10);
}

}  // namespace
}  // namespace reader::mruwin
