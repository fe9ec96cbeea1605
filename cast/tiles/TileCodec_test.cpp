// The tile format end to end: the encoder's frames read back by the decoder, the key
// frame rules on a clock set by hand, and broken frames refused without harm.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cast/tiles/SyntheticSlide.h"
#include "cast/tiles/TileDecoder.h"
#include "cast/tiles/TileEncoder.h"

namespace quillora::cast::tiles {
namespace {

using Result = TileDecoder::Result;

// Borrows the pixels, so p must outlive the view. The stride equals the width: rows without gaps.
FrameView view(const std::vector<uint32_t>& p, int32_t w, int32_t h) { return FrameView{p.data(), w, h, w}; }

// A refused frame marks the test as failed but does not stop it: ASSERT_TRUE cannot be used in a
// function that returns a value.
std::vector<uint8_t> encodeOne(TileEncoder& encoder, const std::vector<uint32_t>& p, int32_t w, int32_t h,
                               uint32_t now) {
  std::vector<uint8_t> out;
  EXPECT_TRUE(encoder.encode(view(p, w, h), now, out));
  return out;
}

Result decodeAll(TileDecoder& decoder, const std::vector<uint8_t>& bytes) {
  return decoder.decode(bytes.data(), bytes.size());
}

TEST(TileCodec, SlidesRoundTripPixelExactAtEverySizeAndTheStrokeSendsOnlyItsTiles) {
  struct Size {
    int32_t width, height;
  };
  // With tiles of 64 px these cover a short last row, short tiles on both edges, exactly one tile,
  // a second column one pixel wide, and a single pixel.
  for (const Size s : {Size{1920, 1080}, Size{1000, 701}, Size{64, 64}, Size{65, 63}, Size{1, 1}}) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    // On the 64 px slide the stroke wraps at 24 px, so its lengths are 0, 16, 8 and 0: later
    // frames must also take ink away.
    SyntheticSlide slide(s.width, s.height, 40);
    TileEncoder encoder(2);
    TileDecoder decoder;
    std::vector<uint32_t> pixels;
    int32_t w = 0, h = 0;
    for (uint32_t frame = 0; frame < 4; ++frame) {
      ASSERT_TRUE(slide.capture(pixels, w, h));
      // The four frames span 198 ms, well inside the ten seconds, so only the first may be a key
      // frame.
      const std::vector<uint8_t> bytes = encodeOne(encoder, pixels, w, h, 1000 + frame * 66);
      EXPECT_EQ(encoder.lastWasKeyFrame(), frame == 0);
      ASSERT_EQ(decodeAll(decoder, bytes), Result::kDrawn);
      ASSERT_EQ(decoder.width(), w);
      ASSERT_EQ(decoder.height(), h);
      EXPECT_EQ(decoder.monitor(), 2);
      EXPECT_EQ(decoder.captureTime(), 1000 + frame * 66);
      ASSERT_TRUE(decoder.picture() == pixels) << "frame " << frame;
    }
  }
  // At 1080p a stroke growing by 40 px touches one or two tiles, not the page.
  SyntheticSlide slide(1920, 1080, 40);
  // The first frame has no stroke; the second has one at x 20 to 59 and y 810 to 820, which lies
  // within one tile.
  TileEncoder encoder(0);
  std::vector<uint32_t> pixels;
  int32_t w = 0, h = 0;
  slide.capture(pixels, w, h);
  const size_t keyBytes = encodeOne(encoder, pixels, w, h, 0).size();
  slide.capture(pixels, w, h);
  const size_t strokeBytes = encodeOne(encoder, pixels, w, h, 66).size();
  EXPECT_LE(encoder.lastTileCount(), 2);
  // A full tile is 64 * 64 * 4 = 16384 bytes unpacked, so the limit holds even if one tile travels
  // raw.
  EXPECT_LE(strokeBytes, 20u * 1024u);
  EXPECT_LT(strokeBytes * 20, keyBytes);
}

TEST(TileCodec, AStillSlideSendsOnlyATinyFrameUntilTheNextKeyFrame) {
  SyntheticSlide slide(1920, 1080, 0);
  TileEncoder encoder(0);
  std::vector<uint32_t> pixels;
  int32_t w = 0, h = 0;
  slide.capture(pixels, w, h);
  encodeOne(encoder, pixels, w, h, 0);
  // The same pixels 66 ms on: no tile differs and no key frame is due, which leaves only the
  // header and the trailer.
  const std::vector<uint8_t> still = encodeOne(encoder, pixels, w, h, 66);
  EXPECT_EQ(encoder.lastTileCount(), 0);
  EXPECT_EQ(still.size(), kFrameHeaderSize + kFrameTrailerSize);  // 15 a second: 240 bytes
}

TEST(TileCodec, KeyFramesComeFirstOnRequestOnANewSizeAndEveryTenSecondsAcrossTheClocksWrap) {
  // Both pictures have one colour, so in the steps below only the size, a request or the time can
  // call for a key frame.
  std::vector<uint32_t> pixels(100 * 70, 0xFF102030u);
  std::vector<uint32_t> wider(120 * 70, 0xFF102030u);
  struct Step {
    const char* what;
    uint32_t now;
    bool request;
    bool wide;
    bool key;
  };
  // The ten seconds run from the last key frame, here the requested one, not from the first. That
  // one is 3964 ms short of the clock's wrap, so 10,000 ms later the clock reads 6036; only an
  // unsigned 32-bit difference still gives 10,000.
  const Step steps[] = {
      {"first", 0xFFFFF000u, false, false, true},
      {"next", 0xFFFFF042u, false, false, false},
      {"asked for", 0xFFFFF084u, true, false, true},
      {"9,999 ms later", 0xFFFFF084u + 9999u, false, false, false},
      {"10,000 ms later, past the wrap", 0xFFFFF084u + 10000u, false, false, true},
      {"another size", 0xFFFFF084u + 10066u, false, true, true},
      {"same size again", 0xFFFFF084u + 10132u, false, true, false},
  };
  TileEncoder encoder(0);
  TileDecoder decoder;
  for (const Step& s : steps) {
    // Asked for before the encode, as the request applies to the next frame.
    if (s.request) encoder.requestKeyFrame();
    const std::vector<uint8_t> bytes =
        s.wide ? encodeOne(encoder, wider, 120, 70, s.now) : encodeOne(encoder, pixels, 100, 70, s.now);
    EXPECT_EQ(encoder.lastWasKeyFrame(), s.key) << s.what;
    EXPECT_EQ(decodeAll(decoder, bytes), Result::kDrawn) << s.what;
    EXPECT_EQ(decoder.lastWasKeyFrame(), s.key) << s.what;
  }
}

TEST(TileCodec, TheEncoderRefusesFramesItCannotDescribe) {
  std::vector<uint32_t> pixels(16, 0);
  TileEncoder encoder(0);
  // One byte is there beforehand, to show that a refused frame neither adds to the output nor
  // clears it.
  std::vector<uint8_t> out{7};
  EXPECT_FALSE(encoder.encode(FrameView{nullptr, 4, 4, 4}, 0, out));
  EXPECT_FALSE(encoder.encode(FrameView{pixels.data(), 0, 4, 4}, 0, out));
  EXPECT_FALSE(encoder.encode(FrameView{pixels.data(), 4, 4, 3}, 0, out));  // stride below width
  // One pixel over the limit of 8192. The vector holds just 16 pixels, so the refusal must come
  // before any pixel is read.
  EXPECT_FALSE(encoder.encode(FrameView{pixels.data(), 8193, 1, 8193}, 0, out));
  EXPECT_EQ(out, std::vector<uint8_t>{7});
}

TEST(TileCodec, NoisyTilesTravelRawAndStillRoundTrip) {
  // 70x65 makes four tiles, of 64x64, 6x64, 64x1 and 6x1, so raw tiles are tried at the short
  // edges too.
  std::vector<uint32_t> noise(70 * 65);
  uint32_t x = 12345;
  for (uint32_t& p : noise) p = (x = x * 1103515245u + 12345u);
  TileEncoder encoder(0);
  TileDecoder decoder;
  const std::vector<uint8_t> bytes = encodeOne(encoder, noise, 70, 65, 0);
  // The codec is byte 4 of a tile's header, here that of the first tile.
  EXPECT_EQ(bytes[kFrameHeaderSize + 4], kCodecRaw);
  ASSERT_EQ(decodeAll(decoder, bytes), Result::kDrawn);
  EXPECT_TRUE(decoder.picture() == noise);
}

// A small picture with two tiles, one of them changed in a second frame.
class BrokenFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    SyntheticSlide::drawPage(page, 100, 60);
    key = encodeOne(encoder, page, 100, 60, 10);
    // Pixel 5 of the top row lies in the first tile, so the delta holds that tile alone. From here
    // on page is the delta's picture, no longer the key frame's.
    page[5] = 0xFF00FF00u;
    delta = encodeOne(encoder, page, 100, 60, 20);
    ASSERT_EQ(encoder.lastTileCount(), 1);
  }
  // Decodes the key frame, then the damaged bytes; the picture must be the key frame's.
  void expectRefused(const std::vector<uint8_t>& bytes, Result want, const std::string& what) {
    // A new decoder for each damaged frame, so that no earlier refusal can affect the result.
    TileDecoder decoder;
    ASSERT_EQ(decodeAll(decoder, key), Result::kDrawn);
    const std::vector<uint32_t> before = decoder.picture();
    EXPECT_EQ(decodeAll(decoder, bytes), want) << what;
    EXPECT_TRUE(decoder.picture() == before) << what;
  }

  // Kept after SetUp, so that a test can encode a further frame that follows the delta.
  TileEncoder encoder{0};
  std::vector<uint32_t> page;
  std::vector<uint8_t> key, delta;
};

