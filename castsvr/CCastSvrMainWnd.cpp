/*
 * Runs the cast server behind a window of which nothing is drawn. start() starts the handshake
 * server, lets the host create the window, then announces the server through discovery. The
 * server's callbacks leave the window's state alone: they post messages carrying heap copies,
 * which the window procedure takes over and frees on the UI thread. Setting and display changes
 * arrive as messages too and make it read the profile again. On destruction posting is switched
 * off first, then discovery and server stop, and the copies still queued are freed.
 */
#include "castsvr/CCastSvrMainWnd.h"

#include <memory>

#include "castsvr/ServerAnnouncement.h"
#include "classlib/CString.h"
#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"

struct sockaddr_in;

namespace castsvr {

using platform_windows::GetText;

namespace {

const wchar_t kClass[] = L"Quillora 3.0 : Screen";
constexpr int32_t kSecurityDefault = 1;
constexpr int32_t kCastWindowState = 3;
constexpr int32_t kNotifyModeWindow = 11;
constexpr int32_t kBoxAdvice = 1;
constexpr int32_t kCastPeerAccepted = 9;
constexpr int32_t kCastPeerLeft = 10;

// A peer's address and session token on their way to the UI thread.
struct PeerNote {
  quillora::os::SocketAddress peer;
  std::string session;
};
// A discovery event (WM_COPYDATA 1): 32 bytes of header, then the name and its
// terminator; a 16-bit sender port at byte 18 is 0 for a query.
constexpr DWORD kDiscoveryEventMin = 34;
// A server switched off just before (the box unticked and ticked again) lets its port go
// only as its process ends; the new one waits that long before it runs without a port.
constexpr int kPortTries = 20;
// Twenty tries at this distance hold start() up for about two seconds of sleep at most.
constexpr DWORD kPortTryMs = 100;
constexpr size_t kSenderPortOffset = 18;

// The creator handed to the host is a plain function without an object argument, so start() leaves
// the object here for the length of that call.
CCastSvrMainWnd* starting = nullptr;  // the object createCastServerWindow works on (UI thread)

CString cs(const wchar_t* text) { return CString(text); }

quillora::cast::HandshakeServer::Settings serverSettings(const CastServerParts& parts, CProfile& profile,
                                                         quillora::cast::HandshakeServer::Listener* listener) {
  quillora::cast::HandshakeServer::Settings s;
  s.mdp.clock = parts.clock;
  s.mdp.local = parts.local;
  // A port given in parts wins; only port 0 sends the choice to the profile, with the host address
  // kept.
  if (s.mdp.local.portNumber() == 0) {
    const UINT port = profile.GetProfileInt(cs(L"Cast"), cs(L"SvrPort"), quillora::cast::HandshakeServer::kDefaultPort);
    // Checked before the cast to 16 bits: 70000 would otherwise turn into port 4464 instead of the
    // default.
    const uint16_t p = port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : quillora::cast::HandshakeServer::kDefaultPort;
    s.mdp.local = os::SocketAddress::ipv4(parts.local.hostAddress(), p);
  }
  s.security = static_cast<int32_t>(profile.GetProfileInt(cs(L"Cast"), cs(L"SvrSecurity"), kSecurityDefault));
  s.keys = parts.keys;
  s.listener = listener;
  return s;
}

}  // namespace

// Members are initialised in the order the class declares them, so profile_ must be declared
// before server_, which reads its settings through it, and system_ before keyWindow_.
CCastSvrMainWnd::CCastSvrMainWnd(int32_t modeArgument, const CastServerParts& parts)
    : modeArgument_(modeArgument),
      host_(parts.host),
      profile_(parts.profile ? *parts.profile : AfxGetProfile()),
      system_(parts.system ? *parts.system : CastServerSystem::real()),
      keyWindow_(system_),
      server_(serverSettings(parts, profile_, this)),
      discovery_(parts.discovery) {}

// Clearing postTo_ first keeps callbacks from posting while the server stops. DestroyWindow runs
// onDestroy before it returns, so the object must still be whole, and both stop calls and
// keyWindow_.destroy() happen a second time there. It works only on the thread that created the
// window.
CCastSvrMainWnd::~CCastSvrMainWnd() {
  postTo_.store(nullptr);
  server_.stop();
  discovery_.stop();
  keyWindow_.destroy();
  if (window_) DestroyWindow(window_);
  if (starting == this) starting = nullptr;
}

// Reads the profile at each call, so a name changed in the settings is noticed; an empty one falls
// back to the host's name.
std::string CCastSvrMainWnd::configuredName() {
  const std::string configured = profile_.GetProfileString(cs(L"Cast"), cs(L"SvrName")).toUtf8();
  return configured.empty() ? system_.hostName() : configured;
}

HWND CCastSvrMainWnd::createCastServerWindow() {
  CCastSvrMainWnd* self = starting;
  if (!self) return nullptr;
  // A function-local static, so the window class is registered once however often a window is
  // created.
  static const ATOM atom = [] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.style = CS_HREDRAW | CS_VREDRAW;
    c.lpfnWndProc = &CCastSvrMainWnd::procedure;
    c.hInstance = GetModuleHandleW(nullptr);
    c.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    c.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    c.lpszClassName = kClass;
    return RegisterClassExW(&c);
  }();
  (void)atom;
  // self travels as the creation parameter; procedure stores it at WM_NCCREATE, before this call
  // returns. The 1 x 1 size lasts until place() finds a display.
  return CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClass, L"QuilloraCast Server", WS_POPUP, 0, 0, 1, 1,
                         nullptr, nullptr, GetModuleHandleW(nullptr), self);
}

