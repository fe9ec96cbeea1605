// The annotation's tools as a teacher with a slow mouse meets them: the chalk draws a
// whole line from moves 60 ms apart; after the eraser, the crop button brings the crop's
// panel in whole, as the crop tool's hot key does.
#include <windows.h>

#include <chrono>
#include <cstdio>

#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

using platform_windows::testsupport::clickAt;
using platform_windows::testsupport::mouseAt;
using platform_windows::testsupport::pressKeys;

namespace {

// The band's tool buttons as the annotation bar lays them out: the pens from the left of
// the middle, the eraser after them, the crop button seven bands further.
struct ToolBand {
  int b, width, height;
  int pensLeft() const { return (width - kBandPens * b - 8 * b) / 2; }
  POINT pen(int slot) const { return {pensLeft() + b / 2 + slot * b, height - b / 2}; }
  POINT eraser() const { return {pensLeft() + b / 2 + kBandPens * b, height - b / 2}; }
  POINT crop() const { return {eraser().x + 7 * b, height - b / 2}; }
};

ToolBand toolBand(const Run& run) { return {run.band, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The band and what rises out of it: the rows from two bands above the screen's bottom.
bool sameBand(const platform_windows::ReadPixels& a, const platform_windows::ReadPixels& b, int band) {
  if (a.width != b.width || a.height != b.height) return false;
  for (int y = a.height - 2 * band; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (screenPixel(a, x, y) != screenPixel(b, x, y)) return false;
    }
  }
  return true;
}

bool readSettledScreen(platform_windows::ReadPixels& screen) {
  return screenSettled() && platform_windows::readScreenPixels(screen);
}

}  // namespace

// The first pen (the chalk) chosen, then a line across the screen's upper part with its
// moves 24 pixels and 60 ms apart: ink in every column of it.
bool chalkSlowStroke(Run& run) {
  const ToolBand band = toolBand(run);
  const POINT chalk = band.pen(0);
  clickAt(chalk.x, chalk.y);
  Sleep(500);  // the pen's button rises
  const int y = band.height / 3, left = band.width / 4, right = band.width * 3 / 4;
  const auto send = [](INPUT input, DWORD waitMs) {
    SendInput(1, &input, sizeof(INPUT));
    Sleep(waitMs);
  };
  send(mouseAt(left, y, 0), 60);
  send(mouseAt(left, y, MOUSEEVENTF_LEFTDOWN), 60);
  for (int x = left + 24; x < right; x += 24) send(mouseAt(x, y, 0), 60);
  send(mouseAt(right, y, MOUSEEVENTF_LEFTUP), 0);
  // The chalk's tail fades at the lift: the columns up to the last move but one.
  int gaps = 0, firstGap = -1;
  platform_windows::ReadPixels screen;
  const bool whole = quillora::testsupport::awaitTrue([&] {
    if (!readSettledScreen(screen)) return false;
    gaps = 0;
    firstGap = -1;
    for (int x = left + 24; x < right - 48; x += 2) {
      bool inked = false;
      for (int dy = -6; dy <= 6 && !inked; ++dy) inked = screenPixel(screen, x, y + dy) != screenPixel(run.desktop, x, y + dy);
      if (!inked) {
        ++gaps;
        if (firstGap < 0) firstGap = x;
      }
    }
    return gaps == 0;
  });
  if (!whole) {
    fwprintf(stdout, L"  %d columns of the line without chalk, the first at x %d\n", gaps, firstGap);
    return failed(L"the chalk drew the slow line in fragments");
  }
  return true;
}

// The eraser's button: it rises and its panel ("Erase All" and the width card) shows.
bool chooseEraser(Run& run) {
  const ToolBand band = toolBand(run);
  platform_windows::ReadPixels before, after;
  if (!readSettledScreen(before)) return false;
  const POINT eraser = band.eraser();
  clickAt(eraser.x, eraser.y);
  if (!quillora::testsupport::awaitTrue([&] { return readSettledScreen(after) && !sameBand(before, after, run.band); })) {
    return failed(L"the eraser's button did not change the band");
  }
  return true;
}

// The band as the crop tool's hot key leaves it (from the chalk, whose panel animates to
// its end), then the eraser again and the crop button: the band comes to the same picture.
bool cropAfterEraser(Run& run) {
  const ToolBand band = toolBand(run);
  const POINT chalk = band.pen(0), eraser = band.eraser(), crop = band.crop();
  platform_windows::ReadPixels start, chalked, cropped, seen;
  // Each change waited for until the band differs and has settled: a loaded machine may
  // take its time to start an animation.
  const auto changedFrom = [&](const platform_windows::ReadPixels& from, platform_windows::ReadPixels& to) {
    return quillora::testsupport::awaitTrue([&] { return readSettledScreen(to) && !sameBand(from, to, run.band); },
                                            std::chrono::seconds(20));
  };
  if (!readSettledScreen(start)) return false;
  clickAt(chalk.x, chalk.y);
  if (!changedFrom(start, chalked)) return failed(L"the chalk did not take over from the eraser");
  pressKeys({VK_CONTROL, VK_SHIFT, VK_MENU, VK_F8});
  if (!changedFrom(chalked, cropped)) return failed(L"the crop tool's key did not change the band");
  saveScreen(run.folder + L"\\crop-by-its-key.png");
  clickAt(eraser.x, eraser.y);
  if (!changedFrom(cropped, seen)) return failed(L"the eraser did not take over");
  clickAt(crop.x, crop.y);
  if (!quillora::testsupport::awaitTrue([&] { return readSettledScreen(seen) && sameBand(seen, cropped, run.band); },
                                        std::chrono::seconds(20))) {
    return failed(L"after the eraser the crop button does not bring the crop's panel in whole");
  }
  return true;
}

}  // namespace boarduser
