/*
 * Runs the dispatch with entries that each return a different number, so a result shows which
 * entry was chosen, and checks that the host's base address keeps its full width.
 */
#include "main/host/ModeDispatch.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/TestHost.h"

namespace main {
namespace {

static_assert(std::is_same<decltype(std::declval<SharedInterface&>().query(1)), INT_PTR>::value,
              "addresses answered by the host keep their width");

// A variadic caller, needed because enterMode takes a va_list; the list may end only after the
// entry has returned.
int32_t enter(SharedInterface* host, int32_t mode, ...) {
  va_list args;
  va_start(args, mode);
  const ModeEntries entries = {
      [](va_list) { return 1; }, [](va_list) { return 2; }, [](va_list) { return 3; }, [] { return 4; },
      [](va_list) { return 5; }, [](va_list) { return 6; }, [](int32_t, const wchar_t*) { return 7; },
  };
  const int32_t result = enterMode(host, mode, args, entries);
  va_end(args);
  return result;
}

// Where the entries answer, the dispatch passes their result on; the command mode's is
// not passed on.
TEST(ModeDispatch, ReturnsWhatTheModesEntryReturns) {
  host::TestHost host;
  const struct {
    int32_t mode;
    int32_t result;
  } cases[] = {{kModeBoard, 1},      {kModeReader, 2},       {kModeRecorder, 3}, {kModeCast, 4},
               {kModeCastServer, 5}, {kModeRemoteServer, 6}, {kModeCommand, 0},  {36198593, 0}};
  // 0 and L"" are the caller mode and command line that the command mode reads from the list.
  for (const auto& c : cases) EXPECT_EQ(enter(&host, c.mode, 0, L""), c.result) << c.mode;
}

TEST(ModeDispatch, KeepsTheHostsBaseAddressAtFullWidth) {
  host::TestHost host;
  // Wider than 32 bits in a 64-bit build: cut short, it would come back as 0x456789A0.
  const INT_PTR base = sizeof(INT_PTR) == 8 ? static_cast<INT_PTR>(0x123456789A0LL) : 0x12345670;
  host.answerQuery(host::kQueryBaseAddress, base);
  enter(&host, kModeCast);
  EXPECT_EQ(hostBaseAddress(), base);
}

}  // namespace
}  // namespace main
