#include "main/dialogs/remote/TransferProgressWnd.h"

#include <algorithm>

#include "main/dialogs/notedatabase/OverlayProgress.h"
#include "main/dialogs/notedatabase/ProgressWnd.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {

namespace {

constexpr std::chrono::milliseconds kPaintPeriod{20};

CString templateOf(TransferProgressWnd::Mode mode) {
  switch (mode) {
    case TransferProgressWnd::Mode::kBackup:
      return platform_windows::GetText(L"BackupRestore", L"BR_BKUPPER");
    case TransferProgressWnd::Mode::kRestore:
      return platform_windows::GetText(L"BackupRestore", L"BR_RSTRPER");
    case TransferProgressWnd::Mode::kDownload:
    default:
      return platform_windows::GetText(L"Remote", L"DOWNLOADING");
  }
}

}  // namespace

TransferProgressWnd::~TransferProgressWnd() {
  if (m_hWnd) DestroyWindow();
  loop_.stop();
}

BOOL TransferProgressWnd::create(Mode mode, CWnd* parent, const RECT& area) {
  mode_ = mode;
  template_ = templateOf(mode);
  base = 0;
  transfer = 0;
  ended_ = false;
  if (!clock) clock = [] { return static_cast<uint32_t>(GetTickCount()); };
  const CString windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, LoadCursor(nullptr, IDC_ARROW), nullptr);
  return CreateEx(0, windowClass, L"", WS_CHILD | WS_VISIBLE, area, parent, 0);
}

void TransferProgressWnd::setTransfer(int32_t percent) {
  transfer = percent;
  if (clock) watch_.seen(percent, clock());
}

int32_t TransferProgressWnd::shownPercent() const {
  return mode_ == Mode::kDownload ? transfer.load() : syncPercent(base.load(), transfer.load());
}

void TransferProgressWnd::paintInto(HDC target) {
  RECT client{};
  GetClientRect(&client);
  const int height = client.bottom - client.top;
  paintOverlay(target, client.right - client.left, height, clock() - startTick_,
               overlayText(template_, shownPercent()), std::max(1.0f, static_cast<float>(height) / 10.0f));
}

void TransferProgressWnd::paintAndWatch() {
  if (HDC dc = ::GetDC(m_hWnd)) {
    paintInto(dc);
    ::ReleaseDC(m_hWnd, dc);
  }
  if (ended_.load()) return;
  WPARAM reason = 0;
  if (mode_ == Mode::kDownload && downloadDone(transfer.load())) {
    reason = kDownloaded;
  } else if (watch_.stalled(transfer.load(), clock())) {
    reason = kStalled;
  }
  if (reason == 0) return;
  ended_ = true;
  watch_.disarm();
  ::PostMessageW(::GetParent(m_hWnd), kEndMessage, reason, 0);
}

LRESULT TransferProgressWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      startTick_ = clock();
      if (mode_ == Mode::kDownload) watch_.arm(transfer.load(), startTick_);
      loop_.start([this] { paintAndWatch(); }, kPaintPeriod);
      return result;
    }
    case WM_DESTROY:
      // The thread paints into this window: it ends before the window does.
      loop_.stop();
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      ::BeginPaint(m_hWnd, &paint);
      ::EndPaint(m_hWnd, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      paintInto(reinterpret_cast<HDC>(wParam));
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

}  // namespace dialogs
}  // namespace main
