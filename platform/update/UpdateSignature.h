// The update key and the check of a downloaded file's signature: ECDSA on P-256 with
// SHA-256, the signature as base64 of the 64 bytes r || s. What is signed is the file
// under its name: a fixed context, the name the file is announced and kept under (which
// carries its version), then the file's bytes, so a signed file served under another
// name or version does not verify. The system's crypto does the work (BCrypt on
// Windows, OpenSSL natively).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::update {

// An uncompressed P-256 point: 0x04, X, Y.
using UpdateKey = std::array<uint8_t, 65>;

// The public key the update server's files are signed with.
const UpdateKey& builtInUpdateKey();

// Strict base64 (padding required, no blanks, the bits padding drops zero); false for
// anything else.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out);

// The bytes signed before the file's own: the context, a zero, the name, a zero. Empty
// for a name that is empty or holds a zero (such a name is never signed).
std::string signedNamePrefix(std::string_view name);

// True only when signatureBase64 is a valid signature of the file data kept as name.
bool verifyUpdateSignature(const UpdateKey& key, std::string_view name, const uint8_t* data, size_t size,
                           std::string_view signatureBase64);

}  // namespace quillora::update
