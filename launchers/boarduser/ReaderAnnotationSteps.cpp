// Annotation in the reader started from the board: "Annotation" brings the pen bar over
// the page view, a drag leaves ink on the page, and leaving annotation mode takes the bar
// away while the ink stays on the page; the file page's "Save" writes the annotated file
// through the system's save dialog.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "launchers/boarduser/ScriptedUser.h"
#include "launchers/boarduser/Steps.h"
#include "os/AwaitTestSupport.h"
#include "platform_windows/input/SystemInputTestSupport.h"

namespace boarduser {

namespace {

constexpr WPARAM kAnnotationCommand = 32876;
constexpr WPARAM kFileCommand = 32803;
constexpr int kFileViewId = 0xE901;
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

// Where the strip's "Save" button lies, measured as the file view lays it out: each
// button as wide as its label in the strip's bold font and a strip's height more, at
// least two strip heights (96 DPI under Wine: a scale of 1).
POINT saveButton(HWND fileView) {
  const int strip = GetSystemMetrics(SM_CYCAPTION);
  LOGFONTW font = {};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  font.lfHeight = -std::max(1, static_cast<int>(strip * 0.6));
  font.lfWidth = 0;
  font.lfWeight = FW_BOLD;
  HFONT made = CreateFontIndirectW(&font);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, made);
  SIZE open = {};
  GetTextExtentPoint32W(dc, L"Open", 4, &open);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(made);
  POINT at = {std::max(2 * strip, static_cast<int>(open.cx) + strip) + strip, strip / 2};
  ClientToScreen(fileView, &at);
  return at;
}

}  // namespace

HWND readerAnnotationBar(HWND frame) {
  BarSearch search{frame, nullptr};
  EnumWindows(findBar, reinterpret_cast<LPARAM>(&search));
  return search.bar;
}

bool openReaderAnnotation(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  PostMessageW(frame, WM_COMMAND, kAnnotationCommand, 0);
  if (!quillora::testsupport::awaitTrue([frame] { return readerAnnotationBar(frame) != nullptr; })) {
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
  if (!quillora::testsupport::awaitTrue([frame] { return readerAnnotationBar(frame) == nullptr; })) {
    return failed(L"the annotation bar stayed");
  }
  const StrokePath path = strokePath(frame);
  if (!quillora::testsupport::awaitTrue([&] { return inkOnPath(path); })) {
    return failed(L"the ink went with the annotation mode");
  }
  fwprintf(stdout, L"  the stroke stays on the reader's page\n");
  return screenSettled();
}

// The file page's strip shows "Save" while the stroke is unsaved; the save dialog takes
// a new name and the file is there; then the document again.
bool saveReaderAnnotation(Run&) {
  const HWND frame = shownReaderFrame();
  if (!frame) return failed(L"no reader frame");
  const HWND fileView = GetDlgItem(frame, kFileViewId);
  if (!fileView) return failed(L"no file page in the reader");
  PostMessageW(frame, WM_COMMAND, kFileCommand, 0);
  if (!quillora::testsupport::awaitTrue([fileView] { return IsWindowVisible(fileView) != FALSE; })) {
    return failed(L"the file page does not show");
  }
  Sleep(300);
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  const std::wstring target = std::wstring(folder) + L"reader annotated.pdf";
  DeleteFileW(target.c_str());
  const POINT save = saveButton(fileView);
  platform_windows::testsupport::clickAt(save.x, save.y);
  HWND dialog = nullptr;
  if (!quillora::testsupport::awaitTrue([&] {
        dialog = saveDialogOf(frame);
        return dialog != nullptr;
      })) {
    return failed(L"no save dialog from the strip's Save");
  }
  Sleep(300);
  if (!typeIntoSaveDialog(dialog, target)) return failed(L"no name box in the save dialog");
  if (!quillora::testsupport::awaitTrue(
          [&] { return GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES; })) {
    return failed(L"the annotated file was not saved");
  }
  fwprintf(stdout, L"  the annotated file is saved: %ls\n", target.c_str());
  screenSettled();
  PostMessageW(frame, WM_COMMAND, kFileCommand, 0);
  if (!quillora::testsupport::awaitTrue([fileView] { return IsWindowVisible(fileView) == FALSE; })) {
    return failed(L"the document does not show again");
  }
  return screenSettled();
}

}  // namespace boarduser
