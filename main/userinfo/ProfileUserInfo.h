// The board's per-user values in the user's profile, as the application object answers
// a store's UserInfo calls: section "Quillora" values "TouchMode", "ToolsSel" and
// "ToolsInfo", section "PalmSize" one value per monitor key. The calls come on the
// stores' send threads, so each runs under one lock: a load that finds no tool list
// builds and saves the default, and a save from another thread must not come between.
#pragma once

#include "classlib/CProfile.h"
#include "os/Mutex.h"
#include "platform/dataspace/UserInfo.h"

namespace main {

class ProfileUserInfo : public quillora::dataspace::UserInfo {
 public:
  static constexpr int32_t kDefaultTouchMode = 17;
  // Stored x100; stands for no palm detection.
  static constexpr int32_t kDefaultPalmSize = 104857504;

  explicit ProfileUserInfo(CProfile& profile);  // not owned

  // As stored; 17 when never written.
  int32_t UserInfo_getTouchMode() override;
  // Only the low byte is stored.
  void UserInfo_setTouchMode(int32_t mode) override;
  // The stored value / 100; 1048575.04 when never written.
  float UserInfo_getPalmSize(const wchar_t* key) override;
  // value x 100, truncated toward zero; values past the 32-bit range are clamped.
  void UserInfo_setPalmSize(const wchar_t* key, float value) override;
  quillora::Bytes UserInfo_loadToolsInfo() override;
  void UserInfo_saveToolsInfo(const quillora::Bytes& blob) override;

 private:
  quillora::os::Mutex mutex_;
  CProfile* const profile_ PT_GUARDED_BY(mutex_);  // not owned
};

}  // namespace main
