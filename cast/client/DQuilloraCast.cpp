/*
 * Runs the cast dialog's window from creation to self-deletion. WindowProc takes the messages and
 * passes them to onCreate, onDestroy, onCommand, onCopyData and the lookup timer. A click in
 * either server list ends in pick, which sets source_; connect then reads that list, splits the
 * text into host and port, and goes to startConnection at once or after a lookup polled by timer.
 * The shared flag standby_ decides which controls exist, what the start button does and whether
 * the window's end also ends the client, so it must be cleared before any close that should leave
 * the client running.
 */
#include "cast/client/DQuilloraCast.h"

#include <objidl.h>

#include <gdiplus.h>

#include <string>

#include "cast/client/CCastWnd.h"
#include "cast/client/CastNameService.h"
#include "cast/client/CastWindowClass.h"
#include "cast/model/DiscoveryEvent.h"
#include "cast/model/TypedAddress.h"
#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace cast {

using platform_windows::GetText;

namespace {

const char kTrace[] = "Cst";
constexpr int32_t kBoxAdvice = 1;
constexpr int32_t kAdviceKind = 2;
constexpr int32_t kAdviceMs = 4000;
constexpr float kTitleScale = 1.4f;

// Used for reading and for storing the user name: a profile value of "  Pupil  " is shown as
// "Pupil" and written back without the spaces.
CString trimmedText(CString text) {
  text.Trim();
  return text;
}

}  // namespace

DQuilloraCast::DQuilloraCast(bool standby, CastDialogOwner& owner, DQuilloraCast** slot)
    : standby_(standby), owner_(owner), slot_(slot) {}

// Top-most, as the key window: over the board's own windows.
DQuilloraCast* DQuilloraCast::open(bool standby, CastDialogOwner& owner, DQuilloraCast** slot) {
  auto* dialog = new DQuilloraCast(standby, owner, slot);
  const CastDialogSettings& settings = owner.dialogSettings();
  // Must come before the monitorDpi call below, which goes through this environment.
  if (settings.environment) dialog->setEnvironment(settings.environment);
  // The host's program icon for the class and the small icon (task bar, Alt+Tab): the
  // frame draws its caption without one.
  HICON icon = nullptr;
  if (SharedInterface* host = owner.host()) host->query(host::kQueryAppIcon, 0, &icon);
  registerCastWindowClass(kClassName, icon);
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  const RECT screen = {0, 0, screenW, screenH};
  UINT dpiX = 96, dpiY = 96;
  dialog->environment().monitorDpi(MonitorFromRect(&screen, MONITOR_DEFAULTTONEAREST), &dpiX, &dpiY);
  // At 144 dpi the window is 600 * 144 / 96 = 900 by 600 pixels; on a 1920 x 1080 screen it is
  // then placed at (510, 240).
  const int w = static_cast<int>(dpiX) * kWidth96 / 96, h = static_cast<int>(dpiY) * kHeight96 / 96;
  const CString windowClass(kClassName);
  // WM_CREATE arrives inside this call, so the whole of onCreate has run before open returns and
  // before the caller can store the returned pointer.
  if (!dialog->CreateEx(WS_EX_TOPMOST, windowClass, dialog->title().GetString(),
                        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, (screenW - w) / 2, (screenH - h) / 2, w, h,
                        nullptr, nullptr)) {
    delete dialog;
    return nullptr;
  }
  if (icon) dialog->SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  return dialog;
}

// A connected-mode dialog for server "Room A" reads "QuilloraCast - Room A"; in standby, or with
// an empty server name, the suffix is left out.
CString DQuilloraCast::title() const {
  CString t = GetText(L"Cast", L"QXCst");
  if (!standby_ && !owner_.serverName().IsEmpty()) t += L" - " + owner_.serverName();
  return t;
}

// DestroyWindow runs onDestroy and PostNcDestroy before it returns, and the latter deletes this
// object, so a caller must not use the dialog afterwards.
void DQuilloraCast::close() {
  if (m_hWnd) DestroyWindow();
}

// Both members are changed before close because onDestroy reads them: with standby_ false no kExit
// is posted, and with slot_ null the owner's pointer is left as the owner set it.
void DQuilloraCast::closeQuietly() {
  standby_ = false;
  slot_ = nullptr;
  close();
}

