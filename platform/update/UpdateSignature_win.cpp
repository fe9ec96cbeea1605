/*
 * Verifies the same kind of signature through Windows CNG: SHA-256 of the data first, then an
 * ECDSA P-256 check of that digest. CNG takes the signature as plain r then s, so the decoded 64
 * bytes go in without DER.
 */
#include <windows.h>
#include <bcrypt.h>

#include <cstring>

#include "platform/update/UpdateSignature.h"

namespace quillora::update {

namespace {

bool sha256(const uint8_t* data, size_t size, uint8_t (&digest)[32]) {
  BCRYPT_ALG_HANDLE alg = nullptr;
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) return false;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool ok = BCryptCreateHash(alg, &hash, nullptr, 0, nullptr, 0, 0) == 0;
  // BCryptHashData takes a ULONG; large files go in pieces.
  while (ok && size > 0) {
    // Pieces are at most 256 MiB: 600 MiB goes as 256, 256 and 88. Empty data skips the loop and
    // yields the digest of no bytes.
    const ULONG piece = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
    ok = BCryptHashData(hash, const_cast<PUCHAR>(data), piece, 0) == 0;
    data += piece;
    size -= piece;
  }
  ok = ok && BCryptFinishHash(hash, digest, sizeof digest, 0) == 0;
  if (hash) BCryptDestroyHash(hash);
  BCryptCloseAlgorithmProvider(alg, 0);
  return ok;
}

}  // namespace

bool verifyUpdateSignature(const UpdateKey& key, const uint8_t* data, size_t size, std::string_view signatureBase64) {
  std::vector<uint8_t> raw;
  // 0x04 marks an uncompressed point; the key blob below has no place for this byte, so it is
  // checked here and then skipped.
  if (!decodeBase64(signatureBase64, raw) || raw.size() != 64 || key[0] != 0x04) return false;
  uint8_t digest[32];
  if (!sha256(data, size, digest)) return false;

  uint8_t blob[sizeof(BCRYPT_ECCKEY_BLOB) + 64];
  BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
  std::memcpy(blob, &header, sizeof header);
  std::memcpy(blob + sizeof header, key.data() + 1, 64);

  BCRYPT_ALG_HANDLE alg = nullptr;
  if (BCryptOpenAlgorithmProvider(&alg, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0) return false;
  BCRYPT_KEY_HANDLE keyHandle = nullptr;
  bool ok = BCryptImportKeyPair(alg, nullptr, BCRYPT_ECCPUBLIC_BLOB, &keyHandle, blob, sizeof blob, 0) == 0;
  ok = ok && BCryptVerifySignature(keyHandle, nullptr, digest, sizeof digest, raw.data(), 64, 0) == 0;
  if (keyHandle) BCryptDestroyKey(keyHandle);
  BCryptCloseAlgorithmProvider(alg, 0);
  return ok;
}

}  // namespace quillora::update
