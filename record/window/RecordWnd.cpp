/*
 * Ties one recording to the lifetime of one window. create() makes the window, and inside that
 * call proc binds it to the object and OnCreate starts a writer chosen from the profile: the
 * screen writer when ExternalCodec is empty, otherwise the AVI writer, so at most one of the two
 * pointers is set. Control messages then pause, resume or stop it, and closing the window reaches
 * OnDestroy, which releases the writer and shows the saved notice. stopped_ is shared by these
 * paths, so the writer is stopped once and reads as state 0 afterwards.
 */
#include "record/window/RecordWnd.h"

#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "platform/Log.h"
#include "platform/record/media/OutputSize.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/SharedInterface.h"
#include "platform_windows/text/LanguageText.h"
#include "record/window/RecordPaths.h"

namespace quillora::record {

namespace {

const char kCategory[] = "Record";
constexpr int32_t kNoticeKindAdvice = 1;
constexpr int32_t kNoticeKindError = 2;
constexpr int32_t kNoHardwareMs = 4000;
constexpr int32_t kSavedMs = 7000;
constexpr int kMenuResource = 1000;

const CString kRecord(L"Record");

int32_t processId() { return static_cast<int32_t>(GetCurrentProcessId()); }

}  // namespace

CRecordWnd::CRecordWnd(const wchar_t* path, int left, int top, int right, int bottom, const RecordWindowParts& parts)
    : left_(left), top_(top), right_(right), bottom_(bottom), path_(path ? path : L""), parts_(parts) {
  // If either factory is missing both are replaced, so a caller who supplies just one does not get
  // it used.
  if (!parts_.writers.screen || !parts_.writers.avi) parts_.writers = productionRecordWriters();
}

CRecordWnd::~CRecordWnd() {
  // DestroyWindow runs OnDestroy before it returns, while the members are still alive. window_ is
  // null if the window has already gone, because proc clears it.
  if (window_) DestroyWindow(window_);
}

CProfile& CRecordWnd::profile() { return parts_.profile ? *parts_.profile : AfxGetProfile(); }

BOOL CRecordWnd::create() {
  HINSTANCE instance = parts_.module ? parts_.module : GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  // The class outlives a single window, so a second recorder in the same process finds it
  // registered and skips this block.
  if (!GetClassInfoW(instance, kClassName, &windowClass)) {
    windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassW(&windowClass)) return FALSE;
  }
  HMENU menu = parts_.module ? LoadMenuW(parts_.module, MAKEINTRESOURCEW(kMenuResource)) : nullptr;
  HWND made = CreateWindowExW(0, kClassName, L"Quillora Recorder", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 320, 120,
                              nullptr, menu, instance, this);
  if (!made) {
    window_ = nullptr;
    if (menu) DestroyMenu(menu);
    return FALSE;
  }
  return TRUE;
}

LRESULT CALLBACK CRecordWnd::proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The object arrives through the last CreateWindowExW argument. window_ is set here because
  // OnCreate needs it before CreateWindowExW has returned. Messages sent earlier than this one
  // find no object and get default handling.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<CRecordWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
  }
  auto* self = reinterpret_cast<CRecordWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = self->handle(message, wParam, lParam);
  // This is the last message a window gets. The link is cut after handle has run, since handle
  // still passes window_ to DefWindowProcW.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return result;
}

