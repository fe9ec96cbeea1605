// The reader's recent files and bookmarks, with each remembered file's view-state words,
// in the profile section "Reader MRU": Item<n> values (state text "|" path), the Recent<k>
// list of item numbers (most recent first, at most 10) and the Shortcut<k> list
// (bookmarks, in the order added). Nothing is kept in memory: every operation reads and
// writes the profile, under the lock shared by all reader processes of the user.
// Indexes are 0-based list positions.
#pragma once

#include <cstdint>

#include "classlib/CProfile.h"
#include "reader/model/MruFilePaths.h"
#include "reader/model/MruLock.h"
#include "reader/model/MruStateText.h"

namespace reader::model {

class ReaderMruStore {
 public:
  // None owned; lock may be null (no other process to fear).
  ReaderMruStore(CProfile& profile, MruLock* lock, const MruFilePaths& paths,
                 const CString& section = CString(L"Reader MRU"));

  int32_t getReaderRecentCount();
  // Empty when the entry names no item.
  CString getReaderRecentPath(int32_t index);
  void removeReaderRecent(int32_t index);
  // Records the file with these words as the most recent one. Not recorded: the board's
  // hand-over file, and a path whose full form has no key (none, or 260 characters or
  // more: the system's path limit, which such a key could never match again).
  void addReaderRecent(const CString& path, const StateWords& words);
  // Fills the targets of the words stored for the file; words not stored keep their
  // values. False when the file has no item or its item holds no state.
  bool getReaderFileState(const CString& path, const StateWordTargets& targets);

  int32_t getReaderShortcutCount();
  CString getReaderShortcutPath(int32_t index);
  void removeReaderShortcut(int32_t index);
  // Bookmarks a file the store already has; false, and nothing changed, for any other.
  bool addReaderShortcut(const CString& path);

  // Removes items no list refers to and numbers the rest 1..N without gaps.
  void pruneReaderMruItems();

 private:
  CString valueName(const wchar_t* family, int64_t number) const;
  uint32_t readNumber(const wchar_t* family, int64_t position);
  void writeNumber(const wchar_t* family, int64_t position, uint32_t value);
  void deleteValue(const wchar_t* family, int64_t position);
  CString readItem(int64_t number);
  int32_t countList(const wchar_t* family);
  CString listPath(const wchar_t* family, int32_t index);
  void removeFromList(const wchar_t* family, int32_t index);
  // The resolved full path and its key; false when the path has no key.
  bool fileKey(const CString& path, CString* fullPath, CString* key) const;
  // The number of the file's item, or 0 with *freeNumber the first unused number.
  int32_t findItem(const CString& key, int32_t* freeNumber, CString* value);
  void prune();

  CProfile& profile_;          // not owned
  MruLock* lock_;              // not owned, may be null
  const MruFilePaths& paths_;  // not owned
  CString section_;
};

}  // namespace reader::model
