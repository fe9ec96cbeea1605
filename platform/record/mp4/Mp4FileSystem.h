// Where an MP4 file goes: created anew, written at byte offsets (the duration is patched
// in the header at the end), flushed after each fragment, and cut back to a length when
// a write fails. A write reports the bytes it wrote: a full volume can take part of a
// write and still report success, so the count is what the writer checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quillora::mp4 {

class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // False on an error; written holds the bytes that went to the file either way.
  virtual bool writeAt(uint64_t offset, const void* data, uint32_t size, uint32_t& written) = 0;
  virtual bool flush() = 0;
  virtual bool truncate(uint64_t size) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // A new, empty file at path (UTF-8), others may read it while it grows; null when it
  // cannot be made (missing folder, open elsewhere without sharing).
  virtual std::unique_ptr<OutputFile> create(const std::string& path) = 0;
  virtual bool remove(const std::string& path) = 0;
};

}  // namespace quillora::mp4
