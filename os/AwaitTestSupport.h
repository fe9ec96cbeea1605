// Waiting in tests for what another thread must do. Test code only.
#pragma once

#include <chrono>
#include <thread>

namespace quillora {
namespace testsupport {

// How long a test waits for another thread before it fails instead of hanging. Reached
// only on a fault, so it is generous: a loaded CI machine runs the TSan build slowly.
constexpr std::chrono::milliseconds kPatience{60000};

// Polls done every millisecond until it holds; false when patience runs out first.
template <class Predicate>
bool awaitTrue(Predicate&& done, std::chrono::milliseconds patience = kPatience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testsupport
}  // namespace quillora