BOOL DQuilloraCast::owns(HWND hwnd) const {
  // The edit-box getters give null while no edit is open, so a null hwnd would otherwise count as
  // one of the dialog's windows.
  if (!hwnd) return FALSE;
  return (hwnd == m_hWnd || hwnd == userName_.editBoxWindow() || hwnd == userName_.editControl() ||
          hwnd == typedList_.editorWindow() || hwnd == typedList_.editControl())
             ? TRUE
             : FALSE;
}

void DQuilloraCast::onKey(UINT key) {
  if (key == VK_RETURN) {
    // Taking the focus ends an open edit, which commits what was typed before the start.
    SetFocus();
    // Posted, so it is handled after the focus change has committed the edit. This path bypasses
    // the button, so its disabled state does not stop it; in standby the checks in connect do.
    PostMessage(WM_COMMAND, kStartId);
  } else if (key == VK_ESCAPE) {
    // Esc in the typed-address editor only brings the earlier text back.
    if (typedList_.editorWindow()) {
      typedList_.cancelEditor();
      return;
    }
    PostMessage(WM_CLOSE);
  }
}

// Worked out anew at each paint and mouse message, so the cover disappears with the first paint
// after the owner's state reaches 2.
bool DQuilloraCast::covered() const { return !standby_ && owner_.state() < 2; }

void DQuilloraCast::updateTexts() {
  SetWindowText(title().GetString());
  const bool rtl = platform_windows::isRightToLeftLanguage();
  const LONG_PTR ex = GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE);
  // Only the layout bit is switched and the other extended styles are kept. The SWP_FRAMECHANGED
  // at the end makes the window apply the changed style to its frame.
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, rtl ? (ex | WS_EX_LAYOUTRTL) : (ex & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL)));
  for (platform_windows::CxControl* c : controls()) c->setRightToLeft(rtl ? TRUE : FALSE);
  screensTitle_.setText(GetText(L"Cast", L"Scrns").GetString());
  propertiesTitle_.setText(GetText(L"Cast", L"Prprt").GetString());
  userNameTitle_.setText(GetText(L"Cast", L"PcNm").GetString());
  // The name comes from the profile, not from the field, so text that onCommand has not stored yet
  // is replaced.
  userName_.setText(trimmedText(owner_.profile().GetProfileString(CString(L"Cast"), CString(L"ClntName"))).GetString());
  serverHeading_.setText(GetText(L"Cast", standby_ ? L"CstSvr" : L"FlTrns").GetString());
  typedList_.setCueText(GetText(L"Cast", L"UrlInp").GetString());
  start_.setText(GetText(L"Cast", standby_ ? L"BtCon" : L"BtDCon").GetString());
  SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  Invalidate(FALSE);
}

void DQuilloraCast::onCreate() {
  updateDpi();
  screensTitle_.attach(this, 0);
  screensTitle_.fontScale = kTitleScale;
  screens_.attach(this, 0);
  screens_.setSources(&owner_.system(), &owner_.profile());
  screens_.refresh();
  propertiesTitle_.attach(this, 0);
  propertiesTitle_.fontScale = kTitleScale;
  // The three check buttons of the properties are not made: nothing reads them, and a
  // switch that does nothing misleads.
  userNameTitle_.attach(this, 0);
  userNameTitle_.fontScale = kTitleScale;
  userName_.attach(this, kUserNameId);
  userName_.setCueText(owner_.system().hostName().GetString());
  serverHeading_.attach(this, 0);
  serverHeading_.fontScale = kTitleScale;
  // A dialog opened in connected mode never attaches the two server lists; paintClient relies on
  // this when it checks the list's owner.
  if (standby_) {
    subnetList_.attach(this, kSubnetListId);
    typedList_.load(owner_.profile());
    typedList_.attach(this, kTypedListId);
    source_ = kNoSource;
  }
  start_.attach(this, kStartId);
  start_.fontScale = kTitleScale;
  // In standby there is nothing to connect to until pick finds a list with text; in connected mode
  // Disconnect is available at once, even under the cover.
  start_.enable(standby_ ? FALSE : TRUE);
  updateTexts();
  screens_.refresh();
  Invalidate(FALSE);
  if (!standby_) return;
  // The host learns the window before the first query goes out, so that the answers already have
  // somewhere to go.
  if (SharedInterface* host = owner_.host()) host->notify(kNotifyDiscoveryWindow, m_hWnd);
  const CastDialogSettings& settings = owner_.dialogSettings();
  quillora::net::wDiscovery::Settings s;
  if (settings.discoveryPort) s.port = settings.discoveryPort;
  s.adapters = settings.adapters;
  s.clock = settings.clock;
  discovery_ = std::make_unique<quillora::net::wDiscovery>(s);
  if (discovery_->start(nullptr)) {
    // Without this first query the list would stay empty until the timer's first tick, 3,000 ms
    // later.
    discovery_->query();
  } else {
    // A failed start is only logged: the dialog stays open and typed addresses can still be used.
    quillora::logError(QX_HERE, kTrace, "discovery sender not started");
  }
  SetTimer(kDiscoveryTimer, kDiscoveryMs);
}