TEST_F(BrokenFrames, EveryCutOfAFrameIsRefusedAndLeavesThePicture) {
  // Starts at no bytes at all and stops one short of the whole frame, which would be accepted.
  for (size_t n = 0; n < delta.size(); ++n) {
    expectRefused(std::vector<uint8_t>(delta.begin(), delta.begin() + static_cast<long>(n)), Result::kBroken,
                  "cut at " + std::to_string(n));
  }
  std::vector<uint8_t> longer = delta;
  longer.push_back(0);
  expectRefused(longer, Result::kBroken, "a byte too many");
}

TEST_F(BrokenFrames, DamagedFieldsAreRefused) {
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
  };
  const size_t tile = kFrameHeaderSize;
  // Each case changes one byte of a sound delta; the grid is two columns by one row. Numbers are
  // stored low byte first: 0x40 in byte 5 turns the width of 100 into 0x4064 = 16484, and 0x7F in
  // the top byte of a tile's length claims over two billion bytes.
  const Case cases[] = {
      {"version", 0, 2},
      {"unknown flag", 1, 0x02},
      {"width 0", 4, 0},
      {"width beyond 8192", 5, 0x40},
      {"tile count beyond the grid", 8, 3},
      {"column beyond the grid", tile, 2},
      {"row beyond the grid", tile + 2, 1},
      {"unknown codec", tile + 4, 7},
      {"reserved byte", tile + 5, 1},
      {"length beyond the bytes", tile + 9, 0x7F},
      {"zlib stream broken", tile + 10, 0xFF},
  };
  // The tile's stream ends in its pixels' sum, just before the frame's capture time.
  ASSERT_EQ(delta[tile + 4], kCodecZlib);
  const size_t sumEnd = delta.size() - kFrameTrailerSize;
  std::vector<Case> all(std::begin(cases), std::end(cases));
  // Flipping a bit is sure to change the byte, where a fixed value might match it. Each of the
  // four bytes gets its turn, so a check of only part of the sum would be caught.
  for (size_t k = 1; k <= 4; ++k) all.push_back({"the stream's sum", sumEnd - k, static_cast<uint8_t>(delta[sumEnd - k] ^ 0x10)});
  for (const Case& c : all) {
    std::vector<uint8_t> bytes = delta;
    ASSERT_LT(c.at, bytes.size()) << c.what;
    bytes[c.at] = c.value;
    expectRefused(bytes, Result::kBroken, c.what);
  }
}

