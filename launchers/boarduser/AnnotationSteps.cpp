// The annotation over the desktop: opened by its hot key, a pen picked on its band, a
// stroke, and the band's close button.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::pressKeys;

namespace {

// The band's buttons: close at the left end; the pens in the middle.
POINT closeButton(const Run& run) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int gap = width - 14 * run.band - run.pens * run.band;
  return {(gap > 0 ? gap : 0) / 3 + run.band / 2, height - run.band / 2};
}

POINT penButton(const Run& run, int slot) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  return {(width - run.pens * run.band - 8 * run.band) / 2 + run.band / 2 + slot * run.band, height - run.band / 2};
}

// Whether the band's two close buttons show, red, where the band of kBandPens pens puts
// them. Until the view first paints, the screen is the view's white background, which
// differs from the desktop as the band does; only the buttons tell that the band has slid
// in with its tools laid out, where a click reaches them.
bool closeButtonsShown(const Run& run, const platform_windows::ReadPixels& screen) {
  const POINT left = closeButton(run);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  for (const int centre : {static_cast<int>(left.x), width - static_cast<int>(left.x)}) {
    int red = 0;
    for (int x = centre - run.band / 2 + 2; x < centre + run.band / 2 - 2; ++x) {
      const uint32_t pixel = screenPixel(screen, x, left.y);
      red += (pixel >> 16 & 0xFF) >= 0xC0 && (pixel >> 8 & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
    }
    if (red < run.band / 4) return false;
  }
  return true;
}

}  // namespace

// Ctrl+Shift+Alt+F7 opens the annotation group over the desktop, its band along the
// bottom.
bool openAnnotation(Run& run) {
  return openAnnotationBy(run, [] { pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F7}); });
}

bool openAnnotationBy(Run& run, void (*pressChord)()) {
  if (!platform_windows::readScreenPixels(run.desktop)) return false;
  pressChord();
  if (!quillora::testsupport::awaitTrue([&] { return (run.group = shownGroup()) != nullptr; })) return false;
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  run.band = bandHeight(height, width);
  run.pens = kBandPens;
  // Slid in whole: the band's top row covers the desktop, and its buttons are in place.
  // The band may stay under its group on the screen (said, and the step goes on as a user
  // would, whose next click into the group raises it).
  platform_windows::ReadPixels screen;
  const bool shown = quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) &&
           screenPixel(screen, 2, height - run.band + 1) != screenPixel(run.desktop, 2, height - run.band + 1);
  });
  if (shown && !quillora::testsupport::awaitTrue(
                   [&] { return platform_windows::readScreenPixels(screen) && closeButtonsShown(run, screen); },
                   std::chrono::seconds(10))) {
    fwprintf(stdout, L"  the band's close buttons are not on the screen\n");
  }
  Sleep(300);
  return shown;
}

bool pickPen(Run& run) {
  const POINT pen = penButton(run, kPenSlot);
  clickAt(pen.x, pen.y);
  Sleep(500);  // the pen's button rises
  return IsWindow(run.group) != FALSE;
}

// A stroke across the middle of the screen, then its ink on the screen.
bool drawStroke(Run& run) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int y = height / 2, left = width / 4, right = width * 3 / 4;
  dragAcross(left, right, y);
  platform_windows::ReadPixels screen;
  return quillora::testsupport::awaitTrue([&] {
    if (!platform_windows::readScreenPixels(screen)) return false;
    int inked = 0;
    for (int x = left + 20; x < right - 20; x += 10) {
      for (int dy = -4; dy <= 40; ++dy) {
        if (screenPixel(screen, x, y + dy) != screenPixel(run.desktop, x, y + dy)) {
          ++inked;
          break;
        }
      }
    }
    return inked > (right - left - 40) / 10 * 3 / 4;
  });
}

// A click on the close button once it shows. After a stroke the band may stay under its
// group on the screen, though the window order has it above, until a click into the group
// raises it: then the first click only brings the band back, and a second one is given.
bool closeAnnotation(Run& run) {
  platform_windows::ReadPixels screen;
  if (!quillora::testsupport::awaitTrue(
          [&] { return platform_windows::readScreenPixels(screen) && closeButtonsShown(run, screen); },
          std::chrono::seconds(5))) {
    fwprintf(stdout, L"  the band's close button is not on the screen\n");
  }
  const POINT close = closeButton(run);
  clickAt(close.x, close.y);
  bool closed = quillora::testsupport::awaitTrue([&] { return !IsWindow(run.group); }, std::chrono::seconds(15));
  if (!closed) {
    const HWND hit = WindowFromPoint(close);
    wchar_t name[64] = L"", title[64] = L"";
    GetClassNameW(GetAncestor(hit, GA_ROOT), name, 64);
    GetWindowTextW(GetAncestor(hit, GA_ROOT), title, 64);
    fwprintf(stdout, L"  the close click at (%ld, %ld) left the annotation open; under it: %ls '%ls'%ls\n", close.x,
             close.y, name, title, GetAncestor(hit, GA_ROOT) == run.group ? L" (the group)" : L"");
    clickAt(close.x, close.y);
    closed = quillora::testsupport::awaitTrue([&] { return !IsWindow(run.group); });
  }
  run.group = nullptr;
  Sleep(300);
  return closed;
}

}  // namespace boarduser
