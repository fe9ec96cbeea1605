// The ids of the board's threads, for the crash texts and the shut-down. Any thread.
#pragma once

#include <windows.h>

#include <atomic>

namespace main {

struct BoardThreads {
  std::atomic<DWORD> ui{0};
  std::atomic<DWORD> hook{0};
  std::atomic<DWORD> advice{0};
};

BoardThreads& boardThreads();

}  // namespace main
