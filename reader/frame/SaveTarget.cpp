/*
 * Decides whether two paths name one file, and saves an annotated copy by way of a temporary file
 * beside the target. The comparison tries normalised text first and asks the file system for file
 * identities only when the texts differ. The save writes, flushes and renames in that order, each
 * step only if the one before succeeded. It does not compare source with target itself; that
 * question belongs to namesSameFile, before the save.
 */
#include "reader/frame/SaveTarget.h"

#include <windows.h>

#include <atomic>

namespace reader {

namespace {

// Paths the Win32 calls take at any length.
std::wstring longForm(const std::wstring& full) {
  // MAX_PATH is 260, so paths of 248 characters or more get the prefix; those beginning with two
  // backslashes, network or already prefixed, stay as they are.
  if (full.size() < MAX_PATH - 12 || full.rfind(L"\\\\", 0) == 0) return full;
  return L"\\\\?\\" + full;
}

std::wstring fullPath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  // The first call counts the terminating zero and a successful second does not, so a count of
  // size or more means the path no longer fitted.
  if (written == 0 || written >= size) return path;
  full.resize(written);
  return full;
}

// The full path with every short name of an existing part made long, in lower case.
std::wstring comparable(const std::wstring& path) {
  std::wstring full = fullPath(path);
  const std::wstring asked = longForm(full);
  const DWORD size = GetLongPathNameW(asked.c_str(), nullptr, 0);
  if (size > 0) {
    std::wstring expanded(size, L'\0');
    const DWORD written = GetLongPathNameW(asked.c_str(), expanded.data(), size);
    if (written > 0 && written < size) {
      expanded.resize(written);
      // Drops the prefix longForm may have added, so that a prefixed and a plain spelling of one
      // path compare equal.
      full = expanded.rfind(L"\\\\?\\", 0) == 0 && asked.rfind(L"\\\\?\\", 0) == 0 ? expanded.substr(4) : expanded;
    }
  }
  if (!full.empty()) CharLowerBuffW(full.data(), static_cast<DWORD>(full.size()));
  return full;
}

bool fileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION* info) {
  // No access rights are requested, since only file information is read; the backup flag lets a
  // folder be opened as well.
  HANDLE file = CreateFileW(longForm(fullPath(path)).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const BOOL ok = GetFileInformationByHandle(file, info);
  CloseHandle(file);
  return ok != FALSE;
}

int32_t codeOfStatus(int32_t status) {
  switch (status) {
    case kPdfOk:
      return kSaved;
    case kPdfNotFound:
    case kPdfCannotRead:
    case kPdfNotPdf:
    case kPdfDamaged:
    case kPdfPasswordNeeded:
    case kPdfNoPages:
    case kPdfTooManyPages:
      return kSourceUnreadable;
    default:
      return kWriteFailed;
  }
}

}  // namespace

bool namesSameFile(const std::wstring& open, const std::wstring& target) {
  if (open.empty() || target.empty()) return false;
  if (comparable(open) == comparable(target)) return true;
  BY_HANDLE_FILE_INFORMATION a, b;
  return fileIdentity(open, &a) && fileIdentity(target, &b) && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

int32_t saveReplacing(ReaderDocumentSource& documents, const std::wstring& source, const std::wstring& target,
                      std::vector<PdfPagePicture>& pictures) {
  if (target.empty()) return kWriteFailed;
  const std::wstring full = fullPath(target);
  const DWORD attributes = GetFileAttributesW(longForm(full).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    return kTargetNotReplaceable;
  }
  // One name per process and save: two readers saving beside each other never share it.
  static std::atomic<uint32_t> saves{0};
  // For process 1234 saving a.pdf first, the name is a.pdf.~1234-1.tmp; staying in the same folder
  // keeps the final move a rename.
  const std::wstring beside = full + L".~" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(saves.fetch_add(1) + 1) + L".tmp";
  const std::wstring besideLong = longForm(beside);
  int32_t code = codeOfStatus(documents.saveAnnotated(source, beside, pictures));
  if (code == kSaved) {
    // FlushFileBuffers needs a handle with write access. Flushing before the move keeps the
    // target's name from pointing at data that has not reached the disk.
    HANDLE file = CreateFileW(besideLong.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool flushed = file != INVALID_HANDLE_VALUE && FlushFileBuffers(file);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!flushed) {
      code = kWriteFailed;
    } else if (!MoveFileExW(besideLong.c_str(), longForm(full).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      code = kTargetNotReplaceable;
    }
  }
  if (code != kSaved) DeleteFileW(besideLong.c_str());
  return code;
}

}  // namespace reader
