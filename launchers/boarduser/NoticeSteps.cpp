// The advice window's popups as the user meets them: the start splash that gives way to
// the annotation opened during it and stays away once it closes, a notice read on the page
// view, and the Make New Note question over the page, answered No.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "launchers/boarduser/Steps.h"
#include "launchers/host/StateMemory.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;

namespace {

constexpr wchar_t kAdviceBoxClass[] = L"Quillora 3.0 : AdviceBox";

struct FoundBoxes {
  RECT splash = {};  // the start splash: at the bottom right of the work area
  RECT notice = {};  // a notice: in the stack below the top right corner
  RECT veil = {};    // a confirm box: over the whole target area
};

BOOL CALLBACK findAdviceBoxes(HWND window, LPARAM found) {
  wchar_t name[40] = L"";
  GetClassNameW(window, name, 40);
  RECT rect;
  if (wcscmp(name, kAdviceBoxClass) != 0 || !IsWindowVisible(window) || !GetWindowRect(window, &rect) ||
      rect.right - rect.left <= 1) {
    return TRUE;
  }
  auto& boxes = *reinterpret_cast<FoundBoxes*>(found);
  RECT work = {};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  if (rect.right - rect.left == width && rect.bottom - rect.top == height) {
    boxes.veil = rect;
  } else if (rect.bottom == work.bottom && rect.right == work.right) {
    boxes.splash = rect;
  } else if (rect.top < height / 2) {
    boxes.notice = rect;
  }
  return TRUE;
}

BOOL CALLBACK collectNotices(HWND window, LPARAM found) {
  wchar_t name[40] = L"";
  GetClassNameW(window, name, 40);
  RECT rect;
  if (wcscmp(name, kAdviceBoxClass) == 0 && IsWindowVisible(window) && GetWindowRect(window, &rect) &&
      rect.right - rect.left > 1 && rect.right - rect.left < GetSystemMetrics(SM_CXSCREEN) &&
      rect.top < GetSystemMetrics(SM_CYSCREEN) / 2) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

// The notices on the screen: the advice popups in the stack below the top right corner.
std::vector<HWND> noticeWindows() {
  std::vector<HWND> notices;
  EnumWindows(collectNotices, reinterpret_cast<LPARAM>(&notices));
  return notices;
}

FoundBoxes adviceBoxes() {
  FoundBoxes boxes;
  EnumWindows(findAdviceBoxes, reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

// Says why a step failed; false.
bool said(const wchar_t* why) {
  fwprintf(stdout, L"  %ls\n", why);
  return false;
}

bool shown(const RECT& rect) { return rect.right > rect.left && rect.bottom > rect.top; }
bool splashShown() { return shown(adviceBoxes().splash); }

uint32_t sysColour(int index) {
  const COLORREF colour = GetSysColor(index);
  return (static_cast<uint32_t>(GetRValue(colour)) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// The parts of the advice popups' layout on the primary screen at 96 DPI, as the advice
// window sizes them.
struct AdviceParts {
  int margin, spacing, font;
};
AdviceParts adviceParts() {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int shorter = width < height ? width : height;
  const float scale = shorter <= 720 ? 1.40625f : 1012.5f / static_cast<float>(shorter);
  const auto part = [&](int perMille) { return static_cast<int>(static_cast<double>(scale) * height * perMille / 1000.0); };
  return {part(10), part(8), part(15)};
}

// The page view's bar menu: the logo at the bar's left end opens it; a row of its note
// group, 0 New Note, 1 Delete This Page, counted from the menu's top.
bool pickNoteRow(int row) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const int bar = bandHeight(height, width);
  const int rowHeight = bar / 2, gap = bar / 4;
  const int rowY = height - bar - (12 * rowHeight + 8 * gap) + row * rowHeight + rowHeight / 2;
  platform_windows::ReadPixels before;
  if (!platform_windows::readScreenPixels(before)) return false;
  clickAt(bar / 2, height - bar / 2);
  platform_windows::ReadPixels screen;
  const bool open = quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && screenPixel(screen, 6, rowY) != screenPixel(before, 6, rowY);
  });
  if (!open) return false;
  Sleep(400);  // faded in
  return clickAt(20, rowY);
}

// Whether the screen shows the notice readable: its box's own colour in its corner, and
// text: pixels of the text colour right of the icon.
bool noticeReadable(const RECT& box) {
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  if (screenPixel(screen, box.right - 3, box.bottom - 3) != sysColour(COLOR_INFOBK)) return false;
  int text = 0;
  for (int y = box.top + 2; y < box.bottom - 2; ++y) {
    for (int x = box.left + (box.bottom - box.top) / 2 + 10; x < box.right - 2; ++x) {
      text += screenPixel(screen, x, y) == 0 ? 1 : 0;
    }
  }
  return text > 40;
}

}  // namespace

// Ctrl+Shift+Alt+F7 while the start splash lasts: the annotation opens and the splash is
// gone, not over it.
bool openAnnotationOverSplash(Run& run) {
  if (!quillora::testsupport::awaitTrue([&] { return (run.board = host::runningBoardWindow()) != nullptr; })) {
    return false;
  }
  if (!splashShown()) {
    fwprintf(stdout, L"openAnnotationOverSplash: the splash has already gone\n");
    return false;
  }
  if (!openAnnotation(run)) return false;
  return !splashShown();
}

// The annotation closed while the splash would still last: the splash does not come back.
bool closeAnnotationAfterSplash(Run& run) {
  if (!closeAnnotation(run)) return said(L"the annotation did not close from its band's close button");
  // Past the end of the splash's five seconds.
  if (quillora::testsupport::awaitTrue(splashShown, std::chrono::seconds(5))) {
    const RECT splash = adviceBoxes().splash;
    fwprintf(stdout, L"  the splash came back at (%ld, %ld)-(%ld, %ld)\n", splash.left, splash.top, splash.right,
             splash.bottom);
    return false;
  }
  return true;
}

// On a blank page added after the stroke's page, Delete This Page from the bar's menu:
// the page goes, the view turns back to the stroke's page, and the notice that says so is
// shown readable below the top right corner.
bool deletePage(Run& run) {
  if (!addPage(run)) return said(L"deletePage: no blank page added");
  // Notices of earlier steps may still be fading out beside it: the new one is read.
  const std::vector<HWND> before = noticeWindows();
  if (!pickNoteRow(1)) return said(L"deletePage: the bar's menu did not open");
  RECT notice = {};
  if (!quillora::testsupport::awaitTrue([&] {
        for (HWND window : noticeWindows()) {
          if (std::find(before.begin(), before.end(), window) == before.end() && GetWindowRect(window, &notice)) {
            return true;
          }
        }
        return false;
      })) {
    return said(L"deletePage: no notice");
  }
  // Faded in and still: the notice's box and its text on the screen.
  if (!quillora::testsupport::awaitTrue([&] { return noticeReadable(notice); }, std::chrono::seconds(10))) {
    return said(L"deletePage: the notice is not readable");
  }
  // The view slides back to the stroke's page.
  return quillora::testsupport::awaitTrue(pageStrokeShown) || said(L"deletePage: not back on the stroke's page");
}

// Make New Note from the bar's menu: the question over the page, the page under it dimmed
// (the grey desk at half its light, not black).
bool askNewNote(Run&) {
  if (!pickNoteRow(0)) return false;
  if (!quillora::testsupport::awaitTrue([] { return shown(adviceBoxes().veil); })) return false;
  platform_windows::ReadPixels screen;
  const uint32_t dimmedDesk = 0x606060u;  // the grey desk 0xC0C0C0 at half its light
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  const bool asked = quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && screenPixel(screen, 2, 2) == dimmedDesk &&
           screenPixel(screen, width / 2, height / 2) != screenPixel(screen, 2, 2);
  });
  return asked && screenSettled();
}

