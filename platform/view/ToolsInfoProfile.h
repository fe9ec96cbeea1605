// The user's tool list in the per-user profile, as the board's UserInfo keeps it
// (UserInfo_loadToolsInfo, UserInfo_saveToolsInfo): section "Quillora", value
// "ToolsSel" the tools header and "ToolsInfo" the records, each its bytes as two
// lower-case hex digits ("%02x") with no separators. Either case is read.
// Not atomic: a caller that shares the profile between threads serialises the calls.
#pragma once

#include "classlib/CProfile.h"
#include "platform/Bytes.h"

namespace quillora {
namespace view {

// The stored header followed by the stored records. When either value is empty or not
// a hex text (odd length, another character), or the header's length is not the one its
// tool count gives, the default tool list is built, saved through saveProfileToolsInfo
// and returned.
Bytes loadProfileToolsInfo(CProfile& profile);

// Writes "ToolsSel" from the blob's tools header and "ToolsInfo" from the bytes after
// it. A bare tools header leaves the stored records alone, and is stored only when it
// counts as many tools as they hold; otherwise nothing is written and the mismatch is
// traced. A blob shorter than its header is not stored: the trace records
// "UserInfo_saveToolsInfo - broken toolsInfo !!".
void saveProfileToolsInfo(CProfile& profile, const Bytes& blob);

}  // namespace view
}  // namespace quillora