BOOL CCastSvrMainWnd::start() {
  starting = this;
  int running = server_.start();
  for (int tries = 0; !running && tries < kPortTries; ++tries) {
    Sleep(kPortTryMs);
    running = server_.start();
  }
  // The window has to be created inside this call: starting is cleared right after, and from then
  // on the creator returns null. Without a host no window appears and start() fails below.
  if (host_) host_->setCastWindowCreator(&CCastSvrMainWnd::createCastServerWindow, 1, running, modeArgument_);
  starting = nullptr;
  if (!window_) {
    server_.stop();
    return FALSE;
  }
  if (host_) {
    host_->cast(kCastWindowState);
    host_->notify(kNotifyModeWindow, window_);
  }
  discovery_.start(nullptr);
  os::SocketAddress bound;
  // A server that got no port is still announced, as not listening and with port 0. Otherwise the
  // port comes from the bound address, not from the settings.
  const bool listening = running && server_.localAddress(bound);
  payload_ = serverAnnouncement(listening, listening ? bound.portNumber() : 0);
  name_ = configuredName();
  server_.setName(name_);
  announce();
  advise(GetText(L"Screen", L"SvrOn"), std::string(), 1);
  return TRUE;
}

void CCastSvrMainWnd::announce() {
  const CString name = CString::fromUtf8(name_);
  // The length goes out as a signed 16-bit number, so the payload must stay below 32768 bytes.
  discovery_.announce(reinterpret_cast<const wchar_t*>(name.GetString()), static_cast<int16_t>(payload_.size()),
                      payload_.data());
}

// Puts the name in place of $USER$; a text without that mark is shown as it is.
void CCastSvrMainWnd::advise(CString text, const std::string& name, int32_t kind) {
  text.Replace(L"$USER$", CString::fromUtf8(name).GetString());
  if (host_) host_->box(kBoxAdvice, 0u, text.GetString(), kind, 0, 0);
}

// Moves the window only when the display setting differs from the last one handled. The setting is
// remembered even if no display is chosen, so the same value is not tried again until
// WM_DISPLAYCHANGE resets displayCache_.
void CCastSvrMainWnd::place() {
  const int32_t d = static_cast<int32_t>(profile_.GetProfileInt(cs(L"Cast"), cs(L"SvrDisplay"), 0));
  if (d == displayCache_) return;
  displayCache_ = d;
  const std::vector<Monitor> monitors = system_.monitors();
  const int32_t chosen = chooseDisplay(monitors, d, modeArgument_);
  if (chosen < 1) return;
  // chooseDisplay counts from 1: a result of 2 means monitors[1].
  const Monitor& m = monitors[static_cast<size_t>(chosen - 1)];
  MoveWindow(window_, m.left, m.top, m.right - m.left, m.bottom - m.top, TRUE);
  // The window owns the region: nothing of it is ever drawn.
  SetWindowRgn(window_, CreateRectRgn(0, 0, 0, 0), TRUE);
  // An open key window moves along with the cast window.
  if (keyWindow_.exists()) keyWindow_.setPlacement(RECT{m.left, m.top, m.right, m.bottom});
}

