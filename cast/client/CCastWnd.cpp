/*
 * Runs the client as a state machine on one hidden window: state_ is 0 in standby, 1 while
 * connecting and 2 once accepted. Dialog actions, host messages and session events arrive as
 * window messages, which procedure() hands to handle() and its on... methods. Session events are
 * heap objects that post() sends through the queue and onSessionEvent() takes over. Each state
 * change is reported to the host, and steps that would destroy the window or dialog still being
 * worked in are mostly posted, so they run after the current handler returns.
 */
#include "cast/client/CCastWnd.h"

#include "cast/client/DQuilloraCast.h"
#include "cast/client/DInputKey.h"
#include "cast/handshake/ClientHandshake.h"
#include "cast/model/TypedServers.h"
#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"

struct sockaddr_in;

namespace cast {

using quillora::cast::ClientEvent;
using quillora::cast::ClientState;
using quillora::cast::CloseReaction;

namespace {

const wchar_t kClass[] = L"Quillora 3.0 : Cast";
const char kTrace[] = "Cast";
constexpr int32_t kCastClientState = 5;
constexpr int32_t kBoxAdvice = 1;
constexpr int32_t kAdviceKind = 2;
constexpr int32_t kAdviceMs = 4000;

// The creator the host calls takes no arguments, so the object reaches it through this pointer,
// which is set only while start() runs.
CCastWnd* starting = nullptr;  // the object createCastWindow works on (UI thread)

CString cs(const wchar_t* text) { return CString(text); }

quillora::net::MdpSettings sessionSettings(const CastClientParts& parts) {
  quillora::net::MdpSettings s;
  s.clock = parts.clock;
  s.waitMs = parts.waitMs;
  return s;
}

}  // namespace

CCastWnd::CCastWnd(const CastClientParts& parts)
    : host_(parts.host),
      profile_(parts.profile ? *parts.profile : AfxGetProfile()),
      system_(parts.system ? *parts.system : CastClientSystem::real()),
      dialogSettings_(parts.dialog),
      link_(*this, sessionSettings(parts)) {}

CCastWnd::~CCastWnd() {
  // Cleared first so that events raised by the stop are no longer posted. DestroyWindow then still
  // runs onDestroy() on a live object; if the window has already gone, window_ is null and this
  // step is skipped.
  postTo_.store(nullptr);
  link_.stop();
  if (window_) DestroyWindow(window_);
  if (starting == this) starting = nullptr;
}

HWND CCastWnd::createCastWindow() {
  CCastWnd* self = starting;
  if (!self) return nullptr;
  // The static registers the class once per process; a later client reuses it.
  static const ATOM atom = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    c.lpfnWndProc = &CCastWnd::procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = kClass;
    return RegisterClassExW(&c);
  }();
  (void)atom;
  return CreateWindowExW(0, kClass, L"Quillora Cast", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 320, 120, nullptr,
                         nullptr, GetModuleHandleW(nullptr), self);
}

BOOL CCastWnd::start() {
  starting = this;
  // The host has to call the creator during this call. WM_NCCREATE then fills in window_, which is
  // how success is seen below; a later call finds starting null and makes no window.
  if (host_) host_->setCastWindowCreator(&CCastWnd::createCastWindow, 0, 0, 0);
  starting = nullptr;
  return window_ ? TRUE : FALSE;
}

LRESULT CALLBACK CCastWnd::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CCastWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // WM_NCCREATE carries the object passed to CreateWindowExW. Messages that come before it have no
  // object yet and get the default handling.
  if (message == WM_NCCREATE) {
    self = static_cast<CCastWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
    self->postTo_.store(window);
  }
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = self->handle(message, wParam, lParam);
  // The last message a window gets. The link is cut only after handle(), whose default branch
  // still needs window_.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return result;
}

