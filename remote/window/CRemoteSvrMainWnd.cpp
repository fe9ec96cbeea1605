/*
 * Joins a phone's socket connection to the host and to the board process. The base class's threads
 * call the on... methods, which pass commands, uploads and progress to host_. The board sends
 * WM_COPYDATA records to a 1 x 1 window that is never shown here, and they become replies to the
 * phone or files in queue_. Questions about a new phone are posted to that window, so they are
 * asked on the UI thread. The threads share postTo_ and progressWindow_ through atomic loads and
 * stores, and queue_ under queueLock_. Destroying the window stops the server.
 */
#include "remote/window/CRemoteSvrMainWnd.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "classlib/CString.h"
#include "os/Utf16.h"
#include "platform/Log.h"
#include "platform_windows/host/QuestionAnswer.h"
#include "platform_windows/text/LanguageText.h"
#include "remote/protocol/RemoteRequest.h"
#include "remote/window/RemoteReplies.h"

namespace remotesvr {

using platform_windows::GetText;
using quillora::remote::RemoteServerSocketContainer;

namespace {

const wchar_t kClass[] = L"Quillora 3.0 : Remote";
const wchar_t kTitle[] = L"QuilloraRemote Server";
const char kTrace[] = "RemoteSvr";
// GetTempFileNameW takes the first three characters.
const wchar_t kUploadPrefix[] = L"~BQx";

constexpr int32_t kBoxAdvice = 1;
constexpr int32_t kBoxQuestion = 4;
constexpr int32_t kRemoteUploadFile = 9;
constexpr int32_t kRemoteAppLeft = 11;
constexpr int32_t kRemoteState = 13;
constexpr int32_t kRemoteWindow = 14;
constexpr int32_t kRemoteUploadStream = 19;
// The kind of an upload passed on as kRemoteUploadStream; other kinds go as kRemoteUploadFile.
constexpr uint8_t kKindStream = 0x40;

// WM_COPYDATA records from the board.
constexpr ULONG_PTR kRecordCode = 1;
constexpr ULONG_PTR kRecordPen = 2;
constexpr ULONG_PTR kRecordFile = 3;
constexpr ULONG_PTR kRecordProgress = 1;  // to a progress window
constexpr UINT kProgressWaitMs = 500;     // a progress window that hangs does not hold the send

// The creator function takes no argument, so start leaves the object here while the host calls
// back. Outside start it is null and the creator makes nothing.
CRemoteSvrMainWnd* starting = nullptr;  // the object createRemoteServerWindow works on (UI thread)

// A new unique "~BQ*.tmp" file in the temporary folder; empty when none could be made.
std::wstring newTempFile() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  wchar_t path[MAX_PATH + 1] = {};
  // GetTempPathW returns 0 on failure and the needed length when the buffer is too small. The 0
  // passed to GetTempFileNameW makes it create an empty file, which reserves the name.
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, kUploadPrefix, 0, path) == 0) return std::wstring();
  return path;
}

// Called for the base class's constructor, before the members exist, so it works from its
// arguments alone. With no clock given, Setup keeps its own.
RemoteServerSocketContainer::Setup containerSetup(const RemoteServerParts& parts, const std::wstring& staging) {
  RemoteServerSocketContainer::Setup setup;
  setup.listenOn = parts.listenOn;
  if (parts.clock) setup.clock = parts.clock;
  setup.uploadPath = quillora::os::wideToUtf16(staging);
  return setup;
}

// The highest byte comes first: 0x0A000007 gives 10.0.0.7. Sixteen characters hold the longest
// address, 15 characters, and the terminator.
std::wstring dotted(uint32_t address) {
  wchar_t text[16];
  swprintf(text, 16, L"%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255, address & 255);
  return text;
}

// Lowest byte first, so 01 02 00 00 reads as 513. Going byte by byte also lets the value start at
// an unaligned address.
int32_t read32(const uint8_t* bytes) {
  return static_cast<int32_t>(uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
                              (uint32_t{bytes[3]} << 24));
}

const char* offerText(OutgoingQueue::Offer offer) {
  switch (offer) {
    case OutgoingQueue::Offer::kOutside:
      return "not in the outgoing folder";
    case OutgoingQueue::Offer::kStranger:
      return "from a window of another process";
    case OutgoingQueue::Offer::kFull:
      return "too many files waiting";
    default:
      return "queued";
  }
}

}  // namespace

