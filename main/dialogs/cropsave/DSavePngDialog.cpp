/*
 * Runs the save dialog and the PNG write on a worker thread and tells the UI thread of the outcome
 * through posted messages. start() fills a Job, builds the popup with its hidden window, then
 * gives the thread its own reference to the Job. The Job's mutex guards the two window handles and
 * the chosen folder, which both threads touch. A null returnWindow means the popup is gone: run()
 * takes it as a cancel and post() drops its message. The end message comes last and makes the UI
 * thread delete the popup.
 */
#include "main/dialogs/cropsave/DSavePngDialog.h"

#include <mutex>
#include <utility>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/UserPrompts.h"
#include "main/dialogs/cropsave/CropSaveRules.h"
#include "os/FileSystem.h"
#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {

namespace {

constexpr wchar_t kAnchorClass[] = L"Quillora3CropSaveAnchor";
constexpr wchar_t kReturnClass[] = L"Quillora3CropSaveReturn";
constexpr UINT kFolderMessage = WM_APP + 1;  // the folder chosen is in the job
constexpr UINT kNoticeMessage = WM_APP + 2;  // the save failed
constexpr UINT kEndMessage = WM_APP + 3;     // the thread ends

// Raised before CreateThread and lowered as the thread's last step, after its job reference is
// gone.
std::atomic<int32_t> running{0};

HINSTANCE thisModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&thisModule), &module);
  return module;
}

void registerClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW anchor = {sizeof anchor};
    anchor.style = CS_HREDRAW | CS_VREDRAW;
    // DefWindowProcW answers WM_CLOSE by destroying the window, and a dialog it owns goes with it;
    // the popup's destructor counts on this.
    anchor.lpfnWndProc = DefWindowProcW;
    anchor.hInstance = thisModule();
    anchor.lpszClassName = kAnchorClass;
    RegisterClassExW(&anchor);
  });
}

LocalTime localNow() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace

// What the thread works on; shared by the thread and the popup, so either may end first.
struct DSavePngDialog::Job {
  std::vector<uint8_t> picture;
  RECT screen = {};
  CString folder;  // the thread's
  CString title;

  // Guards the three fields below. Those above are filled before the thread starts, so they need
  // no lock.
  std::mutex mutex;
  HWND anchor = nullptr;        // the thread's window while it lives
  HWND returnWindow = nullptr;  // null once the popup is gone
  CString chosenFolder;         // for the UI thread

  bool detached() {
    std::lock_guard<std::mutex> lock(mutex);
    return !returnWindow;
  }
  void post(UINT message) {
    // Held across the post, so the popup cannot clear and destroy the window between the test and
    // the call. Posting does not wait for the UI thread.
    std::lock_guard<std::mutex> lock(mutex);
    if (returnWindow) PostMessageW(returnWindow, message, 0, 0);
  }
  void run();
};

void DSavePngDialog::Job::run() {
  const HWND window = CreateWindowExW(0, kAnchorClass, title.GetString(), WS_POPUP | WS_VISIBLE, screen.left,
                                      screen.top, 0, 0, nullptr, nullptr, thisModule(), nullptr);
  {
    std::lock_guard<std::mutex> lock(mutex);
    // If the popup went before this point, its destructor found no anchor to close; the loop's
    // detached() test then ends the job. If it goes later, it finds the anchor here.
    anchor = returnWindow ? window : nullptr;
  }
  const std::vector<wchar_t> filter = [] {
    const CString text = cropFilter();
    std::vector<wchar_t> out(text.GetString(), text.GetString() + text.GetLength());
    // The dialog wants zero-terminated pairs closed by an empty string, so "A|*.a||" becomes "A",
    // "*.a" and an empty one. The vector stays alive through the loop because the request only
    // points into it.
    for (wchar_t& c : out) {
      if (c == L'|') c = L'\0';
    }
    out.push_back(L'\0');
    return out;
  }();
  while (window && !detached()) {
    // Room for a path past the system's limit, so that one is refused, not cut short.
    std::vector<wchar_t> buffer(4 * MAX_PATH, L'\0');
    const CString proposed = proposedCropPath(folder, localNow());
    // At most 1039 of the 1040 units are copied; the last stays zero from the fill and ends the
    // text.
    wcsncpy(buffer.data(), proposed.GetString(), buffer.size() - 1);
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = window;
    request.lpstrFilter = filter.data();
    request.lpstrFile = buffer.data();
    request.nMaxFile = static_cast<DWORD>(buffer.size());
    request.lpstrDefExt = L"png";
    request.Flags = OFN_HIDEREADONLY | OFN_EXPLORER | OFN_OVERWRITEPROMPT;
    if (!AfxGetPrompts().fileDialog(FALSE, request)) break;
    // The board closed the popup while the dialog was up: the user's choice is void.
    if (detached()) break;
    const CString chosen = withPngExtension(CString(buffer.data()));
    // Windows refuses to replace a read-only file; Wine would replace it: refused here for both.
    const DWORD attributes = GetFileAttributesW(chosen.GetString());
    // INVALID_FILE_ATTRIBUTES has all bits set, so it is ruled out first; otherwise a new file
    // would look read-only.
    const quillora::os::OsError error =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY))
            ? quillora::os::OsError(ERROR_ACCESS_DENIED)
            : saveCropFile(quillora::os::nativeFileSystem(), chosen, picture);
    if (!error) {
      const CString remembered = folderOfChoice(chosen);
      if (!remembered.IsEmpty()) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          // Stored before the message is posted, so the UI thread finds it when the message
          // arrives.
          chosenFolder = remembered;
        }
        post(kFolderMessage);
        folder = remembered;
      }
      break;
    }
    quillora::logError(QX_HERE, "MM", "crop save failed (%lu)", static_cast<unsigned long>(error));
    // The notice is only queued, so the loop goes on at once and asks again with a newly timed
    // name.
    post(kNoticeMessage);
  }
  {
    // Cleared before the window is destroyed, so the popup's destructor cannot post to a dead
    // handle.
    std::lock_guard<std::mutex> lock(mutex);
    anchor = nullptr;
  }
  if (window) DestroyWindow(window);
  // Reached on each way out, even when no anchor could be made. Being posted last, it is handled
  // after a folder or notice message, while the popup still exists.
  post(kEndMessage);
}