LRESULT CCastWnd::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      quillora::logInfo(QX_HERE, kTrace, "Start OK");
      state_ = 0;
      reportState(1);
      openDialog(true);
      return 0;
    case WM_COMMAND:
      onCommand(LOWORD(wParam));
      return 0;
    case kSessionEvent:
      onSessionEvent(std::unique_ptr<ClientEvent>(reinterpret_cast<ClientEvent*>(lParam)));
      return 0;
    case kHostCommand:
      onHostCommand(wParam, lParam);
      return 0;
    case kCastMessage:
      onCastMessage(wParam, lParam);
      return 0;
    case WM_DESTROY:
      onDestroy();
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void CCastWnd::onCommand(WORD command) {
  switch (command) {
    case kConnectTo:
      onConnectTo();
      break;
    case kInputKey:
      onInputKey();
      break;
    case kBackToStandby:
      onBackToStandby();
      break;
    case kDisconnect:
      onDisconnect();
      break;
    case kExit:
      DestroyWindow(window_);
      break;
    default:
      break;
  }
}

void CCastWnd::setCastTarget(const quillora::os::SocketAddress& server, const CString& typed, const CString& name) {
  serverAddress_ = server;
  pendingTypedServer_ = typed;
  if (!name.IsEmpty()) serverName_ = name;
  // Posted, not called: onConnectTo() closes the dialog, which may be the caller.
  if (window_) PostMessageW(window_, WM_COMMAND, kConnectTo, 0);
}

void CCastWnd::onConnectTo() {
  closeDialog();
  state_ = 1;
  reportState(2);
  userName_ = profile_.GetProfileString(cs(L"Cast"), cs(L"ClntName"));
  if (userName_.IsEmpty()) userName_ = system_.hostName();
  const std::string hello = quillora::cast::clientHello(
      quillora::os::Utf16View(reinterpret_cast<const quillora::os::Utf16Char*>(userName_.GetString()),
                              static_cast<size_t>(userName_.GetLength())));
  // A session that cannot be opened is a failed connection: the user is told and the
  // client stands by again, rather than waiting for a session that never comes.
  if (!system_.openSession(link_, serverAddress_, hello)) {
    quillora::logError(QX_HERE, kTrace, "connect failed");
    reportState(0);
    advise(platform_windows::GetText(L"Cast", L"ConEr1"));
    // state_ stays 1 until this message is handled, because onBackToStandby() does its full reset,
    // with the report of state 1, only from states 1 and 2.
    PostMessageW(window_, WM_COMMAND, kBackToStandby, 0);
  }
}

void CCastWnd::onInputKey() {
  closeKeyWindow();
  // Takes countdown_ as it is now, so a repeated demand gets a new window with the new time. If
  // creation fails there is no window to own the object, and it is deleted here.
  keyWindow_ = new DInputKey(window_, link_, countdown_, system_, &keyWindow_);
  if (!keyWindow_->createWindow()) {
    delete keyWindow_;
    keyWindow_ = nullptr;
  }
}

void CCastWnd::onBackToStandby() {
  closeKeyWindow();
  if (state_ == 1 || state_ == 2) {
    closeDialog();
    link_.stop();
    // The close event of a stopped session may already be queued. Remembering the session's number
    // lets onSessionEvent() drop it, so a close made on this side brings no notice.
    stoppedSession_ = link_.session();
    state_ = 0;
    reportState(1);
    openDialog(true);
  } else if (state_ == 0) {
    if (dialog_) {
      ShowWindow(dialog_->GetSafeHwnd(), SW_SHOW);
      SetForegroundWindow(dialog_->GetSafeHwnd());
    } else {
      openDialog(true);
    }
  }
}

// While connecting this returns to standby, once accepted it ends the client, and in standby it
// only closes the dialog.
void CCastWnd::onDisconnect() {
  closeDialog();
  if (state_ == 1) {
    onBackToStandby();
  } else if (state_ == 2) {
    DestroyWindow(window_);
  }
}

