/*
 * Paints a transfer's percent in a child window and reports its end to the parent. create() resets
 * the state, started() arms the watch for a download, and each frame() paints through the base
 * class before checking for an end. Atomics and the watch's own lock carry the values between
 * threads.
 */
#include "main/dialogs/remote/TransferProgressWnd.h"

#include <algorithm>

#include "main/dialogs/notedatabase/OverlayProgress.h"
#include "main/dialogs/notedatabase/ProgressWnd.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace dialogs {

namespace {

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

// Frames use template_ and watch_, so painting has to end before these members are destroyed.
TransferProgressWnd::~TransferProgressWnd() { endPainting(); }

BOOL TransferProgressWnd::create(Mode mode, CWnd* parent, const RECT& area) {
  mode_ = mode;
  template_ = templateOf(mode);
  base = 0;
  transfer = 0;
  ended_ = false;
  return createChild(parent, area);
}

void TransferProgressWnd::setTransfer(int32_t percent) {
  transfer = percent;
  // Without a clock the percent is still stored, and the next stalled() call notices the change
  // itself.
  if (clock) watch_.seen(percent, clock());
}

int32_t TransferProgressWnd::shownPercent() const {
  return mode_ == Mode::kDownload ? transfer.load() : syncPercent(base.load(), transfer.load());
}

void TransferProgressWnd::paintInto(HDC target) {
  RECT client{};
  GetClientRect(&client);
  const int height = client.bottom - client.top;
  paintOverlay(target, client.right - client.left, height, clock() - startTick(),
               overlayText(template_, shownPercent()), std::max(1.0f, static_cast<float>(height) / 10.0f));
}

void TransferProgressWnd::started(uint32_t tick) {
  if (mode_ == Mode::kDownload) watch_.arm(transfer.load(), tick);
}

void TransferProgressWnd::frame() {
  ThreadPaintedWnd::frame();
  if (ended_.load()) return;
  WPARAM reason = 0;
  // Tested before the stall, so a download at 100 counts as arrived however long it has stood
  // still.
  if (mode_ == Mode::kDownload && downloadDone(transfer.load())) {
    reason = kDownloaded;
  } else if (watch_.stalled(transfer.load(), clock())) {
    reason = kStalled;
  }
  if (reason == 0) return;
  // Set before the post, so the parent finds ended() true when it handles the message; later
  // frames return early.
  ended_ = true;
  watch_.disarm();
  ::PostMessageW(::GetParent(m_hWnd), kEndMessage, reason, 0);
}

}  // namespace dialogs
}  // namespace main
