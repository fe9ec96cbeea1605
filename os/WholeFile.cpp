/*
 * Reads and writes whole files through FileSystem. A write goes to a scratch file beside the
 * target, is flushed, and only then takes the target's name, so the target never holds part of the
 * new content. writeScratch and placeScratch offer the two halves separately, and putWholeFiles
 * spreads many writes over several threads that draw from one shared counter.
 */
#include "os/WholeFile.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "os/Thread.h"

namespace quillora::os {

const Utf16Char kScratchSuffix[] = {'.', 't', 'm', 'p', 0};

OsError readWholeFile(FileSystem& files, Utf16View path, std::vector<uint8_t>& out) {
  out.clear();
  std::unique_ptr<File> file;
  if (const OsError error = files.open(path, FileSystem::OpenMode::read, file)) return error;
  int64_t size = 0;
  if (const OsError error = file->size(size)) return error;
  // The upper limit keeps the size within the 32-bit count that read takes.
  if (size < 0 || size > 0x7FFFFFFF) return kErrorGeneral;
  out.resize(static_cast<size_t>(size));
  uint32_t done = 0;
  if (const OsError error = file->read(out.data(), static_cast<uint32_t>(size), done)) return error;
  uint8_t more;
  uint32_t extra = 0;
  // A short read means the file shrank; one more byte past the expected end means it grew.
  if (done != static_cast<uint32_t>(size) || (file->read(&more, 1, extra) == 0 && extra != 0)) {
    out.clear();
    return kErrorGeneral;
  }
  return 0;
}

namespace {

Utf16String scratchOf(Utf16View path) {
  Utf16String scratch(path);
  scratch += kScratchSuffix;
  return scratch;
}

OsError writeThenPlace(FileSystem& files, Utf16View path, const uint8_t* data, uint32_t size, bool flushFolder) {
  if (const OsError error = writeScratch(files, path, data, size)) return error;
  const Utf16String scratch = scratchOf(path);
  // replace and rename differ in whether the new name is on the disk on return or waits for a
  // flush of the folder.
  const OsError error = flushFolder ? files.replace(scratch, path) : files.rename(scratch, path);
  if (error) files.remove(scratch);
  return error;
}

}  // namespace

OsError writeScratch(FileSystem& files, Utf16View path, const uint8_t* data, uint32_t size) {
  const Utf16String scratch = scratchOf(path);
  OsError error;
  {
    std::unique_ptr<File> file;
    error = files.open(scratch, FileSystem::OpenMode::create, file);
    if (error) return error;
    // Empty content skips the write, so data is not used when size is 0; the flush still takes
    // place.
    error = size ? file->write(data, size) : 0;
    if (!error) error = file->flush();
  }
  if (error) files.remove(scratch);
  return error;
}

OsError placeScratch(FileSystem& files, Utf16View path) {
  const Utf16String scratch = scratchOf(path);
  const OsError error = files.rename(scratch, path);
  if (error) files.remove(scratch);
  return error;
}

OsError writeWholeFile(FileSystem& files, Utf16View path, const uint8_t* data, uint32_t size) {
  return writeThenPlace(files, path, data, size, true);
}

OsError putWholeFile(FileSystem& files, Utf16View path, const uint8_t* data, uint32_t size) {
  return writeThenPlace(files, path, data, size, false);
}

void putWholeFiles(FileSystem& files, std::vector<WholeFilePut>& puts, int maxThreads) {
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // next++ hands each index to exactly one thread, so the entries of puts need no lock.
    for (size_t i = next++; i < puts.size(); i = next++) {
      WholeFilePut& put = puts[i];
      const uint32_t size = static_cast<uint32_t>(put.data.size());
      put.error = put.scratchOnly ? writeScratch(files, put.path, put.data.data(), size)
                                  : putWholeFile(files, put.path, put.data.data(), size);
    }
  };
  // The caller counts as one worker: 4 puts with maxThreads 8 give 3 helpers. Empty puts subtract
  // nothing, as 0 - 1 would wrap to a huge count.
  const size_t helpers = std::min(puts.size(), static_cast<size_t>(std::max(maxThreads, 1))) - (puts.empty() ? 0 : 1);
  std::vector<std::unique_ptr<Thread>> threads;
  for (size_t i = 0; i < helpers; ++i) {
    threads.push_back(std::make_unique<Thread>());
    // A thread that cannot be had leaves its share to the others.
    if (!threads.back()->start(work)) threads.pop_back();
  }
  // The caller works until no index is left, so every put is done even if no helper started.
  work();
  // work refers to locals of this function, so the helpers must end before it returns.
  for (const std::unique_ptr<Thread>& thread : threads) thread->join();
}

}  // namespace quillora::os
