/*
 * Carries the file layer out on Win32 calls. Operations that take a path make a null-terminated
 * copy, call the W function and hand back 0 or an error code, so 0 must never stand for a failure.
 * An opened file passes its handle to a file object that closes it when destroyed. The file system
 * object has no fields; only the joint flush of several files runs on more than one thread, and
 * what those threads share lives in that one call.
 */
#include "os/FileSystem.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "os/Thread.h"

namespace quillora::os {

const OsError kErrorNotFound = ERROR_FILE_NOT_FOUND;
const OsError kErrorAlreadyExists = ERROR_ALREADY_EXISTS;
const OsError kErrorDiskFull = ERROR_DISK_FULL;
const OsError kErrorAccessDenied = ERROR_ACCESS_DENIED;
const OsError kErrorGeneral = ERROR_GEN_FAILURE;
const OsError kErrorNotSupported = ERROR_NOT_SUPPORTED;

// Windows reports a missing last name and a missing parent folder with different codes; callers
// need both to count as not found.
bool isNotFound(OsError error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

namespace {

// Call this straight after the failing call, since a later one such as CloseHandle may overwrite
// the thread's error. A code of 0 becomes a general error, or callers would take the failure for
// success.
OsError lastError() {
  const DWORD error = GetLastError();
  return error ? error : kErrorGeneral;
}

// A null-terminated copy for the W functions.
std::wstring terminated(Utf16View path) { return std::wstring(path.data(), path.size()); }

bool toLocalTime(const FILETIME& time, LocalTime& out) {
  FILETIME local;
  SYSTEMTIME parts;
  if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &parts)) return false;
  out = LocalTime{parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond};
  return true;
}

// Owns its handle from construction on. Closing does not force data to the disk; that takes flush,
// or flushFiles after the close.
class WinFile : public File {
 public:
  explicit WinFile(HANDLE handle) : handle_(handle) {}
  ~WinFile() override { CloseHandle(handle_); }

  // Returning 0 with done below count means the end of the file. Asking 16 bytes of a 10-byte file
  // reads 10, then 0, and ends with done at 10. On an error, done still counts what arrived before
  // it.
  OsError read(void* buffer, uint32_t count, uint32_t& done) override {
    done = 0;
    while (done < count) {
      DWORD n = 0;
      if (!ReadFile(handle_, static_cast<char*>(buffer) + done, count - done, &n, nullptr)) return lastError();
      if (n == 0) break;
      done += n;
    }
    return 0;
  }
  OsError write(const void* data, uint32_t count) override {
    uint32_t total = 0;
    while (total < count) {
      DWORD n = 0;
      if (!WriteFile(handle_, static_cast<const char*>(data) + total, count - total, &n, nullptr)) {
        return lastError();
      }
      // A success that wrote nothing would otherwise repeat this loop forever. What earlier rounds
      // wrote stays in the file.
      if (n == 0) return kErrorDiskFull;
      total += n;
    }
    return 0;
  }
  OsError seek(int64_t offset) override {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    return SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN) ? 0 : lastError();
  }
  OsError size(int64_t& out) override {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_, &size)) return lastError();
    out = size.QuadPart;
    return 0;
  }
  OsError flush() override { return FlushFileBuffers(handle_) ? 0 : lastError(); }

 private:
  HANDLE handle_;  // owned
};