// Delegates because the temporary name must exist before the base class is built with it as its
// upload path, and the same name must end up in staging_.
CRemoteSvrMainWnd::CRemoteSvrMainWnd(int32_t modeArgument, const RemoteServerParts& parts)
    : CRemoteSvrMainWnd(modeArgument, parts, newTempFile()) {}

// The base is initialised before the members, so containerSetup reads staging before it is moved
// from.
CRemoteSvrMainWnd::CRemoteSvrMainWnd(int32_t modeArgument, const RemoteServerParts& parts, std::wstring staging)
    : RemoteServerSocketContainer(containerSetup(parts, staging)),
      modeArgument_(modeArgument),
      staging_(std::move(staging)),
      host_(parts.host),
      boardProcess_(parts.boardProcess ? parts.boardProcess : std::function<DWORD()>(&boardProcess)),
      queue_(parts.outgoingFolder.empty() ? outgoingFolder() : parts.outgoingFolder, GetCurrentProcessId()) {
  (void)modeArgument_;  // kept for the host; nothing here depends on it
}

// Must run on the thread that made the window, since DestroyWindow works only there. That call
// runs onDestroy at once, so host_ must still be valid here. After an ordinary close window_ is
// already null and the call is skipped.
CRemoteSvrMainWnd::~CRemoteSvrMainWnd() {
  postTo_.store(nullptr);
  stop();
  if (window_) DestroyWindow(window_);
  if (starting == this) starting = nullptr;
  // Only the staging file: every upload handed over belongs to the host.
  if (!staging_.empty()) DeleteFileW(staging_.c_str());
}

HWND CRemoteSvrMainWnd::createRemoteServerWindow() {
  CRemoteSvrMainWnd* self = starting;
  if (!self) return nullptr;
  // The class is registered once, on the first call. If that failed, CreateWindowExW finds no
  // class and returns null, which start sees as a missing window.
  static const ATOM atom = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = &CRemoteSvrMainWnd::procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    c.lpszClassName = kClass;
    return RegisterClassExW(&c);
  }();
  (void)atom;
  // self travels as the creation parameter; procedure stores it at WM_NCCREATE, so window_ is set
  // before this call returns.
  return CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, kTitle, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                         GetModuleHandleW(nullptr), self);
}

BOOL CRemoteSvrMainWnd::start() {
  starting = this;
  // Without the port the window still stands, so the board's switch and state stay true.
  if (!RemoteServerSocketContainer::start()) quillora::logError(QX_HERE, kTrace, "the server is not listening");
  // The host has to call the creator before this returns, because starting is cleared next and
  // window_ is tested after it. Without a host no window is made and start returns FALSE.
  if (host_) host_->setRemoteWindowCreator(&CRemoteSvrMainWnd::createRemoteServerWindow);
  starting = nullptr;
  if (!window_) {
    stop();
    return FALSE;
  }
  if (host_) host_->remote(kRemoteState, kStateNoApp);
  advise(GetText(L"Remote", L"SvrOn"));
  return TRUE;
}

void CRemoteSvrMainWnd::advise(const CString& text) {
  if (host_) host_->box(kBoxAdvice, 0u, text.GetString(), 1, 0, 0);
}

// An empty text is not sent and counts as a failure, so the board's record is answered with 0.
bool CRemoteSvrMainWnd::reply(const std::string& text) { return !text.empty() && sendText(text.data(), text.size()); }

// Receive thread, not under the callback lock.
void CRemoteSvrMainWnd::onConnect(uint32_t) {
  if (host_) host_->remote(kRemoteState, kStateApp);
}

void CRemoteSvrMainWnd::onDisconnect(uint32_t) {
  // Without the reset, a transfer broken off at 40 percent would make the next one's first report
  // of 40 look like a repeat.
  lastReceivePercent_ = 0;
  if (host_) {
    host_->remote(kRemoteAppLeft);
    host_->remote(kRemoteState, kStateNoApp);
  }
}

void CRemoteSvrMainWnd::onCommand(uint32_t, const char* text, size_t length) {
  // The text comes with a length and need not end in a zero. A text that gives no action is
  // dropped without an answer.
  const auto action = quillora::remote::readRemoteRequest(std::string_view(text, length));
  if (!action || !host_) return;
  if (action->code == quillora::remote::kRemoteSetPen) {
    host_->remote(action->code, action->pen, static_cast<int32_t>(action->colour), action->clearLevel);
  } else {
    host_->remote(action->code);
  }
}

