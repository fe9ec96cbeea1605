#include "platform/update/UpdateSignature.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/update/UpdateSigningTestSupport.h"

namespace quillora::update {
namespace {

const std::string kMessage = "Quillora test installer\n";
const std::string kName = "Quillora3_3.1.2.400.exe";
// Made by a separate tool with the test key: printf 'Quillora3 update file\0%s\0' name,
// then the file, through openssl dgst -sha256 -sign.
const char kSignature[] = "7+YMVbp3O5QGanB/VoOMejPvYlFihye2HiNMgGca0CInEfI0KTZ9IdJ+Szl1h4Ip+B2c6T7flL2ACwGvccMyfA==";

bool verify(const UpdateKey& key, const std::string& data, const std::string& signature,
            const std::string& name = kName) {
  return verifyUpdateSignature(key, name, reinterpret_cast<const uint8_t*>(data.data()), data.size(), signature);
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

// A signed file served under another name, an older or newer version among them, does
// not verify; nor does a name that moves bytes between itself and the file.
TEST(UpdateSignature, TheSignatureBindsTheNameTheFileIsKeptUnder) {
  const UpdateKey& key = testsupport::testUpdateKey();
  using namespace std::string_literals;
  for (const std::string& other : {"Quillora3_3.1.2.401.exe"s, "Quillora3_3.1.2.40.exe"s, "Quillora3_3.1.2.400.msi"s,
                                   "Quillora3_3.1.2.400.exe\n"s, ""s, "Quillora3_3.1.2.400.exe\0Quillora"s}) {
    EXPECT_FALSE(verify(key, kMessage, kSignature, other)) << other;
  }
  EXPECT_FALSE(verify(key, "Quillora test installer\n", testsupport::signForTest("Quillora.345.zip", kMessage),
                      "Quillora.346.zip"));
  // The name's end is marked: "ab" + file "c" is not "a" + file "bc".
  EXPECT_FALSE(verify(key, "c", testsupport::signForTest("Quillora.1", "bc"), "Quillora.1b"));
}

TEST(UpdateSignature, TheTestSignerAgreesWithTheChecker) {
  const std::string data(100000, 'q');
  EXPECT_TRUE(verify(testsupport::testUpdateKey(), data, testsupport::signForTest(kName, data)));
  EXPECT_TRUE(verify(testsupport::testUpdateKey(), kMessage, testsupport::signForTest(kName, kMessage)));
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
