/*
 * Signs test data through Windows CNG, giving the same text form as the OpenSSL signer: base64 of
 * r then s. The data is hashed first, then the test key is imported from a blob built in memory
 * and signs the digest. Any failing call throws std::runtime_error.
 */
#include <windows.h>
#include <bcrypt.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/update/UpdateSigningTestSupport.h"

namespace quillora::update::testsupport {

namespace {

std::string base64(const uint8_t* bytes, size_t size) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < size; i += 3) {
    // Missing bytes of the last group count as zero and their characters become '='. "hi" gives
    // the word 0x686900 and the text "aGk="; a 64-byte signature leaves one byte over and ends in
    // "==".
    const uint32_t word = (bytes[i] << 16) | (i + 1 < size ? bytes[i + 1] << 8 : 0) | (i + 2 < size ? bytes[i + 2] : 0);
    out += kAlphabet[(word >> 18) & 63];
    out += kAlphabet[(word >> 12) & 63];
    out += i + 1 < size ? kAlphabet[(word >> 6) & 63] : '=';
    out += i + 2 < size ? kAlphabet[word & 63] : '=';
  }
  return out;
}

}  // namespace

std::string signForTest(const uint8_t* data, size_t size) {
  uint8_t digest[32];
  BCRYPT_ALG_HANDLE sha = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (BCryptOpenAlgorithmProvider(&sha, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
      BCryptCreateHash(sha, &hash, nullptr, 0, nullptr, 0, 0) != 0 ||
      BCryptHashData(hash, const_cast<PUCHAR>(data), static_cast<ULONG>(size), 0) != 0 ||
      BCryptFinishHash(hash, digest, sizeof digest, 0) != 0)
    throw std::runtime_error("sha256");
  BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(sha, 0);

  // After the header come X, Y and the private scalar, 32 bytes each. The public point is copied
  // from offset 1 to leave out its leading format byte.
  uint8_t blob[sizeof(BCRYPT_ECCKEY_BLOB) + 96];
  BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PRIVATE_P256_MAGIC, 32};
  std::memcpy(blob, &header, sizeof header);
  std::memcpy(blob + sizeof header, testUpdateKey().data() + 1, 64);
  std::memcpy(blob + sizeof header + 64, testPrivateScalar(), 32);
  BCRYPT_ALG_HANDLE alg = nullptr;
  BCRYPT_KEY_HANDLE key = nullptr;
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0 ||
      BCryptImportKeyPair(alg, nullptr, BCRYPT_ECCPRIVATE_BLOB, &key, blob, sizeof blob, 0) != 0)
    throw std::runtime_error("test key");
  uint8_t raw[64];
  ULONG written = 0;
  if (BCryptSignHash(key, nullptr, digest, sizeof digest, raw, sizeof raw, &written, 0) != 0 || written != 64)
    throw std::runtime_error("sign");
  BCryptDestroyKey(key);
  BCryptCloseAlgorithmProvider(alg, 0);
  return base64(raw, sizeof raw);
}

}  // namespace quillora::update::testsupport