void CRemoteSvrMainWnd::onUpload(uint32_t, uint8_t kind, uint32_t) {
  lastReceivePercent_ = 0;
  // The whole upload moves to a name of its own; the staging name is made again by the
  // next upload.
  const std::wstring path = newTempFile();
  // newTempFile has already created an empty file at path, so the move must be allowed to replace
  // it. If the move fails that empty file is deleted and the host hears nothing.
  if (path.empty() || staging_.empty() || !MoveFileExW(staging_.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    quillora::logDebug(QX_HERE, kTrace, "Stream Temp File Create Failure");
    if (!path.empty()) DeleteFileW(path.c_str());
    return;
  }
  // A path marks a finished upload; onReceiveProgress uses the same codes with a null path and a
  // percentage.
  if (host_) host_->remote(kind == kKindStream ? kRemoteUploadStream : kRemoteUploadFile, path.c_str(), 0);
}

void CRemoteSvrMainWnd::onReceiveProgress(uint8_t kind, int percent) {
  if (percent == lastReceivePercent_) return;
  lastReceivePercent_ = percent;
  if (host_) {
    host_->remote(kind == kKindStream ? kRemoteUploadStream : kRemoteUploadFile, static_cast<const wchar_t*>(nullptr),
                  static_cast<int32_t>(percent));
  }
}

// Send thread. The queue's lock is not held while a file goes out: the board may queue
// the next one meanwhile.
void CRemoteSvrMainWnd::onSendQueued() {
  // Runs until the queue is empty, so files offered during a send are picked up on a later pass.
  for (;;) {
    OutgoingFile file;
    {
      quillora::os::MutexLock lock(queueLock_);
      if (!queue_.front(file)) return;
    }
    lastSendPercent_ = 0;
    // Set before sendFile, because onSendProgress reads it while the file goes out.
    progressWindow_.store(file.progressWindow);
    if (!sendFile(quillora::os::wideToUtf16(file.path))) quillora::logDebug(QX_HERE, kTrace, "the file was not sent");
    // The file was the board's copy for the phone: it goes whether or not it arrived.
    DeleteFileW(file.path.c_str());
    progressWindow_.store(nullptr);
    // Released at the end of this pass, before the next one locks again to call front.
    quillora::os::MutexLock lock(queueLock_);
    queue_.finished();
  }
}

void CRemoteSvrMainWnd::onSendProgress(int percent) {
  // Each change is sent once: reports of 0, 0, 1, 1, 2 reach the progress window as 1 and 2, since
  // the count starts at 0 for each file.
  if (percent == lastSendPercent_) return;
  lastSendPercent_ = percent;
  HWND to = progressWindow_.load();
  if (!to) return;
  int32_t value = percent;
  // Windows copies WM_COPYDATA's bytes for the receiver, so a local variable can carry them.
  COPYDATASTRUCT data{kRecordProgress, sizeof value, &value};
  DWORD_PTR result = 0;
  SendMessageTimeoutW(to, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kProgressWaitMs,
                      &result);
}

// Receive thread, under the callback lock: the question goes to the UI thread.
void CRemoteSvrMainWnd::onApprovalNeeded(uint32_t peer, uint32_t question) {
  // Unasked, the phone is turned away when its answer is overdue.
  if (HWND to = postTo_.load()) {
    // Posting does not wait, so the callback lock is not held while the user decides. The question
    // goes in wParam and the peer in lParam; handle swaps them back for askApproval.
    PostMessageW(to, kAskApproval, static_cast<WPARAM>(question), static_cast<LPARAM>(peer));
  }
}

void CRemoteSvrMainWnd::askApproval(uint32_t peer, uint32_t question) {
  // Only a question still open gets a box (the message may come from anyone).
  if (!questionOpen(peer, question)) return;
  if (!host_) {
    // With nobody to ask, the phone is refused at once.
    answerApproval(peer, question, false);
    return;
  }
  CString text = GetText(L"Remote", L"AllowPhone");
  text.Replace(CString(L"$ADDRESS$"), CString(dotted(peer).c_str()));
  // peer and question go along with the box because the answer must name them: handle reads the
  // peer from wParam and the question from lParam.
  host_->box(kBoxQuestion, text.GetString(), kAllowPhone, kDenyPhone, peer, question);
}

// Six bytes are the least: four for the handle and two for one character. Returns 1 once the file
// is queued and 0 when it is refused.
LRESULT CRemoteSvrMainWnd::queueFile(HWND sender, const COPYDATASTRUCT* data) {
  // A window handle, then a path with its terminator inside the record.
  if (data->cbData < 6 || (data->cbData & 1) != 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data->lpData);
  // The step through uint32_t keeps a handle with its top bit set from being sign-extended in a
  // 64-bit build.
  const auto progress = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(read32(bytes))));
  // For the path C:\a the record is 14 bytes: units is 5 and the loop below stops at length 4.
  const size_t units = (data->cbData - 4) / 2;
  std::vector<wchar_t> text(units);
  memcpy(text.data(), bytes + 4, units * 2);
  size_t length = 0;
  while (length < units && text[length] != 0) ++length;
  // Reaching units means no terminator was found inside the record; 0 means an empty path.
  if (length == units || length == 0) return 0;
  const std::wstring path(text.data(), length);
  OutgoingQueue::Offer offer;
  {
    quillora::os::MutexLock lock(queueLock_);
    offer = queue_.offer(path, progress, sender, boardProcess_());
  }
  if (offer != OutgoingQueue::Offer::kQueued) {
    // A file refused for its folder or its sender is left where it is; only a full queue leads to
    // a deletion.
    quillora::logInfo(QX_HERE, kTrace, "a file to send was refused: %s", offerText(offer));
    // A copy made for the phone that cannot wait its turn would be left behind.
    if (offer == OutgoingQueue::Offer::kFull) DeleteFileW(path.c_str());
    return 0;
  }
  // Called after queueLock_ is released, since onSendQueued takes that lock itself.
  queueSend();
  return 1;
}

