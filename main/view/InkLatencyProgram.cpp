// Ink latency of the annotation view, or with --page of the full-screen page view on a
// note store of files in a scratch folder, run by hand under Wine (not a test): the group
// over the whole screen gets 1,000 mouse moves at 240 Hz while the left button is down,
// and each move is timed from its arrival in the view's window procedure to the first
// paint after which the view's pixels at that point show ink. Prints p50, p99 and max,
// the moves never shown as ink, and how the time splits: arrival to the drawing that
// showed it starting on the UI thread (the stroke's provisional tail, drawn as the move
// arrives, or an update from the worker after its rendering and the handler message) and
// that drawing's compositing and BitBlt.
//
//   QuilloraInkLatency.exe [--page] [moves]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/MemoryProfileStore.h"
#include "main/userinfo/ProfileUserInfo.h"
#include "main/view/CMainViewGroup.h"
#include "main/view/ViewTestSupport.h"
#include "os/FileSystemTestSupport.h"
#include "platform/dataspace/StorageFile.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/stroke/Pens.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/CDispatcherWnd.h"

namespace {

using main::view::CInstantEdit;
using main::view::CMainViewGroup;
using main::view::DrawingViewRoad;

double ticksPerMs() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(f.QuadPart) / 1000.0;
}

int64_t now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

struct Move {
  int x, y;
  int64_t arrived = 0;
  int64_t updateStarted = 0;  // the drawing (a tail or an update) that showed the ink
  int64_t presented = 0;
};

// The view with its moves stamped as they arrive, and the paint probe. Ink: the view's
// DIB differs from the picture it showed before the stroke.
template <typename View>
class ProbeView : public View, public DrawingViewRoad::PaintProbe {
 public:
  template <typename... Args>
  explicit ProbeView(Args... args) : View(args...) {}

  std::vector<Move> moves;
  std::vector<uint32_t> before;  // the DIB before the stroke, row after row
  int beforeWidth = 0;

  void keepPicture() {
    const platform_windows::CVkBitmap& dib = this->road().dib();
    beforeWidth = dib.width();
    before.assign(static_cast<size_t>(dib.width()) * dib.height(), 0);
    for (int y = 0; y < dib.height(); ++y) std::memcpy(&before[static_cast<size_t>(y) * beforeWidth], dib.row(y), beforeWidth * 4);
  }
  size_t firstPending = 0;
  int64_t lastUpdate = 0;

  void updateStarted() override { lastUpdate = now(); }
  void painted(const RECT& rect) override {
    const int64_t t = now();
    const platform_windows::CVkBitmap& dib = this->road().dib();
    for (size_t i = firstPending; i < moves.size(); ++i) {
      Move& m = moves[i];
      if (!m.arrived || m.presented) continue;
      if (m.x < rect.left || m.x >= rect.right || m.y < rect.top || m.y >= rect.bottom) continue;
      if (!inked(dib, m.x, m.y)) continue;
      m.presented = t;
      m.updateStarted = lastUpdate;
    }
    while (firstPending < moves.size() && moves[firstPending].presented) ++firstPending;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MOUSEMOVE) {
      const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
      for (Move& m : moves) {
        if (!m.arrived && m.x == x && m.y == y) {
          m.arrived = now();
          break;
        }
      }
    }
    return View::WindowProc(message, wParam, lParam);
  }

 private:
  // Ink within one pixel of (x, y).
  bool inked(const platform_windows::CVkBitmap& dib, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int px = x + dx, py = y + dy;
        const uint8_t* row = dib.row(py);
        if (!row || px < 0 || px >= dib.width() || px >= beforeWidth ||
            static_cast<size_t>(py + 1) * beforeWidth > before.size()) {
          continue;
        }
        uint32_t pixel;
        std::memcpy(&pixel, row + px * 4, 4);
        if ((pixel & 0xFFFFFFu) != (before[static_cast<size_t>(py) * beforeWidth + px] & 0xFFFFFFu)) return true;
      }
    }
    return false;
  }
};

class ProbeGroup : public CMainViewGroup {
 public:
  using CMainViewGroup::CMainViewGroup;
  ProbeView<CInstantEdit>* annotation = nullptr;
  ProbeView<main::view::CPageEdit>* page = nullptr;

 protected:
  CInstantEdit* newInstantEdit() override {
    annotation = new ProbeView<CInstantEdit>();
    return annotation;
  }
  main::view::CPageEdit* newPageEdit(float barScale) override {
    page = new ProbeView<main::view::CPageEdit>(barScale);
    return page;
  }
};

void pumpUntil(int64_t deadline) {
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const int64_t left = deadline - now();
    if (left <= 0) return;
    const DWORD ms = static_cast<DWORD>(left / ticksPerMs());
    if (ms > 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
  }
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[index];
}

}  // namespace

