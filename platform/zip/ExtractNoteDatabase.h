// Restoring the note database from its archive: the entries are unpacked into the
// workspace's "extract" folder, checked to be notes, and only then put in the place of
// "doc_edit", whose old files are set aside until the new ones are in place. Entry
// names are outside input: one that is not a bare file name is refused.
#pragma once

#include <atomic>
#include <cstdint>

#include "classlib/CString.h"
#include "os/FileSystem.h"

namespace quillora {
namespace zip {

enum ExtractResult : int32_t {
  kExtracted = 0,
  kArchiveUnreadable = 1,    // the archive cannot be opened as a zip archive
  kEntryInfoUnreadable = 3,  // an entry's information cannot be read
  kFileNotCreated = 4,       // a file in the extract folder cannot be created or written
  kEntryDataBad = 5,         // an entry's data cannot be read or fails its checksum
  kNextEntryUnreadable = 6,  // the archive breaks off between entries
  kNotNotes = 7,             // fewer than two note records in the archive
  kUnsafeEntryName = 8,      // an entry would land outside the extract folder
  kNotesNotReplaced = 9,     // the new notes could not be put in place; the old ones stay
};

// Unpacks archivePath and replaces base + "\doc_edit" with its files; on success the
// brief pages in base + "\doc_brief" are deleted so they are made again. Whatever fails,
// doc_edit holds either its old files or all the new ones. progress, when not null, goes
// 0..100.
int32_t extractNoteDatabase(os::FileSystem& files, std::atomic<int32_t>* progress, const CString& archivePath, const CString& base);

}  // namespace zip
}  // namespace quillora
