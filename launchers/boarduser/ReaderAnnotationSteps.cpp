// Annotation in the reader started from the board: "Annotation" brings the pen bar over
// the page view, a drag leaves ink on the page, and leaving annotation mode takes the bar
// away while the ink stays on the page.
#include <windows.h>

#include <cstdio>

#include "launchers/boarduser/ScriptedUser.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"

namespace boarduser {

namespace {

constexpr WPARAM kAnnotationCommand = 32876;
constexpr uint32_t kPaper = 0xFFFFFFu;
constexpr uint32_t kGround = 0xAAAAAAu;

struct BarSearch {
  HWND frame;
  HWND bar;
};

// The bar: a shown layered window of the reader's process owned by a window of its frame.
BOOL CALLBACK findBar(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<BarSearch*>(param);
  const HWND owner = GetWindow(window, GW_OWNER);
  if (!owner || !IsWindowVisible(window)) return TRUE;
  if ((GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) == 0) return TRUE;
  if (GetAncestor(owner, GA_ROOT) != search->frame) return TRUE;
  search->bar = window;
  return FALSE;
}

HWND annotationBar(HWND frame) {
  BarSearch search{frame, nullptr};
  EnumWindows(findBar, reinterpret_cast<LPARAM>(&search));
  return search.bar;
}

// The stroke's row across the middle of the frame's client area.
struct StrokePath {
  int left, right, y;
};
StrokePath strokePath(HWND frame) {
  RECT client{};
  GetClientRect(frame, &client);
  POINT middle{client.right / 2, client.bottom / 2};
  ClientToScreen(frame, &middle);
  return StrokePath{middle.x - 60, middle.x + 60, middle.y};
}

// Ink in the stroke's band (the drag zigzags up to 36 pixels below its row): a pixel
// that is neither paper nor ground.
bool inkOnPath(const StrokePath& path) {
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  for (int x = path.left + 10; x < path.right - 10; ++x) {
    for (int dy = -2; dy <= 40; ++dy) {
      const uint32_t pixel = screenPixel(screen, x, path.y + dy);
      if (pixel != kPaper && pixel != kGround) return true;
    }
  }
  return false;
}

}  // namespace

bool openReaderAnnotation(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  PostMessageW(frame, WM_COMMAND, kAnnotationCommand, 0);
  if (!quillora::testsupport::awaitTrue([frame] { return annotationBar(frame) != nullptr; })) {
    return failed(L"no annotation bar over the reader's page view");
  }
  Sleep(600);  // the band slides in
  return screenSettled();
}

bool strokeInReader(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  const StrokePath path = strokePath(frame);
  if (inkOnPath(path)) return failed(L"ink on the page before the stroke");
  dragAcross(path.left, path.right, path.y);
  if (!quillora::testsupport::awaitTrue([&] { return inkOnPath(path); })) {
    return failed(L"no ink on the reader's page after the stroke");
  }
  return screenSettled();
}

bool closeReaderAnnotation(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  PostMessageW(frame, WM_COMMAND, kAnnotationCommand, 0);
  if (!quillora::testsupport::awaitTrue([frame] { return annotationBar(frame) == nullptr; })) {
    return failed(L"the annotation bar stayed");
  }
  const StrokePath path = strokePath(frame);
  if (!quillora::testsupport::awaitTrue([&] { return inkOnPath(path); })) {
    return failed(L"the ink went with the annotation mode");
  }
  fwprintf(stdout, L"  the stroke stays on the reader's page\n");
  return screenSettled();
}

}  // namespace boarduser