namespace {

// Moves across the view's screen, timed from arrival to ink; the figures printed.
template <typename View>
int measure(View* view, int count, int width, int height, int inset) {
  const double perMs = ticksPerMs();
  pumpUntil(now() + static_cast<int64_t>(1500 * perMs));  // the page, the bar's slide
  if (!view->road().dib().bits()) {
    std::fprintf(stderr, "the view never showed its page\n");
    return 1;
  }

  // Sweeps of 4 pixels a move, rows 12 pixels apart, above the bar.
  const int left = inset, right = width - inset, top = 40, usable = right - left;
  for (int i = 0; i < count; ++i) {
    const int along = i * 4;
    Move m;
    m.x = left + along % usable;
    m.y = top + (along / usable) * 12;
    view->moves.push_back(m);
  }
  HWND hwnd = view->GetSafeHwnd();
  view->keepPicture();
  view->road().setPaintProbe(view);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(left, top));
  const int64_t start = now();
  const double periodTicks = perMs * 1000.0 / 240.0;
  for (int i = 0; i < count; ++i) {
    const Move& m = view->moves[static_cast<size_t>(i)];
    PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(m.x, m.y));
    pumpUntil(start + static_cast<int64_t>((i + 1) * periodTicks));
  }
  pumpUntil(now() + static_cast<int64_t>(100 * perMs));
  view->road().setPaintProbe(nullptr);
  const Move last = view->moves.back();
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(last.x, last.y));

  std::vector<double> total, render, paint, afterNext, afterSecond;
  int missed = 0;
  for (size_t i = 0; i + 2 < view->moves.size(); ++i) {
    const Move& m = view->moves[i];
    if (!m.presented) continue;
    afterNext.push_back(static_cast<double>(m.presented - view->moves[i + 1].arrived) / perMs);
    afterSecond.push_back(static_cast<double>(m.presented - view->moves[i + 2].arrived) / perMs);
  }
  for (const Move& m : view->moves) {
    if (!m.arrived || !m.presented) {
      ++missed;
      continue;
    }
    total.push_back(static_cast<double>(m.presented - m.arrived) / perMs);
    if (m.updateStarted >= m.arrived) {
      render.push_back(static_cast<double>(m.updateStarted - m.arrived) / perMs);
      paint.push_back(static_cast<double>(m.presented - m.updateStarted) / perMs);
    }
  }
  std::printf("screen %d x %d, %d moves at 240 Hz, %d never shown as ink\n", width, height, count, missed);
  if (total.empty()) return 1;
  std::printf("arrival to ink on screen: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", percentile(total, 0.5),
              percentile(total, 0.99), *std::max_element(total.begin(), total.end()));
  if (!render.empty()) {
    std::printf("  arrival to the drawing on the UI thread: p50 %.2f ms, p99 %.2f ms\n", percentile(render, 0.5),
                percentile(render, 0.99));
    std::printf("  compositing and BitBlt of that drawing: p50 %.2f ms, p99 %.2f ms\n", percentile(paint, 0.5),
                percentile(paint, 0.99));
  }
  // The pens smooth through the points that follow: a point is inked once later ones came.
  std::printf("  ink after the next move's arrival: p50 %.2f ms; after the second next: p50 %.2f ms\n",
              percentile(afterNext, 0.5), percentile(afterSecond, 0.5));
  return 0;
}

}  // namespace

// WinMain: the board's namespace is called main.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  bool page = false;
  int count = 1000;
  for (int i = 1; i < __argc; ++i) {
    if (std::strcmp(__argv[i], "--page") == 0) {
      page = true;
    } else {
      count = std::max(1, std::atoi(__argv[i]));
    }
  }
  quillora::stroke::installPens();
  platform_windows::GdiplusSession gdiplus;
  platform_windows::CDispatcherWnd dispatcher;
  if (!dispatcher.Create()) {
    std::fprintf(stderr, "no dispatcher window\n");
    return 1;
  }
  MemoryProfileStore store;
  CProfile profile(&store);
  main::ProfileUserInfo user(profile);
  // The page view's note store: files in a scratch folder, as the board's.
  quillora::os::testsupport::TempFolder temp;
  main::view::testsupport::FakeMainWnd mainWnd;
  quillora::document::ZlibPngCodec codec;
  quillora::document::ScopedPngCodec useCodec{&codec};
  if (page) {
    mainWnd.fileStore =
        new quillora::dataspace::StorageFile(&user, CString(temp / "Quillora3"), 297.0f, 210.0f, 6.4646463f, 0, 0, 0, 0);
  }

  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  auto* group = new ProbeGroup(&user);
  if (!group->create(page ? CMainViewGroup::kFullScreenNote : CMainViewGroup::kAnnotation, 0, 0, width, height, 96,
                     96)) {
    std::fprintf(stderr, "no view group\n");
    delete group;
    return 1;
  }
  // The page view's moves stay clear of its side buttons.
  const int result = page ? measure(group->page, count, width, height, height / 10)
                          : measure(group->annotation, count, width, height, 40);
  group->DestroyWindow();
  return result;
}
