// The user values of the split-annotation panes: nothing of split mode reaches the
// profile. Each pane's store asks once for its starting tool list, a marker pen and an
// eraser; each list takes the marker pen's next colour slot, so the panes of one split
// start with black, red, green and blue. The split view group is one of these.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/dataspace/UserInfo.h"

namespace quillora {
namespace dataspace {

class SplitUserInfo : public UserInfo {
 public:
  // Touch mode 0; setting it does nothing.
  int32_t UserInfo_getTouchMode() override { return 0; }
  void UserInfo_setTouchMode(int32_t) override {}
  // 0.0 for every key; setting one does nothing.
  float UserInfo_getPalmSize(const wchar_t*) override { return 0.0f; }
  void UserInfo_setPalmSize(const wchar_t*, float) override {}
  // A tool list of two tools, the marker pen selected: a default marker pen on colour
  // slot (lists handed out so far) mod 4 and width slot 2, and a default eraser on
  // width slot 3. Counts the list handed out. Any thread.
  Bytes UserInfo_loadToolsInfo() override;
  // Does nothing.
  void UserInfo_saveToolsInfo(const Bytes&) override {}

  // The next list starts again with colour slot 0 (a new split of the screen).
  void resetToolListCount() { toolListCount_.store(0); }
  int32_t toolListCount() const { return toolListCount_.load(); }

 private:
  std::atomic<int32_t> toolListCount_{0};  // lists handed out since the last reset
};

}  // namespace dataspace
}  // namespace quillora
