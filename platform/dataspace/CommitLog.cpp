/*
 * Turns commits into checksummed frames in a single append-only file and back into commits. On the
 * way out, append has frame encode a commit, writes it, then flushes the file and, while a new
 * log's name may not be on the disk yet, its folder. On the way back, read loads the file and
 * parse walks it frame by frame, stopping at the first one that fails a check. The appending side
 * shares failed_ and unnamed_: an error in append closes the log to appends, and a successful
 * empty or remove opens it again.
 */
#include "platform/dataspace/CommitLog.h"

#include <zlib.h>

#include <utility>

#include "platform/ByteOrder.h"
#include "platform/Log.h"
#include "platform/dataspace/WorkspaceFiles.h"

namespace quillora {
namespace dataspace {

using os::OsError;
using os::Utf16String;

namespace {

// Head and payload together stay within 0x7FFFFFFF bytes, so the offsets cast to int32_t in
// parsePayload cannot turn negative.
constexpr uint32_t kLargestPayload = 0x7FFFFFFF - CommitLog::kFrameHeadSize;

uint32_t crcOf(const uint8_t* data, uint32_t size) {
  uLong crc = crc32(0L, nullptr, 0);
  // zlib counts in uInt; a payload stays below 2 GB.
  return static_cast<uint32_t>(crc32(crc, data, static_cast<uInt>(size)));
}

void put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The commit in payload, or false when it is not one the log writes.
bool parsePayload(const uint8_t* payload, uint32_t size, CommitLog::Commit& out) {
  if (size < 4) return false;
  const uint32_t count = getUInt32BE(payload, 0);
  uint32_t at = 4;
  out.clear();
  for (uint32_t i = 0; i < count; ++i) {
    // at never passes size, because each step forward is checked first; the subtraction therefore
    // cannot wrap, where at + nameSize or at + dataSize could.
    if (size - at < 2) return false;
    const uint32_t nameSize = getUInt16BE(payload, static_cast<int32_t>(at));
    at += 2;
    if (size - at < nameSize) return false;
    CommitLog::Entry entry;
    entry.name.assign(reinterpret_cast<const char*>(payload + at), nameSize);
    at += nameSize;
    if (!CommitLog::isEntryName(entry.name) || size - at < 4) return false;
    const uint32_t dataSize = getUInt32BE(payload, static_cast<int32_t>(at));
    at += 4;
    // Tested before the bounds check, which would refuse this value as a length. No content can
    // have it as its size, since kLargestPayload is smaller.
    if (dataSize == CommitLog::kRemovedSize) {
      entry.removed = true;
      out.push_back(std::move(entry));
      continue;
    }
    if (size - at < dataSize) return false;
    entry.data.assign(payload + at, payload + at + dataSize);
    at += dataSize;
    out.push_back(std::move(entry));
  }
  // Bytes left over after the last entry make the whole payload invalid, even when its checksum
  // matched.
  return at == size;
}

}  // namespace

CommitLog::CommitLog(os::FileSystem& files, Utf16String folder, Utf16String path)
    : files_(files), folder_(std::move(folder)), path_(std::move(path)) {}

bool CommitLog::isEntryName(const std::string& name) {
  if (name == "history.bin") return true;
  const Utf16String wide(name.begin(), name.end());
  for (WorkspaceFiles::Record kind : {WorkspaceFiles::Record::document, WorkspaceFiles::Record::page,
                                      WorkspaceFiles::Record::object, WorkspaceFiles::Record::resource}) {
    if (WorkspaceFiles::isRecordName(wide, kind)) return true;
  }
  return false;
}

std::vector<uint8_t> CommitLog::frame(const Commit& commit) {
  // Summed in 64 bits so that large entries cannot wrap below the limit. A commit of history.bin
  // with one byte of content gives 4 + 2 + 11 + 4 + 1 = 22, a frame of 34 bytes with its head.
  uint64_t payloadSize = 4;
  for (const Entry& entry : commit) {
    if (!isEntryName(entry.name)) return {};
    payloadSize += 2 + entry.name.size() + 4 + (entry.removed ? 0 : entry.data.size());
  }
  // The empty result is unmistakable as a refusal: even a commit without entries makes a frame of
  // 16 bytes.
  if (payloadSize > kLargestPayload) return {};
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(kFrameHeadSize + payloadSize));
  put32(out, kMagic);
  put32(out, static_cast<uint32_t>(payloadSize));
  put32(out, 0);  // the CRC, once the payload is there
  put32(out, static_cast<uint32_t>(commit.size()));
  for (const Entry& entry : commit) {
    put16(out, static_cast<uint16_t>(entry.name.size()));
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    if (entry.removed) {
      put32(out, kRemovedSize);
      continue;
    }
    put32(out, static_cast<uint32_t>(entry.data.size()));
    out.insert(out.end(), entry.data.begin(), entry.data.end());
  }
  // The checksum covers the payload alone; parse checks the magic and the length separately.
  putUInt32BE(out.data(), 8, crcOf(out.data() + kFrameHeadSize, static_cast<uint32_t>(payloadSize)));
  return out;
}

CommitLog::Contents CommitLog::parse(const std::vector<uint8_t>& bytes) {
  Contents out;
  size_t at = 0;
  while (bytes.size() - at >= static_cast<size_t>(kFrameHeadSize)) {
    const uint8_t* head = bytes.data() + at;
    const uint32_t payloadSize = getUInt32BE(head, 4);
    // The order matters: the length is compared with the bytes that remain before crcOf runs over
    // them, so a damaged length cannot cause a read past the end.
    if (getUInt32BE(head, 0) != kMagic || payloadSize > kLargestPayload ||
        bytes.size() - at - kFrameHeadSize < payloadSize ||
        crcOf(head + kFrameHeadSize, payloadSize) != getUInt32BE(head, 8)) {
      break;
    }
    Commit commit;
    if (!parsePayload(head + kFrameHeadSize, payloadSize, commit)) break;
    out.commits.push_back(std::move(commit));
    at += kFrameHeadSize + payloadSize;
  }
  out.ignoredBytes = static_cast<int64_t>(bytes.size() - at);
  return out;
}

// A damaged tail is not an error here: the result is still 0, and out.ignoredBytes tells of it.
OsError CommitLog::read(os::FileSystem& files, const Utf16String& path, Contents& out) {
  out = Contents();
  Bytes bytes;
  const OsError error = WorkspaceFiles::read(files, path, bytes);
  if (os::isNotFound(error)) return 0;
  if (error) return error;
  out = parse(std::vector<uint8_t>(bytes.data(), bytes.data() + bytes.size()));
  return 0;
}

OsError CommitLog::append(const Commit& commit, bool flush) {
  if (failed_) return os::kErrorGeneral;
  const std::vector<uint8_t> bytes = frame(commit);
  if (bytes.empty()) return os::kErrorGeneral;
  OsError error = 0;
  if (file_) {
    // Another store on the folder replayed and removed it: this one starts a new log.
    os::PathKind kind = os::PathKind::file;
    // If kindOf itself fails, the open file is kept and the write goes ahead.
    if (files_.kindOf(path_, kind) == 0 && kind == os::PathKind::absent) file_.reset();
  }
  if (!file_) {
    error = files_.open(path_, os::FileSystem::OpenMode::create, file_);
    // A new file's name is on the disk only with its folder.
    unnamed_ = true;
  }
  if (!error) error = file_->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!error && flush) error = file_->flush();
  // An append without flush leaves unnamed_ set, so the folder flush falls to the next flushed
  // append.
  if (!error && flush && unnamed_) {
    error = files_.flushFolder(folder_);
    unnamed_ = error != 0;
  }
  // Any failed step ends up here, so a commit reported as failed may still be whole in the file,
  // for instance when only the folder flush failed.
  if (error) {
    failed_ = true;
    return error;
  }
  size_ += static_cast<int64_t>(bytes.size());
  return 0;
}

