// What the reader's timing programs share: the message pump between steps and the median.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

namespace reader::app::bench {

inline void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace reader::app::bench
