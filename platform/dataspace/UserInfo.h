// The per-user board values that a store keeps for its editors but that are not part of
// the note: the touch mode, palm sizes by key and the tool-palette blob. The board's
// application object keeps them in the user's profile; the split-annotation group
// answers with fixed values (SplitUserInfo). The store only forwards: it never
// interprets the mode, the key, the sizes or the blob.
#pragma once

#include <cstdint>

#include "platform/Bytes.h"

namespace quillora {
namespace dataspace {

// Every operation may be called at any time from a channel's send thread (inside the
// store's lock), so implementations guard whatever they share with other threads.
class UserInfo {
 public:
  // The mode whose low byte a store sends.
  virtual int32_t UserInfo_getTouchMode() = 0;
  // mode: the byte value 0-255 that an editor sent.
  virtual void UserInfo_setTouchMode(int32_t mode) = 0;
  // key: zero-terminated, the UTF-16 units of the record each in one wchar_t, exactly as
  // they came (the key becomes a profile value name).
  virtual float UserInfo_getPalmSize(const wchar_t* key) = 0;
  virtual void UserInfo_setPalmSize(const wchar_t* key, float value) = 0;
  // The tool-palette blob to send to an editor.
  virtual Bytes UserInfo_loadToolsInfo() = 0;
  // The blob bytes an editor sent after the record's head.
  virtual void UserInfo_saveToolsInfo(const Bytes& blob) = 0;

 protected:
  ~UserInfo() = default;
};

}  // namespace dataspace
}  // namespace quillora
