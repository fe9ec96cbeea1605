// The notices as a teacher meets them over the modes: the deleted page's notice ends at its
// time (a notice of kind 1 shows for seven seconds, then fades out), and a notice over
// split mode stands below its menu bar, whose close buttons stay free to click.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "launchers/boarduser/StackingChecks.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"

namespace boarduser {

namespace {

// The notices on the screen: the advice popups in the stack below the top right corner
// (not the confirm box's veil over the whole screen, not the splash at the bottom).
std::vector<RECT> noticeRects() {
  std::vector<RECT> rects;
  for (HWND box : shownAdviceBoxes()) {
    RECT r{};
    if (GetWindowRect(box, &r) && r.right - r.left > 1 && r.right - r.left < screenWidth() &&
        r.top < screenHeight() / 2) {
      rects.push_back(r);
    }
  }
  return rects;
}

// An advice record as every process of the system hands one to the board's advice window:
// kind 1 for its own time, no delay, no key.
bool sendNotice(const std::wstring& text) {
  const HWND advice = FindWindowW(nullptr, L"AdviceManager");
  if (!advice) return false;
  std::vector<uint8_t> bytes;
  const auto add32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  add32(1);  // kind
  add32(0);  // duration: the kind's
  add32(0);  // delay
  add32(0);  // key
  for (wchar_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
  COPYDATASTRUCT record = {1, static_cast<DWORD>(bytes.size()), bytes.data()};
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(advice, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), SMTO_NORMAL, 10000, &answer) != 0;
}

bool covers(const RECT& rect, POINT at, int reach) {
  return at.x + reach > rect.left && at.x - reach < rect.right && at.y + reach > rect.top && at.y - reach < rect.bottom;
}

}  // namespace

// The notice of Delete This Page (the step before) and any other up: gone within their
// seven seconds and the fade.
bool deletedPageNoticeEnds(Run&) {
  if (noticeRects().empty()) return failed(L"no notice up");
  if (!quillora::testsupport::awaitTrue([] { return noticeRects().empty(); }, std::chrono::seconds(15))) {
    return failed(L"a notice stays past its time");
  }
  return screenSettled();
}

// In split mode a notice comes: it stands below the menu bar, and the bar's close buttons
// are what a click there reaches.
bool splitNoticeBelowTheMenuBar(Run& run) {
  const HWND group = findSplitGroup();
  if (!group) return failed(L"no split mode");
  run.group = group;
  if (!sendNotice(L"A notice over split mode")) return failed(L"no advice window");
  std::vector<RECT> notices;
  if (!quillora::testsupport::awaitTrue([&] { return !(notices = noticeRects()).empty(); })) {
    return failed(L"the notice did not show");
  }
  const SplitBars bars = splitBars(group);
  const int reach = (bars.menu.bottom - bars.menu.top) / 2;
  auto inPlace = [&] {
    for (const RECT& notice : notices) {
      for (const POINT at : {bars.closeLeft(), bars.closeRight()}) {
        if (covers(notice, at, reach)) return false;
      }
      if (notice.top < bars.menu.bottom) return false;
    }
    return true;
  };
  // It slides into its place and fades in, a tick at a time: slower on a loaded machine.
  quillora::testsupport::awaitTrue([&] { return (notices = noticeRects(), inPlace()); }, std::chrono::seconds(10));
  for (const RECT& notice : notices) {
    for (const POINT at : {bars.closeLeft(), bars.closeRight()}) {
      if (covers(notice, at, reach)) {
        fwprintf(stdout, L"  the notice (%ld, %ld)-(%ld, %ld) covers the close button at (%ld, %ld)\n", notice.left,
                 notice.top, notice.right, notice.bottom, at.x, at.y);
        return failed(L"a notice covers split mode's close button");
      }
    }
    if (notice.top < bars.menu.bottom) return failed(L"a notice stands over split mode's menu bar");
  }
  return barsOnTop(group, {bars.closeLeft(), bars.closeRight()}, {}) && screenSettled();
}

}  // namespace boarduser