void DQuilloraCast::onDestroy() {
  KillTimer(kDiscoveryTimer);
  KillTimer(kLookupTimer);
  if (discovery_) {
    // Takes back the registration made in onCreate, so the host no longer holds a handle that is
    // about to become invalid.
    if (SharedInterface* host = owner_.host()) host->notify(kNotifyDiscoveryWindow, static_cast<HWND>(nullptr));
    discovery_->stop();  // it never announced: no bye goes out
    discovery_.reset();
  }
  backBuffer_.release();
  // Cleared only if it still points here, as the owner may have emptied the slot or put another
  // dialog in it.
  if (slot_ && *slot_ == this) *slot_ = nullptr;
  // Still true only if the user closed the dialog without starting a connection: startConnection
  // and closeQuietly both clear the flag. Posting lets the destruction finish before the owner
  // reacts.
  if (standby_ && owner_.window()) ::PostMessageW(owner_.window(), WM_COMMAND, CCastWnd::kExit, 0);
}

// Runs after the window's last message. No member may be touched after the delete.
void DQuilloraCast::PostNcDestroy() {
  if (slot_ && *slot_ == this) *slot_ = nullptr;
  delete this;
}

// Keeps one source at a time by dropping the other list's highlight. It also runs when a pick
// disappears: after a picked server's goodbye the text is empty, so the start button is disabled
// although source_ stays kDiscovered.
void DQuilloraCast::pick(int source) {
  source_ = source;
  if (source == kDiscovered) {
    typedList_.dropHighlight();
    start_.enable(subnetList_.getText().IsEmpty() ? FALSE : TRUE);
  } else {
    subnetList_.dropHighlight();
    // A removed address leaves nothing picked.
    const quillora::cast::TypedServerList* rows = typedList_.rows();
    if (rows && rows->selection() == quillora::cast::TypedServerList::kNothing && typedList_.getText().IsEmpty()) {
      source_ = kNoSource;
    }
    start_.enable(typedList_.getText().IsEmpty() ? FALSE : TRUE);
  }
}

void DQuilloraCast::onCommand(WORD id, WORD code) {
  switch (id) {
    case kStartId:
      if (standby_) {
        connect();
      } else if (owner_.window()) {
        ::PostMessageW(owner_.window(), WM_COMMAND, CCastWnd::kDisconnect, 0);
      }
      break;
    case kSubnetListId:
      if (standby_) pick(kDiscovered);
      break;
    case kTypedListId:
      if (standby_) pick(kTyped);
      break;
    case kUserNameId:
      // Only notification code 0 stores the name; other codes from the field are ignored.
      if (code == 0) {
        owner_.profile().WriteProfileString(CString(L"Cast"), CString(L"ClntName"), trimmedText(userName_.getText()));
      }
      break;
    case CCastWnd::kUpdateTexts:
      updateTexts();
      break;
    default:
      break;
  }
}

void DQuilloraCast::adviseWrongAddress() {
  if (SharedInterface* host = owner_.host()) {
    host->box(kBoxAdvice, 0u, GetText(L"Cast", L"WrAddr").GetString(), kAdviceKind, kAdviceMs, 0);
  }
}