DWORD WINAPI DSavePngDialog::threadProc(LPVOID parameter) {
  std::unique_ptr<std::shared_ptr<Job>> held(static_cast<std::shared_ptr<Job>*>(parameter));
  (*held)->run();
  // The reference is dropped before the count, so a count of 0 means no thread still holds a job.
  held.reset();
  --running;
  return 0;
}

DSavePngDialog* DSavePngDialog::start(DialogOwner& owner, const std::vector<uint8_t>& picture, const RECT& screen) {
  if (picture.empty()) {
    quillora::logError(QX_HERE, "MM", "EmptyBmp");
    return nullptr;
  }
  registerClasses();
  auto job = std::make_shared<Job>();
  job->picture = picture;
  job->screen = screen;
  job->folder = owner.cropFolder();
  job->title = platform_windows::GetText(L"CropTool", L"CRP_SAVFILE");
  DSavePngDialog* popup = new DSavePngDialog(owner, job);
  if (!popup->returnWindow_) {
    delete popup;
    return nullptr;
  }
  // A thread parameter is a bare pointer, so a heap copy of the shared_ptr carries the reference.
  // threadProc frees it, or the failure branch below if no thread took it.
  auto* handed = new std::shared_ptr<Job>(job);
  // Counted first, since a quick thread could otherwise lower the count before it was raised.
  ++running;
  HANDLE thread = CreateThread(nullptr, 0, threadProc, handed, 0, nullptr);
  if (!thread) {
    --running;
    delete handed;
    delete popup;
    return nullptr;
  }
  CloseHandle(thread);
  return popup;
}

DSavePngDialog::DSavePngDialog(DialogOwner& owner, std::shared_ptr<Job> job)
    : CommonDlg(kKind), owner_(owner), job_(std::move(job)) {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW back = {sizeof back};
    back.lpfnWndProc = returnProc;
    back.hInstance = thisModule();
    back.lpszClassName = kReturnClass;
    RegisterClassExW(&back);
  });
  returnWindow_ = CreateWindowExW(0, kReturnClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, thisModule(), nullptr);
  if (returnWindow_) {
    // Messages that arrive during creation find no object here yet and get default handling in
    // returnProc.
    SetWindowLongPtrW(returnWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    std::lock_guard<std::mutex> lock(job_->mutex);
    // Must be set before the thread starts, because run() reads null as detached.
    job_->returnWindow = returnWindow_;
  }
}

DSavePngDialog::~DSavePngDialog() {
  {
    std::lock_guard<std::mutex> lock(job_->mutex);
    job_->returnWindow = nullptr;
    // Posted, not sent, so the UI thread does not wait for the save thread.
    if (job_->anchor) PostMessageW(job_->anchor, WM_CLOSE, 0, 0);
  }
  if (returnWindow_) DestroyWindow(returnWindow_);
}

HWND DSavePngDialog::anchorWindow() const {
  std::lock_guard<std::mutex> lock(job_->mutex);
  return job_->anchor;
}

int32_t DSavePngDialog::runningThreads() { return running.load(); }

LRESULT CALLBACK DSavePngDialog::returnProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<DSavePngDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case kFolderMessage: {
      CString folder;
      {
        // The lock covers only the copy; the owner is called after its release.
        std::lock_guard<std::mutex> lock(self->job_->mutex);
        folder = CString(self->job_->chosenFolder.GetString(), self->job_->chosenFolder.GetLength());
      }
      self->owner_.rememberCropFolder(folder);
      return 0;
    }
    case kNoticeMessage:
      self->owner_.showAdvice(platform_windows::GetText(L"CropTool", L"CRP_SVERR"), 2, 0, 0);
      return 0;
    case kEndMessage:
      // The thread is done with the dialog: the popup goes.
      self->owner_.popupDestroyed(self);
      // This also destroys the window whose message is being handled, so nothing may use self
      // after it.
      delete self;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace dialogs
}  // namespace main
