// Zip archives of a folder's files: the note database backup and the store's
// loading-error archive. Written with minizip through the file layer, so tests can run
// them in memory with injected failures.
#pragma once

#include <atomic>
#include <cstdint>

#include "classlib/CString.h"
#include "os/FileSystem.h"

namespace quillora {
namespace zip {

// Packs every plain file directly inside folder (ending in a backslash; subfolders,
// links, pipes, devices and names holding a separator skipped) into a new zip archive at
// archivePath, replacing any file there: each entry under the file's name in the ANSI
// code page, deflated at the default level, dated with the file's last write in local
// time, copied in 16 KB blocks up to the size the file had when the folder was listed. A file that cannot be read
// gives an empty entry and does not fail the call. The archive is written beside its
// place and put there only when complete, so a failure leaves no part of one and an
// older file at archivePath unchanged. progress, when not null, goes 0..100.
// 1 when the archive is in place; 0 when it could not be created, written or closed.
int zipFolder(os::FileSystem& files, const CString& folder, const CString& archivePath, std::atomic<int32_t>* progress);
// The same on this machine's files.
int zipFolder(const CString& folder, const wchar_t* archivePath, std::atomic<int32_t>* progress);

// The backup's form of zipFolder: every file is read to its end, and the archive is read
// back before it takes its place, each entry inflated whole to the length and checksum of
// the bytes that were packed. A file that cannot be read, or reads longer or shorter than
// it was listed, fails the call; a folder without files gives an archive without entries. 1 when the checked archive is in place; otherwise 0 and
// an older file at archivePath unchanged.
int verifiedZipFolder(os::FileSystem& files, const CString& folder, const CString& archivePath,
                      std::atomic<int32_t>* progress);

// Packs every plain file inside folder and inside its folders at any depth into a new
// zip archive at archivePath, as zipFolder packs one folder: an entry's name is the
// file's path below folder with "/" between its parts (data/Qm8.dat), in the ANSI code
// page; the files of a folder come before its folders, each sorted by name. A file that
// cannot be opened or read, or a folder that cannot be listed, fails the call. 1 when the
// archive is in place; otherwise 0 and an older file at archivePath unchanged.
int zipFolderTree(os::FileSystem& files, const CString& folder, const CString& archivePath);

// Whether the archive at archivePath holds every file directly inside folder byte for
// byte: each entry is found by name, read whole and its checksum checked. False when
// the archive or a file cannot be read.
bool zipHoldsFolder(os::FileSystem& files, const CString& archivePath, const CString& folder);

// Whether the file at path is a whole zip archive without entries: its end record alone,
// with a comment at most. minizip opens no such archive (its search for the end record
// takes one found at offset 0 for none found).
bool isEmptyArchive(os::FileSystem& files, const CString& path);

}  // namespace zip
}  // namespace quillora