void DQuilloraCast::connect() {
  // While a lookup is pending a second start is ignored, which keeps the saved lookup port and
  // names matched to the running lookup.
  if (!standby_ || lookingUp()) return;
  CString text, name, typed;
  // For a discovered server typed stays empty, and the owner receives it that way; for a typed
  // address the same text serves as both typed and name.
  if (source_ == kDiscovered) {
    text = subnetList_.getText();
    name = subnetList_.selectedName();
  } else if (source_ == kTyped) {
    text = typedList_.getText();
    name = text;
    typed = text;
  } else {
    return;
  }
  if (text.IsEmpty()) {
    start_.enable(FALSE);
    return;
  }
  const quillora::cast::TypedAddress a = quillora::cast::splitTypedAddress(text.toUtf8());
  if (!a.ok) {
    adviseWrongAddress();
    return;
  }
  uint32_t address = 0;
  if (quillora::cast::literalHostAddress(a.host, &address)) {
    startConnection(address, a.port, typed, name);
    return;
  }
  const CastDialogSettings& settings = owner_.dialogSettings();
  // Created at the first lookup and reused, so later lookups keep the resolver and clock chosen
  // here.
  if (!lookup_) {
    quillora::cast::NameResolution::Resolve resolve = settings.resolve ? settings.resolve : &resolveHostName;
    lookup_ = std::make_unique<quillora::cast::NameResolution>(
        resolve, settings.clock ? *settings.clock : quillora::net::Clock::system());
  }
  if (!lookup_->start(a.host)) {
    uint32_t ignored = 0;
    lookup_->poll(&ignored);
    adviseWrongAddress();
    return;
  }
  // Saved because the user can change the list or its text while the lookup runs; the result must
  // go with the address that was asked for.
  lookupPort_ = a.port;
  lookupTyped_ = typed;
  lookupName_ = name;
  SetTimer(kLookupTimer, kLookupMs);
}

void DQuilloraCast::onLookupTimer() {
  if (!lookup_) return;
  uint32_t address = 0;
  const quillora::cast::NameResolution::State s = lookup_->poll(&address);
  if (s == quillora::cast::NameResolution::State::kPending) return;
  // Stopped before the result is used, so no later tick handles the same result again. While the
  // lookup is pending the timer keeps running, at 50 ms per poll.
  KillTimer(kLookupTimer);
  if (s == quillora::cast::NameResolution::State::kResolved) {
    startConnection(address, lookupPort_, lookupTyped_, lookupName_);
  } else if (s == quillora::cast::NameResolution::State::kFailed) {
    adviseWrongAddress();
  }
}

void DQuilloraCast::startConnection(uint32_t address, uint16_t port, const CString& typed, const CString& name) {
  // From now on the window's end does not end the client.
  standby_ = false;
  owner_.setCastTarget(quillora::os::SocketAddress::ipv4(address, port), typed, name);
}

LRESULT DQuilloraCast::onCopyData(const COPYDATASTRUCT* data) {
  quillora::cast::DiscoveryEvent event;
  // A block that is no event is dropped: it is read only within its size.
  if (!data || !quillora::cast::readDiscoveryEvent(data->lpData, data->cbData, &event)) return 1;
  // This switch only writes the log; the list itself is changed by apply below.
  switch (event.kind) {
    case quillora::cast::DiscoveryEvent::Kind::kQuery:
      quillora::logInfo(QX_HERE, kTrace, "received ?");
      break;
    case quillora::cast::DiscoveryEvent::Kind::kGoodbye:
      quillora::logInfo(QX_HERE, kTrace, "received .");
      break;
    case quillora::cast::DiscoveryEvent::Kind::kAnnouncement:
      quillora::logInfo(QX_HERE, kTrace, "received @");
      break;
  }
  // Once a connection has been started, late records no longer change the list.
  if (!standby_) return 1;
  const CastDialogSettings& settings = owner_.dialogSettings();
  // The adapters let the list leave out this computer's own server, and the time drops silent
  // ones. With gamma last heard 6,001 ms ago and Alpha 3,001 ms ago, a query event removes gamma
  // and keeps Alpha.
  subnetList_.apply(event, owner_.system().now(),
                    settings.adapters ? *settings.adapters : quillora::net::NetworkAdapterSource::system());
  return 1;
}

