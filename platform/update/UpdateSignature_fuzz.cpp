// Checks arbitrary text as the signature of an update file: strict base64, then ECDSA
// over the file's bytes. Whatever the text, a decoded one is the only text of its bytes
// (it encodes back to itself), and nothing verifies but a signature whose r is the one
// made for the fixed file (any other would need the private key), which then verifies
// for no other bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "os/FuzzSupport.h"
#include "platform/update/UpdateSignature.h"
#include "platform/update/UpdateSigningTestSupport.h"

namespace {

const std::string kFile = "Quillora test installer\n";
// The test key's signature of kFile (as in UpdateSignature_test.cpp); its r.
const char kSignature[] = "7+idtPJzNWHqhOrhedwwCeQIN3n471jzAIE4oyG9My6DyjQMsJhUiqN+BhjFLnxNBkL2PlZv8UEfG1gSFhp7yQ==";

std::string encode(const std::vector<uint8_t>& bytes) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t word = (bytes[i] << 16) | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                          (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kAlphabet[(word >> 18) & 63];
    out += kAlphabet[(word >> 12) & 63];
    out += i + 1 < bytes.size() ? kAlphabet[(word >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[word & 63] : '=';
  }
  return out;
}

bool verify(const std::string& file, std::string_view text) {
  return quillora::update::verifyUpdateSignature(quillora::update::testsupport::testUpdateKey(),
                                                 reinterpret_cast<const uint8_t*>(file.data()), file.size(), text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<uint8_t> bytes;
  if (quillora::update::decodeBase64(text, bytes)) check(encode(bytes) == text);

  static std::vector<uint8_t> known;
  if (known.empty()) check(quillora::update::decodeBase64(kSignature, known) && known.size() == 64);
  if (verify(kFile, text)) {
    check(bytes.size() == 64 && std::memcmp(bytes.data(), known.data(), 32) == 0);
    check(!verify(kFile + "x", text) && !verify("Quillora test installeR\n", text) && !verify("", text));
  }
  return 0;
}
