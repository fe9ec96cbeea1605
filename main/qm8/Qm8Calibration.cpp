/*
 * Drives a sensor calibration from a window. Device callbacks update a shared state, and each
 * paint turns that state plus the current time into a picture. Creation sends the margin query,
 * and the start pair goes out once both a margin reply and the first paint have happened, in
 * either order. The sensor's messages then ask for a repaint, start the repaint timer or close the
 * window. A nonzero timer id also marks self mode, so destruction sends the stop command only
 * then.
 */
#include "main/qm8/Qm8Calibration.h"

#include <string>

#include "classlib/wnd/CBitmap.h"
#include "main/dialogs/DialogOwner.h"
#include "platform/Log.h"

namespace main {
namespace setting {

namespace {

constexpr char kCategory[] = "Qm8Calibration";
constexpr char kInstantMode[] = "instant_mode=MC,1000,0x00000000";
constexpr char kMarginQuery[] = "calibration_screen_margin=?";
constexpr char kStart[] = "calibration_mode=8";
constexpr char kStop[] = "calibration_mode=0";
constexpr int32_t kCommandTimeoutMs = 1000;

constexpr COLORREF kRingColour = RGB(255, 221, 221);
constexpr COLORREF kLineColour = RGB(204, 204, 204);
constexpr COLORREF kCrossColour = RGB(255, 51, 51);

// Right and bottom are exclusive, as FillRect has them: left 95 and right 96 fill the single
// column 95.
void fill(HDC dc, int32_t left, int32_t top, int32_t right, int32_t bottom, HBRUSH brush) {
  const RECT r = {left, top, right, bottom};
  FillRect(dc, &r, brush);
}

}  // namespace

Qm8Calibration::Qm8Calibration(qm8::CQm80DeviceCtrlDll* device) : CommonDlg(kKind), device_(device) {
  if (device_) {
    savedNotify_ = device_->headSink;
    device_->headSink = this;
  }
}

Qm8Calibration::~Qm8Calibration() {
  // Set before DestroyWindow below, whose last message reaches PostNcDestroy: without the flag the
  // object would be deleted a second time.
  deleting_ = true;
  giveHeadBack();
  if (owner_) owner_->popupDestroyed(this);
  if (GetSafeHwnd()) DestroyWindow();
}

void Qm8Calibration::PostNcDestroy() {
  if (deleting_) return;
  // After the window's last message nothing of this object is used any more.
  delete this;
}

void Qm8Calibration::giveHeadBack() {
  // Only while this window is the head: a later borrower's head stays.
  if (device_ && device_->headSink == this) device_->headSink = savedNotify_;
}

BOOL Qm8Calibration::Create(const RECT& rect, dialogs::DialogOwner* owner) {
  owner_ = owner;
  const CString className = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                                static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className.GetString(), L"", WS_POPUP | WS_VISIBLE, rect, nullptr,
                  0);
}

// Messages and paints must read the same clock, since the blinking is worked out from the time
// between them.
uint32_t Qm8Calibration::now() const { return clock ? clock() : GetTickCount(); }

void Qm8Calibration::send(const char* command) {
  if (device_) device_->SendCommand(command, FALSE, kCommandTimeoutMs);
}

void Qm8Calibration::sendStartPair() {
  send(kInstantMode);
  send(kStart);
}

LRESULT Qm8Calibration::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The base class handles creation first; -1 makes the window's creation fail, and then no
      // command is sent.
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      return OnCreate(reinterpret_cast<LPCREATESTRUCTW>(lParam));
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SETCURSOR:
      ::SetCursor(nullptr);
      // TRUE ends the handling here, so the class's arrow cursor is not put back.
      return TRUE;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wParam));
      break;
    case WM_ERASEBKGND:
      // Claims the erase as done: OnPaint covers the whole client area, and a separate white erase
      // would flicker.
      return TRUE;
    case WM_KEYUP:
      OnKeyUp(static_cast<UINT>(wParam));
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

int Qm8Calibration::OnCreate(LPCREATESTRUCTW /*cs*/) {
  ::SetCursor(nullptr);
  quillora::logInfo(QX_HERE, kCategory, "OnCreate");
  send(kInstantMode);
  send(kMarginQuery);
  return 0;
}

void Qm8Calibration::OnDestroy() {
  quillora::logInfo(QX_HERE, kCategory, "OnDestroy");
  // The timer runs only after the sensor reported self mode, so a window closed earlier sends no
  // stop.
  if (timerId_) {
    KillTimer(timerId_);
    timerId_ = 0;
    send(kStop);
  }
  // The window is gone: the main window hears of the sensor again (a re-plug's OnOpen).
  giveHeadBack();
}

void Qm8Calibration::OnTimer(UINT_PTR id) {
  // The picture changes with time alone, as when the cross appears 500 ms after its target
  // arrives, so it is redrawn without any new message.
  if (timerId_ && id == timerId_) InvalidateRect(nullptr, FALSE);
}

