// The MP4 recorder in real time as the product runs it (GDI copies of the screen, the
// writer thread's encode, the fragmented file), over a window that shows screen-like
// content: a page of text scrolling and a pen stroke growing over it. Prints the frames
// the file got against the 1/30 s slots of the time recorded, the drops and where they
// came from, the first frames' gap, the copy's and the encode's time a frame and the
// processor time per recorded second (the window's drawing left out). Figures only, for a
// run by hand under Wine on a screen at least as big as the rectangle; CTest runs it
// briefly so that it keeps building and working.
// Usage: RecordTiming [seconds] [width height] [file]   (10 1920 1080 and a file in %TEMP%)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/record/mp4/Mp4Boxes.h"
#include "record/screen/CScreenRecord.h"

namespace {

using quillora::record::CScreenRecord;

constexpr int kScroll = 3;  // rows a frame

double seconds(FILETIME kernel, FILETIME user) {
  const auto value = [](FILETIME t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return static_cast<double>(value(kernel) + value(user)) / 1e7;
}

double processSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return seconds(kernel, user);
}

double threadSeconds(HANDLE thread) {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(thread, &created, &exited, &kernel, &user);
  return seconds(kernel, user);
}

// The content: a window over the rectangle that, 30 times a second, shows a tall page of
// text scrolled on by kScroll rows and a red stroke drawn a little further.
class Content {
 public:
  Content(int width, int height) : width_(width), height_(height) {}

  void start() {
    thread_ = std::thread([this] { run(); });
    while (!ready_.load()) Sleep(10);
  }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  double processorSeconds() const { return cpu_.load(); }

 private:
  void run() {
    HANDLE self = OpenThread(THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId());
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"RecordTiming content";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE,
                                  0, 0, width_, height_, nullptr, nullptr, windowClass.hInstance, nullptr);
    HDC screen = GetDC(window);
    // The page, twice the window's height, drawn once.
    HDC page = CreateCompatibleDC(screen);
    HBITMAP pageBitmap = CreateCompatibleBitmap(screen, width_, height_ * 2);
    SelectObject(page, pageBitmap);
    RECT all = {0, 0, width_, height_ * 2};
    FillRect(page, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFontW(-17, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Tahoma");
    SelectObject(page, font);
    SetTextColor(page, RGB(32, 32, 32));
    const wchar_t* words[] = {L"the", L"board", L"shows", L"each", L"page", L"as", L"teacher", L"writes", L"while",
                              L"pupils", L"follow", L"lesson", L"notes", L"fractions", L"divide", L"whole", L"into",
                              L"equal", L"parts", L"numerator", L"counts", L"photosynthesis", L"light", L"water"};
    uint32_t seed = 7;
    for (int line = 0; line * 23 < height_ * 2; ++line) {
      for (int column = 0; column < 3; ++column) {
        std::wstring text;
        for (int n = 0; n < 9; ++n) {
          seed = seed * 1103515245u + 12345u;
          text += words[(seed >> 16) % (sizeof words / sizeof words[0])];
          text += L' ';
        }
        TextOutW(page, 30 + column * (width_ / 3), line * 23, text.c_str(), static_cast<int>(text.size()));
      }
    }
    HDC frame = CreateCompatibleDC(screen);
    HBITMAP frameBitmap = CreateCompatibleBitmap(screen, width_, height_);
    SelectObject(frame, frameBitmap);
    HPEN pen = CreatePen(PS_SOLID, 7, RGB(210, 30, 40));
    SelectObject(frame, pen);
    ready_ = true;
    for (int n = 0; !stop_; ++n) {
      const ULONGLONG begin = GetTickCount64();
      const int offset = (n * kScroll) % height_;
      BitBlt(frame, 0, 0, width_, height_, page, 0, offset, SRCCOPY);
      std::vector<POINT> stroke;
      for (int x = 0; x < std::min(width_, n * 8); x += 4) {
        stroke.push_back({x, height_ / 2 + static_cast<LONG>(height_ / 7 * std::sin(x / 90.0))});
      }
      if (stroke.size() > 1) Polyline(frame, stroke.data(), static_cast<int>(stroke.size()));
      BitBlt(screen, 0, 0, width_, height_, frame, 0, 0, SRCCOPY);
      GdiFlush();
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      const ULONGLONG spent = GetTickCount64() - begin;
      if (spent < 33) Sleep(static_cast<DWORD>(33 - spent));
      cpu_ = threadSeconds(self);
    }
    DeleteObject(pen);
    DeleteDC(frame);
    DeleteObject(frameBitmap);
    DeleteDC(page);
    DeleteObject(pageBitmap);
    DeleteObject(font);
    ReleaseDC(window, screen);
    DestroyWindow(window);
    CloseHandle(self);
  }

  int width_;
  int height_;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  std::atomic<bool> stop_{false};
  std::atomic<double> cpu_{0};
};

// The video track's frame gaps in the file, in 90 kHz ticks.
std::vector<uint32_t> frameGaps(const std::wstring& path) {
  std::vector<uint32_t> gaps;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return gaps;
  LARGE_INTEGER size;
  GetFileSizeEx(file, &size);
  std::vector<uint8_t> bytes(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  const quillora::mp4::Mp4Boxes boxes(bytes.data(), read);
  for (const quillora::mp4::Fragment& fragment : boxes.fragments()) {
    for (const quillora::mp4::TrackRun& run : fragment.runs) {
      if (run.trackId == 1) gaps.insert(gaps.end(), run.durations.begin(), run.durations.end());
    }
  }
  if (!gaps.empty()) gaps.pop_back();  // the last frame's duration is no gap
  return gaps;
}

}  // namespace

int main(int argc, char** argv) {
  const double recordSeconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 10.0;
  const int width = argc > 3 ? std::atoi(argv[2]) : 1920;
  const int height = argc > 3 ? std::atoi(argv[3]) : 1080;
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring path = std::wstring(temp) + L"record-timing.mp4";
  if (argc > 4) {
    wchar_t given[MAX_PATH];
    MultiByteToWideChar(CP_UTF8, 0, argv[4], -1, given, MAX_PATH);
    path = given;
  }
  if (GetSystemMetrics(SM_CXSCREEN) < width || GetSystemMetrics(SM_CYSCREEN) < height) {
    std::printf("the screen (%dx%d) is smaller than %dx%d\n", GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN), width, height);
    return 1;
  }
  Content content(width, height);
  content.start();
  Sleep(300);

  HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  const double cpuBefore = processSeconds();
  const double drawBefore = content.processorSeconds();
  const ULONGLONG startAt = GetTickCount64();
  CScreenRecord recorder(owner, {2, 50});
  const HRESULT started = recorder.StartSW(width, height, path.c_str(), {0, 0, width, height});
  if (FAILED(started)) {
    std::printf("the recording does not start: %08lx\n", static_cast<unsigned long>(started));
    content.stop();
    return 1;
  }
  const ULONGLONG startMs = GetTickCount64() - startAt;
  Sleep(static_cast<DWORD>(recordSeconds * 1000));
  const ULONGLONG stopAt = GetTickCount64();
  recorder.Stop();
  const ULONGLONG stopMs = GetTickCount64() - stopAt;
  const double cpu = processSeconds() - cpuBefore - (content.processorSeconds() - drawBefore);
  content.stop();
  DestroyWindow(owner);

  const CScreenRecord::CaptureWork& work = recorder.captureWork();
  const std::vector<uint32_t> gaps = frameGaps(path);
  const uint32_t slot = 3000;  // 90 kHz ticks of 1/30 s
  uint64_t slots = gaps.size() + 1;
  uint32_t widest = 0;
  for (uint32_t gap : gaps) {
    slots += gap / slot - 1;
    widest = std::max(widest, gap);
  }
  const uint32_t frames = recorder.framesWritten();
  const double recorded = static_cast<double>(slots) / 30;
  const double ms = 1000.0 / static_cast<double>(work.frequency);
  std::printf("%dx%d, %.1f s asked, %.2f s in the file; start %llu ms, stop %llu ms\n", width, height, recordSeconds,
              recorded, static_cast<unsigned long long>(startMs), static_cast<unsigned long long>(stopMs));
  std::printf("  frames: %u written of %llu slots (%.2f fps kept); dropped %llu: %llu slots the copy ran past, %llu "
              "with the queue full (deepest %zu)\n",
              frames, static_cast<unsigned long long>(slots), frames / std::max(recorded, 1e-9),
              static_cast<unsigned long long>(slots - frames), static_cast<unsigned long long>(work.slotsMissed),
              static_cast<unsigned long long>(work.queueFull), work.deepestQueue);
  std::printf("  first frames' gap %.3f s; widest gap %.3f s\n", gaps.empty() ? 0.0 : gaps[0] / 90000.0,
              widest / 90000.0);
  if (work.frames > 0 && work.writes > 0) {
    std::printf("  capture thread: copy %.2f ms a frame (first %.1f, most %.1f), own work %.2f ms (most %.1f); writer "
                "thread: convert, encode and write %.2f ms a frame (most %.1f)\n",
                work.copyTicks * ms / work.frames, work.firstCopyTicks * ms, work.copyMaxTicks * ms,
                work.ownTicks * ms / work.frames, work.ownMaxTicks * ms, work.writeTicks * ms / work.writes,
                work.writeMaxTicks * ms);
  }
  std::printf("  %.2f core-seconds per recorded second (the content's drawing left out)\n", cpu / recorded);
  DeleteFileW(path.c_str());
  return frames > 0 ? 0 : 1;
}
