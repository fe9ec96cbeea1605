/*
 * Prepares file names for mupdf and probes a file before mupdf sees it, with one set of functions
 * for Windows and one for POSIX. Both probes tell a missing file or a directory from one that
 * cannot be opened, and hand back the first bytes for the caller to judge.
 */
#include "reader/engine/EnginePaths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstring>

namespace quillora::pdf::engine {

namespace {
// openDocument looks for "%PDF-" in these bytes only when mupdf has thrown, to choose between not
// a PDF and damaged.
constexpr size_t kHeadBytes = 1024;
}

#ifdef _WIN32

std::string mupdfPath(const PdfPathChar* path) {
  std::wstring wide(path);
  // MAX_PATH is 260, so drive paths of 248 characters or more get the prefix. Relative and network
  // paths stay as they are.
  if (wide.size() >= MAX_PATH - 12 && wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\')
    wide = L"\\\\?\\" + wide;
  // The first call only measures, including the terminating null: "a.pdf" gives 6, cut to 5 below.
  // An unpaired surrogate makes it return 0, hence the empty result.
  int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.c_str(), -1, out.data(), size, nullptr, nullptr);
  out.resize(static_cast<size_t>(size - 1));
  return out;
}

int32_t checkReadableFile(const PdfPathChar* path, std::string& head) {
  std::wstring wide(path);
  if (wide.size() >= MAX_PATH - 12 && wide.size() > 2 && wide[1] == L':' && wide[2] == L'\\')
    wide = L"\\\\?\\" + wide;
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DWORD error = GetLastError();
    // The error code means something only when the attributes call failed; for a directory it
    // succeeded.
    if (attributes == INVALID_FILE_ATTRIBUTES && error == ERROR_SHARING_VIOLATION) return kPdfCannotRead;
    return kPdfNotFound;
  }
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return kPdfCannotRead;
  head.assign(kHeadBytes, '\0');
  DWORD read = 0;
  ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &read, nullptr);
  head.resize(read);
  CloseHandle(file);
  return kPdfOk;
}

bool samePathText(const PdfPathChar* a, const PdfPathChar* b) { return _wcsicmp(a, b) == 0; }

#else

std::string mupdfPath(const PdfPathChar* path) { return path; }

int32_t checkReadableFile(const PdfPathChar* path, std::string& head) {
  struct stat info;
  if (stat(path, &info) != 0 || S_ISDIR(info.st_mode)) return kPdfNotFound;
  int file = open(path, O_RDONLY);
  if (file < 0) return kPdfCannotRead;
  head.assign(kHeadBytes, '\0');
  ssize_t read = ::read(file, head.data(), head.size());
  // A file of 300 bytes gives a head of 300; a failed read returns -1 and gives an empty one.
  head.resize(read > 0 ? static_cast<size_t>(read) : 0);
  close(file);
  return kPdfOk;
}

bool samePathText(const PdfPathChar* a, const PdfPathChar* b) { return std::strcmp(a, b) == 0; }

#endif

}  // namespace quillora::pdf::engine
