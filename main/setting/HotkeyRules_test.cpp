// The Hotkeys page's portable rules: key names both ways over both tables, the fallbacks
// for names no table has, the saved value and the capture of modifier keys.
#include <gtest/gtest.h>

#include <set>

#include "main/setting/HotkeyRules.h"
#include "main/setting/KeyNames.h"

namespace main::setting {
namespace {

TEST(KeyNames, EveryTableNameReadsBackToItsCode) {
  int32_t listed = 0, punctuation = 0;
  const KeyName* first = listedKeyNames(&listed);
  const KeyName* second = punctuationKeyNames(&punctuation);
  ASSERT_EQ(listed, 61);
  ASSERT_EQ(punctuation, 11);
  std::set<int> codes;
  for (const auto& [table, count] : {std::pair{first, listed}, std::pair{second, punctuation}}) {
    for (int32_t i = 0; i < count; ++i) {
      SCOPED_TRACE(testing::Message() << "code " << int{table[i].code});
      EXPECT_TRUE(codes.insert(table[i].code).second) << "one name per code";
      EXPECT_EQ(keyNameFromCode(table[i].code), table[i].name);
      EXPECT_EQ(keyCodeFromName(table[i].name), table[i].code);
    }
  }
  // The boxes' order: None first, then the editing keys; the tables' ends.
  EXPECT_STREQ(first[0].name, L"None");
  EXPECT_STREQ(first[16].name, L"ESC");
  EXPECT_STREQ(first[60].name, L"Scroll");
  EXPECT_STREQ(second[0].name, L"`");
}

TEST(KeyNames, CodesNoTableHasShowAsCharacterOrHex) {
  const struct {
    uint8_t code;
    const wchar_t* name;
  } cases[] = {
      {0x30, L"0"}, {0x39, L"9"}, {0x41, L"A"}, {0x5A, L"Z"}, {0xBA, L";"},  // ';' is in the second table
      {0x2F, L"0x2f"}, {0x3A, L"0x3a"}, {0x40, L"0x40"}, {0x5B, L"0x5b"}, {0xE0, L"0xe0"}, {0xFF, L"0xff"},
      {0x01, L"0x01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyNameFromCode(c.code), c.name) << int{c.code};
    EXPECT_EQ(keyCodeFromName(c.name), c.code) << "shown names read back to the code";
  }
}

TEST(KeyNames, UnlistedTextsFallBackToNumberOrFirstCharacter) {
  const struct {
    const wchar_t* text;
    uint8_t code;
  } cases[] = {
      {L"0x74", 0x74},  {L"0x1ff", 0xFF},     {L"0x123456789", 0x89},  // cut to 8 bits
      {L"0x", 0},       {L"0xzz", 0},         {L"0X41", 0x30},         // only a lowercase x
      {L"esc", 'e'},    {L"F25", 'F'},        {L"Numpad", 'N'},        // case-sensitive, whole names
      {L"", 0},         {L"\u00e9t\u00e9", 0xE9}, {L"\u0141", 0x41},   // a wide character keeps its low byte
  };
  for (const auto& c : cases) EXPECT_EQ(keyCodeFromName(c.text), c.code) << testing::PrintToString(std::wstring(c.text));
}

TEST(HotkeyRules, ValueKeepsFourModifiersAndNoneIsZero) {
  EXPECT_EQ(hotkeyValue(kModCtrl | kModShift, 0x74), 0x30074u);
  EXPECT_EQ(hotkeyValue(0, 0x41), 0x41u);
  EXPECT_EQ(hotkeyValue(kModCtrl | kModAlt | kModWin, 0), 0u) << "no key: no hot key";
  EXPECT_EQ(hotkeyValue(0xF0 | kModWin, 27), 0x8001Bu);
  EXPECT_EQ(hotkeyModifiers(0xF0001B), 0u) << "bits above the modifiers tick nothing";
  EXPECT_EQ(hotkeyModifiers(0xF3001B), 3u);
  EXPECT_FALSE(resetVisible(27));
  EXPECT_TRUE(resetVisible(0));
  EXPECT_TRUE(resetVisible(0x1001B));
}

TEST(HotkeyRules, CaptureCollectsModifiersUntilAKey) {
  uint32_t held = 0;
  // Ctrl, Shift, then F5: the boxes follow the held keys, F5 takes them and saves.
  CaptureStep step = captureKeyDown(&held, 17);
  EXPECT_FALSE(step.keyTaken);
  EXPECT_EQ(step.boxes, kModCtrl);
  step = captureKeyDown(&held, 16);
  EXPECT_EQ(step.boxes, kModCtrl | kModShift);
  EXPECT_FALSE(step.save);
  step = captureKeyDown(&held, 0x74);
  EXPECT_TRUE(step.keyTaken);
  EXPECT_TRUE(step.save);
  EXPECT_EQ(step.boxes, kModCtrl | kModShift);
  EXPECT_EQ(held, 0u);
  // Pause, Caps Lock and the Windows keys are not keys of a hot key.
  for (uint32_t vk : {19u, 20u, 91u, 92u, 18u}) {
    held = 0;
    EXPECT_FALSE(captureKeyDown(&held, vk).keyTaken) << vk;
  }
  held = 0;
  captureKeyDown(&held, 92);
  EXPECT_EQ(held, kModWin) << "either Windows key";
}

TEST(HotkeyRules, ReleasesUntickAndSave) {
  const struct {
    uint32_t held, vk;
    uint32_t untick, tick;
    bool save;
    uint32_t heldAfter;
  } cases[] = {
      {kModCtrl | kModShift, 16, kModShift, 0, true, kModCtrl},  // Shift released saves
      {kModCtrl, 17, kModCtrl, 0, true, 0},
      {kModAlt, 18, kModAlt, 0, true, 0},
      {kModWin, 91, 0, kModWin, true, 0},  // the Windows key stays ticked
      {kModWin, 92, 0, kModWin, true, 0},
      {0, 16, 0, 0, false, 0},             // released after a key was taken
      {kModCtrl, 0x41, 0, 0, false, kModCtrl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.held << " up " << c.vk);
    uint32_t held = c.held;
    const CaptureStep step = captureKeyUp(&held, c.vk);
    EXPECT_EQ(step.untick, c.untick);
    EXPECT_EQ(step.tick, c.tick);
    EXPECT_EQ(step.save, c.save);
    EXPECT_EQ(held, c.heldAfter);
  }
}

}  // namespace
}  // namespace main::setting