void Qm8Calibration::OnKeyUp(UINT key) {
  if (key == VK_ESCAPE) PostMessage(WM_CLOSE);
}

void Qm8Calibration::OnRSP(const qm8::Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* /*name*/,
                           int32_t /*packetId*/, int32_t /*final*/, const char* text) {
  float margin = 0.0f;
  if (!text || !readMarginReply(text, margin)) return;
  state_.margin = margin;
  quillora::logInfo(QX_HERE, kCategory, "RSP---- %f", static_cast<double>(margin));
  // Later replies still update the margin, say from 0.05 to 0.07, but must not start the
  // calibration again.
  if (marginKnown_) return;
  marginKnown_ = TRUE;
  if (painted_) sendStartPair();
}

void Qm8Calibration::OnMSG(const qm8::Qm8DeviceInfo* /*dev*/, uint16_t /*tick*/, const char* name,
                           const char* text) {
  if (!name || !text) return;
  const std::string tag = name;
  if (tag == "CAL") quillora::logInfo(QX_HERE, kCategory, "CAL---- %s", text);
  if (tag == "TXT") quillora::logInfo(QX_HERE, kCategory, "TXT---- %s", text);
  switch (applyMessage(state_, tag, text, now())) {
    case CalibrationAction::repaint:
      if (m_hWnd) InvalidateRect(nullptr, FALSE);
      break;
    case CalibrationAction::enterSelfMode:
      if (m_hWnd) timerId_ = SetTimer(kRepaintTimer, kRepaintMs);
      break;
    case CalibrationAction::leave:
      // Posted, not destroyed here: closing ends in the object deleting itself, which must not
      // happen while this callback is still running.
      if (m_hWnd) PostMessage(WM_CLOSE);
      break;
    case CalibrationAction::none:
      break;
  }
}

void Qm8Calibration::OnPaint() {
  PAINTSTRUCT ps;
  HDC target = BeginPaint(m_hWnd, &ps);
  if (!painted_) {
    painted_ = TRUE;
    // The reply can arrive while the window is still being created; then this first paint sends
    // the pair, otherwise OnRSP does.
    if (marginKnown_) sendStartPair();
  }
  RECT client;
  GetClientRect(&client);
  const int32_t width = client.right - client.left;
  const int32_t height = client.bottom - client.top;
  HDC dc = CreateCompatibleDC(target);
  CBitmap bitmap;
  bitmap.CreateDIBSection32(width, height, nullptr);
  if (dc && bitmap.GetSafeHandle()) {
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    const CalibrationFrame frame = paintFrame(state_, width, height, now());
    fill(dc, 0, 0, width, height, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int32_t x = frame.x, y = frame.y, r = frame.radius, t = frame.half;
    if (frame.ring > 0) {
      HPEN pen = CreatePen(PS_SOLID, 3 * t, kRingColour);
      HGDIOBJ oldPen = SelectObject(dc, pen);
      // Ellipse fills its inside with the selected brush; the hollow one leaves the inside as it
      // is.
      HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
      if (frame.ring >= 100) {
        Ellipse(dc, x - r, y - r, x + r, y + r);
      } else {
        // GDI draws arcs counterclockwise by default, so the arc runs from the progress point back
        // to 12 o'clock. At 50 it starts at the bottom and passes the right side, which looks like
        // clockwise progress.
        Arc(dc, x - r, y - r, x + r, y + r, frame.arcStartX, frame.arcStartY, x, y - r);
      }
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      DeleteObject(pen);
    }
    HBRUSH line = CreateSolidBrush(kLineColour);
    fill(dc, frame.lineLeft, 0, frame.lineLeft + 1, height, line);
    fill(dc, frame.lineRight, 0, frame.lineRight + 1, height, line);
    fill(dc, 0, frame.lineTop, width, frame.lineTop + 1, line);
    fill(dc, 0, frame.lineBottom, width, frame.lineBottom + 1, line);
    DeleteObject(line);
    if (frame.crossShown) {
      HBRUSH cross = CreateSolidBrush(kCrossColour);
      // With x 959, y 539, half 1 and radius 36 this bar covers columns 958 to 959 and rows 503 to
      // 574.
      fill(dc, x - t, y - r, x + t, y + r, cross);
      fill(dc, x - r, y - t, x + r, y + t, cross);
      DeleteObject(cross);
    }
    // GDI may batch its drawing; flushing completes the bitmap's pixels before the callback can
    // read them.
    GdiFlush();
    if (onPainted) onPainted(dc, width, height, frame);
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while selected into a DC, so the old one goes back before the DC
    // and the bitmap go.
    SelectObject(dc, oldBitmap);
  }
  if (dc) DeleteDC(dc);
  // Reached even when no off-screen picture could be made, so BeginPaint is always matched.
  EndPaint(m_hWnd, &ps);
}

}  // namespace setting
}  // namespace main
