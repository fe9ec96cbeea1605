// A picture cropped from the annotation onto a new note page, a stroke drawn under it,
// the picture selected and deleted, then the deletion undone from the document bar: the
// picture and the stroke are back, and undo and redo stay usable. The page view is left
// on the first page, as the steps after these expect; after the restart the picture's
// page is read back from the note store as it was.
#include "launchers/boarduser/PictureUndoSteps.h"

#include <windows.h>

#include <chrono>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::mouseAt;

namespace {

int screenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int screenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// The rectangle cropped: black desktop above the page stroke's path, where the page view
// then shows the picture.
RECT cropRectangle() {
  return {screenWidth() / 3, screenHeight() / 8, screenWidth() / 2, screenHeight() / 4};
}
POINT pictureMiddle() {
  const RECT r = cropRectangle();
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}
// The stroke on the picture's page: below the first page's stroke, so that the two pages
// tell apart.
int strokeY() { return screenHeight() * 3 / 4; }

// The annotation band and the page view's document bar as they lay out with the default
// tool list: the crop tool's destination cell and list, the select tool and its menu.
struct Bar {
  int width, height, b, pens;
  int penLeft() const { return (width - pens * b - 8 * b) / 2; }
  int y() const { return height - b / 2; }
  int panelLeft() const { return penLeft() + (pens + 1) * b; }
  float unit() const { return 6.0f * static_cast<float>(b) / 7.0f; }
  // The crop tool's destination cell, and a row of the list it opens above the band
  // (0 "Paste to Current Page" ... 3 "Save to File").
  POINT destinationCell() const { return {static_cast<int>(static_cast<float>(panelLeft()) + 4.5f * unit()), y()}; }
  POINT destinationRow(int row) const {
    const int h = static_cast<int>(unit());
    return {static_cast<int>(static_cast<float>(panelLeft()) + 4.0f * unit()) + h / 2, height - b - h / 2 - (3 - row) * h};
  }
  POINT selectTool() const { return {penLeft() + b / 2 + (pens + 7) * b, y()}; }
  POINT selectMenu() const { return {panelLeft() + 6 * b * 29 / 32, y()}; }
  // The menu's last row, Delete, right above the band.
  POINT deleteRow() const { return {panelLeft() + 5 * b, height - b - 2 * b / 5}; }
  POINT undo() const {
    const int gap = (width - 14 * b - pens * b > 0 ? width - 14 * b - pens * b : 0) / 3 + b / 2;
    return {gap + b, y()};
  }
  POINT redo() const {
    const POINT u = undo();
    return {u.x + b, u.y};
  }
};

Bar bar(const Run& run) {
  const int width = screenWidth(), height = screenHeight();
  return {width, height, run.band ? run.band : bandHeight(height, width), run.pens ? run.pens : kBandPens};
}

bool dark(uint32_t pixel) { return (pixel >> 16 & 0xFF) < 0x40 && (pixel >> 8 & 0xFF) < 0x40 && (pixel & 0xFF) < 0x40; }
bool white(uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xFFFFFF; }

// Ink (off the white paper) near the picture page's stroke in most columns of its middle
// half.
bool showsPictureStroke(const platform_windows::ReadPixels& screen) {
  const int left = screenWidth() * 3 / 8, right = screenWidth() * 5 / 8, y = strokeY();
  int columns = 0, inked = 0;
  for (int x = left + (right - left) / 4; x < right - (right - left) / 4; x += 8) {
    ++columns;
    for (int dy = -6; dy <= 42; ++dy) {
      if (!white(screenPixel(screen, x, y + dy))) {
        ++inked;
        break;
      }
    }
  }
  return inked * 4 > columns * 3;
}

// The picture's page as the steps leave it: the picture (a dark rectangle in the
// cropped place, whole when tested at its middle and towards its corners) and the
// stroke under it.
bool showsPictureAndStroke(const platform_windows::ReadPixels& screen) {
  const RECT r = cropRectangle();
  const int inX = (r.right - r.left) / 4, inY = (r.bottom - r.top) / 4;
  for (const POINT p : {pictureMiddle(), POINT{r.left + inX, r.top + inY}, POINT{r.right - inX, r.bottom - inY}}) {
    if (!dark(screenPixel(screen, p.x, p.y))) return false;
  }
  return showsPictureStroke(screen);
}

bool awaitScreen(bool (*shows)(const platform_windows::ReadPixels&)) {
  platform_windows::ReadPixels screen;
  return quillora::testsupport::awaitTrue([&] { return platform_windows::readScreenPixels(screen) && shows(screen); }) &&
         screenSettled();
}

// Whether a button of the bar is usable: drawn in white, not in the grey of a disabled one.
bool buttonUsable(POINT at, int b) {
  platform_windows::ReadPixels screen;
  if (!platform_windows::readScreenPixels(screen)) return false;
  for (int dy = -b / 3; dy <= b / 3; ++dy) {
    for (int dx = -b / 3; dx <= b / 3; ++dx) {
      if (white(screenPixel(screen, at.x + dx, at.y + dy))) return true;
    }
  }
  return false;
}

}  // namespace

// The crop tool's list: Paste to New Page.
bool choosePasteToNewPage(Run& run) {
  const Bar at = bar(run);
  const POINT cell = at.destinationCell(), row = at.destinationRow(1);
  clickAt(cell.x, cell.y);
  Sleep(800);  // the list fades in
  clickAt(row.x, row.y);
  Sleep(800);  // and out
  return IsWindow(run.group) != FALSE;
}

