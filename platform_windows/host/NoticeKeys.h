// The identities of the named notices, shared by the library, the host programs and
// the launchers: a key crosses processes as a uint32 in the advice record, so it must
// mean the same in every process and build. 0 is no key; other values identify a
// notice that a later record with the same key replaces.
#pragma once

#include <cstdint>

namespace host {

enum NoticeKey : uint32_t {
  kNoticeNone = 0,
  kNoticeNewPatch = 1,
  kNoticeUpgrade = 2,
  kNoticeDeprecated = 3,
};

// The notice's name, which is also its key in the language section "Advices"; null
// for a key that names no notice.
inline const wchar_t* noticeKeyName(uint32_t key) {
  switch (key) {
    case kNoticeNewPatch:
      return L"NEWPATCH";
    case kNoticeUpgrade:
      return L"UPGRADE";
    case kNoticeDeprecated:
      return L"DEPRECATED";
    default:
      return nullptr;
  }
}

}  // namespace host
