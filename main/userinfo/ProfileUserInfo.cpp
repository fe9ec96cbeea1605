/*
 * Reads and writes a user's touch mode, palm sizes and tools data in a profile that it points to
 * but does not own, so the profile must outlive it. The accessors take the same mutex around their
 * profile access, which keeps calls from several threads apart.
 */
#include "main/userinfo/ProfileUserInfo.h"

#include <cmath>

#include "platform/view/ToolsInfoProfile.h"

namespace main {

namespace {

const CString kBoardSection("Quillora");
const CString kTouchModeValue("TouchMode");
const CString kPalmSection("PalmSize");

// A null key becomes an empty value name instead of reaching the CString constructor.
CString keyText(const wchar_t* key) { return key ? CString(key) : CString(); }

}  // namespace

ProfileUserInfo::ProfileUserInfo(CProfile& profile) : profile_(&profile) {}

int32_t ProfileUserInfo::UserInfo_getTouchMode() {
  quillora::os::MutexLock lock(mutex_);
  return static_cast<int32_t>(profile_->GetProfileInt(kBoardSection, kTouchModeValue, kDefaultTouchMode));
}

void ProfileUserInfo::UserInfo_setTouchMode(int32_t mode) {
  quillora::os::MutexLock lock(mutex_);
  // Only the low byte is stored: 257 is saved as 1, and -1 as 255.
  profile_->WriteProfileInt(kBoardSection, kTouchModeValue, mode & 0xFF);
}

float ProfileUserInfo::UserInfo_getPalmSize(const wchar_t* key) {
  quillora::os::MutexLock lock(mutex_);
  // Sizes are kept as whole hundredths, so a stored 29 is returned as 0.29.
  const auto stored = static_cast<int32_t>(profile_->GetProfileInt(kPalmSection, keyText(key), kDefaultPalmSize));
  return static_cast<float>(stored) / 100.0f;
}

void ProfileUserInfo::UserInfo_setPalmSize(const wchar_t* key, float value) {
  // In float, as the editors computed the size: 0.29f x 100 is 29, not 28.
  const float scaled = value * 100.0f;
  int32_t stored = 0;
  // Converting an out-of-range float to an integer is undefined, so both ends are clamped first.
  // NaN fails both comparisons and the check below, and is stored as 0.
  if (scaled >= 2147483648.0f) {
    stored = INT32_MAX;
  } else if (scaled <= -2147483648.0f) {
    stored = INT32_MIN;
  } else if (!std::isnan(scaled)) {
    stored = static_cast<int32_t>(scaled);
  }
  quillora::os::MutexLock lock(mutex_);
  profile_->WriteProfileInt(kPalmSection, keyText(key), stored);
}

quillora::Bytes ProfileUserInfo::UserInfo_loadToolsInfo() {
  quillora::os::MutexLock lock(mutex_);
  return quillora::view::loadProfileToolsInfo(*profile_);
}

void ProfileUserInfo::UserInfo_saveToolsInfo(const quillora::Bytes& blob) {
  quillora::os::MutexLock lock(mutex_);
  quillora::view::saveProfileToolsInfo(*profile_, blob);
}

}  // namespace main
