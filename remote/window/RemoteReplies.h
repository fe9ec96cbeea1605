// The JSON replies the phone app gets for the board's answers: a result code, or the
// pen's information with only the members that carry something.
#pragma once

#include <cstdint>
#include <string>

namespace quillora::remote {

std::string codeReply(int32_t code);
// Empty when no member applies: then nothing is sent.
std::string penReply(int32_t pen, uint32_t colour, int32_t clearLevel);

}  // namespace quillora::remote
