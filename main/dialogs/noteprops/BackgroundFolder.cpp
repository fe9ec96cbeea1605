/*
 * Finds and makes the folder of background pictures, lists its files and copies new ones in.
 * Listing and adding build full paths the same way, folder, backslash and name, so addBackground
 * can compare its target with the listed entries as plain text, ignoring case.
 */
#include "main/dialogs/noteprops/BackgroundFolder.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>

#include "platform/Log.h"

namespace main {
namespace noteinfor {

namespace {

bool isFolder(const CString& path) {
  const DWORD attributes = GetFileAttributesW(path.GetString());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool makeFolder(const CString& path) {
  // The last test accepts a folder that another program made between the check and the call.
  return isFolder(path) || CreateDirectoryW(path.GetString(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

CString nameOf(const CString& path) {
  const int slash = path.ReverseFind(L'\\');
  return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

CString backgroundFolder() {
  wchar_t documents[MAX_PATH] = L"";
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, documents))) {
    quillora::logError(QX_HERE, "NI", "no documents folder");
    return CString();
  }
  CString folder = documents;
  // CreateDirectoryW makes one level only, so the parent comes first. A failure is logged and the
  // path is returned all the same.
  for (const wchar_t* part : {L"\\Quillora3", L"\\QuilloraBackground"}) {
    folder += part;
    if (!makeFolder(folder)) quillora::logError(QX_HERE, "NI", "folder not made (%lu)", GetLastError());
  }
  return folder;
}

std::vector<CString> listBackgrounds(const CString& folder) {
  std::vector<CString> names;
  // An empty folder would turn the pattern into "\*", the root of the current drive.
  if (folder.IsEmpty()) return names;
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((folder + L"\\*").GetString(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;  // ".", ".." and folders
    names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(),
            [](const CString& a, const CString& b) { return _wcsicmp(a.GetString(), b.GetString()) < 0; });
  // Cut after sorting, so the first twelve by name stay, whatever order the disk gave.
  if (names.size() > 12) names.resize(12);
  for (CString& name : names) name = folder + L"\\" + name;
  return names;
}

AddResult addBackground(const CString& source, const CString& folder, const std::vector<CString>& listed) {
  const DWORD attributes = GetFileAttributesW(source.GetString());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return AddResult::kNoSource;
  makeFolder(folder);
  const CString target = folder + L"\\" + nameOf(source);
  // Checked before the file itself, since a listed picture also exists on disk and would otherwise
  // be reported as unlisted.
  for (const CString& entry : listed) {
    if (_wcsicmp(entry.GetString(), target.GetString()) == 0) return AddResult::kListed;
  }
  if (GetFileAttributesW(target.GetString()) != INVALID_FILE_ATTRIBUTES) return AddResult::kExistsUnlisted;
  // TRUE makes the copy fail if the target has appeared since the check above; that failure is
  // reported as an existing file.
  if (!CopyFileW(source.GetString(), target.GetString(), TRUE)) {
    // Read before logging, which might change the thread's last error.
    const DWORD error = GetLastError();
    quillora::logError(QX_HERE, "NI", "copy failed (%lu)", error);
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? AddResult::kExistsUnlisted
                                                                       : AddResult::kCopyFailed;
  }
  return AddResult::kAdded;
}

}  // namespace noteinfor
}  // namespace main
