// What the update server's answer to a check asks for: nothing, a patch file or an
// installer. The answer is outside input: a named server must be the configured update
// host, names and paths must be plain, and every file must come with its signature;
// anything else is refused with the code of the exchange that would have followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillora::update {

struct CheckReply {
  enum class Kind { kNothing, kPatch, kUpgrade, kRefused };
  // Refusal codes (shown after a user's request inside the failure notice).
  static constexpr int32_t kRefusedUpgrade = 1160;
  static constexpr int32_t kRefusedPatch = 1190;

  Kind kind = Kind::kNothing;
  int32_t refusedCode = 0;
  std::string server;    // the host to fetch from (the configured one)
  std::string target;    // the GET target: patch path + patch file, or the installer path
  std::string fileName;  // save name; for an installer possibly empty (then from the reply)
  std::string signature; // base64 text of the file's signature
  // Why a patch was passed over or a name refused, for the trace.
  std::vector<std::string> notes;

  // body: the JSON object of the reply. build: the running build number. installedPatch:
  // the name of the patch file in place. updateHost: the configured update server.
  static CheckReply read(const char* body, size_t length, int32_t build, const std::string& installedPatch,
                         const std::string& updateHost);
};

}  // namespace quillora::update