bool DQuilloraCast::routeCovered(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!covered()) return false;
  // Taken before the coordinates are read, because a wheel message carries screen coordinates
  // while the other mouse messages carry client ones.
  if (message == WM_MOUSEWHEEL) return true;
  // Read as signed values: while the mouse is captured the pointer can be left of or above the
  // window, giving negative coordinates.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  // A control holding the capture comes first, so a button pressed inside its rectangle also gets
  // the release outside it.
  platform_windows::CxControl* target = capturedControl();
  const POINT at = {x, y};
  if (!target && PtInRect(&start_.rect, at)) target = &start_;
  if (!target) return true;
  const UINT flags = static_cast<UINT>(wParam);
  // Controls expect positions relative to their own top-left corner.
  const int cx = x - target->rect.left, cy = y - target->rect.top;
  if (message == WM_MOUSEMOVE) target->onMouseMove(flags, cx, cy);
  if (message == WM_LBUTTONDOWN) target->onLButtonDown(flags, cx, cy);
  if (message == WM_LBUTTONUP) target->onLButtonUp(flags, cx, cy);
  return true;
}

void DQuilloraCast::paintClient(CDC* dc, RECT content) {
  RECT client = {};
  GetClientRect(&client);
  if (client.right <= 0 || client.bottom <= 0) return;
  // The buffer is as large as the whole client area, not just the content, so the same coordinates
  // serve for drawing and for the final copy.
  if (backBuffer_.width() != client.right || backBuffer_.height() != client.bottom) {
    if (!backBuffer_.create(32, client.right, client.bottom)) return;
  }
  const HDC b = backBuffer_.dc();
  CDC buffer(b);
  const int ox = content.left, oy = content.top;
  const int W = content.right - content.left, H = content.bottom - content.top;
  const double sx = (dpiX() ? dpiX() : 96) / 96.0, sy = (dpiY() ? dpiY() : 96) / 96.0;
  // At 96 dpi these are 20, 300 and 16 pixels, at 144 dpi 30, 450 and 24. The layout test repeats
  // this arithmetic, so change both together.
  const int M = static_cast<int>(20 * sx), K = static_cast<int>(300 * sx), V = static_cast<int>(16 * sy);
  const int v = V / 4;
  const int T = V, B = H - V;
  // The middle of the right column: with W = 600 and K = 300 it is 450, and the start button spans
  // 450 to 580.
  const int mid = (K + M + W - M) / 2;
  {
    Gdiplus::Graphics g(b);
    if (H > 0 && W > 0) {
      // The gradient runs along the diagonal of the H by H square at the right edge. GDI+ repeats
      // a brush beyond its ends, so the white triangle covers the upper left part.
      Gdiplus::LinearGradientBrush gradient(Gdiplus::Point(ox + W - H, oy), Gdiplus::Point(ox + W, oy + H),
                                            Gdiplus::Color(255, 255, 255, 255), Gdiplus::Color(0xFF, 0xFF, 0xEE, 0xAA));
      g.FillRectangle(&gradient, ox, oy, W, H);
      Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
      const Gdiplus::Point triangle[3] = {{ox, oy}, {ox + W - H, oy}, {ox, oy + H}};
      g.FillPolygon(&white, triangle, 3);
    }
  }
  // The title measures its text once, off the buffer: R follows the font.
  screensTitle_.draw(&buffer, ox + M, oy + H + 1000, ox + K, oy + H + 1200);
  // Falls back to 24 pixels when nothing was measured. The title is then drawn again at its real
  // place, which also replaces the off-screen rectangle from measuring.
  const int R = screensTitle_.measuredHeight > 0 ? screensTitle_.measuredHeight : 24;
  screensTitle_.draw(&buffer, ox + M, oy + T, ox + K, oy + T + R);
  screens_.draw(&buffer, ox + M, oy + T + R + v, ox + K, oy + B - 4 * R - V);
  propertiesTitle_.draw(&buffer, ox + M, oy + B - 4 * R - v, ox + K, oy + B - 3 * R - v);
  userNameTitle_.draw(&buffer, ox + K + M, oy + T, ox + W - M, oy + T + R);
  userName_.draw(&buffer, ox + K + M, oy + T + R + v, ox + W - M, oy + T + 2 * R + v);
  serverHeading_.draw(&buffer, ox + K + M, oy + T + 2 * R + v + V, ox + W - M, oy + T + 3 * R + v + V);
  // The second condition keeps the lists visible in a dialog that began in standby and has since
  // started its connection.
  if (standby_ || subnetList_.getOwner()) {
    const int L = T + 3 * R + 2 * v + V;
    // With B = 344, R = 24, V = 16 and v = 4, L is 112 and h is 114: the upper list spans 112 to
    // 226 and the lower one 230 to 280, 16 pixels above the start button at 296.
    const int h = (B - L - v) / 2;
    subnetList_.draw(&buffer, ox + K + M, oy + L, ox + W - M, oy + L + h);
    typedList_.draw(&buffer, ox + K + M, oy + B - h, ox + W - M, oy + B - 2 * R - V);
  }
  if (covered()) {
    Gdiplus::Graphics g(b);
    Gdiplus::SolidBrush shade(Gdiplus::Color(0xC0, 0, 0, 0));
    g.FillRectangle(&shade, ox, oy, W, H);
    const Gdiplus::FontFamily* family = Gdiplus::FontFamily::GenericSansSerif();
    // The cover text grows with the window, 22 points for H = 360; the floor of 1 keeps the font
    // size positive when H is under 16.
    const float points = H / 16 > 0 ? static_cast<float>(H / 16) : 1.0f;
    Gdiplus::Font font(family, points, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const CString cover = GetText(L"Cast", L"Cning");
    const Gdiplus::RectF area(static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(W),
                              static_cast<float>(H));
    g.DrawString(cover.GetString(), -1, &font, area, &format, &white);
  }
  // Drawn after the cover, so the button stays bright as the one control that still takes a new
  // click.
  start_.draw(&buffer, ox + mid, oy + B - 2 * R, ox + W - M, oy + B);
  // GDI batches drawing calls; this completes them before the buffer is copied.
  GdiFlush();
  dc->BitBlt(content.left, content.top, W, H, b, content.left, content.top, SRCCOPY);
}

LRESULT DQuilloraCast::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CQuilloraWindow::WindowProc(message, wParam, lParam);
      // The base class handles creation first; a result of -1 refuses the window, so no controls,
      // timers or discovery are set up for it.
      if (result != -1) onCreate();
      return result;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased: paintClient copies a finished picture over it, and
      // erasing first would flicker.
      return 1;
    case WM_COPYDATA:
    {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // Blocks with another dwData are not discovery records and go on to the base class.
      if (data && data->dwData == kDiscoveryRecord) return onCopyData(data);
      break;
    }
    case WM_TIMER:
      if (wParam == kDiscoveryTimer) {
        if (discovery_) discovery_->query();
        return 0;
      }
      if (wParam == kLookupTimer) {
        onLookupTimer();
        return 0;
      }
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEWHEEL:
      if (routeCovered(message, wParam, lParam)) return 0;
      break;
    case WM_COMMAND:
      onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_SIZE:
      screens_.refresh();
      Invalidate(FALSE);
      break;
    case WM_DISPLAYCHANGE:
      screens_.refresh();
      break;
    case WM_SETTINGCHANGE: {
      const LRESULT result = CQuilloraWindow::WindowProc(message, wParam, lParam);
      // Following the Windows language: it may have changed. The texts follow at the
      // next "Update Language Texts".
      if (owner_.profile().GetProfileString(CString(L"General"), CString(L"Language")).IsEmpty()) {
        platform_windows::LoadLanguage(L"");
      }
      return result;
    }
    case WM_CLOSE:
      DestroyWindow();
      return 0;
    case WM_DESTROY:
      // Runs before the base class sees the message, while the window handle is still valid for
      // stopping the timers.
      onDestroy();
      break;
    default:
      break;
  }
  return CQuilloraWindow::WindowProc(message, wParam, lParam);
}

}  // namespace cast