TEST_F(BrokenFrames, ADeltaWithoutAPictureOfItsSizeAsksForAKeyFrame) {
  // The bytes are sound and only the picture under them is lacking, hence an answer of its own
  // instead of kBroken.
  TileDecoder fresh;
  EXPECT_EQ(decodeAll(fresh, delta), Result::kNeedKeyFrame);
  EXPECT_TRUE(fresh.picture().empty());
  std::vector<uint8_t> otherSize = delta;
  // 61 rows still fit one row of tiles, so the count and the tile's place stay valid and only the
  // size is at odds.
  otherSize[6] = 61;  // height 61 against the picture's 60
  expectRefused(otherSize, Result::kNeedKeyFrame, "another height");
  // A key frame whose count is short of its grid cannot fill a picture.
  std::vector<uint8_t> shortKey = key;
  shortKey[8] = 1;
  expectRefused(shortKey, Result::kBroken, "short key frame");
}

// A key frame that lists its first tile twice and leaves the second out: the second
// keeps the picture's pixels, or none on a decoder without a picture.
TEST_F(BrokenFrames, AKeyFrameMissingATileKeepsWhatThePictureHadThere) {
  const size_t first = kFrameHeaderSize;
  // The length is in bytes 6 to 9 of the tile's header, low byte first. The top byte is widened
  // before its shift, as 0x80 or more shifted by 24 would not fit an int.
  const size_t firstLength = key[first + 6] | key[first + 7] << 8 | key[first + 8] << 16 | size_t{key[first + 9]} << 24;
  const std::vector<uint8_t> tile(key.begin() + static_cast<long>(first),
                                  key.begin() + static_cast<long>(first + kTileHeaderSize + firstLength));
  // The copied header still says two tiles, which matches the grid, so the count gives no ground
  // for refusal.
  std::vector<uint8_t> twice(key.begin(), key.begin() + static_cast<long>(first));
  twice.insert(twice.end(), tile.begin(), tile.end());
  twice.insert(twice.end(), tile.begin(), tile.end());
  twice.insert(twice.end(), key.end() - static_cast<long>(kFrameTrailerSize), key.end());

  std::vector<uint32_t> other(page.size(), 0xFF336699u);
  TileEncoder otherEncoder(0);
  // Same size, one flat colour: any pixel that the doubled frame leaves alone is easy to tell.
  const std::vector<uint8_t> otherKey = encodeOne(otherEncoder, other, 100, 60, 5);
  TileDecoder decoder;
  ASSERT_EQ(decodeAll(decoder, otherKey), Result::kDrawn);
  ASSERT_EQ(decodeAll(decoder, twice), Result::kDrawn);
  TileDecoder fresh;
  ASSERT_EQ(decodeAll(fresh, twice), Result::kDrawn);
  // Drawn afresh, because SetUp changed a pixel of page after the key frame was encoded.
  std::vector<uint32_t> original(page.size());
  SyntheticSlide::drawPage(original, 100, 60);
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 100; ++x) {
      const size_t i = static_cast<size_t>(y) * 100 + static_cast<size_t>(x);
      // The first tile covers x 0 to 63. Beyond it the old colour stays, or zero where the decoder
      // had no picture.
      ASSERT_EQ(decoder.picture()[i], x < 64 ? original[i] : 0xFF336699u) << x << "," << y;
      ASSERT_EQ(fresh.picture()[i], x < 64 ? original[i] : 0u) << x << "," << y;
    }
  }
}

