// The child that covers a remote transfer window while the transfer runs: its own thread
// paints the overlay of the note database window every 20 ms with the transfer's percent
// (the UI thread may be busy packing or unpacking meanwhile) and, after each painting,
// watches the transfer. A download that arrived, or a transfer that stopped moving, is
// posted to the parent as kEndMessage; the parent ends the window on its UI thread.
// The thread is joined in WM_DESTROY, before the window object can go.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>

#include "classlib/CString.h"
#include "main/dialogs/notedatabase/ThreadPaintedWnd.h"
#include "main/dialogs/remote/TransferRules.h"

namespace main {
namespace dialogs {

class TransferProgressWnd : public ThreadPaintedWnd {
 public:
  enum class Mode : int32_t { kRestore = 0, kBackup = 1, kDownload = 2 };
  // Posted to the parent once: wParam a reason.
  static constexpr UINT kEndMessage = WM_APP + 0x241;
  enum EndReason : WPARAM { kStalled = 1, kDownloaded = 2 };

  TransferProgressWnd() = default;
  ~TransferProgressWnd() override;

  // A visible child of parent over area (client coordinates); both values 0. A download
  // is watched from now on; a backup and a restore are armed by their window.
  BOOL create(Mode mode, CWnd* parent, const RECT& area);

  // The packing or unpacking (0..100), written through its address by the owner.
  std::atomic<int32_t> base{0};
  // The transfer to or from the phone (0..100); a download's whole progress.
  std::atomic<int32_t> transfer{0};

  // Sets the transfer, a change counted from now.
  void setTransfer(int32_t percent);
  StallWatch& watch() { return watch_; }
  Mode mode() const { return mode_; }
  // The percent shown now.
  int32_t shownPercent() const;
  CString textTemplate() const { return template_; }
  // Whether the end was posted to the parent.
  bool ended() const { return ended_.load(); }

  // Paints the overlay as it looks now into dc, of the client's size.
  void paintInto(HDC dc) override;

 protected:
  // A download is watched from the window's start.
  void started(uint32_t tick) override;
  // Each frame also watches for the end: a finished download or a stall.
  void frame() override;

 private:

  Mode mode_ = Mode::kBackup;
  CString template_;
  StallWatch watch_;
  std::atomic<bool> ended_{false};
};

}  // namespace dialogs
}  // namespace main
