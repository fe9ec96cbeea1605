// Restoring the note database from its archive: the entries are unpacked into the
// workspace's "extract" folder, checked to be notes, and only then switched with
// "doc_edit" (see NoteSwitch.h: a journaled switch that every open of the workspace
// finishes or takes back). Entry names and sizes are outside input: a name that is not
// a bare file name is refused, and the archive unpacks only within the free space and
// within what its compressed bytes can hold; a restore that fails deletes what it unpacked.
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
  kEntryDataBad = 5,         // an entry's data cannot be read or fails its checksum or size
  kNextEntryUnreadable = 6,  // the archive breaks off between entries
  kNotNotes = 7,             // fewer than two note records in the archive (or none at all)
  kUnsafeEntryName = 8,      // an entry would land outside the extract folder, or repeats a name
  kNotesNotReplaced = 9,     // the new notes could not be put in place; the old ones are there
  kNoRoom = 10,              // the notes would not fit in the free space, or the archive
                             // claims more than its bytes can hold
  kOldNotesNotKept = 11,     // the old notes could not be kept in a backup first
  kNotesSetAside = 12,       // a folder could not be moved back: the notes are kept in the
                             // workspace and come back at the next open (see NoteSwitch.h)
};

struct RestoreOptions {
  // When not empty, the old notes are first packed into a checked backup archive here,
  // which the user can restore; no backup, no restore.
  CString keepOldAs;
};

// Unpacks archivePath and replaces base + "\doc_edit" with its files; on success the
// brief pages in base + "\doc_brief" are deleted so they are made again. Whatever fails,
// the old notes stay in doc_edit, except with kNotesSetAside, when the next open puts them
// back. progress, when not null, goes 0..100.
int32_t extractNoteDatabase(os::FileSystem& files, std::atomic<int32_t>* progress, const CString& archivePath,
                            const CString& base, const RestoreOptions& options = RestoreOptions());

}  // namespace zip
}  // namespace quillora