void CCastWnd::onHostCommand(WPARAM wParam, LPARAM lParam) {
  if (wParam != kReloadLanguage || lParam != 1) return;
  platform_windows::LoadLanguage(profile_.GetProfileString(cs(L"General"), cs(L"Language")).GetString());
  // The new language is loaded before this, and both windows have handled the message by the time
  // the handler returns.
  if (dialog_) SendMessageW(dialog_->GetSafeHwnd(), WM_COMMAND, kUpdateTexts, 0);
  if (keyWindow_) SendMessageW(keyWindow_->GetSafeHwnd(), WM_COMMAND, kUpdateTexts, 0);
}

void CCastWnd::onCastMessage(WPARAM wParam, LPARAM lParam) {
  if (wParam == kRightClick) {
    if (lParam == 0) PostMessageW(window_, kCastMessage, kShowWindows, 0);
    return;
  }
  if (wParam != kShowWindows) return;
  // The key window goes before the dialog when both are open. With neither, the dialog is opened
  // in its connected form.
  HWND shown = keyWindow_ ? keyWindow_->GetSafeHwnd() : dialog_ ? dialog_->GetSafeHwnd() : nullptr;
  if (shown) {
    ShowWindow(shown, SW_SHOW);
    SetForegroundWindow(shown);
  } else {
    openDialog(false);
  }
}

void CCastWnd::onDestroy() {
  quillora::logInfo(QX_HERE, kTrace, "OnDestroy");
  // The order matters: no new posts, then the session stopped, then the queue drained, so that no
  // event arrives after the drain. The quit is posted last, since PeekMessageW returns a WM_QUIT
  // whatever its filter.
  postTo_.store(nullptr);
  closeDialog();
  closeKeyWindow();
  link_.stop();
  // Events still queued for this window would be lost with it.
  MSG pending;
  while (PeekMessageW(&pending, window_, kSessionEvent, kSessionEvent, PM_REMOVE)) {
    delete reinterpret_cast<ClientEvent*>(pending.lParam);
  }
  PostQuitMessage(0);
}

void CCastWnd::post(std::unique_ptr<ClientEvent> event) {
  const HWND to = postTo_.load();
  // Ownership passes to the queue only if the post succeeds; otherwise the unique_ptr frees the
  // event here. The UI thread may already have deleted it by the time of release(), which does not
  // touch the object.
  if (to && PostMessageW(to, kSessionEvent, 0, reinterpret_cast<LPARAM>(event.get()))) event.release();
}

void CCastWnd::onSessionEvent(std::unique_ptr<ClientEvent> event) {
  // An older session's, or one this side ended: whoever stopped it has moved on.
  if (!event || event->session != link_.session() || event->session == stoppedSession_) return;
  switch (event->kind) {
    case ClientEvent::Kind::kReply:
      onReply(*event);
      break;
    case ClientEvent::Kind::kAccepted:
      onAccepted();
      break;
    case ClientEvent::Kind::kSession:
      onSessionToken(event->sessionToken);
      break;
    case ClientEvent::Kind::kClosed:
      onClosed(event->reason);
      break;
  }
}

void CCastWnd::onReply(const ClientEvent& event) {
  if (event.serverName) serverName_ = CString::fromUtf8(*event.serverName);
  // Set before onInputKey(), which hands it to the new key window.
  countdown_ = event.countdownSeconds;
  if (event.keyNeeded) onInputKey();
}