LRESULT CRemoteSvrMainWnd::onCopyData(HWND sender, const COPYDATASTRUCT* data) {
  // An empty record may carry a null pointer; the length test of each kind then turns it away
  // before a byte is read.
  if (!data || (data->cbData > 0 && !data->lpData)) return 0;
  const auto* bytes = static_cast<const uint8_t*>(data->lpData);
  switch (data->dwData) {
    case kRecordCode:
      if (data->cbData < 4) return 0;
      return reply(quillora::remote::codeReply(read32(bytes))) ? 1 : 0;
    case kRecordPen:
      // Three 32-bit values at offsets 0, 4 and 8.
      if (data->cbData < 12) return 0;
      return reply(quillora::remote::penReply(read32(bytes), static_cast<uint32_t>(read32(bytes + 4)),
                                              read32(bytes + 8)))
                 ? 1
                 : 0;
    case kRecordFile:
      return queueFile(sender, data);
    default:
      return 0;
  }
}

// postTo_ is cleared first so that no further question is posted to the dying window. When the
// destructor destroys the window, stop has already run once, so it must bear a second call.
void CRemoteSvrMainWnd::onDestroy() {
  postTo_.store(nullptr);
  stop();
  if (host_) host_->remote(kRemoteState, 0);
  advise(GetText(L"Remote", L"SvrOff"));
  // Ends the message loop of the thread that owns the window.
  PostQuitMessage(0);
  quillora::logDebug(QX_HERE, kTrace, "OnDestroy");
}

LRESULT CALLBACK CRemoteSvrMainWnd::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<CRemoteSvrMainWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
    self->postTo_.store(window);
  }
  auto* self = reinterpret_cast<CRemoteSvrMainWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages that come before WM_NCCREATE find no object yet and get the default handling.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = self->handle(message, wParam, lParam);
  // The last message a window gets. window_ is cleared only after handle, which still passes it to
  // DefWindowProcW.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return result;
}

LRESULT CRemoteSvrMainWnd::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      return onCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case kHostCommand:
      if (wParam == kWindowQuery && host_) {
        // The sender gets the host's own answer as the message's result; without a host, or for
        // another query, it gets 0.
        return host_->remote(kRemoteWindow, window_, static_cast<int32_t>(GetCurrentProcessId()));
      }
      return 0;
    case kRemoteMessage:
      if (wParam == kDropApp) {
        // The receive thread closes the socket; this thread only wakes it.
        dropClient();
      }
      return 0;
    case host::kQuestionYes:
    case host::kQuestionClosed:
      // A box closed without a yes counts as a refusal.
      answerApproval(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam), message == host::kQuestionYes);
      return 0;
    case kAskApproval:
      askApproval(static_cast<uint32_t>(lParam), static_cast<uint32_t>(wParam));
      return 0;
    case WM_DESTROY: {
      const LRESULT r = DefWindowProcW(window_, message, wParam, lParam);
      onDestroy();
      return r;
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace remotesvr
