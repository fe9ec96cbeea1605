#include "main/process/InProcessSend.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace main {

namespace {

struct Send {
  DWORD thread;
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

struct Sends {
  std::mutex lock;
  std::vector<Send> open;
};

Sends& sends() {
  static Sends all;
  return all;
}

}  // namespace

LRESULT sendInProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Send send = {GetCurrentThreadId(), window, message, wParam, lParam};
  Sends& all = sends();
  {
    std::lock_guard<std::mutex> hold(all.lock);
    all.open.push_back(send);
  }
  const LRESULT result = SendMessageW(window, message, wParam, lParam);
  std::lock_guard<std::mutex> hold(all.lock);
  // The latest of equal sends: a nested one ends first.
  for (size_t i = all.open.size(); i-- > 0;) {
    const Send& s = all.open[i];
    if (s.thread == send.thread && s.window == window && s.message == message && s.wParam == wParam &&
        s.lParam == lParam) {
      all.open.erase(all.open.begin() + static_cast<ptrdiff_t>(i));
      break;
    }
  }
  return result;
}

bool sentInProcess(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const DWORD self = GetCurrentThreadId();
  // Another thread's send reaches this one as a sent message; a posted copy of the same
  // values, or one from another process, would not be the send that thread waits on.
  const bool sentByAnotherThread = (InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_NOTIFY)) == ISMEX_SEND;
  Sends& all = sends();
  std::lock_guard<std::mutex> hold(all.lock);
  return std::any_of(all.open.begin(), all.open.end(), [&](const Send& s) {
    if (s.window != window || s.message != message || s.wParam != wParam || s.lParam != lParam) return false;
    return s.thread == self || sentByAnotherThread;
  });
}

}  // namespace main
