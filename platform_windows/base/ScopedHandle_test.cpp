/*
 * Checks how the two owners treat a failed open and a reset to the handle they already hold. Each
 * reset test keeps the raw handle or address and asks Windows itself whether it is still open or
 * mapped, since the owner's own state would not show a handle closed too early.
 */
#include "platform_windows/base/ScopedHandle.h"

#include <gtest/gtest.h>

#include <cstring>

namespace platform_windows {
namespace {

// GetHandleInformation fails on a closed handle, so its result alone answers; the flags are
// dropped.
bool isOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != 0;
}

TEST(ScopedHandleTest, FailedOpensHoldNothing) {
  // CreateFileW fails with INVALID_HANDLE_VALUE, most other calls with null.
  for (HANDLE none : {HANDLE(nullptr), INVALID_HANDLE_VALUE}) {
    ScopedHandle handle(none);
    EXPECT_FALSE(handle);
    handle.reset(none);
    EXPECT_FALSE(handle);
  }
}

TEST(ScopedHandleTest, ResetToTheHeldHandleKeepsItOpen) {
  ScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event);
  const HANDLE raw = event.get();
  event.reset(raw);
  EXPECT_TRUE(isOpen(raw));
  EXPECT_TRUE(SetEvent(event.get()));
  // The move must empty event, or both owners would close the same handle.
  ScopedHandle other(std::move(event));
  EXPECT_FALSE(event);
  other.reset();
  EXPECT_FALSE(isOpen(raw));
}

TEST(ScopedMapViewTest, ResetToTheHeldViewKeepsItMapped) {
  // INVALID_HANDLE_VALUE stands for the paging file here, not for a failed open.
  ScopedHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
  ASSERT_TRUE(mapping);
  ScopedMapView view(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 4096));
  ASSERT_TRUE(view);
  // Four bytes: the three letters and the null that ends the later string comparison.
  std::memcpy(view.get(), "ink", 4);
  view.reset(view.get());
  // Asked first, since reading an unmapped view would fault.
  MEMORY_BASIC_INFORMATION info = {};
  ASSERT_NE(VirtualQuery(view.get(), &info, sizeof info), 0u);
  EXPECT_EQ(info.State, static_cast<DWORD>(MEM_COMMIT));
  EXPECT_STREQ(static_cast<const char*>(view.get()), "ink");
  void* const raw = view.get();
  view.reset();
  ASSERT_NE(VirtualQuery(raw, &info, sizeof info), 0u);
  EXPECT_EQ(info.State, static_cast<DWORD>(MEM_FREE));
}

}  // namespace
}  // namespace platform_windows
