// COM on the test thread for the DirectShow tests, and a wait for a condition polled
// with a generous limit (the machine is shared).
#pragma once

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <functional>

namespace quillora::directshow::fake {

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override { CoUninitialize(); }
};

inline bool waitUntil(const std::function<bool()>& done, DWORD limitMs = 20000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start >= limitMs) return false;
    Sleep(10);
  }
  return true;
}

}  // namespace quillora::directshow::fake
