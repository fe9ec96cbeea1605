/*
 * Keeps the recent files and bookmarks as numbered profile values, where a list entry holds an
 * item's number and the item holds the state text and path. Public methods take the lock once and
 * then work through private helpers that expect it to be held. Lists and items are read from 1
 * upwards until the first missing value, so a change must leave no gap. Changes to the lists end
 * in prune(), which drops items that lost their last reference and renumbers the others; an item
 * number is therefore not valid beyond it.
 */
#include "reader/model/ReaderMruStore.h"

#include <algorithm>
#include <vector>

namespace reader::model {

namespace {

const wchar_t kItem[] = L"Item";
const wchar_t kRecent[] = L"Recent";
const wchar_t kShortcut[] = L"Shortcut";
constexpr int32_t kMaxRecent = 10;
constexpr int32_t kMaxPathLength = 259;

}  // namespace

ReaderMruStore::ReaderMruStore(CProfile& profile, MruLock* lock, const MruFilePaths& paths, const CString& section)
    : profile_(profile), lock_(lock), paths_(paths), section_(section) {}

// Joins family and number, so kItem and 3 give "Item3". The 64-bit number lets a stored 0xFFFFFFFF
// name Item4294967295 instead of turning negative.
CString ReaderMruStore::valueName(const wchar_t* family, int64_t number) const {
  CString name;
  name.Format(L"%s%lld", family, static_cast<long long>(number));
  return name;
}

// A missing value reads as 0, which marks the end of a list; 0 is thus not usable as an item
// number.
uint32_t ReaderMruStore::readNumber(const wchar_t* family, int64_t position) {
  return profile_.GetProfileInt(section_, valueName(family, position), 0);
}

void ReaderMruStore::writeNumber(const wchar_t* family, int64_t position, uint32_t value) {
  profile_.WriteProfileInt(section_, valueName(family, position), static_cast<int>(value));
}

// Writing a null string removes the value. This serves list numbers as well as item texts.
void ReaderMruStore::deleteValue(const wchar_t* family, int64_t position) {
  profile_.WriteProfileString(section_, valueName(family, position), nullptr);
}

CString ReaderMruStore::readItem(int64_t number) {
  return profile_.GetProfileString(section_, valueName(kItem, number));
}

int32_t ReaderMruStore::countList(const wchar_t* family) {
  int32_t count = 0;
  while (readNumber(family, int64_t{count} + 1) != 0) ++count;
  return count;
}

// Without a bar the whole text is taken as the path. An entry whose number names no item gives an
// empty path, yet still counts as a list entry.
CString ReaderMruStore::listPath(const wchar_t* family, int32_t index) {
  if (index < 0) return CString();
  const uint32_t number = readNumber(family, int64_t{index} + 1);
  if (number == 0) return CString();
  const CString value = readItem(number);
  const int bar = value.Find(u'|');
  return bar < 0 ? value : value.Mid(bar + 1);
}

void ReaderMruStore::removeFromList(const wchar_t* family, int32_t index) {
  // An index past the list would shift values that are no longer part of it.
  if (index < 0 || index >= countList(family)) return;
  // Each later number moves up one place, then the leftover last place is deleted. Removing index
  // 1 from 1, 2, 3 writes 3 to position 2 and deletes position 3.
  int64_t position = int64_t{index} + 1;
  for (uint32_t next = readNumber(family, position + 1); next != 0; next = readNumber(family, position + 1)) {
    writeNumber(family, position, next);
    ++position;
  }
  deleteValue(family, position);
  prune();
}

// The key is the lower-cased full path, used for comparing; fullPath keeps the caller's letter
// case for storing. On false, key is untouched.
bool ReaderMruStore::fileKey(const CString& path, CString* fullPath, CString* key) const {
  *fullPath = paths_.fullPath(path);
  if (fullPath->IsEmpty() || fullPath->GetLength() > kMaxPathLength) return false;
  *key = *fullPath;
  key->MakeLower();
  return true;
}

// Scans from item 1 to the first empty one, so the first of several items for the same file wins.
// The free number is set just when nothing matched.
int32_t ReaderMruStore::findItem(const CString& key, int32_t* freeNumber, CString* value) {
  for (int32_t number = 1;; ++number) {
    const CString text = readItem(number);
    if (text.IsEmpty()) {
      if (freeNumber) *freeNumber = number;
      return 0;
    }
    CString path;
    if (!splitItemText(text, nullptr, &path)) continue;  // malformed: never a match
    path.MakeLower();
    if (path == key) {
      if (value) *value = text;
      return number;
    }
  }
}

int32_t ReaderMruStore::getReaderRecentCount() {
  MruLockScope hold(lock_);
  return countList(kRecent);
}

CString ReaderMruStore::getReaderRecentPath(int32_t index) {
  MruLockScope hold(lock_);
  return listPath(kRecent, index);
}

void ReaderMruStore::removeReaderRecent(int32_t index) {
  MruLockScope hold(lock_);
  removeFromList(kRecent, index);
}

int32_t ReaderMruStore::getReaderShortcutCount() {
  MruLockScope hold(lock_);
  return countList(kShortcut);
}

CString ReaderMruStore::getReaderShortcutPath(int32_t index) {
  MruLockScope hold(lock_);
  return listPath(kShortcut, index);
}

void ReaderMruStore::removeReaderShortcut(int32_t index) {
  MruLockScope hold(lock_);
  removeFromList(kShortcut, index);
}

void ReaderMruStore::addReaderRecent(const CString& path, const StateWords& words) {
  MruLockScope hold(lock_);
  CString fullPath, key;
  if (!fileKey(path, &fullPath, &key)) return;
  if (isBoardHandOverFile(fullPath, paths_.temporaryFolder())) return;
  int32_t freeNumber = 0;
  int32_t number = findItem(key, &freeNumber, nullptr);
  if (number == 0) number = freeNumber;
  // The item is written before a list names it. For a known file this replaces both the state and
  // the letter case of the path.
  profile_.WriteProfileString(section_, valueName(kItem, number), formatStateText(words) + L"|" + fullPath);

  // Finds the file's present place, or the first free one if it is not listed. That place is the
  // one the shift below may overwrite.
  const int64_t length = countList(kRecent);
  int64_t position = 1;
  for (uint32_t v = readNumber(kRecent, 1); v != 0 && v != static_cast<uint32_t>(number);
       v = readNumber(kRecent, position)) {
    ++position;
  }
  // A list written longer elsewhere is cut to 10 also when the file stands early in it.
  for (int64_t p = std::max(length, position); p > kMaxRecent; --p) deleteValue(kRecent, p);
  // A new file in a full list has position 11, and the clamp makes it overwrite the tenth entry.
  // For the third of 12 entries it stays 3, and just the first two move.
  position = std::min<int64_t>(position, kMaxRecent);
  // Runs from the back so that a number is copied before its place is overwritten.
  for (int64_t p = position - 1; p >= 1; --p) writeNumber(kRecent, p + 1, readNumber(kRecent, p));
  writeNumber(kRecent, 1, static_cast<uint32_t>(number));
  prune();
}

bool ReaderMruStore::getReaderFileState(const CString& path, const StateWordTargets& targets) {
  MruLockScope hold(lock_);
  CString fullPath, key, value, state;
  if (!fileKey(path, &fullPath, &key)) return false;
  if (findItem(key, nullptr, &value) == 0) return false;
  // The result needs no check, since findItem matches only texts that split.
  splitItemText(value, &state, nullptr);
  return parseStateText(state, targets);
}

bool ReaderMruStore::addReaderShortcut(const CString& path) {
  MruLockScope hold(lock_);
  CString fullPath, key;
  if (!fileKey(path, &fullPath, &key)) return false;
  const int32_t number = findItem(key, nullptr, nullptr);
  if (number == 0) return false;
  int64_t position = 1;
  uint32_t v = readNumber(kShortcut, 1);
  // Stops at the file's existing bookmark or at the first free position; v is 0 just in the second
  // case, so a file is not bookmarked twice.
  for (; v != 0 && v != static_cast<uint32_t>(number); v = readNumber(kShortcut, position)) ++position;
  if (v == 0) writeNumber(kShortcut, position, static_cast<uint32_t>(number));
  prune();
  return true;
}

void ReaderMruStore::pruneReaderMruItems() {
  MruLockScope hold(lock_);
  prune();
}

// Works in three passes: mark the referenced items, close the gaps, then rewrite the lists. With
// items 1 to 5 of which 2 and 5 are referenced, 5 moves to 1, 4 and 3 are deleted, and list
// entries of 5 become 1. The caller holds the lock.
void ReaderMruStore::prune() {
  int32_t count = 0;
  while (!readItem(int64_t{count} + 1).IsEmpty()) ++count;
  // ref[v]: the number item v ends up with; 0 for an item no list refers to.
  std::vector<int32_t> ref(static_cast<size_t>(count) + 1, 0);
  for (const wchar_t* family : {kRecent, kShortcut}) {
    for (int64_t k = 1;; ++k) {
      const uint32_t v = readNumber(family, k);
      if (v == 0) break;
      // Numbers above the item count would index outside ref. They are skipped here and left as
      // they are in the last pass.
      if (v <= static_cast<uint32_t>(count)) ref[v] = static_cast<int32_t>(v);
    }
  }
  // Fill each gap with the last referenced item. Unreferenced items at the end go
  // first, so that none is moved into a gap and kept.
  int32_t last = count;
  for (int32_t i = 1; i <= last; ++i) {
    if (ref[static_cast<size_t>(i)] != 0) continue;
    while (last > i && ref[static_cast<size_t>(last)] == 0) deleteValue(kItem, last--);
    if (last > i) {
      // The text has to be read before its value is deleted.
      const CString text = readItem(last);
      deleteValue(kItem, last);
      profile_.WriteProfileString(section_, valueName(kItem, i), text);
      ref[static_cast<size_t>(last)] = i;
      --last;
    } else {
      deleteValue(kItem, i);
      last = i - 1;
    }
  }
  for (const wchar_t* family : {kRecent, kShortcut}) {
    for (int64_t k = 1;; ++k) {
      const uint32_t v = readNumber(family, k);
      if (v == 0) break;
      if (v <= static_cast<uint32_t>(count) && ref[v] != static_cast<int32_t>(v)) {
        // An item marked in the first pass has a nonzero new number, so this write cannot end a
        // list early.
        writeNumber(family, k, static_cast<uint32_t>(ref[v]));
      }
    }
  }
}

}  // namespace reader::model