void CCastWnd::onAccepted() {
  state_ = 2;
  const std::vector<quillora::cast::ClientMonitor> monitors = system_.monitors();
  const uint32_t stored = profile_.GetProfileInt(cs(L"Cast"), cs(L"ClntScreen"), 0);
  chosen_.clear();
  const uint64_t mask = quillora::cast::chosenMonitors(monitors, stored);
  // Bit i stands for monitor i, so a mask of 5 picks monitors 0 and 2. The limit of 64 keeps the
  // shift within the mask's width.
  for (size_t i = 0; i < monitors.size() && i < 64; ++i) {
    if (mask & (uint64_t{1} << i)) chosen_.push_back(monitors[i]);
  }
  size_t left = 0;
  const std::vector<quillora::cast::CentrePoint> centres = quillora::cast::chosenCentres(monitors, stored, &left);
  if (left) {
    quillora::logInfo(QX_HERE, kTrace, "%u chosen monitors not reported (room for %u)", static_cast<unsigned>(left),
                      static_cast<unsigned>(quillora::cast::kMaxReportedCentres));
  }
  reportedCentres_.clear();
  for (const quillora::cast::CentrePoint& c : centres) reportedCentres_.push_back({c.x, c.y});
  reportState(3, static_cast<int32_t>(reportedCentres_.size()), reportedCentres_.data());
  // Stored only once a server took it, here on the UI thread that also reads the list.
  if (!pendingTypedServer_.IsEmpty()) quillora::cast::rememberTypedServer(pendingTypedServer_, profile_);
}

void CCastWnd::onSessionToken(const std::string& token) {
  // Needs state 2, because onAccepted() fills the centres sent here. The token's text lies in the
  // event, which is freed after this handler, so the pointer holds only during the call.
  if (state_ != 2 || !host_) return;
  host_->cast(kCastClientState, static_cast<int32_t>(GetCurrentProcessId()), 3,
              static_cast<int32_t>(reportedCentres_.size()), reportedCentres_.data(),
              reinterpret_cast<const sockaddr_in*>(&serverAddress_), token.c_str());
}

void CCastWnd::onClosed(uint8_t reason) {
  reportState(0);
  // Read before state_ may be reset below, as the reaction depends on the state in which the close
  // came.
  const ClientState at = static_cast<ClientState>(state_);
  const CloseReaction r = quillora::cast::closeReaction(at, reason);
  if (r.toStandbyNow) state_ = 0;
  if (r.advice == CloseReaction::Advice::kRejected) advise(platform_windows::GetText(L"Cast", L"ConEr2"));
  if (r.advice == CloseReaction::Advice::kCannotConnect) advise(platform_windows::GetText(L"Cast", L"ConEr1"));
  if (r.then == CloseReaction::Then::kBackToStandby) PostMessageW(window_, WM_COMMAND, kBackToStandby, 0);
  if (r.then == CloseReaction::Then::kExit) PostMessageW(window_, WM_COMMAND, kExit, 0);
}

void CCastWnd::openDialog(bool standby) {
  closeDialog();
  dialog_ = DQuilloraCast::open(standby, *this, &dialog_);
}

void CCastWnd::closeDialog() {
  if (dialog_) dialog_->closeQuietly();
  dialog_ = nullptr;
}

void CCastWnd::closeKeyWindow() {
  if (keyWindow_) keyWindow_->DestroyWindow();
  keyWindow_ = nullptr;
}

void CCastWnd::reportState(int32_t state, int32_t count, const POINT* centres) {
  if (!host_) return;
  // The server and the session follow for every state, null until the token came, so
  // that a host reading them never reads past the arguments.
  host_->cast(kCastClientState, static_cast<int32_t>(GetCurrentProcessId()), state, count, centres,
              static_cast<const sockaddr_in*>(nullptr), static_cast<const char*>(nullptr));
}

void CCastWnd::advise(const CString& text) {
  if (host_) host_->box(kBoxAdvice, 0u, text.GetString(), kAdviceKind, kAdviceMs, 0);
}

BOOL CCastWnd::preTranslate(const MSG& msg) {
  if (msg.message != WM_KEYDOWN || (msg.wParam != VK_RETURN && msg.wParam != VK_ESCAPE)) return FALSE;
  // TRUE makes the message loop skip dispatch, so the focused control never sees the key.
  if (keyWindow_ && keyWindow_->owns(msg.hwnd)) {
    keyWindow_->onKey(static_cast<UINT>(msg.wParam));
    return TRUE;
  }
  if (dialog_ && dialog_->owns(msg.hwnd)) {
    dialog_->onKey(static_cast<UINT>(msg.wParam));
    return TRUE;
  }
  return FALSE;
}

}  // namespace cast