void CCastSvrMainWnd::onCopyData(const COPYDATASTRUCT* data) {
  if (!data || data->cbData < kDiscoveryEventMin || !data->lpData) return;  // read only what was sent
  const auto* bytes = static_cast<const uint8_t*>(data->lpData);
  // Put together low byte first, so the data needs no alignment: bytes 0x34 0x12 give 0x1234. The
  // length check above covers both bytes.
  const uint16_t port = static_cast<uint16_t>(bytes[kSenderPortOffset] | (bytes[kSenderPortOffset + 1] << 8));
  if (port != 0) return;
  quillora::logInfo(QX_HERE, "CSvr", "received ?");
  discovery_.reannounce();
}

// lParam 0 means the display setting may have changed, any other value the name. An unchanged name
// causes no new announcement.
void CCastSvrMainWnd::onCastMessage(LPARAM lParam) {
  if (lParam == 0) {
    place();
    return;
  }
  const std::string name = configuredName();
  if (name == name_) return;
  name_ = name;
  server_.setName(name_);
  announce();
}

void CCastSvrMainWnd::onShowKey(std::string* key) {
  // Takes ownership before anything else, so the early return below frees the key too.
  std::unique_ptr<std::string> owned(key);
  if (!keyWindow_.exists()) {
    RECT r{};
    GetWindowRect(window_, &r);
    // A window that place() never moved is still 1 x 1.
    if (r.right - r.left < 2 || r.bottom - r.top < 2) {
      // Not placed on any display: the key still has to be readable, so it goes to the
      // primary display rather than into a 1 x 1 corner.
      for (const Monitor& m : system_.monitors()) {
        if (m.primary) r = RECT{m.left, m.top, m.right, m.bottom};
      }
    }
    if (!keyWindow_.create(window_, r)) return;
  }
  keyWindow_.showKey(owned ? *owned : std::string());
}

// The order matters. With postTo_ cleared, later callbacks give up, but one that had already read
// the handle may still post, so the queue is emptied only after the server has stopped.
void CCastSvrMainWnd::onDestroy() {
  postTo_.store(nullptr);
  discovery_.stop();  // withdraws the announcement
  server_.stop();     // every peer closed with reason 1
  keyWindow_.destroy();
  // What the receive thread posted and nobody will handle now.
  MSG m;
  // Messages left in the queue would vanish with the window and leak the strings they point to.
  // Other commands, such as kHideKey, carry no pointer and are just dropped.
  while (PeekMessageW(&m, window_, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    if (LOWORD(m.wParam) == kShowKey) delete reinterpret_cast<std::string*>(m.lParam);
  }
  while (PeekMessageW(&m, window_, kAdvice, kAdvice, PM_REMOVE)) delete reinterpret_cast<CString*>(m.lParam);
  while (PeekMessageW(&m, window_, kPeerEvent, kPeerEvent, PM_REMOVE)) delete reinterpret_cast<PeerNote*>(m.lParam);
  advise(GetText(L"Screen", L"SvrOff"), std::string(), 1);
  PostQuitMessage(0);
}

// Ties window and object together: WM_NCCREATE stores the object in the window's user data and
// opens postTo_ for the callbacks, WM_NCDESTROY undoes the tie after the last message is handled.
LRESULT CALLBACK CCastSvrMainWnd::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<CCastSvrMainWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    self->window_ = window;
    self->postTo_.store(window);
  }
  auto* self = reinterpret_cast<CCastSvrMainWnd*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE, when no object is
  // stored yet.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = self->handle(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return result;
}

