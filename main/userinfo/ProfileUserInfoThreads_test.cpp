#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "classlib/MemoryProfileStore.h"
#include "main/userinfo/ProfileUserInfo.h"
#include "platform/view/ToolsInfo.h"

namespace main {
namespace {

std::vector<uint8_t> bytesOf(const quillora::Bytes& b) { return std::vector<uint8_t>(b.data(), b.data() + b.size()); }

// The stores' send threads call in at once: a load that builds the default list and a
// save must not interleave, and every load sees a whole list.
TEST(ProfileUserInfoThreads, LoadsAndSavesRunTogether) {
  MemoryProfileStore store;
  CProfile profile(&store);
  ProfileUserInfo info(profile);
  const quillora::Bytes defaults = quillora::view::ToolsInfo::defaultBlob();
  quillora::view::ToolsInfo two;
  two.insertItem(std::make_unique<quillora::view::ToolsInfo::SelectItem>(), 0);
  two.insertItem(std::make_unique<quillora::view::ToolsInfo::EraserItem>(), 0);
  const quillora::Bytes other = two.serialize();

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (t % 2) {
          info.UserInfo_saveToolsInfo(i % 2 ? other : defaults);
          info.UserInfo_setPalmSize(L"MON", static_cast<float>(i));
        } else {
          const std::vector<uint8_t> blob = bytesOf(info.UserInfo_loadToolsInfo());
          const bool whole = blob == bytesOf(defaults) || blob == bytesOf(other);
          EXPECT_TRUE(whole);
          info.UserInfo_getPalmSize(L"MON");
          info.UserInfo_setTouchMode(i);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace
}  // namespace main