// A rectangle of the desktop dragged: the crop ends the annotation and the page view opens
// on a new page after the current one, the picture where it was cut.
bool cropToNewPage(Run& run) {
  const RECT r = cropRectangle();
  auto send = [](INPUT input, DWORD waitMs) {
    SendInput(1, &input, sizeof(INPUT));
    Sleep(waitMs);
  };
  send(mouseAt(r.left, r.top, 0), 50);
  send(mouseAt(r.left, r.top, MOUSEEVENTF_LEFTDOWN), 20);
  for (int i = 1; i <= 20; ++i) {
    send(mouseAt(r.left + (r.right - r.left) * i / 20, r.top + (r.bottom - r.top) * i / 20, 0), 15);
  }
  send(mouseAt(r.right, r.bottom, MOUSEEVENTF_LEFTUP), 0);
  const POINT middle = pictureMiddle();
  platform_windows::ReadPixels screen;
  const bool shown = quillora::testsupport::awaitTrue([&] {
    run.group = shownGroup();
    return run.group && platform_windows::readScreenPixels(screen) && dark(screenPixel(screen, middle.x, middle.y)) &&
           white(screenPixel(screen, middle.x, strokeY()));
  });
  return (shown || failed(L"no page view with the picture on it")) && screenSettled();
}

// A stroke under the picture with the page view's pen (the note's last tool: the earlier
// steps drew with the highlighter).
bool drawUnderPicture(Run&) {
  dragAcross(screenWidth() * 3 / 8, screenWidth() * 5 / 8, strokeY());
  return awaitScreen(showsPictureAndStroke) || failed(L"the stroke under the picture is not shown");
}

// The select tool, then a tap on the picture: it shows as selected (no longer dark).
bool selectPicture(Run& run) {
  const Bar at = bar(run);
  const POINT tool = at.selectTool(), middle = pictureMiddle();
  clickAt(tool.x, tool.y);
  Sleep(600);  // the button rises, its row fades in
  clickAt(middle.x, middle.y);
  platform_windows::ReadPixels screen;
  return quillora::testsupport::awaitTrue([&] {
    return platform_windows::readScreenPixels(screen) && !dark(screenPixel(screen, middle.x, middle.y));
  }) || failed(L"the picture does not show as selected");
}

// Delete from the select tool's menu: the picture goes, the stroke stays.
bool deletePicture(Run& run) {
  const Bar at = bar(run);
  const POINT menu = at.selectMenu(), row = at.deleteRow(), middle = pictureMiddle();
  clickAt(menu.x, menu.y);
  Sleep(800);  // the menu fades in
  clickAt(row.x, row.y);
  platform_windows::ReadPixels screen;
  return (quillora::testsupport::awaitTrue([&] {
            return platform_windows::readScreenPixels(screen) && white(screenPixel(screen, middle.x, middle.y)) &&
                   showsPictureStroke(screen);
          }) &&
          screenSettled()) ||
         failed(L"the picture is not gone, or the stroke went with it");
}

// The document bar's undo: the picture and the stroke both show, and undo and redo can
// be pressed.
bool undoPictureDelete(Run& run) {
  const Bar at = bar(run);
  const POINT undo = at.undo();
  clickAt(undo.x, undo.y);
  if (!awaitScreen(showsPictureAndStroke)) return failed(L"after undo the page does not show the picture and the stroke");
  const bool usable = quillora::testsupport::awaitTrue([&] { return buttonUsable(at.undo(), at.b) && buttonUsable(at.redo(), at.b); });
  return usable || failed(L"undo or redo is grey after the undo");
}

// The highlighter again (the later steps draw), the previous-page button back to the
// first page, and the page view closed.
bool leavePicturePage(Run& run) {
  if (!pickPen(run)) return false;
  const int side = sideButton(screenHeight(), screenWidth());
  clickAt(side / 2, screenHeight() / 2 + side / 2);
  platform_windows::ReadPixels screen;
  if (!quillora::testsupport::awaitTrue([&] { return platform_windows::readScreenPixels(screen) && showsPageStroke(screen); })) {
    return failed(L"not back on the first page");
  }
  return pageClosed(run);
}

// After the restart, on the page view open at the first page: the next-page button turns
// to the picture's page, shown as it was left (later steps may have added pages before
// it, so up to a few turns); then back to the first page.
bool readBackPicturePage(Run& run) {
  // The next-page button, between the previous-page one (mid-height) and the add one.
  const int side = sideButton(screenHeight(), screenWidth());
  auto pictureShown = [] {
    platform_windows::ReadPixels screen;
    return platform_windows::readScreenPixels(screen) && showsPictureAndStroke(screen);
  };
  int turns = 0;
  for (; turns < 4 && !pictureShown(); ++turns) {
    clickAt(side / 2, 4 * screenHeight() / 7 + side / 2);
    quillora::testsupport::awaitTrue(pictureShown, std::chrono::seconds(10));
  }
  if (!pictureShown() || !screenSettled() || !pictureShown()) return failed(L"the picture's page is not as it was left");
  saveScreen(run.folder + L"\\picture-page-after-restart.png");
  for (int back = 0; back < turns + 1 && !pageStrokeShown(); ++back) {
    clickAt(side / 2, screenHeight() / 2 + side / 2);
    quillora::testsupport::awaitTrue(pageStrokeShown, std::chrono::seconds(5));
  }
  return pageStrokeShown() || failed(L"not back on the first page");
}

}  // namespace boarduser
