// The log of a disk store's commits: one file beside the record files to which each
// commit's files (its records and history.bin's new content) are appended as one frame
// and flushed once, so that a commit costs one flush of the disk; the files themselves
// can then be written without waiting for theirs, and are made durable in one go by a
// checkpoint, after which the log is emptied or removed.
//
// A frame is the magic "QXLG", the payload's length and its CRC-32 (big-endian, four
// bytes each), then the payload: the number of files, and for each its name's length
// (two bytes), the name (ASCII: a record's or "history.bin", nothing that could name a
// file elsewhere) and its content's length (four bytes) with the content, or 0xFFFFFFFF
// and no content for a file the commit removes. A frame that is
// not whole (a crash or a power cut cut it, or the disk damaged it) ends what is read:
// it and everything after it are ignored, so a commit is either replayed whole or not at
// all.
//
// Threads: one at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "os/FileSystem.h"
#include "os/Utf16.h"

namespace quillora {
namespace dataspace {

class CommitLog {
 public:
  // One file of a commit, by its name in the log's folder: its new content, or its removal.
  struct Entry {
    std::string name;
    std::vector<uint8_t> data;  // empty when removed
    bool removed = false;
  };
  using Commit = std::vector<Entry>;

  // What read found.
  struct Contents {
    std::vector<Commit> commits;  // the whole frames, oldest first
    int64_t ignoredBytes = 0;     // after the last whole frame: a torn or damaged tail
  };

  static constexpr uint32_t kMagic = 0x51584C47;  // "QXLG"
  static constexpr int32_t kFrameHeadSize = 12;
  static constexpr uint32_t kRemovedSize = 0xFFFFFFFF;  // an entry's length for a removal

  // path: the log file, in folder (both as the file layer takes them; folder without a
  // trailing backslash). files: not owned, must outlive this. Nothing is touched until
  // the first append.
  CommitLog(os::FileSystem& files, os::Utf16String folder, os::Utf16String path);

  // Whether name may be a file of a commit: a record's name as the store makes it, or
  // "history.bin".
  static bool isEntryName(const std::string& name);
  // One frame of commit; empty when a name is not an entry name or it is too large.
  static std::vector<uint8_t> frame(const Commit& commit);
  // The whole frames of bytes, as read describes.
  static Contents parse(const std::vector<uint8_t>& bytes);
  // The log at path; an absent one holds nothing (0). Other errors of the file layer are
  // returned.
  static os::OsError read(os::FileSystem& files, const os::Utf16String& path, Contents& out);

  // Appends commit as one frame and flushes it: 0 when the commit is on the disk. The
  // first append makes a new, empty log (whatever a previous run left must have been
  // replayed and checkpointed before) and also flushes the folder, so that its name is
  // on the disk. After a failure the log takes no append until empty or remove: a frame
  // it may have left torn would hide every later one. Without flush the frame is only
  // written: it survives a crash of the process, and reaches the disk with the next
  // flushed append.
  os::OsError append(const Commit& commit, bool flush = true);
  // After a checkpoint: the log emptied on the disk (made again and flushed).
  os::OsError empty();
  // After a checkpoint that leaves the folder as a reader without a log expects: the
  // log removed, and its folder flushed.
  os::OsError remove();
  // The log's file moved to older in one step that reaches the disk (an older file of
  // that name replaced), so that a checkpoint of its commits can run while the next ones
  // go to a new log: an open replays older first. After a failure no append until empty
  // or remove.
  os::OsError setAside(const os::Utf16String& older);
  // The bytes appended since the log was last made empty; what a checkpoint threshold
  // looks at.
  int64_t size() const { return size_; }

 private:
  CommitLog(const CommitLog&) = delete;
  CommitLog& operator=(const CommitLog&) = delete;

  os::FileSystem& files_;  // not owned
  os::Utf16String folder_;
  os::Utf16String path_;
  std::unique_ptr<os::File> file_;  // open while appending
  int64_t size_ = 0;
  bool failed_ = false;  // an append failed: no more until empty or remove
  bool unnamed_ = false;  // made, its folder not flushed since
};

}  // namespace dataspace
}  // namespace quillora
