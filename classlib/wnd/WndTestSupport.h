// Helpers of the window layer's tests: a bounded message pump, a recorder of the
// layer's traces, prompts that answer from a script, and counts of the process's GDI
// and USER objects.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/UserPrompts.h"

namespace testsupport {

// Where the tests show their windows: the display's lower left. The screenshots of the
// tests (the canvas sheet at the top left, the control sheet at the lower right) read
// the screen, so nothing that another test shows at the same time may cover them.
inline CRect shownArea(int width, int height) { return CRect(20, 460, 20 + width, 460 + height); }

// Dispatches this thread's messages until done() or the limit; false at the limit.
inline bool pumpUntil(const std::function<bool()>& done, DWORD limitMs = 20000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > limitMs) return false;
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
  }
  return true;
}

// Dispatches what is queued now (and what that posts) for a little while.
inline void pumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  pumpUntil([&] { return GetTickCount() - start >= ms; }, ms + 1000);
}

// Keeps the layer's traces while it lives.
class TraceRecorder {
 public:
  TraceRecorder() : previous_(AfxSetTraceSink(&record)) { texts().clear(); }
  ~TraceRecorder() { AfxSetTraceSink(previous_); }
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  const std::vector<std::wstring>& all() const { return texts(); }
  bool contains(const wchar_t* part) const {
    for (const std::wstring& text : texts()) {
      if (text.find(part) != std::wstring::npos) return true;
    }
    return false;
  }

 private:
  static std::vector<std::wstring>& texts() {
    static std::vector<std::wstring> kept;
    return kept;
  }
  static void record(const char*, int, const wchar_t* text) { texts().push_back(text); }

  AfxTraceSink previous_;
};

// Answers message boxes and file dialogs from queues of answers, and keeps what was
// asked. An empty queue answers IDCANCEL / cancel. Any thread.
class ScriptedPrompts : public UserPrompts {
 public:
  struct Box {
    HWND owner;
    std::wstring text;
    std::wstring caption;
    UINT type;
  };
  struct FileRequest {
    BOOL open;
    HWND owner;
    std::wstring filter;  // with its '\0' separators
    std::wstring defaultExtension;
    std::wstring initialName;
    DWORD flags;
  };

  void answerBox(int answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    boxAnswers_.push_back(answer);
  }
  // An empty path cancels.
  void answerFile(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    fileAnswers_.push_back(path);
  }
  std::vector<Box> boxes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }
  std::vector<FileRequest> fileRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return files_;
  }
  // A colour chosen; an empty queue cancels.
  void answerColor(COLORREF colour) {
    std::lock_guard<std::mutex> lock(mutex_);
    colorAnswers_.push_back(colour);
  }
  // The owners of the colour dialogs asked for.
  std::vector<HWND> colorRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return colors_;
  }

  int messageBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) override {
    std::lock_guard<std::mutex> lock(mutex_);
    boxes_.push_back({owner, text ? text : L"", caption ? caption : L"", type});
    if (boxAnswers_.empty()) return IDCANCEL;
    const int answer = boxAnswers_.front();
    boxAnswers_.pop_front();
    return answer;
  }

  BOOL fileDialog(BOOL open, OPENFILENAMEW& request) override {
    std::lock_guard<std::mutex> lock(mutex_);
    FileRequest asked = {open,
                         request.hwndOwner,
                         L"",
                         request.lpstrDefExt ? request.lpstrDefExt : L"",
                         request.lpstrFile ? request.lpstrFile : L"",
                         request.Flags};
    // The filter list ends with an empty entry.
    for (const wchar_t* p = request.lpstrFilter; p && *p; p += wcslen(p) + 1) asked.filter.append(p).push_back(L'\0');
    files_.push_back(asked);
    if (fileAnswers_.empty()) return FALSE;
    const std::wstring path = fileAnswers_.front();
    fileAnswers_.pop_front();
    if (path.empty() || path.size() >= request.nMaxFile) return FALSE;
    wcscpy(request.lpstrFile, path.c_str());
    return TRUE;
  }

  BOOL colorDialog(CHOOSECOLORW& request) override {
    std::lock_guard<std::mutex> lock(mutex_);
    colors_.push_back(request.hwndOwner);
    if (colorAnswers_.empty()) return FALSE;
    request.rgbResult = colorAnswers_.front();
    colorAnswers_.pop_front();
    return TRUE;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<int> boxAnswers_;
  std::deque<std::wstring> fileAnswers_;
  std::deque<COLORREF> colorAnswers_;
  std::vector<HWND> colors_;
  std::vector<Box> boxes_;
  std::vector<FileRequest> files_;
};

// The process's GDI and USER objects. GetGuiResources where the system answers it;
// under Wine, which does not, the GDI objects are counted by how many more the process
// can still make (its handle table is per process) and the USER objects as the windows
// of the process.
class GuiObjectCounter {
 public:
  // Whether GetGuiResources gave the counts.
  static bool systemCounts() {
    SetLastError(0);
    return GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS) != 0;
  }

  static long gdiObjects() {
    if (systemCounts()) return static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    // Fewer free entries mean more objects in use.
    return kGdiProbeLimit - freeGdiEntries();
  }

  static long userObjects() {
    if (systemCounts()) return static_cast<long>(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
    long count = 0;
    EnumWindows(&countWindow, reinterpret_cast<LPARAM>(&count));
    return count;
  }

 private:
  static constexpr long kGdiProbeLimit = 200000;

  static long freeGdiEntries() {
    std::vector<HGDIOBJ> made;
    made.reserve(70000);
    while (static_cast<long>(made.size()) < kGdiProbeLimit) {
      HGDIOBJ brush = CreateSolidBrush(RGB(1, 2, 3));
      if (!brush) break;
      made.push_back(brush);
    }
    for (HGDIOBJ brush : made) DeleteObject(brush);
    return static_cast<long>(made.size());
  }

  // A top-level window of this process and all its descendants.
  static BOOL CALLBACK countWindow(HWND hwnd, LPARAM param) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    auto* count = reinterpret_cast<long*>(param);
    ++*count;
    EnumChildWindows(hwnd, &countChild, param);
    return TRUE;
  }
  static BOOL CALLBACK countChild(HWND, LPARAM param) {
    ++*reinterpret_cast<long*>(param);
    return TRUE;
  }
};

}  // namespace testsupport
