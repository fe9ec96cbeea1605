/*
 * Builds the JSON replies as plain text. Nothing is escaped, so what goes in must be numbers or
 * fixed names.
 */
#include "remote/window/RemoteReplies.h"

#include <cstdio>

#include "remote/protocol/RemoteRequest.h"

namespace quillora::remote {

std::string codeReply(int32_t code) {
  char text[64];
  snprintf(text, sizeof text, "{\"type\":\"response\",\"code\":%d}", static_cast<int>(code));
  return text;
}

std::string penReply(int32_t pen, uint32_t colour, int32_t clearLevel) {
  std::string members;
  // Puts a comma before each member but the first, so any of the three may be absent.
  auto add = [&members](const std::string& member) {
    if (!members.empty()) members += ',';
    members += member;
  };
  if (const char* name = penNameForReply(pen)) add(std::string("\"type\":\"") + name + "\"");
  char number[32];
  // Black arrives as 0xFF000000 (the top byte forced): it is a colour, sent as "0".
  if (colour != 0) {
    // Masks off the top byte and writes lower-case hex without padding: 0xFFFF0000 gives "ff0000",
    // 0x00000A gives "a".
    snprintf(number, sizeof number, "\"colorRGB\":\"%x\"", static_cast<unsigned>(colour & 0xFFFFFFu));
    add(number);
  }
  if (clearLevel > 0) {
    snprintf(number, sizeof number, "\"ClearLevel\":%d", static_cast<int>(clearLevel));
    add(number);
  }
  if (members.empty()) return std::string();
  return "{\"type\":\"response\",\"cmd\":\"setPenInfo\",\"data\":{" + members + "}}";
}

}  // namespace quillora::remote
