// The update key and the check of a downloaded file's signature: ECDSA on P-256 over the
// file's SHA-256, the signature as base64 of the 64 bytes r || s. The system's crypto
// does the work (BCrypt on Windows, OpenSSL natively).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

// True only when signatureBase64 is a valid signature of data under key.
bool verifyUpdateSignature(const UpdateKey& key, const uint8_t* data, size_t size, std::string_view signatureBase64);

}  // namespace quillora::update
