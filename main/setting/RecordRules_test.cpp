// The Record page's words: quality fallback, the Output_Resolution word and its limits
// (a missing selection must not fill the mode bits), the size edits' text, the sound
// items' order and the meter bar, and the page's rows worked out by hand for b = 16.
#include <gtest/gtest.h>

#include "main/setting/RecordLayout.h"
#include "main/setting/RecordRules.h"

namespace main::setting {
namespace {

TEST(RecordRules, QualityItemsAndUnknownValues) {
  EXPECT_EQ(qualityIndex(10), 0);
  EXPECT_EQ(qualityIndex(50), kMediumQuality);
  EXPECT_EQ(qualityIndex(100), 2);
  for (const uint32_t odd : {0u, 75u, 51u, 0xFFFFFFFFu}) EXPECT_EQ(qualityIndex(odd), -1) << odd;
}

TEST(RecordRules, ResolutionWordPacksSelectionAndClampedSizes) {
  struct Case {
    int selection;
    uint32_t width, height, word;
  };
  const Case cases[] = {
      {3, 1920, 1080, 0x37800438u},  // custom
      {1, 0, 0, 0x10000000u},        // half size, edits zeroed
      {2, 0, 720, 0x200002D0u},      // a given height
      {3, 5000, 1080, 0x3F000438u},  // width cut to 3840
      {3, 100, 99999, 0x30640870u},  // height cut to 2160
      {-1, 640, 480, 0x028001E0u},   // nothing selected: full size, not mode 15
      {7, 0, 0, 0},                  // beyond the list: full size
  };
  for (const Case& c : cases) {
    EXPECT_EQ(packResolution(c.selection, c.width, c.height), c.word) << c.selection << " " << c.width;
  }
}

TEST(RecordRules, ResolutionWordUnpacksEveryField) {
  const OutputResolution custom = unpackResolution(0x37800438u);
  EXPECT_EQ(custom.mode, 3);
  EXPECT_EQ(custom.width, 1920u);
  EXPECT_EQ(custom.height, 1080u);
  // Stored words no list item names: mode 15 and the largest width the field holds.
  const OutputResolution odd = unpackResolution(0xFFFF0000u);
  EXPECT_EQ(odd.mode, 15);
  EXPECT_EQ(odd.width, 4095u);
  EXPECT_EQ(odd.height, 0u);
}

TEST(RecordRules, AModeNoItemNamesShowsFullSize) {
  for (int mode = 0; mode < kResolutionCount; ++mode) EXPECT_EQ(shownResolutionMode(mode), mode);
  for (const int mode : {4, 15, -1}) EXPECT_EQ(shownResolutionMode(mode), 0) << mode;
  EXPECT_EQ(shownResolutionMode(unpackResolution(0x40000000u).mode), 0);
}

TEST(RecordRules, SizeTextReadsDigitsOnlyAndCutsToTheLimit) {
  struct Case {
    const wchar_t* text;
    uint32_t limit, value;
  };
  const Case cases[] = {
      {L"1920", kMaxWidth, 1920}, {L"5000", kMaxWidth, 3840}, {L"99999", kMaxHeight, 2160},
      {L"", kMaxWidth, 0},        {L"12a", kMaxWidth, 0},     {L"-5", kMaxWidth, 0},
      {nullptr, kMaxWidth, 0},    {L"99999999999999999999", kMaxHeight, 2160},
  };
  for (const Case& c : cases) EXPECT_EQ(sizeFromText(c.text, c.limit), c.value) << (c.text ? c.text : L"null");
}

TEST(RecordRules, SoundItemsKeepTheirOrderAndNotUsedIsAlwaysLast) {
  EXPECT_EQ(soundItems(true, true), (std::vector<uint32_t>{kRecordingSound, kPlaybackSound, kNoSound}));
  EXPECT_EQ(soundItems(false, true), (std::vector<uint32_t>{kPlaybackSound, kNoSound}));
  EXPECT_EQ(soundItems(true, false), (std::vector<uint32_t>{kRecordingSound, kNoSound}));
  EXPECT_EQ(soundItems(false, false), (std::vector<uint32_t>{kNoSound}));
}

TEST(RecordRules, MeterBarIsWidthTimesPeakLessOneAndAHalf) {
  struct Case {
    int32_t inner;
    float peak;
    int32_t bar;
  };
  const Case cases[] = {{100, 0.5f, 48}, {100, 1.0f, 98}, {100, 0.0f, 0}, {100, 0.01f, 0},
                        {200, 0.25f, 48}, {0, 0.8f, 0},    {100, 3.0f, 98}, {100, -1.0f, 0}};
  for (const Case& c : cases) EXPECT_EQ(meterBarWidth(c.inner, c.peak), c.bar) << c.inner << " " << c.peak;
}

TEST(RecordLayout, RowsFollowTheRowTable) {
  // b = 16, client 440: content 16..424 (408 wide) from top 24; c = (408 - 32) / 5 = 75;
  // labels at 32, fields at 182 raised by 4 and 24 high.
  const RecordPageLayout l = recordPageLayout(16, 440);
  EXPECT_EQ(l.internalCodec.left, 16 + (204 - 136) / 2);
  EXPECT_EQ(l.externalCodec.left, 16 + 204 + 34);
  EXPECT_EQ(l.internalCodec.width(), 136);
  EXPECT_EQ(l.internalCodec.top, 24);
  EXPECT_EQ(l.hardware.top, 56);
  EXPECT_EQ(l.hardware.right, 424);
  EXPECT_EQ(l.codecList.left, 182);
  EXPECT_EQ(l.codecList.top, 52);
  EXPECT_EQ(l.codecList.height(), 24);
  EXPECT_EQ(l.codecSettings.left, 32 + 300);
  EXPECT_EQ(l.codecSettings.width(), 75);
  EXPECT_EQ(l.qualityLabel.top, 84);
  EXPECT_EQ(l.quality.width(), 225);
  EXPECT_EQ(l.sizeLabel.top, 112);
  EXPECT_EQ(l.width.top, 140 - 4);
  EXPECT_EQ(l.width.width(), 90);
  EXPECT_EQ(l.times.left, 272);
  EXPECT_EQ(l.times.width(), 45);
  EXPECT_EQ(l.height.left, 317);
  EXPECT_EQ(l.soundLabel.top, 176);
  EXPECT_EQ(l.meter.top, l.soundLabel.top + 28);
  EXPECT_EQ(l.meter.height(), 16);
  // Advances 2b + 3 x 7b/4 + (7b/4 + b/2) + 7b/4, then 7b/4 + 2 x 3b/2.
  EXPECT_EQ(l.pageHeight, 32 + 84 + 36 + 28 + 28 + 48);
}

}  // namespace
}  // namespace main::setting
