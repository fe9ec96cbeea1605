// The file layer under everything that keeps files: paths in Windows form (backslashes;
// natively each backslash is taken as '/'), every failure returned as the OS error code
// (GetLastError, errno natively) for the caller to trace. An interface, so that tests
// can put an in-memory layer with injected failures and crashes in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "os/LocalTime.h"
#include "os/Utf16.h"

namespace quillora::os {

// 0 for success; otherwise the OS error code.
using OsError = uint32_t;

// The codes the layer's users look at; an in-memory layer answers with the same ones.
extern const OsError kErrorNotFound;       // no such file or folder (or a missing parent)
extern const OsError kErrorAlreadyExists;  // a folder or file of that name is there
extern const OsError kErrorDiskFull;
extern const OsError kErrorAccessDenied;
extern const OsError kErrorGeneral;        // any other failure of an in-memory layer
extern const OsError kErrorNotSupported;   // the layer cannot do what was asked

// True for every code that says the path is absent (a file or a parent folder).
bool isNotFound(OsError error);

// An open file: reads from and writes at its position. Not thread-safe.
class File {
 public:
  virtual ~File() = default;
  // Up to count bytes into buffer; done says how many (0 at the end).
  virtual OsError read(void* buffer, uint32_t count, uint32_t& done) = 0;
  // All count bytes, or an error (some may have been written).
  virtual OsError write(const void* data, uint32_t count) = 0;
  // To the absolute position offset.
  virtual OsError seek(int64_t offset) = 0;
  virtual OsError size(int64_t& out) = 0;
  // Everything written so far to the disk (not only to the OS's cache).
  virtual OsError flush() = 0;
};

// One entry of a folder.
struct FolderEntry {
  Utf16String name;  // without the folder
  bool folder = false;
  // Neither a plain file nor a plain folder: a link or reparse point (even to a folder),
  // a pipe, a device, or an entry that could not be looked at.
  bool other = false;
  int64_t size = 0;
  bool hasTime = false;  // whether modified could be read
  LocalTime modified{};  // last write, local time

  // A plain file, whose content is its bytes.
  bool isFile() const { return !folder && !other; }
};

enum class PathKind { absent, file, folder };

class FileSystem {
 public:
  // Only plain files open: a pipe, a device or a folder is refused at once (never waited
  // on), and create does not follow a link in the place of the file.
  enum class OpenMode {
    read,    // an existing file, shared with other readers and writers
    create,  // a new empty file for writing and reading; an existing one is emptied
  };

  virtual ~FileSystem() = default;

  virtual OsError open(Utf16View path, OpenMode mode, std::unique_ptr<File>& out) = 0;
  // Puts the file from in the place of the file to, replacing it in one step, and makes
  // the change reach the disk: afterwards `to` holds either its old or its new content.
  virtual OsError replace(Utf16View from, Utf16View to) = 0;
  // As replace, but the change reaches the disk only with the next flushFolder of to's
  // folder: a power cut before it may leave to as it was. Several files put in place
  // this way then cost one flush of their folder, not one each. Renames reach the disk
  // in the order they were made: a power cut that keeps one keeps every one before it
  // (NTFS and the journaling file systems of Linux log them in order; the Windows layer
  // writes each through at once).
  virtual OsError rename(Utf16View from, Utf16View to) = 0;
  // Makes the renames, creations and removals in folder so far reach the disk.
  virtual OsError flushFolder(Utf16View folder) = 0;
  // Makes what was written to the files at paths (closed since) reach the disk, as a
  // flush of each would, in one go: natively one sync of the file system they lie on,
  // on Windows each file flushed, several at once. Their names reach the disk with
  // flushFolder, as ever. kErrorNotSupported from a layer that cannot: the caller
  // flushes each file as it writes it. An empty list only tells whether it can.
  virtual OsError flushFiles(const std::vector<Utf16String>& paths) {
    (void)paths;
    return kErrorNotSupported;
  }
  // Renames a file or folder; fails when `to` exists.
  virtual OsError move(Utf16View from, Utf16View to) = 0;
  virtual OsError remove(Utf16View path) = 0;
  // One folder whose parent exists; kErrorAlreadyExists when something of that name is there.
  virtual OsError makeFolder(Utf16View path) = 0;
  // An empty folder.
  virtual OsError removeFolder(Utf16View path) = 0;
  // What lies at path; absent (and no error) when nothing does, an error when that
  // cannot be told.
  virtual OsError kindOf(Utf16View path, PathKind& kind) = 0;
  // The entries directly inside folder (without "." and ".."), in no fixed order.
  virtual OsError list(Utf16View folder, std::vector<FolderEntry>& out) = 0;
};

// The files of this machine. Any thread.
FileSystem& nativeFileSystem();

// The folder for temporary files without a trailing separator (GetTempPathW; natively
// $TMPDIR or /tmp).
Utf16String temporaryFolder();

// The user's documents folder without a trailing backslash (natively $HOME/Documents);
// empty when it cannot be found.
Utf16String documentsFolder();

}  // namespace quillora::os