// Handles the window's messages on the UI thread. Where lParam carries a heap copy, the branch
// that takes the message owns it from then on.
LRESULT CCastSvrMainWnd::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT r = DefWindowProcW(window_, message, wParam, lParam);
      place();
      return r;
    }
    case WM_DISPLAYCHANGE:
      // The same display number may now stand for another rectangle, so the remembered setting
      // must not stop place().
      displayCache_ = kNothingPlaced;
      place();
      return 1;
    case kCastMessage:
      if (wParam == kCastServerSettings) onCastMessage(lParam);
      return 0;
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // Copy data with another tag than 1 is no discovery event and goes to the default handling.
      if (!data || data->dwData != 1) break;
      onCopyData(data);
      return 1;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == kShowKey) {
        onShowKey(reinterpret_cast<std::string*>(lParam));
        return 0;
      }
      if (LOWORD(wParam) == kHideKey) {
        keyWindow_.fadeNow();
        return 0;
      }
      break;
    case kAdvice: {
      std::unique_ptr<CString> name(reinterpret_cast<CString*>(lParam));
      // The kind chosen by userConnected (1) or userRefused (2) arrives in wParam.
      const bool refused = wParam == 2;
      advise(refused ? GetText(L"Screen", L"ConErr") : GetText(L"Screen", L"UsrCon"),
             name ? name->toUtf8() : std::string(), refused ? 2 : 1);
      return 0;
    }
    case kPeerEvent: {
      std::unique_ptr<PeerNote> note(reinterpret_cast<PeerNote*>(lParam));
      if (note) onPeerEvent(wParam != 0, note->peer, note->session);
      return 0;
    }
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

// Called by the server off the UI thread, so it touches no window object and only posts: a hide
// command when no key is awaited, otherwise the key itself.
void CCastSvrMainWnd::keyWindowChanged(bool waiting, std::string key) {
  HWND to = postTo_.load();
  if (!to) return;
  if (!waiting) {
    PostMessageW(to, WM_COMMAND, kHideKey, 0);
    return;
  }
  // The key travels inside the message: the UI thread never reads the receive thread's copy.
  auto* copy = new std::string(std::move(key));
  // A failed post leaves the copy with this thread, which has to delete it; after a successful one
  // it belongs to the UI thread.
  if (!PostMessageW(to, WM_COMMAND, kShowKey, reinterpret_cast<LPARAM>(copy))) delete copy;
}

void CCastSvrMainWnd::postAdvice(const std::string& name, int32_t kind) {
  HWND to = postTo_.load();
  if (!to) return;
  auto* copy = new CString(CString::fromUtf8(name));
  if (!PostMessageW(to, kAdvice, static_cast<WPARAM>(kind), reinterpret_cast<LPARAM>(copy))) delete copy;
}

// Shares kPeerEvent with peerLeft, told apart by wParam 1 or 0. Posted messages keep their order,
// so an arrival posted before a departure reaches the host first.
void CCastSvrMainWnd::peerAccepted(const quillora::os::SocketAddress& peer, std::string session) {
  HWND to = postTo_.load();
  if (!to) return;
  auto* note = new PeerNote{peer, std::move(session)};
  if (!PostMessageW(to, kPeerEvent, 1, reinterpret_cast<LPARAM>(note))) delete note;
}

void CCastSvrMainWnd::peerLeft(const quillora::os::SocketAddress& peer) {
  HWND to = postTo_.load();
  if (!to) return;
  auto* note = new PeerNote{peer, std::string()};
  if (!PostMessageW(to, kPeerEvent, 0, reinterpret_cast<LPARAM>(note))) delete note;
}

void CCastSvrMainWnd::onPeerEvent(bool accepted, const quillora::os::SocketAddress& peer, const std::string& session) {
  if (!host_) return;
  // SocketAddress keeps sockaddr_in's 16-byte layout.
  const auto* address = reinterpret_cast<const sockaddr_in*>(&peer);
  if (accepted) {
    // address and session point into the PeerNote that handle() frees once this returns, so they
    // are valid only during the call.
    host_->cast(kCastPeerAccepted, address, session.c_str());
  } else {
    host_->cast(kCastPeerLeft, address);
  }
}

// Both go through the message queue, so the host's box is opened from the UI thread.
void CCastSvrMainWnd::userConnected(std::string name) { postAdvice(name, 1); }
void CCastSvrMainWnd::userRefused(std::string name) { postAdvice(name, 2); }

}  // namespace castsvr
