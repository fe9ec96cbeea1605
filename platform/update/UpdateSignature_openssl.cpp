/*
 * Verifies an ECDSA P-256 signature over the SHA-256 of a byte range with OpenSSL. The raw key
 * point and the raw 64-byte signature are each rewrapped in the DER form OpenSSL reads, then one
 * call hashes and verifies. Every failing step returns false.
 */
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "platform/update/UpdateSignature.h"

namespace quillora::update {

namespace {

// SubjectPublicKeyInfo header of an uncompressed P-256 key, before its 65 point bytes.
constexpr uint8_t kSpkiHeader[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01,
                                   0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00};

}  // namespace

bool verifyUpdateSignature(const UpdateKey& key, const uint8_t* data, size_t size, std::string_view signatureBase64) {
  std::vector<uint8_t> raw;
  if (!decodeBase64(signatureBase64, raw) || raw.size() != 64) return false;

  // 26 header bytes and the 65-byte point make 91, which fits the header's own length byte 0x59
  // (89 after the first two).
  std::vector<uint8_t> spki(kSpkiHeader, kSpkiHeader + sizeof kSpkiHeader);
  spki.insert(spki.end(), key.begin(), key.end());
  const uint8_t* p = spki.data();
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(d2i_PUBKEY(nullptr, &p, static_cast<long>(spki.size())),
                                                         EVP_PKEY_free);
  if (!pkey) return false;

  std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> sig(ECDSA_SIG_new(), ECDSA_SIG_free);
  BIGNUM* r = BN_bin2bn(raw.data(), 32, nullptr);
  BIGNUM* s = BN_bin2bn(raw.data() + 32, 32, nullptr);
  // On success sig owns r and s, so they are freed by hand only when it did not take them; BN_free
  // accepts null.
  if (!sig || !r || !s || !ECDSA_SIG_set0(sig.get(), r, s)) {
    BN_free(r);
    BN_free(s);
    return false;
  }
  unsigned char* der = nullptr;
  const int derLength = i2d_ECDSA_SIG(sig.get(), &der);
  if (derLength <= 0) return false;
  std::unique_ptr<unsigned char, void (*)(unsigned char*)> derOwner(der, [](unsigned char* b) { OPENSSL_free(b); });

  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, pkey.get()) != 1) return false;
  // A mismatch gives 0 and an error may be negative, so only exactly 1 counts.
  return EVP_DigestVerify(ctx.get(), der, static_cast<size_t>(derLength), data, size) == 1;
}

}  // namespace quillora::update
