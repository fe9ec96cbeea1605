// The phone app's JSON requests, read into what the board is asked to do, and the pen
// names both ways. The app is outside input: anything not understood is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora::remote {

// The host's remote codes the requests lead to.
enum RemoteCode : int32_t {
  kRemoteSetPen = 4,
  kRemoteGetPen = 5,
  kRemoteClearAll = 6,
  kRemoteGetBackup = 8,
  kRemoteUndo = 15,
  kRemoteRedo = 16,
  kRemoteExitNote = 17,
  kRemoteToggleNote = 18,
};

struct RemoteAction {
  int32_t code = 0;
  // For kRemoteSetPen only: the pen's code (-1 unknown or missing), the colour with its top
  // byte forced to 0xFF (0 when missing), the clear level.
  int32_t pen = -1;
  uint32_t colour = 0;
  int32_t clearLevel = 0;
};

// The action of one request, or none for a request to ignore.
std::optional<RemoteAction> readRemoteRequest(std::string_view text);

// A pen's code from its name; -1 for a name not in the table.
int32_t penCodeForName(std::string_view name);
// The name a reply gives the pen, or nullptr for a code replies do not name.
const char* penNameForReply(int32_t code);

// The raw value of a top-level member of a JSON object: a string's text between its
// quotes (quoted set when it was one), else the token or nested object as written.
struct JsonValue {
  std::string_view text;
  bool quoted = false;
};
std::optional<JsonValue> findJsonMember(std::string_view object, std::string_view name);

}  // namespace quillora::remote
