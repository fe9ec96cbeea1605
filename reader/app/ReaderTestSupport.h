// Drives a reader that runs on the test's thread: a helper thread waits for the frame
// of that thread, acts on it, and closes it, while the test's thread is inside the
// reader's message loop.
#pragma once

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace reader::testsupport {

struct FindFrame {
  HWND found = nullptr;
  static BOOL CALLBACK each(HWND hwnd, LPARAM param) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (std::wstring(name) != L"Quillora 3.0 : Reader" || !IsWindowVisible(hwnd)) return TRUE;
    reinterpret_cast<FindFrame*>(param)->found = hwnd;
    return FALSE;
  }
};

// The visible frame of the thread, waiting up to limitMs; null when none came.
inline HWND waitForFrame(DWORD thread, DWORD limitMs = 20000) {
  for (DWORD waited = 0; waited < limitMs; waited += 20) {
    FindFrame find;
    EnumThreadWindows(thread, &FindFrame::each, reinterpret_cast<LPARAM>(&find));
    if (find.found) return find.found;
    Sleep(20);
  }
  return nullptr;
}

// Runs reader() on this thread while drive(frame) runs on a helper thread once the
// frame shows (frame null when it never did); the helper then asks the frame to close.
// What reader() returned.
inline int runReader(const std::function<int()>& reader, const std::function<void(HWND)>& drive,
                     DWORD limitMs = 20000) {
  const DWORD thread = GetCurrentThreadId();
  std::thread helper([&] {
    const HWND frame = waitForFrame(thread, limitMs);
    drive(frame);
    if (frame) PostMessageW(frame, WM_CLOSE, 0, 0);
  });
  const int result = reader();
  helper.join();
  return result;
}

// The command lines the stand-in launcher recorded, one a line.
inline std::string readText(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A file with these bytes.
inline bool writeFile(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

inline std::wstring temporaryFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  return folder;
}

inline bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace reader::testsupport
