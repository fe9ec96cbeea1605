// The recorder's hidden control window: it picks and starts the writer at creation, obeys
// the host's pause, resume and stop (message 1526), reports the state word to the host
// after every change, passes a writer failure on (1725/2580 -> recorder code 8), and when
// destroyed tells the user where the file went. Never shown; all on the creating thread.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "record/window/RecordWriters.h"

class CProfile;
class SharedInterface;

namespace quillora::record {

struct RecordWindowParts {
  SharedInterface* host = nullptr;  // not owned; null: nothing is reported
  CProfile* profile = nullptr;      // not owned; null: the process's profile
  HMODULE module = nullptr;         // the menu 1000 and the language packs
  RecordWriters writers;            // empty: the product's
};

class CRecordWnd {
 public:
  static constexpr UINT kLanguageMessage = WM_USER + 500;  // 1524
  static constexpr WPARAM kLanguageChanged = 34365;
  static constexpr UINT kRecordControl = WM_USER + 502;  // 1526
  static constexpr WPARAM kPause = 979;
  static constexpr WPARAM kResume = 25145;
  static constexpr WPARAM kStopAndClose = 2590;
  static constexpr UINT kWriterMessage = WM_USER + 701;  // 1725
  static constexpr WPARAM kWriterFailed = 2580;
  static constexpr WORD kExitCommand = 57665;
  static constexpr wchar_t kClassName[] = L"Quillora 3.0 : Recorder";

  CRecordWnd(const wchar_t* path, int left, int top, int right, int bottom, const RecordWindowParts& parts);
  ~CRecordWnd();
  CRecordWnd(const CRecordWnd&) = delete;
  CRecordWnd& operator=(const CRecordWnd&) = delete;

  // Creates the window, which starts the writer: FALSE when that failed (the host has
  // heard state 0 and the user a notice).
  BOOL create();
  HWND hwnd() const { return window_; }
  // The path the writer records to (".avi" for the AVI writer).
  const std::wstring& path() const { return path_; }

  void ReportState();

 private:
  static LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  int OnCreate();
  void OnDestroy();
  void OnPaint();
  LRESULT OnRecordControl(WPARAM command);
  LRESULT OnRecordFailure(WPARAM code);
  void loadLanguage();
  // A notice on the board's advice window: text of section "Record", kind, time.
  void notice(const wchar_t* key, int32_t kind, int32_t milliseconds);
  void reportWord(uint32_t word);
  uint32_t stateWord();
  bool hasWriter() const { return screenRecord_ || aviRecord_; }
  void stopWriter();
  CProfile& profile();

  int left_;
  int top_;
  int right_;
  int bottom_;
  std::wstring path_;
  std::unique_ptr<ScreenRecordWriter> screenRecord_;
  std::unique_ptr<AviRecordWriter> aviRecord_;
  RecordWindowParts parts_;
  HWND window_ = nullptr;
  bool stopped_ = false;
  bool closing_ = false;
  bool created_ = false;
};

}  // namespace quillora::record
