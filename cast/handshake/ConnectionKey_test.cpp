/*
 * Checks the one-time key with scripted bytes where the exact result matters, and with the
 * system's generator where only the spread of characters does. The spread is judged by a
 * chi-square statistic, and a deliberately biased count shows that this judge can say no. The
 * comparison of a typed key with the real one is tested by a table.
 */
#include "cast/handshake/ConnectionKey.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace quillora::cast {
namespace {

// Hands out the given bytes in order across calls. At their end it either fails or starts over,
// and starting over needs at least one byte.
class ScriptedSource : public KeySource {
 public:
  explicit ScriptedSource(std::vector<uint8_t> bytes, bool failAtEnd = true)
      : bytes_(std::move(bytes)), failAtEnd_(failAtEnd) {}
  bool fill(uint8_t* out, size_t count) override {
    for (size_t i = 0; i < count; ++i) {
      if (next_ >= bytes_.size()) {
        if (failAtEnd_) return false;
        next_ = 0;
      }
      out[i] = bytes_[next_++];
    }
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
  bool failAtEnd_;
  size_t next_ = 0;
};

// Pearson's statistic of counts against a uniform spread.
double chiSquare(const std::vector<long>& counts) {
  long total = 0;
  for (long c : counts) total += c;
  // The count each cell would have if the draws were spread evenly, e.g. 320,000 draws over 32
  // characters give 10,000.
  const double expected = static_cast<double>(total) / static_cast<double>(counts.size());
  double sum = 0;
  for (long c : counts) sum += (static_cast<double>(c) - expected) * (static_cast<double>(c) - expected) / expected;
  return sum;
}

// The upper 0.001 point of chi-square with 31 degrees of freedom (32 characters).
constexpr double kCritical31 = 61.098;

TEST(ConnectionKeyTest, KeysAreEightCharactersOfTheAlphabetTakenFromTheSource) {
  // The index is the byte modulo 32: 32 wraps to 0 and gives '2' again, 255 becomes 31 and gives
  // 'Z', and 100 becomes 4.
  ScriptedSource source({0, 1, 31, 32, 255, 7, 8, 100});
  const std::string key = makeConnectionKey(source);
  EXPECT_EQ(key, std::string({'2', '3', 'Z', '2', 'Z', '9', 'A', kKeyAlphabet[100 % 32]}));
  for (char c : std::string_view("01OI")) EXPECT_EQ(kKeyAlphabet.find(c), std::string_view::npos) << c;
}

TEST(ConnectionKeyTest, AFailingSourceGivesNoKeyRatherThanAWeakOne) {
  // Three bytes make three characters; the fourth draw fails, and the part made so far is dropped.
  ScriptedSource shortSource({5, 6, 7});
  EXPECT_EQ(makeConnectionKey(shortSource), "");
}

TEST(ConnectionKeyTest, TheSystemSourceGivesUniformCharacters) {
  std::vector<long> counts(kKeyAlphabet.size(), 0);
  for (int i = 0; i < 320000 / static_cast<int>(kKeyLength); ++i) {
    const std::string key = makeConnectionKey(KeySource::system());
    ASSERT_EQ(key.size(), kKeyLength);
    for (char c : key) ++counts[kKeyAlphabet.find(c)];
  }
  // At the 0.001 point even a uniform source exceeds the limit in about one run of a thousand.
  EXPECT_LT(chiSquare(counts), kCritical31);
}

TEST(ConnectionKeyTest, TheUniformityCheckSeesAModuloBias) {
  // What "byte % 25" of perfectly uniform bytes gives over 320,000 draws: the first six
  // characters come 11 times in 256 instead of 10.24. The check must refuse it.
  std::vector<long> counts(25, 0);
  // 320,000 is 1250 full rounds of 256, so six counts reach 13,750 and nineteen 12,500 against an
  // expected 12,800. The statistic comes to about 557, far above the limit.
  for (int i = 0; i < 320000; ++i) ++counts[static_cast<size_t>((i % 256) % 25)];
  constexpr double kCritical24 = 51.179;
  EXPECT_GT(chiSquare(counts), kCritical24);
}

TEST(ConnectionKeyTest, OnlyTheWholeKeyMatches) {
  const struct {
    const char* typed;
    bool same;
  } cases[] = {
      {"AB23CD45", true},  {"XB23CD45", false}, {"AB23CD4X", false}, {"AB23CD4", false},
      {"AB23CD456", false}, {"", false},         {"ab23cd45", false},
  };
  // The comparison folds no case: the client upper-cases the key in normalizedKey before sending
  // it.
  for (const auto& c : cases) EXPECT_EQ(sameConnectionKey(c.typed, "AB23CD45"), c.same) << c.typed;
  EXPECT_FALSE(sameConnectionKey("", ""));  // no key made: nothing matches it
}

}  // namespace
}  // namespace quillora::cast
