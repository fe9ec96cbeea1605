/*
 * Runs procdump and writes the trace file for a crash. A plan gathers the setting, the folders and
 * the process name beforehand, so runProcdump reads no profile itself; it builds the program path,
 * quotes the command line and blocks until the child ends. writeCrashTrace does not depend on the
 * plan and takes its folder from the caller.
 */
#include "main/crash/CrashDump.h"

#include <windows.h>

#include <vector>

#include "classlib/CMemFile.h"
#include "classlib/CProfile.h"
#include "main/host/CodeModule.h"
#include "os/FileSystem.h"
#include "platform/Log.h"
#include "platform/Tracer.h"
#include "platform_windows/base/ScopedHandle.h"

namespace main {

namespace {

// Keeps the last backslash: C:\Q\board.dll gives C:\Q\. The buffer holds 32768 characters, about
// the longest path Windows allows, so long paths are not cut.
CString folderOf(HMODULE module) {
  std::vector<wchar_t> path(32768);
  const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  CString file(path.data(), static_cast<int>(length));
  return file.Left(file.ReverseFind(L'\\') + 1);
}

// An empty folder stays empty; a backslash added to it would name the root of the current drive.
CString withSlash(const CString& folder) {
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] == L'\\') return folder;
  CString result = folder;
  result += L'\\';
  return result;
}

}  // namespace

CrashDumpPlan crashDumpPlanFor(CProfile& profile, const CString& processName) {
  CrashDumpPlan plan;
  plan.enabled = profile.GetProfileInt(CString(L"General"), CString(L"CrashDump"), 0) != 0;
  plan.programFolder = folderOf(codeModule());
  plan.workFolder = CString(quillora::os::documentsFolder());
  plan.processName = processName;
  return plan;
}

CString quoteArgument(const CString& argument) {
  CString quoted(L'"');
  int backslashes = 0;
  // Backslashes are held back until the next character shows whether they must be doubled. For
  // x\"y the one before the quote gives 1 * 2 + 1 = 3 copies, so the result is "x\\\"y".
  for (int i = 0; i < argument.GetLength(); ++i) {
    const wchar_t ch = argument[i];
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    const int copies = ch == L'"' ? backslashes * 2 + 1 : backslashes;
    quoted += CString(L'\\', copies);
    quoted += ch;
    backslashes = 0;
  }
  // Those before the closing quote are doubled too.
  quoted += CString(L'\\', backslashes * 2);
  quoted += L'"';
  return quoted;
}

CString procdumpCommandLine(const CString& program, const CString& processName) {
  CString line = quoteArgument(program);
  line += CString(L" -mp ");
  line += quoteArgument(processName);
  return line;
}

bool runProcdump(const CrashDumpPlan& plan) {
  if (!plan.enabled || plan.programFolder.IsEmpty()) return false;
  CString program = withSlash(plan.programFolder);
  program += CString(L"procdump.exe");
  const DWORD attributes = GetFileAttributesW(program);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    quillora::logError(QX_HERE, "Main", "procdump.exe not in the program folder");
    return false;
  }
  CString line = procdumpCommandLine(program, plan.processName);
  // CreateProcessW may write into its command line, so it gets a buffer of its own.
  std::wstring writable = line.toWide();
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const wchar_t* work = plan.workFolder.IsEmpty() ? nullptr : plan.workFolder.GetString();
  // Naming the program apart from the command line keeps Windows from searching other folders for
  // it. With a null work folder the child inherits the board's current one.
  if (!CreateProcessW(program, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, work, &startup, &process)) {
    quillora::logError(QX_HERE, "Main", "procdump.exe not started: %lu", GetLastError());
    return false;
  }
  const platform_windows::ScopedHandle thread(process.hThread);
  const platform_windows::ScopedHandle handle(process.hProcess);
  // There is no time limit: the caller stands still until procdump ends. Its exit code is not
  // read.
  WaitForSingleObject(handle.get(), INFINITE);
  return true;
}

bool writeCrashTrace(const CString& folder, const CString& crashText) {
  CMemFile dump(1024);
  quillora::writeTraceDump(crashText.GetString(), dump);
  CString path = withSlash(folder);
  path += CString(L"quillora.trace");
  const platform_windows::ScopedHandle file(
      CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(dump.GetLength());
  return WriteFile(file.get(), dump.GetData(), size, &written, nullptr) && written == size;
}

}  // namespace main
