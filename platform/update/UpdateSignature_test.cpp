#include "platform/update/UpdateSignature.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/update/UpdateSigningTestSupport.h"

namespace quillora::update {
namespace {

const std::string kMessage = "Quillora test installer\n";
// Made by a separate tool (openssl dgst -sha256 -sign) with the test key.
const char kSignature[] = "7+idtPJzNWHqhOrhedwwCeQIN3n471jzAIE4oyG9My6DyjQMsJhUiqN+BhjFLnxNBkL2PlZv8UEfG1gSFhp7yQ==";

bool verify(const UpdateKey& key, const std::string& data, const std::string& signature) {
  return verifyUpdateSignature(key, reinterpret_cast<const uint8_t*>(data.data()), data.size(), signature);
}

TEST(UpdateSignature, OnlyTheKeysSignatureOfTheSameBytesVerifies) {
  const UpdateKey& key = testsupport::testUpdateKey();
  EXPECT_TRUE(verify(key, kMessage, kSignature));
  EXPECT_FALSE(verify(key, kMessage + "x", kSignature));
  EXPECT_FALSE(verify(builtInUpdateKey(), kMessage, kSignature));
  std::string flipped = kSignature;
  flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
  EXPECT_FALSE(verify(key, kMessage, flipped));
  EXPECT_FALSE(verify(key, kMessage, ""));
  EXPECT_FALSE(verify(key, kMessage, "c2ln"));
  EXPECT_FALSE(verify(key, kMessage, std::string(kSignature) + "AAAA"));
  UpdateKey offCurve = key;
  offCurve[64] ^= 1;
  EXPECT_FALSE(verify(offCurve, kMessage, kSignature));
}

TEST(UpdateSignature, TheTestSignerAgreesWithTheChecker) {
  const std::string data(100000, 'q');
  EXPECT_TRUE(verify(testsupport::testUpdateKey(), data, testsupport::signForTest(data)));
}

TEST(UpdateSignature, Base64IsStrict) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(decodeBase64("aGk=", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "hi");
  // "kG1=" (found by the fuzz target) and "aB==" set bits that the padding drops: a
  // second text for the bytes of "kG0=" and "aA==".
  for (const char* bad : {"aGk", "aG=k", "a=Gk", "aGk=\n", "aG k", "aGk==AAA", "kG1=", "aB=="})
    EXPECT_FALSE(decodeBase64(bad, out)) << bad;
  EXPECT_TRUE(decodeBase64("aA==", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "h");
}

}  // namespace
}  // namespace quillora::update
