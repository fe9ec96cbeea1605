// The switch at the end of a restore: the unpacked notes in base\extract take the place
// of the notes in base\doc_edit, the old ones set aside in base\doc_held until the new
// ones are in place. Windows refuses to move a folder while any program (an indexer, a
// virus scanner, a viewer) holds a file in it, and the board can be stopped between two
// moves, so the switch is journaled: before the first move, base\restore.journal names
// the step, the folders and every file of the new notes with its size and checksum.
// Every open of the workspace finishes or takes back a switch left so: the old notes go
// back to doc_edit unless the new ones are there whole. No step deletes a folder that
// holds the only copy of the notes; what cannot be put back is moved aside under a new
// name ("doc_edit.1"), never deleted.
#pragma once

#include <cstdint>
#include <vector>

#include "os/FileSystem.h"
#include "os/Utf16.h"

namespace quillora {
namespace zip {

// One file of the new notes as it was unpacked.
struct NoteFile {
  os::Utf16String name;  // a bare file name
  uint64_t size = 0;
  uint32_t crc = 0;  // zlib's CRC-32 of the bytes
};

enum class SwitchResult {
  kNothing,    // no switch was pending
  kSwitched,   // the new notes are in doc_edit
  kTakenBack,  // the old notes are in doc_edit (again), as they were
  kPending,    // a folder could not be moved now: the journal stays and the next open
               // finishes the work; nothing is lost, but doc_edit may lack the notes
};

// The journal's name inside the workspace.
extern const char kSwitchJournal[];

// Puts base\extract, which holds exactly newFiles (each flushed to the disk), in the place
// of base\doc_edit. Base has no trailing backslash. Call only with no switch pending (see
// finishNoteSwitch). A move that fails is taken back at once. On kSwitched the brief pages
// in base\doc_brief are deleted, so they are made again from the new pages.
SwitchResult switchNotes(os::FileSystem& files, const os::Utf16String& base, const std::vector<NoteFile>& newFiles);

// Finishes or takes back a switch that a stopped restore left in base, and puts back
// notes that an older restore left set aside without a journal. Every open of the
// workspace calls it before reading doc_edit.
SwitchResult finishNoteSwitch(os::FileSystem& files, const os::Utf16String& base);

}  // namespace zip
}  // namespace quillora