// A delta that lists one tile twice holds more bytes than the picture: both unpack, the
// last one drawn.
TEST_F(BrokenFrames, ATileListedTwiceDrawsItsLastCopy) {
  std::vector<uint32_t> later = page;
  later[5] = 0xFF0000FFu;
  // Column 7 of row 3, in the same tile as pixel 5, so the second delta also holds one tile.
  later[3 * 100 + 7] = 0xFF123456u;
  const std::vector<uint8_t> second = encodeOne(encoder, later, 100, 60, 30);
  ASSERT_EQ(encoder.lastTileCount(), 1);
  std::vector<uint8_t> twice(delta.begin(), delta.end() - kFrameTrailerSize);
  // The count must match the two tiles that follow: the first delta without its trailer, then the
  // second's tile and trailer.
  twice[8] = 2;
  twice.insert(twice.end(), second.begin() + kFrameHeaderSize, second.end());
  TileDecoder decoder;
  ASSERT_EQ(decodeAll(decoder, key), Result::kDrawn);
  ASSERT_EQ(decodeAll(decoder, twice), Result::kDrawn);
  // Pixel 5 differs between the two copies, so drawing them in the wrong order would show.
  EXPECT_TRUE(decoder.picture() == later);
  // The tile is listed once for each copy; repeats are not merged.
  EXPECT_EQ(decoder.changed().size(), 2u);
}

}  // namespace
}  // namespace quillora::cast::tiles
