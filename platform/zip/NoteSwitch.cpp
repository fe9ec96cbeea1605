#include "platform/zip/NoteSwitch.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "os/WholeFile.h"

namespace quillora {
namespace zip {

const char kSwitchJournal[] = "restore.journal";

namespace {

constexpr char kHeader[] = "Quillora3 note switch";
// The steps: the folders are being switched; the new notes are in place (the old ones to
// be deleted); the old notes are back in place (what is set aside to be deleted).
constexpr char kSwitching[] = "switching";
constexpr char kSwitched[] = "switched";
constexpr char kTakenBack[] = "takenback";
constexpr uint32_t kBlockSize = 16384;

os::Utf16String u16(const char* ascii) {
  os::Utf16String out;
  for (; *ascii; ++ascii) out.push_back(static_cast<os::Utf16Char>(*ascii));
  return out;
}

struct Places {
  explicit Places(const os::Utf16String& base)
      : journal(base + u16("\\") + u16(kSwitchJournal)),
        notes(base + u16("\\doc_edit")),
        held(base + u16("\\doc_held")),
        extract(base + u16("\\extract")),
        brief(base + u16("\\doc_brief")),
        base(base) {}
  os::Utf16String journal, notes, held, extract, brief, base;
};

// What a folder of notes holds, in three numbers: its files, their bytes, and a checksum
// over every file's name, size and checksum.
struct Summary {
  uint64_t files = 0;
  uint64_t bytes = 0;
  uint32_t digest = 0;