LRESULT CRecordWnd::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return OnCreate();
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kExitCommand) {
        // Posted rather than sent, so this command finishes before the window is destroyed.
        // WM_CLOSE has no case here and falls to DefWindowProcW, which destroys the window.
        PostMessageW(window_, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    case kLanguageMessage:
      if (wParam == kLanguageChanged && lParam == 1) loadLanguage();
      return 0;
    case kRecordControl:
      return OnRecordControl(wParam);
    case kWriterMessage:
      return OnRecordFailure(wParam);
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void CRecordWnd::loadLanguage() {
  platform_windows::setLanguageModule(parts_.module);
  platform_windows::LoadLanguage(profile().GetProfileString(CString(L"General"), CString(L"Language")).GetString());
}

void CRecordWnd::notice(const wchar_t* key, int32_t kind, int32_t milliseconds) {
  const CString text = platform_windows::GetText(L"Record", key);
  if (parts_.host) parts_.host->box(host::kBoxAdvice, 0u, text.GetString(), kind, milliseconds, 0);
}

void CRecordWnd::reportWord(uint32_t word) {
  quillora::logInfo(QX_HERE, kCategory, "ReportState %x", word);
  if (parts_.host) parts_.host->recorder(host::kRecorderSetState, processId(), static_cast<int32_t>(word));
}

uint32_t CRecordWnd::stateWord() {
  // A stopped writer is not asked again, so the report that follows a stop is 0 whatever the
  // writer would answer.
  if (stopped_) return 0;
  if (screenRecord_) return screenRecord_->stateWord();
  if (aviRecord_) return aviRecord_->stateWord();
  return 0;
}

void CRecordWnd::ReportState() { reportWord(stateWord()); }

void CRecordWnd::stopWriter() {
  if (stopped_) return;
  // Set before the writer is called, so a nested call during the stop returns at once.
  stopped_ = true;
  if (screenRecord_) screenRecord_->Stop();
  if (aviRecord_) aviRecord_->stop();
}

int CRecordWnd::OnCreate() {
  quillora::logInfo(QX_HERE, kCategory, "OnCreate");
  // Returning -1 from WM_CREATE makes Windows destroy the window, which still runs OnDestroy.
  // Releasing the writers first means hasWriter() is false there, so a failed start shows no saved
  // notice and 0 is reported once.
  const auto failCreation = [this](const wchar_t* key) {
    if (key) notice(key, kNoticeKindError, 0);
    screenRecord_.reset();
    aviRecord_.reset();
    reportWord(0);
    return -1;
  };

  const uint32_t resolution = profile().GetProfileInt(kRecord, CString(L"Output_Resolution"), 0);
  // The size comes from the rectangle's extent, not its corners: left 100 and right 740 pass a
  // width of 640.
  const media::OutputSize size = media::computeOutputSize(resolution, right_ - left_, bottom_ - top_);
  if (!size.valid) {
    quillora::logError(QX_HERE, kCategory, "invalid output size %x for %d x %d", resolution, right_ - left_,
                       bottom_ - top_);
    return failCreation(L"RCD_INVALID_RESOLUTION");
  }
  const RECT rectangle{left_, top_, right_, bottom_};
  const CString codec = profile().GetProfileString(kRecord, CString(L"ExternalCodec"));
  const int selectedAudio = static_cast<int>(profile().GetProfileInt(kRecord, CString(L"SelectedAudio"), 0));
  if (codec.IsEmpty()) {
    const int quality = static_cast<int>(profile().GetProfileInt(kRecord, CString(L"Quality"), 50));
    screenRecord_ = parts_.writers.screen(window_, selectedAudio, quality);
    bool hardwareFailed = false;
    // Starts as a failure so that, with UseHardwareCodec at 0, the software start below runs
    // without a hardware attempt.
    HRESULT hr = E_FAIL;
    if (profile().GetProfileInt(kRecord, CString(L"UseHardwareCodec"), 1) != 0) {
      hr = screenRecord_->StartHW(size.width, size.height, path_.c_str(), rectangle);
      // A missing audio device ends the creation here, before the software start and before the
      // hardware setting could be switched off for a fault that is not the encoder's.
      if (hr == RECORD_E_AUDIO_NOT_FOUND) {
        quillora::logError(QX_HERE, kCategory, "Start RECORD_E_AUDIO_NOT_FOUND");
        return failCreation(L"RCD_NOAUDIO");
      }
      hardwareFailed = FAILED(hr);
    }
    if (FAILED(hr)) {
      hr = screenRecord_->StartSW(size.width, size.height, path_.c_str(), rectangle);
      if (FAILED(hr)) {
        quillora::logError(QX_HERE, kCategory, "Start Error : %x", static_cast<unsigned>(hr));
        return failCreation(hr == RECORD_E_AUDIO_NOT_FOUND ? L"RCD_NOAUDIO" : L"RCD_INITFAIL");
      }
      // True only if hardware was tried and software then worked. Writing 0 makes later recordings
      // go straight to software, so this notice does not return until the setting is turned on
      // again.
      if (hardwareFailed) {
        notice(L"RCD_NOHW", kNoticeKindError, kNoHardwareMs);
        profile().WriteProfileInt(kRecord, CString(L"UseHardwareCodec"), 0);
      }
    }
  } else {
    aviRecord_ = parts_.writers.avi(window_, selectedAudio);
    // Replaced before the start, so the file written, path() and the saved notice all name the
    // same ".avi" file.
    path_ = aviPathFor(path_);
    if (!aviRecord_->start(path_.c_str(), left_, top_, right_ - left_, bottom_ - top_, codec.GetString(),
                           SIZE{size.width, size.height})) {
      quillora::logError(QX_HERE, kCategory, "Start Error : %x", static_cast<unsigned>(aviRecord_->lastResult()));
      return failCreation(L"RCD_INITFAIL");
    }
  }
  quillora::logInfo(QX_HERE, kCategory, "Start OK");
  // The host gets the window before the first state report.
  if (parts_.host) parts_.host->setRecorderWindow(window_);
  ReportState();
  created_ = true;
  return 0;
}

LRESULT CRecordWnd::OnRecordControl(WPARAM command) {
  if (command == kStopAndClose) {
    // A repeated stop skips this block, so the writer is stopped and the state reported once. The
    // close below still happens when there is no writer.
    if (hasWriter() && !stopped_) {
      stopWriter();
      ReportState();
    }
    // Further stop commands that arrive before the window is gone post no second WM_CLOSE.
    if (!closing_) {
      closing_ = true;
      PostMessageW(window_, WM_CLOSE, 0, 0);
    }
    return 0;
  }
  if (!hasWriter() || stopped_) return 0;
  const uint32_t word = stateWord();
  // A pause while paused would report again and, for some writers, restart the paused span.
  if (command == kPause && (word & kStateRecording) && !(word & kStatePaused)) {
    if (screenRecord_) screenRecord_->pause();
    if (aviRecord_) aviRecord_->pause();
    ReportState();
  } else if (command == kResume && (word & kStatePaused)) {
    if (screenRecord_) screenRecord_->resume();
    if (aviRecord_) aviRecord_->resume();
    ReportState();
  }
  return 0;
}

LRESULT CRecordWnd::OnRecordFailure(WPARAM code) {
  // The failure is only passed on. The writer keeps running here until a stop command or the
  // window's destruction ends it.
  if (code == kWriterFailed && parts_.host) parts_.host->recorder(host::kRecorderFailed, processId());
  return 0;
}

void CRecordWnd::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  // Four ints of at most 11 characters, 5 separators and the terminator need 50, so 64 is enough.
  wchar_t edges[64];
  wsprintfW(edges, L"%d,%d - %d,%d", left_, top_, right_, bottom_);
  RECT box{0, 0, 200, 100};
  DrawTextW(dc, edges, -1, &box, DT_SINGLELINE);
  RECT pathBox{0, 20, 200, 100};
  DrawTextW(dc, path_.c_str(), -1, &pathBox, DT_SINGLELINE);
  EndPaint(window_, &paint);
}

void CRecordWnd::OnDestroy() {
  if (hasWriter()) {
    // Does nothing if the stop command came first. The writer is released before the notice, so
    // the user is told of the file only after the writer object is gone. After a stop command the
    // host hears 0 a second time here.
    stopWriter();
    screenRecord_.reset();
    aviRecord_.reset();
    reportWord(0);
    const CString pattern = platform_windows::GetText(L"Record", L"RCD_FOLDER");
    const std::wstring text = savedNoticeText(pattern.GetString(), path_);
    if (parts_.host) parts_.host->box(host::kBoxAdvice, 0u, text.c_str(), kNoticeKindAdvice, kSavedMs, 0);
  }
  quillora::logInfo(QX_HERE, kCategory, "OnDestroy");
  // A creation that failed runs no message loop: a quit left behind would end the caller's.
  if (created_) PostQuitMessage(0);
}

}  // namespace quillora::record
