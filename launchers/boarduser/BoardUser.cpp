// The scripted user of `scripts/run --scripted`: drives the running board as a user would,
// step by step from a table, and saves what the screen shows after each step as
// "NN-step.png" in the folder it is given. Exit code 0 when every step passed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "launchers/host/StateMemory.h"
#include "os/AwaitTestSupport.h"
#include "platform/Bytes.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace {

struct Run {
  std::wstring folder;
  HWND board = nullptr;
};

// The board's main window, once the board has stored it in the host's state memory.
bool findBoard(Run& run) {
  return quillora::testsupport::awaitTrue([&] {
    host::StateMemory memory;
    if (memory.open() != host::StateMemory::Opened::kExisting) return false;
    run.board = memory.window(host::state::kMainWindow);
    return run.board && IsWindow(run.board);
  });
}

bool sendExit(Run& run) {
  if (!PostMessageW(run.board, WM_COMMAND, host::kExitCommand, 0)) return false;
  return quillora::testsupport::awaitTrue([&] { return !IsWindow(run.board); });
}

// The whole screen as the user sees it, as a PNG file.
bool saveScreen(const std::wstring& path) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO header{};
  header.bmiHeader.biSize = sizeof header.bmiHeader;
  header.bmiHeader.biWidth = width;
  header.bmiHeader.biHeight = -height;  // top row first
  header.bmiHeader.biPlanes = 1;
  header.bmiHeader.biBitCount = 32;
  header.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  const int rows = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), pixels.data(), &header, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (rows != height) return false;
  for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;
  quillora::Bytes png;
  platform_windows::GdiplusPngCodec codec;
  if (!codec.encode(pixels.data(), width, height, width, png).ok()) {
    return false;
  }
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file) return false;
  const bool written = fwrite(png.data(), 1, static_cast<size_t>(png.size()), file) == static_cast<size_t>(png.size());
  return fclose(file) == 0 && written;
}

struct Step {
  const wchar_t* name;
  bool (*act)(Run&);
};

// Later steps (the bar, a pen, a stroke, the page view, a page turn) go before "exit".
constexpr Step kSteps[] = {
    {L"start", findBoard},
    {L"exit", sendExit},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fwprintf(stderr, L"usage: BoardUser.exe <folder for the pictures>\n");
    return 2;
  }
  platform_windows::GdiplusSession gdiplus;
  Run run;
  run.folder = argv[1];
  int number = 1;
  for (const Step& step : kSteps) {
    const bool passed = step.act(run);
    wchar_t name[32];
    swprintf(name, 32, L"%02d-%ls.png", number++, step.name);
    const bool saved = saveScreen(run.folder + L"\\" + name);
    fwprintf(stdout, L"%ls: %ls%ls\n", step.name, passed ? L"passed" : L"FAILED",
             saved ? L"" : L" (no picture saved)");
    fflush(stdout);
    if (!passed) return 1;
  }
  return 0;
}
