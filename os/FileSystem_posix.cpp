/*
 * Carries out the file layer with POSIX calls: paths become UTF-8 with forward slashes, and the
 * errno of a failed call comes back as the OsError. PosixFileSystem keeps no state of its own; its
 * open hands out a PosixFile that owns the descriptor until destroyed. Changing a name and making
 * it durable are separate steps: replace and move sync the target's folder themselves, while
 * rename leaves that to a later flushFolder.
 */
#include "os/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

namespace quillora::os {

const OsError kErrorNotFound = ENOENT;
const OsError kErrorAlreadyExists = EEXIST;
const OsError kErrorDiskFull = ENOSPC;
const OsError kErrorAccessDenied = EACCES;
const OsError kErrorGeneral = EIO;
const OsError kErrorNotSupported = ENOTSUP;

// ENOTDIR means that a part above the last is not a folder: with a plain file a, nothing can lie
// at a/b.
bool isNotFound(OsError error) { return error == ENOENT || error == ENOTDIR; }

namespace {

// Must run before another call can change errno. A zero errno still gives an error code, since 0
// would read as success.
OsError lastError() { return errno ? static_cast<OsError>(errno) : kErrorGeneral; }

// Windows form to this system's: every backslash becomes '/'.
std::string nativePath(Utf16View path) {
  std::string out = utf16ToUtf8(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// The folder part of a native path ("." when there is none).
std::string parentOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // For /a the slash is at 0 and substr would give an empty path, so the root is named outright.
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename reaches the disk only with its folder.
OsError flushNativeFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return lastError();
  // The error is taken before close, which may overwrite errno.
  const OsError error = ::fsync(fd) == 0 ? 0 : lastError();
  ::close(fd);
  return error;
}

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  OsError read(void* buffer, uint32_t count, uint32_t& done) override {
    done = 0;
    // One read may return less than asked, so it goes on until count is reached or the file ends;
    // done below count without an error therefore means the end. A signal's EINTR only repeats the
    // call.
    while (done < count) {
      const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return lastError();
      if (n == 0) break;
      done += static_cast<uint32_t>(n);
    }
    return 0;
  }
  OsError write(const void* data, uint32_t count) override {
    uint32_t total = 0;
    while (total < count) {
      const ssize_t n = ::write(fd_, static_cast<const char*>(data) + total, count - total);
      if (n < 0 && errno == EINTR) continue;
      // A write that takes 0 bytes sets no errno and would loop for ever, so it ends here with a
      // code of its own.
      if (n <= 0) return n == 0 ? kErrorDiskFull : lastError();
      total += static_cast<uint32_t>(n);
    }
    return 0;
  }
  OsError seek(int64_t offset) override {
    return ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0 ? lastError() : 0;
  }
  OsError size(int64_t& out) override {
    struct stat info;
    if (::fstat(fd_, &info) != 0) return lastError();
    out = info.st_size;
    return 0;
  }
  OsError flush() override { return ::fsync(fd_) == 0 ? 0 : lastError(); }

 private:
  int fd_;  // owned
};

class PosixFileSystem : public FileSystem {
 public:
  OsError open(Utf16View path, OpenMode mode, std::unique_ptr<File>& out) override {
    // Non-blocking, so that a pipe in the place of a file does not hold the open.
    const int flags = mode == OpenMode::read ? O_RDONLY : O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW;
    const int fd = ::open(nativePath(path).c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return lastError();
    // Examines the open descriptor, not the path, so that the thing checked is the thing opened
    // even if the name changes meanwhile.
    struct stat info;
    OsError error = ::fstat(fd, &info) == 0 ? 0 : lastError();
    if (!error && !S_ISREG(info.st_mode)) error = S_ISDIR(info.st_mode) ? EISDIR : kErrorAccessDenied;
    // No PosixFile owns the descriptor yet, so it is closed here, and out stays untouched.
    if (error) {
      ::close(fd);
      return error;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    out.reset(new PosixFile(fd));
    return 0;
  }
  OsError replace(Utf16View from, Utf16View to) override {
    const std::string target = nativePath(to);
    // The rename comes first because the folder sync has to cover it. An error from the sync is
    // returned with the new file already in place.
    if (::rename(nativePath(from).c_str(), target.c_str()) != 0) return lastError();
    return flushNativeFolder(parentOf(target));
  }
  OsError rename(Utf16View from, Utf16View to) override {
    return ::rename(nativePath(from).c_str(), nativePath(to).c_str()) == 0 ? 0 : lastError();
  }
  OsError flushFolder(Utf16View folder) override { return flushNativeFolder(nativePath(folder)); }
  // One syncfs of each file system the files lie on (all of them, in the store's use,
  // on one): it returns once everything written there is on the disk, and reports a
  // failed write-back of any of them.
  OsError flushFiles(const std::vector<Utf16String>& paths) override {
    // Devices synced so far: of three files on one file system, the first costs a syncfs and the
    // others only a stat. An empty list falls through to 0, which tells the caller that this layer
    // can do it.
    std::vector<dev_t> synced;
    for (const Utf16String& path : paths) {
      const std::string native = nativePath(path);
      struct stat status;
      if (::stat(native.c_str(), &status) != 0) return lastError();
      if (std::find(synced.begin(), synced.end(), status.st_dev) != synced.end()) continue;
      const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0) return lastError();
      const OsError error = ::syncfs(fd) == 0 ? 0 : lastError();
      ::close(fd);
      if (error) return error;
      synced.push_back(status.st_dev);
    }
    return 0;
  }
  OsError move(Utf16View from, Utf16View to) override {
    const std::string target = nativePath(to);
    struct stat info;
    // POSIX rename would replace an existing file without a word, hence the look beforehand. lstat
    // makes a dangling link count as existing too.
    if (::lstat(target.c_str(), &info) == 0) return kErrorAlreadyExists;
    if (::rename(nativePath(from).c_str(), target.c_str()) != 0) return lastError();
    return flushNativeFolder(parentOf(target));
  }
  OsError remove(Utf16View path) override { return ::unlink(nativePath(path).c_str()) == 0 ? 0 : lastError(); }
  OsError makeFolder(Utf16View path) override {
    return ::mkdir(nativePath(path).c_str(), 0777) == 0 ? 0 : lastError();
  }
  OsError removeFolder(Utf16View path) override {
    return ::rmdir(nativePath(path).c_str()) == 0 ? 0 : lastError();
  }
  OsError kindOf(Utf16View path, PathKind& kind) override {
    struct stat info;
    // stat follows links: a link to a folder counts as a folder, a dangling one as absent.
    if (::stat(nativePath(path).c_str(), &info) != 0) {
      const OsError error = lastError();
      kind = PathKind::absent;
      return isNotFound(error) ? 0 : error;
    }
    kind = S_ISDIR(info.st_mode) ? PathKind::folder : PathKind::file;
    return 0;
  }
  OsError list(Utf16View folder, std::vector<FolderEntry>& out) override {
    const std::string base = nativePath(folder);
    DIR* dir = ::opendir(base.c_str());
    if (!dir) return lastError();
    out.clear();
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      FolderEntry item;
      item.name = utf8ToUtf16(name);
      // The entry itself: a link is not followed.
      struct stat info;
      // Set before the lstat, so that an entry it fails on is still listed but not taken for a
      // plain file.
      item.other = true;
      if (::lstat((base + "/" + name).c_str(), &info) == 0) {
        item.folder = S_ISDIR(info.st_mode);
        item.other = !item.folder && !S_ISREG(info.st_mode);
        item.size = info.st_size;
        std::tm parts{};
        if (localtime_r(&info.st_mtime, &parts)) {
          item.hasTime = true;
          // tm_year counts from 1900 and tm_mon from 0: 124 and 2 become March 2024.
          item.modified = LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                                    parts.tm_hour,        parts.tm_min,     parts.tm_sec};
        }
      }
      out.push_back(std::move(item));
    }
    ::closedir(dir);
    return 0;
  }
};

}  // namespace

FileSystem& nativeFileSystem() {
  // Built on the first call, which C++ makes thread-safe for a local static; callers share it and
  // must not delete it.
  static PosixFileSystem files;
  return files;
}

Utf16String temporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return utf8ToUtf16(tmp && *tmp ? tmp : "/tmp");
}

Utf16String documentsFolder() {
  const char* home = std::getenv("HOME");
  // An empty HOME is treated like a missing one; otherwise the result would be /Documents at the
  // root.
  if (!home || !*home) return Utf16String();
  return utf8ToUtf16(std::string(home) + "/Documents");
}

}  // namespace quillora::os