  bool operator==(const Summary& other) const {
    return files == other.files && bytes == other.bytes && digest == other.digest;
  }
};

Summary summaryOf(std::vector<NoteFile> notes) {
  std::sort(notes.begin(), notes.end(), [](const NoteFile& a, const NoteFile& b) { return a.name < b.name; });
  Summary summary;
  uLong digest = crc32(0, nullptr, 0);
  for (const NoteFile& file : notes) {
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, "%llu %08lx\n", static_cast<unsigned long long>(file.size),
                  static_cast<unsigned long>(file.crc));
    const std::string line = os::utf16ToUtf8(file.name) + std::string(1, '\0') + numbers;
    digest = crc32(digest, reinterpret_cast<const Bytef*>(line.data()), static_cast<uInt>(line.size()));
    ++summary.files;
    summary.bytes += file.size;
  }
  summary.digest = static_cast<uint32_t>(digest);
  return summary;
}

struct Journal {
  std::string step;
  Summary notes;  // of the new notes
};

bool isFolder(os::FileSystem& files, const os::Utf16String& path) {
  os::PathKind kind = os::PathKind::absent;
  return files.kindOf(path, kind) == 0 && kind == os::PathKind::folder;
}

bool isAbsent(os::FileSystem& files, const os::Utf16String& path) {
  os::PathKind kind = os::PathKind::file;
  return files.kindOf(path, kind) == 0 && kind == os::PathKind::absent;
}

bool writeJournal(os::FileSystem& files, const Places& at, const char* step, const Summary& notes) {
  char text[256];
  const int length = std::snprintf(text, sizeof text,
                                   "%s\nstep %s\nnotes doc_edit\nold doc_held\nnew extract\n"
                                   "new files %llu bytes %llu digest %08lx\nend\n",
                                   kHeader, step, static_cast<unsigned long long>(notes.files),
                                   static_cast<unsigned long long>(notes.bytes),
                                   static_cast<unsigned long>(notes.digest));
  return length > 0 && length < static_cast<int>(sizeof text) &&
         os::writeWholeFile(files, at.journal, reinterpret_cast<const uint8_t*>(text),
                            static_cast<uint32_t>(length)) == 0;
}

// The journal's step and summary. The journal is put in place whole, so one that does not
// read is no journal of this program's: it is taken as a switch whose new notes cannot be
// told whole, which is taken back.
Journal readJournal(os::FileSystem& files, const Places& at) {
  const Journal unreadable{kSwitching, Summary{}};
  std::vector<uint8_t> bytes;
  if (os::readWholeFile(files, at.journal, bytes) || bytes.size() > 1024) return unreadable;
  const std::string text(bytes.begin(), bytes.end());
  char step[16] = {};
  unsigned long long count = 0, total = 0;
  unsigned long digest = 0;
  const std::string header = std::string(kHeader) + "\n";
  if (text.compare(0, header.size(), header) != 0 ||
      std::sscanf(text.c_str() + header.size(),
                  "step %15s notes doc_edit old doc_held new extract new files %llu bytes %llu digest %lx end",
                  step, &count, &total, &digest) != 4 ||
      text.size() < 4 || text.compare(text.size() - 4, 4, "end\n") != 0) {
    return unreadable;
  }
  const std::string named = step;
  if (named != kSwitching && named != kSwitched && named != kTakenBack) return unreadable;
  return Journal{named, Summary{count, total, static_cast<uint32_t>(digest)}};
}

// The plain files of folder, each with its size and checksum; false when one cannot be
// read or the folder holds something else than plain files and folders.
bool readFolder(os::FileSystem& files, const os::Utf16String& folder, std::vector<NoteFile>& out) {
  out.clear();
  std::vector<os::FolderEntry> entries;
  if (files.list(folder, entries)) return false;
  std::vector<uint8_t> block(kBlockSize);
  for (const os::FolderEntry& entry : entries) {
    if (entry.folder) continue;
    if (entry.other) return false;
    std::unique_ptr<os::File> file;
    if (files.open(folder + u16("\\") + entry.name, os::FileSystem::OpenMode::read, file)) return false;
    uLong crc = crc32(0, nullptr, 0);
    uint64_t total = 0;
    for (;;) {
      uint32_t done = 0;
      if (file->read(block.data(), kBlockSize, done)) return false;
      if (done == 0) break;
      crc = crc32(crc, block.data(), done);
      total += done;
    }
    out.push_back(NoteFile{entry.name, total, static_cast<uint32_t>(crc)});
  }
  return true;
}

// Whether folder holds the new notes the journal describes, whole.
bool holdsNewNotes(os::FileSystem& files, const os::Utf16String& folder, const Journal& journal) {
  std::vector<NoteFile> found;
  return journal.notes.files > 0 && readFolder(files, folder, found) && summaryOf(found) == journal.notes;
}

// Deletes the plain files of folder; whether none is left (an absent folder has none).
bool deleteFilesIn(os::FileSystem& files, const os::Utf16String& folder) {
  std::vector<os::FolderEntry> entries;
  if (files.list(folder, entries)) return isAbsent(files, folder);
  bool all = true;
  for (const os::FolderEntry& entry : entries) {
    if (entry.isFile()) all = files.remove(folder + u16("\\") + entry.name) == 0 && all;
  }
  return all;
}

// Deletes the plain files of folder, then the folder when that leaves it empty; whether
// it is gone.
bool dropFolder(os::FileSystem& files, const os::Utf16String& folder) {
  if (isAbsent(files, folder)) return true;
  deleteFilesIn(files, folder);
  files.removeFolder(folder);
  return isAbsent(files, folder);
}

// Removes folder when it holds nothing (a store that found no notes made it); whether
// it is gone.
bool clearEmpty(os::FileSystem& files, const os::Utf16String& folder) {
  std::vector<os::FolderEntry> entries;
  if (files.list(folder, entries) || !entries.empty()) return false;
  files.removeFolder(folder);
  return isAbsent(files, folder);
}

// Moves folder to the first free name folder.1, folder.2, ...; whether it moved.
bool moveAside(os::FileSystem& files, const os::Utf16String& folder) {
  for (int n = 1; n < 1000; ++n) {
    const os::Utf16String aside = folder + u16(("." + std::to_string(n)).c_str());
    if (!isAbsent(files, aside)) continue;
    return files.move(folder, aside) == 0;
  }
  return false;
}

// Copies the plain files of from into the new folder to, each flushed; whether every one
// reads back as its source read. A program that holds a file keeps a folder from moving,
// but lets it be read.
bool copyFolder(os::FileSystem& files, const os::Utf16String& from, const os::Utf16String& to) {
  std::vector<NoteFile> sources, copies;
  if (!readFolder(files, from, sources) || files.makeFolder(to)) return false;
  std::vector<uint8_t> block(kBlockSize);
  for (const NoteFile& source : sources) {
    std::unique_ptr<os::File> in, out;
    if (files.open(from + u16("\\") + source.name, os::FileSystem::OpenMode::read, in) ||
        files.open(to + u16("\\") + source.name, os::FileSystem::OpenMode::create, out)) {
      return false;
    }
    for (;;) {
      uint32_t done = 0;
      if (in->read(block.data(), kBlockSize, done)) return false;
      if (done == 0) break;
      if (out->write(block.data(), done)) return false;
    }
    if (out->flush()) return false;
  }
  return files.flushFolder(to) == 0 && readFolder(files, to, copies) && summaryOf(copies) == summaryOf(sources);
}

// The step after the switch: what is set aside goes (the old notes once the new ones are
// in place, the copy a switch taken back made), and the journal last. What cannot be
// deleted is moved aside; while that fails too, or while brief pages of the old notes
// are left (briefGone false), the journal stays for the next open.
void clearUp(os::FileSystem& files, const Places& at, bool briefGone = true) {
  if (!dropFolder(files, at.held)) moveAside(files, at.held);
  if (!dropFolder(files, at.extract)) moveAside(files, at.extract);
  if (!briefGone || !isAbsent(files, at.held) || !isAbsent(files, at.extract)) return;
  files.flushFolder(at.base);
  if (files.remove(at.journal) == 0) files.flushFolder(at.base);
}

SwitchResult finishSwitch(os::FileSystem& files, const Places& at, const Summary& notes) {
  // Written first: a later stop cannot take the finished switch back.
  if (!writeJournal(files, at, kSwitched, notes)) return SwitchResult::kSwitched;
  // A brief page of an old page would stand for a new page of its number.
  clearUp(files, at, deleteFilesIn(files, at.brief));
  return SwitchResult::kSwitched;
}

// The old notes back in doc_edit, at once: what stands in their place is moved aside;
// when the folder of the old notes cannot move, they are copied back.
SwitchResult takeBack(os::FileSystem& files, const Places& at, const Summary& notes) {
  if (isFolder(files, at.held)) {
    if (!isAbsent(files, at.notes) && !clearEmpty(files, at.notes) && !moveAside(files, at.notes)) {
      return SwitchResult::kPending;
    }
    if (files.move(at.held, at.notes)) {
      if (!copyFolder(files, at.held, at.notes)) {
        // Half a copy is not the notes: the store must not open it.
        if (!dropFolder(files, at.notes)) moveAside(files, at.notes);
        return SwitchResult::kPending;
      }
      // The copy is the notes now: the old folder is only set aside.
      if (!writeJournal(files, at, kTakenBack, notes)) return SwitchResult::kTakenBack;
    }
  }
  clearUp(files, at);
  return SwitchResult::kTakenBack;
}

}  // namespace

SwitchResult finishNoteSwitch(os::FileSystem& files, const os::Utf16String& base) {
  const Places at(base);
  // A journal cut short before it took its place is no journal.
  const os::Utf16String scratch = at.journal + os::kScratchSuffix;
  if (!isAbsent(files, scratch)) files.remove(scratch);
  if (isAbsent(files, at.journal)) {
    // Notes set aside by a restore of an older version that stopped: when doc_edit is
    // gone they are the only notes; beside other notes they are kept under a new name.
    if (!isFolder(files, at.held)) return SwitchResult::kNothing;
    if (isAbsent(files, at.notes) || clearEmpty(files, at.notes)) {
      return files.move(at.held, at.notes) ? SwitchResult::kPending : SwitchResult::kTakenBack;
    }
    return moveAside(files, at.held) ? SwitchResult::kTakenBack : SwitchResult::kPending;
  }
  const Journal journal = readJournal(files, at);
  if (journal.step == kSwitched) {
    clearUp(files, at, deleteFilesIn(files, at.brief));
    return SwitchResult::kSwitched;
  }
  if (journal.step == kTakenBack) {
    clearUp(files, at);
    return SwitchResult::kTakenBack;
  }
  if (holdsNewNotes(files, at.notes, journal)) return finishSwitch(files, at, journal.notes);
  // Neither the old notes nor the new ones in doc_edit, none set aside: the new ones are
  // the only notes there are, once they are whole.
  if (isAbsent(files, at.notes) && isAbsent(files, at.held) && holdsNewNotes(files, at.extract, journal)) {
    if (files.move(at.extract, at.notes)) return SwitchResult::kPending;
    return finishSwitch(files, at, journal.notes);
  }
  return takeBack(files, at, journal.notes);
}

SwitchResult switchNotes(os::FileSystem& files, const os::Utf16String& base, const std::vector<NoteFile>& newFiles) {
  const Places at(base);
  if (!isAbsent(files, at.journal) || !isAbsent(files, at.held)) return SwitchResult::kTakenBack;
  const Summary notes = summaryOf(newFiles);
  if (!writeJournal(files, at, kSwitching, notes)) {
    files.remove(at.journal);
    return SwitchResult::kTakenBack;
  }
  const bool hadNotes = !isAbsent(files, at.notes);
  if ((hadNotes && files.move(at.notes, at.held)) || files.move(at.extract, at.notes)) {
    return takeBack(files, at, notes);
  }
  files.flushFolder(at.base);
  return finishSwitch(files, at, notes);
}

}  // namespace zip
}  // namespace quillora
