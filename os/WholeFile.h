// Whole files through the file layer: read at once, and written so that a crash or a
// power cut at any moment leaves either the old content or the new one in place.
#pragma once

#include <cstdint>
#include <vector>

#include "os/FileSystem.h"
#include "os/Utf16.h"

namespace quillora::os {

// The suffix of the scratch file beside each file being written; such a file is whole
// only until it takes the target's place, so leftovers of a crash are junk.
extern const Utf16Char kScratchSuffix[];

// The whole file into out. A file that changes size while it is read is an error
// (kErrorGeneral).
OsError readWholeFile(FileSystem& files, Utf16View path, std::vector<uint8_t>& out);

// Writes the size bytes to path + kScratchSuffix, flushes them to the disk, then puts
// that file in the place of path. On failure the scratch file is removed (as far as
// possible) and path is left as it was.
OsError writeWholeFile(FileSystem& files, Utf16View path, const uint8_t* data, uint32_t size);

// As writeWholeFile, but the file's new name reaches the disk only with the next
// flushFolder of its folder (FileSystem::rename): files written one after the other
// then need one flush of their folder between them, not one each. Until that flush a
// power cut may leave the old file (or none) in place, never a part of the new one.
OsError putWholeFile(FileSystem& files, Utf16View path, const uint8_t* data, uint32_t size);

// The first half of writeWholeFile: the bytes in path + kScratchSuffix, flushed to the
// disk, path itself untouched. On failure the scratch file is removed (as far as possible).
OsError writeScratch(FileSystem& files, Utf16View path, const uint8_t* data, uint32_t size);

// The second half: the scratch file of path put in its place, its name on the disk with
// the next flushFolder of its folder (FileSystem::rename), so after every rename made
// before it there. On failure the scratch file is removed.
OsError placeScratch(FileSystem& files, Utf16View path);

// One file for putWholeFiles, and what became of it.
struct WholeFilePut {
  Utf16String path;
  std::vector<uint8_t> data;
  OsError error = 0;
  // Only writeScratch: the file is placed later, by placeScratch.
  bool scratchOnly = false;
};

// putWholeFile (writeScratch for a scratchOnly one) for each of puts, on up to maxThreads
// threads at once (the caller's one of them): a disk takes flushes that overlap in about
// the time of one. Returns once every one is done, its error in it; files must take calls
// from several threads.
void putWholeFiles(FileSystem& files, std::vector<WholeFilePut>& puts, int maxThreads);

}  // namespace quillora::os