OsError CommitLog::empty() {
  file_.reset();
  // Looked up before the open, which creates the file and would hide whether it was there.
  os::PathKind kind = os::PathKind::absent;
  OsError error = files_.kindOf(path_, kind);
  if (!error) error = files_.open(path_, os::FileSystem::OpenMode::create, file_);
  if (!error) error = file_->flush();
  // When the log was there its name is on the disk already: only its length changed.
  if (!error && kind == os::PathKind::absent) error = files_.flushFolder(folder_);
  if (error) {
    file_.reset();
    failed_ = true;
    return error;
  }
  // For a log that was already there unnamed_ stays as it was, so a folder flush still owed is
  // made by the next flushed append.
  if (kind == os::PathKind::absent) unnamed_ = false;
  size_ = 0;
  failed_ = false;
  return 0;
}

// With file_ closed, the next append creates a fresh log at path_. Success does not clear failed_:
// a log that had failed before still refuses appends.
OsError CommitLog::setAside(const Utf16String& older) {
  file_.reset();
  if (const OsError error = files_.replace(path_, older)) {
    failed_ = true;
    return error;
  }
  size_ = 0;
  return 0;
}

OsError CommitLog::remove() {
  file_.reset();
  os::PathKind kind = os::PathKind::absent;
  OsError error = files_.kindOf(path_, kind);
  if (!error && kind != os::PathKind::absent) {
    error = files_.remove(path_);
    // A file that vanished since the lookup counts as removed, and the folder is still flushed.
    if (os::isNotFound(error)) error = 0;
    if (!error) error = files_.flushFolder(folder_);
  }
  // An error leaves size_ and failed_ unchanged, so remove can be tried again.
  if (error) return error;
  size_ = 0;
  failed_ = false;
  unnamed_ = false;
  return 0;
}

}  // namespace dataspace
}  // namespace quillora
