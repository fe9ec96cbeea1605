#include "reader/app/ReaderEntry.h"

#include <memory>
#include <vector>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/CWinThread.h"
#include "platform/CountMutex.h"
#include "platform/Log.h"
#include "platform/stroke/Pens.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/model/MruFilePaths.h"
#include "reader/mruwin/SystemMruStore.h"
#include "reader/rules/ReaderCommandLine.h"

namespace reader {

namespace {

std::wstring fullPathOf(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (!size) return path;
  std::vector<wchar_t> full(size + 1);
  const DWORD length = GetFullPathNameW(path.c_str(), size + 1, full.data(), nullptr);
  return length && length <= size ? std::wstring(full.data(), length) : path;
}

// The long form, so that a short (8.3) name of the temporary folder still compares.
std::wstring longPathOf(const std::wstring& path) {
  const DWORD size = GetLongPathNameW(path.c_str(), nullptr, 0);
  if (!size) return path;
  std::vector<wchar_t> full(size + 1);
  const DWORD length = GetLongPathNameW(path.c_str(), full.data(), size + 1);
  return length && length <= size ? std::wstring(full.data(), length) : path;
}

std::wstring temporaryFolder(const ReaderEntryParts& parts) {
  if (!parts.temporaryFolder.empty()) return parts.temporaryFolder;
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  return length && length <= MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

// A new reader with the rest of the command line; not waited for.
void startNextReader(const std::wstring& rest) {
  std::vector<wchar_t> program(32768);
  const DWORD length = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
  if (!length || length >= program.size()) return;
  std::wstring line = childCommandLine(rest);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(program.data(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    quillora::logError(QX_HERE, "Reader", "the next reader did not start: %lu", GetLastError());
  }
}

}  // namespace

int standInLoadPdfLibrary() { return 1; }

int xReader(const wchar_t* commandLine, const ReaderEntryParts& parts) {
  quillora::modecrash::installModeCrashHandler(readerCrashSetup(parts.crash));
  struct CrashHandlerOff {
    ~CrashHandlerOff() { quillora::modecrash::removeModeCrashHandler(); }
  } crashHandlerOff;
  platform_windows::GdiplusSession gdiplus;
  quillora::CountMutexScope countMutex;
  // The annotation bar's pens and tools are made from their tool ids.
  quillora::stroke::installPens();

  // The language first, so that even the failure below is told in the user's words.
  platform_windows::setLanguageModule(parts.module);
  platform_windows::LoadLanguage(
      parts.profile->GetProfileString(CString(L"General"), CString(L"Language")).GetString());
  if (!parts.loadPdfLibrary || !parts.loadPdfLibrary()) {
    AfxMessageBox(platform_windows::GetText(L"Reader", L"IDS_RD_NO_ENGINE"), MB_OK);
    return 0;
  }
  if (parts.promptDefaultPdfReader) parts.promptDefaultPdfReader();

  // Each file's view state and the recent files, shared with the user's other readers.
  mruwin::SystemMruStore recent(*parts.profile);
  ReaderFrameParts frameParts;
  frameParts.recentFiles = &recent.store();
  frameParts.host = parts.host;
  frameParts.profile = parts.profile;
  frameParts.documents = parts.documents;
  frameParts.dpiForMonitor = parts.dpiForMonitor;
  frameParts.covers = parts.covers;
  auto frame = std::make_unique<CReaderFrame>(frameParts);
  setCurrentReaderFrame(frame.get());
  // The loop's thread object: the frame is its main window, which the message boxes own.
  CWinThread loop;
  loop.m_pMainWnd = frame.get();
  if (!frame->LoadFrame()) {
    setCurrentReaderFrame(nullptr);
    quillora::logError(QX_HERE, "Reader", "the loading error");
    return 0;
  }

  bool opened = false;
  std::wstring openedPath;
  const ReaderCommandLine parsed = parseReaderCommandLine(commandLine ? commandLine : L"");
  if (parsed.kind == ReaderCommandLine::Kind::kUnbalanced) {
    frame->DestroyWindow();
  } else if (parsed.kind == ReaderCommandLine::Kind::kPath) {
    opened = frame->OpenFile(parsed.path.c_str()) != 0;
    if (opened) {
      openedPath = parsed.path;
    } else {
      frame->DestroyWindow();
    }
    if (!parsed.rest.empty()) startNextReader(parsed.rest);
  }

  if (frame->GetSafeHwnd()) {
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    loop.Run();
  }
  setCurrentReaderFrame(nullptr);
  loop.m_pMainWnd = nullptr;
  frame.reset();
  // A frame destroyed before the loop left its quit message for nobody.
  MSG quit;
  PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);

  if (opened) {
    const std::wstring full = longPathOf(fullPathOf(openedPath));
    const std::wstring temporary = longPathOf(fullPathOf(temporaryFolder(parts)));
    if (model::isBoardHandOverFile(CString(full.c_str()), CString(temporary.c_str()))) DeleteFileW(full.c_str());
  }
  return 1;
}

}  // namespace reader