bool clickQuestionNo(bool overIdleDesk) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  int bottom = height / 2;
  int right = width / 2;
  if (overIdleDesk) {
    // Nothing but the veil over the plain desk lies below and beside the dialog: its edges
    // are the first pixels of another colour met coming from the screen's edges, once it
    // has faded in whole (its white face inside the corner).
    const bool found = quillora::testsupport::awaitTrue([&] {
      if (!platform_windows::readScreenPixels(screen)) return false;
      const uint32_t veil = screenPixel(screen, width / 2, height - 1);
      bottom = height - 1;
      while (bottom > height / 2 && screenPixel(screen, width / 2, bottom - 1) == veil) --bottom;
      right = width - 1;
      while (right > width / 2 && screenPixel(screen, right - 1, bottom - 3) == veil) --right;
      return bottom > height / 2 && right > width / 2 && screenPixel(screen, right - 4, bottom - 4) == 0xFFFFFFu;
    });
    if (!found || !screenSettled()) return false;
  } else {
    // The dialog sits in the middle over the veil: its bottom and right edges are where the
    // veil (the page or the desk at half their light) begins below and beside the middle.
    const auto dimmed = [&](int x, int y) {
      const uint32_t pixel = screenPixel(screen, x, y);
      return pixel == 0x7F7F7Fu || pixel == 0x606060u;
    };
    const auto isVeil = [&](int x, int y) { return dimmed(x, y) && dimmed(x, y + 1) && dimmed(x + 1, y); };
    while (bottom < height && !isVeil(width / 2, bottom)) ++bottom;
    while (right < width && !isVeil(right, bottom - 3)) ++right;
    if (bottom >= height || right >= width) return false;
  }
  // The No button at the right of the button row, as the confirm box lays it out.
  const AdviceParts parts = adviceParts();
  const int noX = right - 1 - 2 * parts.margin - 3 * parts.font;
  const int noY = bottom - 1 - parts.spacing - (2 * parts.spacing + parts.font) / 2;
  clickAt(noX, noY);
  return quillora::testsupport::awaitTrue([] { return !shown(adviceBoxes().veil); });
}

// No: the question goes, the page view goes on with the same note (the stroke's page).
bool answerNewNoteNo(Run& run) {
  if (!clickQuestionNo(false)) return false;
  platform_windows::ReadPixels screen;
  const bool undimmed = quillora::testsupport::awaitTrue(
      [&] { return platform_windows::readScreenPixels(screen) && screenPixel(screen, 2, 2) == 0xC0C0C0u; });
  return undimmed && pageStrokeShown() && IsWindow(run.group) && screenSettled();
}

}  // namespace boarduser