class WinFileSystem : public FileSystem {
 public:
  // Creating empties an existing file. Sharing read, write and delete lets a file be reopened,
  // renamed or removed while this handle is open. On failure, out is left as it was.
  OsError open(Utf16View path, OpenMode mode, std::unique_ptr<File>& out) override {
    const bool reading = mode == OpenMode::read;
    HANDLE handle = CreateFileW(terminated(path).c_str(), reading ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                reading ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return lastError();
    // A device or pipe name ("CON", "\\.\pipe\x") opens as no disk file.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
      CloseHandle(handle);
      return ERROR_ACCESS_DENIED;
    }
    out.reset(new WinFile(handle));
    return 0;
  }
  OsError replace(Utf16View from, Utf16View to) override {
    return MoveFileExW(terminated(from).c_str(), terminated(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : lastError();
  }
  // Each rename reaches the disk on its own here (NTFS journals it with the write
  // through), so a folder has nothing left to flush.
  OsError rename(Utf16View from, Utf16View to) override { return replace(from, to); }
  OsError flushFolder(Utf16View folder) override {
    return GetFileAttributesW(terminated(folder).c_str()) == INVALID_FILE_ATTRIBUTES ? lastError() : 0;
  }
  // A volume is flushed whole only with rights a user lacks: each file is, the flushes of
  // several threads overlapping on the disk.
  OsError flushFiles(const std::vector<Utf16String>& paths) override {
    // next hands out the indexes and first keeps one error for the result. A failure does not stop
    // the other files from being flushed.
    std::atomic<size_t> next{0};
    std::atomic<OsError> first{0};
    const auto work = [&] {
      // Each increment yields a different index, so no two threads take the same file. With three
      // paths, 0, 1 and 2 are work and any higher value ends a thread's loop.
      for (size_t i = next++; i < paths.size(); i = next++) {
        // FlushFileBuffers needs a handle with write access, though nothing is written here.
        HANDLE handle = CreateFileW(terminated(paths[i]).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        OsError error = handle == INVALID_HANDLE_VALUE ? lastError() : 0;
        if (!error && !FlushFileBuffers(handle)) error = lastError();
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        // The exchange stores an error only while first is still 0. It overwrites none when it
        // fails, so none must start at 0 for each file.
        OsError none = 0;
        if (error) first.compare_exchange_strong(none, error);
      }
    };
    constexpr size_t kFlushThreads = 8;
    // The calling thread works too, hence one helper fewer: 3 paths give 2, 20 give 7. The test
    // for empty keeps the unsigned 0 - 1 from wrapping.
    const size_t helpers = paths.empty() ? 0 : std::min(paths.size(), kFlushThreads) - 1;
    std::vector<std::unique_ptr<Thread>> threads;
    for (size_t i = 0; i < helpers; ++i) {
      threads.push_back(std::make_unique<Thread>());
      // A thread that did not start is dropped, so it is never joined; the others pick up its
      // share from next.
      if (!threads.back()->start(work)) threads.pop_back();
    }
    work();
    // The threads use this call's local variables by reference, so all must end before it returns.
    for (const std::unique_ptr<Thread>& thread : threads) thread->join();
    return first.load();
  }
  // Without the replace flag an existing target is an error, unlike in replace. Windows has two
  // codes for that, folded into the one callers compare with.
  OsError move(Utf16View from, Utf16View to) override {
    if (MoveFileExW(terminated(from).c_str(), terminated(to).c_str(), MOVEFILE_WRITE_THROUGH)) return 0;
    const OsError error = lastError();
    return error == ERROR_FILE_EXISTS ? kErrorAlreadyExists : error;
  }
  OsError remove(Utf16View path) override { return DeleteFileW(terminated(path).c_str()) ? 0 : lastError(); }
  OsError makeFolder(Utf16View path) override {
    if (CreateDirectoryW(terminated(path).c_str(), nullptr)) return 0;
    const OsError error = lastError();
    return error == ERROR_FILE_EXISTS ? kErrorAlreadyExists : error;
  }
  OsError removeFolder(Utf16View path) override {
    return RemoveDirectoryW(terminated(path).c_str()) ? 0 : lastError();
  }
  // Absence is an answer, not an error: kind is absent and the result 0. On any other failure kind
  // is absent as well, so check the result first.
  OsError kindOf(Utf16View path, PathKind& kind) override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(terminated(path).c_str(), GetFileExInfoStandard, &data)) {
      const OsError error = lastError();
      kind = PathKind::absent;
      return isNotFound(error) ? 0 : error;
    }
    kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::folder : PathKind::file;
    return 0;
  }
  OsError list(Utf16View folder, std::vector<FolderEntry>& out) override {
    std::wstring pattern = terminated(folder);
    // A root such as "C:\" already ends in a backslash and gets no second one.
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    out.clear();
    if (find == INVALID_HANDLE_VALUE) {
      const OsError error = lastError();
      return error == ERROR_NO_MORE_FILES ? 0 : error;
    }
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      FolderEntry item;
      item.name = Utf16String(name.begin(), name.end());
      // A reparse point (a link, a junction) is never followed, even to a folder.
      item.other = (data.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0;
      item.folder = !item.other && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      // The high half is widened before the shift, or sizes from 4 GiB up would be lost: high 1
      // and low 5 give 4294967301.
      item.size = static_cast<int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
      item.hasTime = toLocalTime(data.ftLastWriteTime, item.modified);
      out.push_back(std::move(item));
    } while (FindNextFileW(find, &data));
    // The loop also ends when a listing breaks off, and only this code tells the two apart. It is
    // read before FindClose can change it; out then keeps the entries found so far.
    const OsError error = GetLastError();
    FindClose(find);
    return error == ERROR_NO_MORE_FILES ? 0 : error;
  }
};

}  // namespace

FileSystem& nativeFileSystem() {
  static WinFileSystem files;
  return files;
}

Utf16String temporaryFolder() {
  wchar_t path[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, path);
  // When the buffer is too small the call returns the size it needs, not a length, so a value
  // above MAX_PATH means path was not filled. An empty string reports failure.
  if (length == 0 || length > MAX_PATH) return Utf16String();
  while (length > 0 && path[length - 1] == L'\\') --length;
  return Utf16String(path, length);
}

// Creates the folder if it does not exist yet; an empty string means it could not be had.
Utf16String documentsFolder() {
  wchar_t path[MAX_PATH];
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path))) {
    return Utf16String();
  }
  return Utf16String(path);
}

}  // namespace quillora::os
