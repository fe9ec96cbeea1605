/*
 * Signs test data with the test private key through OpenSSL and returns the base64 text that
 * verifyUpdateSignature takes: r and s as 32 big-endian bytes each, not DER.
 */
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <stdexcept>
#include <vector>

#include "platform/update/UpdateSigningTestSupport.h"

namespace quillora::update::testsupport {

namespace {

std::string base64(const std::vector<uint8_t>& bytes) {
  // EVP_EncodeBlock also writes a terminating NUL, hence the extra byte: 64 bytes need 4 * 22 + 1
  // = 89, and n is 88.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  const int n = EVP_EncodeBlock(out.data(), bytes.data(), static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
}

}  // namespace

std::string signForTest(const uint8_t* data, size_t size) {
  uint8_t digest[32];
  SHA256(data, size, digest);
  // The deprecated EC_KEY calls keep this helper short; it only signs test data.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  EC_KEY* key = EC_KEY_new_by_curve_name(NID_X9_62_prime256v1);
  BIGNUM* d = BN_bin2bn(testPrivateScalar(), 32, nullptr);
  if (!key || !d || EC_KEY_set_private_key(key, d) != 1) throw std::runtime_error("test key");
  ECDSA_SIG* sig = ECDSA_do_sign(digest, sizeof digest, key);
#pragma GCC diagnostic pop
  if (!sig) throw std::runtime_error("sign");
  const BIGNUM* r = nullptr;
  const BIGNUM* s = nullptr;
  // r and s still belong to sig, so they are copied out before it is freed.
  ECDSA_SIG_get0(sig, &r, &s);
  std::vector<uint8_t> raw(64);
  // Padding to 32 bytes keeps s at offset 32 even when r has leading zero bytes.
  BN_bn2binpad(r, raw.data(), 32);
  BN_bn2binpad(s, raw.data() + 32, 32);
  ECDSA_SIG_free(sig);
  BN_free(d);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  EC_KEY_free(key);
#pragma GCC diagnostic pop
  return base64(raw);
}

}  // namespace quillora::update::testsupport
