/*
 * Binds the save stage to the machine: it fills a SaveContext with the native file layer, folders,
 * local date and Windows calls, and hands it to the general saveReport. A folder that Windows does
 * not tell becomes an empty string rather than an error. The context is built anew for each save,
 * so the date is that of the save.
 */
#include "main/qm8_report/ReportSaveWindows.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

namespace main::qm8_report {

namespace os = quillora::os;

namespace {

CString programFolder() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // GetModuleFileNameW returns the given size when the path was cut off, so a length of MAX_PATH
  // counts as a failure just as 0 does.
  if (length == 0 || length >= MAX_PATH) return CString();
  std::wstring text(path, length);
  const size_t slash = text.rfind(L'\\');
  return CString(text.substr(0, slash == std::wstring::npos ? 0 : slash).c_str());
}

// CSIDL_FLAG_CREATE has Windows make the desktop folder when it does not exist yet.
CString desktopFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, nullptr, 0, path))) return CString();
  return CString(path);
}

}  // namespace

std::vector<CString> archivedTextFiles(const CString& folder) {
  std::vector<CString> names;
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = (folder + CString(L"*.txt")).toWide();
  HANDLE find = FindFirstFileW(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    // Folders can match the pattern and carry the archive attribute as well, so they are ruled out
    // separately.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_ARCHIVE) && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      names.push_back(CString(found.cFileName));
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

SaveContext windowsSaveContext(const CString& workFolder, std::function<void(const CString& text)> appendLog) {
  SaveContext c;
  c.files = &os::nativeFileSystem();
  c.workFolder = workFolder;
  c.programFolder = programFolder();
  c.documentsFolder = CString(os::documentsFolder());
  c.desktopFolder = desktopFolder();
  c.today = os::localTimeNow();
  c.archivedTextFiles = archivedTextFiles;
  c.shellExecute = [](const CString& verb, const CString& program, const CString& parameters) {
    ShellExecuteW(nullptr, verb.toWide().c_str(), program.toWide().c_str(), parameters.toWide().c_str(), nullptr,
                  SW_SHOW);
  };
  c.appendLog = std::move(appendLog);
  return c;
}

bool saveReport(const _CMSensorData& data, const CString& workFolder,
                std::function<void(const CString& text)> appendLog, int& errorFlag) {
  return saveReport(data, windowsSaveContext(workFolder, std::move(appendLog)), errorFlag);
}

}  // namespace main::qm8_report
