// Test helpers of the file layer: a file system in memory whose operations can be made to
// fail or to stop as a crash or a power cut would stop them, and a scratch folder of real
// files that goes away with the test. Test code only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#endif

#include "os/FileSystem.h"
#include "os/TickCount.h"
#include "os/Utf16.h"

namespace quillora::os::testsupport {

inline Utf16String u16(const std::string& ascii) { return Utf16String(ascii.begin(), ascii.end()); }
inline std::string ascii(Utf16View text) {
  std::string out;
  for (Utf16Char c : text) out += c > 0 && c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// Files and folders in memory, paths in Windows form. Every operation that changes
// something counts as one write point; a crash set at point k makes that operation do
// part of its work (a write stores the first half of its bytes) and fail, and every
// operation after it fail, until recover(). A power cut also takes back what was
// written and not flushed, as a disk cache would lose it, and the renames whose folder
// was not flushed since, all of them or the later ones (renames reach the disk in the
// order made). Any thread may call it: each operation is done whole under one lock, so
// failWith is called by one thread at a time.
class MemoryFileSystem : public FileSystem {
 public:
  enum class Op { create, write, flush, replace, move, remove, makeFolder, removeFolder, rename, flushFolder, flushFiles };

  // A copy of every file and folder (not of the failure settings); open files are not copied.
  MemoryFileSystem clone() const {
    const Guard guard(lock_.mutex);
    MemoryFileSystem copy;
    for (const auto& [path, node] : nodes_) copy.nodes_[path] = std::make_shared<Node>(*node);
    return copy;
  }
  // A copy of a stopped run as it stands: the files with what a power cut would take back
  // (contents not flushed, renames whose folder was not flushed) and the crash, so that
  // one crash can be recovered from in several ways. Open files are not copied.
  MemoryFileSystem stoppedCopy() const {
    const Guard guard(lock_.mutex);
    MemoryFileSystem copy;
    std::map<const Node*, std::shared_ptr<Node>> copies;  // a node shared by the tree and a rename stays shared
    const auto copyOf = [&copies](const std::shared_ptr<Node>& node) -> std::shared_ptr<Node> {
      if (!node) return nullptr;
      std::shared_ptr<Node>& made = copies[node.get()];
      if (!made) made = std::make_shared<Node>(*node);
      return made;
    };
    for (const auto& [path, node] : nodes_) copy.nodes_[path] = copyOf(node);
    for (const Rename& r : unflushedRenames_) {
      copy.unflushedRenames_.push_back(Rename{r.from, r.to, copyOf(r.moved), copyOf(r.replaced)});
    }
    copy.points_ = points_;
    copy.crashAt_ = crashAt_;
    copy.crashed_ = crashed_;
    return copy;
  }

  // Decides for each changing operation whether it fails (non-zero) and with which error.
  std::function<OsError(Op, const std::string& path)> failWith;

  // Crash at the k-th write point from now (1 is the next one); 0 sets none.
  void crashAt(int64_t k) {
    const Guard guard(lock_.mutex);
    crashAt_ = k ? points_ + k : 0;
    crashed_ = false;
  }
  bool crashed() const {
    const Guard guard(lock_.mutex);
    return crashed_;
  }
  // Back to work after a crash; with powerCut every file holds only what was flushed, and
  // of the renames whose folder was not flushed the first renamesKept stay (as far as
  // there are). A crash without one leaves the disk's cache as it was: a rename whose
  // folder was not flushed is still taken back by a later power cut.
  void recover(bool powerCut, size_t renamesKept = 0) {
    const Guard guard(lock_.mutex);
    crashAt_ = 0;
    crashed_ = false;
    if (!powerCut) return;
    const size_t kept = std::min(renamesKept, unflushedRenames_.size());
    for (size_t i = unflushedRenames_.size(); i > kept; --i) {
      const Rename& r = unflushedRenames_[i - 1];
      nodes_[r.from] = r.moved;
      if (r.replaced) {
        nodes_[r.to] = r.replaced;
      } else {
        nodes_.erase(r.to);
      }
    }
    unflushedRenames_.clear();
    for (auto& [path, node] : nodes_) node->content = node->durable;
  }
  // Renames a power cut now could take back.
  size_t unflushedRenames() const {
    const Guard guard(lock_.mutex);
    return unflushedRenames_.size();
  }
  // Write points passed so far.
  int64_t points() const {
    const Guard guard(lock_.mutex);
    return points_;
  }
  // The disk's room for the files' bytes: a write that would go beyond it stores what
  // still fits and fails with kErrorDiskFull, as on a full disk. Negative: no limit.
  void setCapacity(int64_t bytes) {
    const Guard guard(lock_.mutex);
    capacity_ = bytes;
  }
  // The bytes the files hold.
  int64_t used() const {
    const Guard guard(lock_.mutex);
    return usedLocked();
  }

  // Direct access for tests, outside the counting.
  void put(const std::string& path, const std::vector<uint8_t>& content) {
    const Guard guard(lock_.mutex);
    auto node = std::make_shared<Node>();
    node->content = node->durable = content;
    nodes_[key(u16(path))] = node;
  }
  void putFolder(const std::string& path) {
    const Guard guard(lock_.mutex);
    auto node = std::make_shared<Node>();
    node->folder = true;
    nodes_[key(u16(path))] = node;
  }
  bool has(const std::string& path) const {
    const Guard guard(lock_.mutex); return nodes_.count(key(u16(path))) != 0; }
  std::vector<uint8_t> content(const std::string& path) const {
    const Guard guard(lock_.mutex);
    auto it = nodes_.find(key(u16(path)));
    return it == nodes_.end() ? std::vector<uint8_t>() : it->second->content;
  }
  // Paths of the files (not folders) directly inside folder, sorted.
  std::vector<std::string> filesIn(const std::string& folder) const {
    const Guard guard(lock_.mutex);
    std::vector<std::string> out;
    const Utf16String base = key(u16(folder));
    for (const auto& [path, node] : nodes_) {
      if (!node->folder && parentOf(path) == base) out.push_back(ascii(path.substr(base.size() + 1)));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  void erase(const std::string& path) {
    const Guard guard(lock_.mutex); nodes_.erase(key(u16(path))); }

  OsError open(Utf16View path, OpenMode mode, std::unique_ptr<File>& out) override {
    const Guard guard(lock_.mutex);
    const Utf16String k = key(path);
    if (mode == OpenMode::read) {
      auto it = nodes_.find(k);
      if (it == nodes_.end()) return kErrorNotFound;
      if (it->second->folder) return kErrorAccessDenied;
      out.reset(new MemoryFile(*this, it->second, k));
      return 0;
    }
    if (const OsError error = point(Op::create, k)) return error;
    if (!parentIsFolder(k)) return kErrorNotFound;
    auto it = nodes_.find(k);
    if (it != nodes_.end() && it->second->folder) return kErrorAccessDenied;
    auto node = std::make_shared<Node>();
    nodes_[k] = node;
    out.reset(new MemoryFile(*this, node, k));
    return 0;
  }
  OsError replace(Utf16View from, Utf16View to) override {
    const Guard guard(lock_.mutex);
    if (const OsError error = point(Op::replace, key(to))) return error;
    return putInPlace(key(from), key(to), false);
  }
  OsError rename(Utf16View from, Utf16View to) override {
    const Guard guard(lock_.mutex);
    if (const OsError error = point(Op::rename, key(to))) return error;
    return putInPlace(key(from), key(to), true);
  }
  OsError flushFolder(Utf16View folder) override {
    const Guard guard(lock_.mutex);
    const Utf16String k = key(folder);
    if (const OsError error = point(Op::flushFolder, k)) return error;
    if (k.find('\\') != Utf16String::npos && !nodes_.count(k)) return kErrorNotFound;
    unflushedRenames_.erase(std::remove_if(unflushedRenames_.begin(), unflushedRenames_.end(),
                                           [&](const Rename& r) { return parentOf(r.to) == k; }),
                            unflushedRenames_.end());
    return 0;
  }
  // One write point for all of them; a crash there flushes the first half.
  OsError flushFiles(const std::vector<Utf16String>& paths) override {
    const Guard guard(lock_.mutex);
    if (paths.empty()) return 0;
    const OsError error = point(Op::flushFiles, key(paths.front()));
    if (error && !cutNow_) return error;
    const size_t flushed = error ? paths.size() / 2 : paths.size();
    for (size_t i = 0; i < flushed; ++i) {
      auto it = nodes_.find(key(paths[i]));
      if (it == nodes_.end() || it->second->folder) return kErrorNotFound;
      it->second->durable = it->second->content;
    }
    return error;
  }
  OsError move(Utf16View from, Utf16View to) override {
    const Guard guard(lock_.mutex);
    const Utf16String f = key(from), t = key(to);
    if (const OsError error = point(Op::move, t)) return error;
    if (!nodes_.count(f)) return kErrorNotFound;
    if (nodes_.count(t)) return kErrorAlreadyExists;
    if (!parentIsFolder(t)) return kErrorNotFound;
    std::map<Utf16String, std::shared_ptr<Node>> moved;
    for (auto it = nodes_.begin(); it != nodes_.end();) {
      if (it->first == f || isInside(it->first, f)) {
        moved[t + it->first.substr(f.size())] = it->second;
        it = nodes_.erase(it);
      } else {
        ++it;
      }
    }
    nodes_.insert(moved.begin(), moved.end());
    return 0;
  }
  OsError remove(Utf16View path) override {
    const Guard guard(lock_.mutex);
    const Utf16String k = key(path);
    if (const OsError error = point(Op::remove, k)) return error;
    auto it = nodes_.find(k);
    if (it == nodes_.end()) return kErrorNotFound;
    if (it->second->folder) return kErrorAccessDenied;
    nodes_.erase(it);
    return 0;
  }
  OsError makeFolder(Utf16View path) override {
    const Guard guard(lock_.mutex);
    const Utf16String k = key(path);
    if (const OsError error = point(Op::makeFolder, k)) return error;
    if (nodes_.count(k)) return kErrorAlreadyExists;
    if (!parentIsFolder(k)) return kErrorNotFound;
    auto node = std::make_shared<Node>();
    node->folder = true;
    nodes_[k] = node;
    return 0;
  }
  OsError removeFolder(Utf16View path) override {
    const Guard guard(lock_.mutex);
    const Utf16String k = key(path);
    if (const OsError error = point(Op::removeFolder, k)) return error;
    auto it = nodes_.find(k);
    if (it == nodes_.end()) return kErrorNotFound;
    for (const auto& entry : nodes_) {
      if (isInside(entry.first, k)) return kErrorAccessDenied;
    }
    nodes_.erase(it);
    return 0;
  }
  OsError kindOf(Utf16View path, PathKind& kind) override {
    const Guard guard(lock_.mutex);
    const Utf16String k = key(path);
    auto it = nodes_.find(k);
    kind = it == nodes_.end() ? PathKind::absent : it->second->folder ? PathKind::folder : PathKind::file;
    // The roots of the test folders are there without being made.
    if (kind == PathKind::absent && k.find('\\') == Utf16String::npos) kind = PathKind::folder;
    return 0;
  }
  OsError list(Utf16View folder, std::vector<FolderEntry>& out) override {
    const Guard guard(lock_.mutex);
    const Utf16String base = key(folder);
    out.clear();
    auto it = nodes_.find(base);
    if (it == nodes_.end() && base.find('\\') != Utf16String::npos) return kErrorNotFound;
    for (const auto& [path, node] : nodes_) {
      if (parentOf(path) != base) continue;
      FolderEntry entry;
      entry.name = path.substr(base.size() + 1);
      entry.folder = node->folder;
      entry.size = static_cast<int64_t>(node->content.size());
      entry.hasTime = true;
      entry.modified = LocalTime{2024, 1, 2, 3, 4, 5};
      out.push_back(std::move(entry));
    }
    return 0;
  }

 private:
  using Guard = std::lock_guard<std::recursive_mutex>;
  // A copy or a move of the file system gets a lock of its own.
  struct Lock {
    Lock() = default;
    Lock(const Lock&) {}
    Lock& operator=(const Lock&) { return *this; }
    mutable std::recursive_mutex mutex;
  };

  struct Node {
    bool folder = false;
    std::vector<uint8_t> content;
    std::vector<uint8_t> durable;  // what a power cut leaves
  };
  // A rename a power cut takes back: from gets moved again, to gets replaced (or nothing).
  struct Rename {
    Utf16String from, to;
    std::shared_ptr<Node> moved, replaced;
  };

  class MemoryFile : public File {
   public:
    MemoryFile(MemoryFileSystem& owner, std::shared_ptr<Node> node, Utf16String path)
        : owner_(owner), node_(std::move(node)), path_(std::move(path)) {}
    OsError read(void* buffer, uint32_t count, uint32_t& done) override {
    const Guard guard(owner_.lock_.mutex);
      const size_t size = node_->content.size();
      done = position_ >= size ? 0 : static_cast<uint32_t>(std::min<size_t>(count, size - position_));
      if (done) std::memcpy(buffer, node_->content.data() + position_, done);
      position_ += done;
      return 0;
    }
    OsError write(const void* data, uint32_t count) override {
    const Guard guard(owner_.lock_.mutex);
      OsError error = owner_.point(Op::write, path_);
      // A write cut by a crash stores what got through.
      uint32_t stored = error ? (owner_.cutNow_ ? count / 2 : 0) : count;
      if (!error && owner_.capacity_ >= 0) {
        const size_t end = position_ + count;
        const int64_t growth = end > node_->content.size() ? static_cast<int64_t>(end - node_->content.size()) : 0;
        const int64_t room = owner_.capacity_ - owner_.usedLocked();
        if (growth > room) {
          stored = static_cast<uint32_t>(std::max<int64_t>(0, count - (growth - std::max<int64_t>(room, 0))));
          error = kErrorDiskFull;
        }
      }
      if (position_ + stored > node_->content.size()) node_->content.resize(position_ + stored);
      if (stored) std::memcpy(node_->content.data() + position_, data, stored);
      position_ += stored;
      return error;
    }
    OsError seek(int64_t offset) override {
    const Guard guard(owner_.lock_.mutex);
      if (offset < 0) return kErrorGeneral;
      position_ = static_cast<size_t>(offset);
      return 0;
    }
    OsError size(int64_t& out) override {
    const Guard guard(owner_.lock_.mutex);
      out = static_cast<int64_t>(node_->content.size());
      return 0;
    }
    OsError flush() override {
    const Guard guard(owner_.lock_.mutex);
      if (const OsError error = owner_.point(Op::flush, path_)) return error;
      node_->durable = node_->content;
      return 0;
    }

   private:
    MemoryFileSystem& owner_;     // not owned
    std::shared_ptr<Node> node_;  // shared with the tree while the file is in it
    Utf16String path_;            // where it was opened
    size_t position_ = 0;
  };

  // The file from in the place of to; with later, a power cut before the next
  // flushFolder of to's folder takes it back.
  OsError putInPlace(const Utf16String& from, const Utf16String& to, bool later) {
    auto it = nodes_.find(from);
    if (it == nodes_.end()) return kErrorNotFound;
    if (!parentIsFolder(to)) return kErrorNotFound;
    auto target = nodes_.find(to);
    if (target != nodes_.end() && target->second->folder) return kErrorAccessDenied;
    auto node = it->second;
    if (later) unflushedRenames_.push_back(Rename{from, to, node, target == nodes_.end() ? nullptr : target->second});
    nodes_.erase(it);
    nodes_[to] = node;
    return 0;
  }

  static Utf16String key(Utf16View path) {
    Utf16String k(path);
    while (!k.empty() && k.back() == '\\') k.pop_back();
    return k;
  }
  static Utf16String parentOf(const Utf16String& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == Utf16String::npos ? Utf16String() : path.substr(0, slash);
  }
  static bool isInside(const Utf16String& path, const Utf16String& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '\\';
  }
  bool parentIsFolder(const Utf16String& path) const {
    const Utf16String parent = parentOf(path);
    if (parent.find('\\') == Utf16String::npos) return true;
    auto it = nodes_.find(parent);
    return it != nodes_.end() && it->second->folder;
  }
  // One write point: the error the operation fails with, 0 to go on.
  OsError point(Op op, const Utf16String& path) {
    cutNow_ = false;
    if (crashed_) return kErrorGeneral;
    ++points_;
    if (crashAt_ && points_ >= crashAt_) {
      crashed_ = true;
      cutNow_ = true;
      return kErrorGeneral;
    }
    if (failWith) return failWith(op, ascii(path));
    return 0;
  }

  int64_t usedLocked() const {
    int64_t total = 0;
    for (const auto& [path, node] : nodes_) total += static_cast<int64_t>(node->content.size());
    return total;
  }

  Lock lock_;
  int64_t capacity_ = -1;  // no limit
  std::map<Utf16String, std::shared_ptr<Node>> nodes_;
  std::vector<Rename> unflushedRenames_;  // oldest first
  int64_t points_ = 0;
  int64_t crashAt_ = 0;
  bool crashed_ = false;
  bool cutNow_ = false;  // the last write point was the crash
};

// Removes folder with everything in it; false when something stayed.
inline bool removeTree(FileSystem& files, const Utf16String& folder) {
  std::vector<FolderEntry> entries;
  bool ok = files.list(folder, entries) == 0;
  for (const FolderEntry& entry : entries) {
    const Utf16String path = folder + Utf16Char('\\') + entry.name;
    ok = (entry.folder ? removeTree(files, path) : files.remove(path) == 0) && ok;
  }
  return files.removeFolder(folder) == 0 && ok;
}

// A new folder of real files under the temporary folder (Windows form), removed with
// everything in it when the test ends.
class TempFolder {
 public:
  TempFolder() {
    static int serial = 0;
    for (int attempt = 0; attempt < 1000 && path_.empty(); ++attempt) {
      const Utf16String candidate = temporaryFolder() + u16("\\quillora-" + std::to_string(tickCount()) + "-" +
                                                            std::to_string(reinterpret_cast<uintptr_t>(this) & 0xFFFFFF) +
                                                            "-" + std::to_string(++serial));
      if (nativeFileSystem().makeFolder(candidate) == 0) path_ = candidate;
    }
  }
  ~TempFolder() {
    if (!path_.empty()) removeTree(nativeFileSystem(), path_);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // Empty when no folder could be made.
  const Utf16String& path() const { return path_; }
  // path + '\\' + name.
  Utf16String operator/(const std::string& name) const { return path_ + Utf16Char('\\') + u16(name); }

 private:
  Utf16String path_;
};

#ifndef _WIN32
// Runs body on a thread of its own. Should it still run after limitMs (held in an open
// or a read of the pipe at the native path pipe), the pipe's writing end is opened and
// closed until body ends, which lets each open and read return. False when that was
// needed.
inline bool runsWithoutWaitingOnPipe(const std::string& pipe, const std::function<void()>& body,
                                     uint32_t limitMs = 5000) {
  std::atomic<bool> done{false};
  std::thread runner([&] {
    body();
    done.store(true);
  });
  bool waited = false;
  for (uint32_t t = 0; !done.load(); t += 10) {
    if (t >= limitMs) {
      waited = true;
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  runner.join();
  return !waited;
}
#endif

}  // namespace quillora::os::testsupport
