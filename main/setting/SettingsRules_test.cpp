// The settings window's portable rules: the pages' rows from b against the row tables
// worked out by hand, the tab kinds with and without the sensor, the language order.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "main/setting/LanguageItems.h"
#include "main/setting/PageLayout.h"
#include "main/setting/SettingsTabs.h"

namespace main::setting {
namespace {

// The hand-worked page for one b. tops has one entry per row; if kRows grew, the entries not
// listed would be 0 and fail.
struct GeneralCase {
  int32_t b;
  int32_t tops[GeneralPageLayout::kRows];
  int32_t height;
};

// The integer divisions cut something only at b = 13, where 3b/2 is 19 and 7b/4 is 22; at 16 they
// come out exactly as 24 and 28.
TEST(PageLayout, GeneralRowsFollowTheRowTable) {
  // b = 13: margins 13 and 19, steps 7b/4 = 22; b = 16: margins 16 and 24, steps 28.
  const GeneralCase cases[] = {
      {13, {19, 38, 82, 104, 126, 170}, 202},
      {16, {24, 48, 104, 132, 160, 216}, 256},
  };
  // For b = 13 the list stands 19 below the first row, the row after it two steps of 22 further
  // (38 + 44 = 82), and the last row again two steps down (126 + 44 = 170).
  for (const GeneralCase& c : cases) {
    SCOPED_TRACE(c.b);
    const GeneralPageLayout layout = generalPageLayout(c.b, 400);
    for (int i = 0; i < GeneralPageLayout::kRows; ++i) {
      EXPECT_EQ(layout.rows[i].top, c.tops[i]) << "row " << i + 1;
      EXPECT_EQ(layout.rows[i].height(), c.b);
      EXPECT_EQ(layout.rows[i].right, 400 - c.b);
      EXPECT_EQ(layout.rows[i].left, i == 1 ? 2 * c.b : c.b) << "only the list is indented";
    }
    // The last top plus b plus the lower margin: 170 + 13 + 19 = 202 and 216 + 16 + 24 = 256.
    EXPECT_EQ(layout.height, c.height);
  }
}

TEST(PageLayout, TouchsensorRowsFollowTheRowTable) {
  struct Case {
    int32_t b;
    int32_t buttonTop, linkTop, height;
  };
  // Button: 7b/4 below the label, raised by b/4; link: 4b + 7b/4 further.
  const Case cases[] = {{13, 19 + 22 - 3, 19 + 22 + 52 + 22, 147}, {16, 24 + 28 - 4, 24 + 28 + 64 + 28, 184}};
  // For b = 13 the button spans 38 to 103 and the link starts at 115, so the height is 115 + 13 +
  // 19 = 147.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b);
    const TouchsensorPageLayout layout = touchsensorPageLayout(c.b, 400);
    EXPECT_EQ(layout.label.top, 3 * c.b / 2);
    EXPECT_EQ(layout.calibrate.top, c.buttonTop);
    EXPECT_EQ(layout.calibrate.height(), 5 * c.b);
    EXPECT_EQ(layout.calibrate.left, 2 * c.b);
    EXPECT_EQ(layout.calibrate.right, 400 - 2 * c.b);
    EXPECT_EQ(layout.diagnostics.top, c.linkTop);
    EXPECT_EQ(layout.diagnostics.height(), c.b);
    EXPECT_EQ(layout.height, c.height);
  }
}

TEST(PageLayout, QuickLauncherBoxesStandOneEvery7bOver4) {
  // The height is eight steps and a margin of 3b/2 at top and bottom: 8 x 22 + 2 x 19 = 214 for b
  // = 13.
  const struct {
    int32_t b, step, height;
  } cases[] = {{13, 22, 8 * 22 + 38}, {16, 28, 8 * 28 + 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.b);
    const QuickLauncherPageLayout layout = quickLauncherPageLayout(c.b, 400);
    for (int i = 0; i < QuickLauncherPageLayout::kRows; ++i) {
      // The step is cut to whole pixels before it is multiplied: at b = 13 the row with i = 4
      // stands at 19 + 4 x 22 = 107, where 4 x 22.75 would give 110.
      EXPECT_EQ(layout.rows[i].top, 3 * c.b / 2 + i * c.step) << i;
      EXPECT_EQ(layout.rows[i].height(), c.b);
      EXPECT_EQ(layout.rows[i].left, c.b);
      EXPECT_EQ(layout.rows[i].right, 400 - c.b);
    }
    EXPECT_EQ(layout.height, c.height);
  }
}

TEST(PageLayout, HotkeyRowsFollowTheRowTable) {
  // Worked out by hand for a 400-pixel page: per row the label top, the modifier boxes'
  // left edges (Ctrl, Alt, Shift, Win) and the right of Win, the name box and Reset.
  const struct {
    int32_t b;
    int32_t labelTop[2], boxTop[2];
    int32_t lefts[4], winRight;
    // The first row's rectangles. The second row shares their left, right and height, and takes
    // its top from boxTop.
    PageRect name1, reset1;
    int32_t height;
  } cases[] = {
      {13, {45, 86}, {64, 105}, {39, 78, 117, 162}, 201, {207, 61, 309, 80}, {309, 61, 387, 80}, 146},
      {16, {56, 108}, {80, 132}, {48, 96, 144, 200}, 248, {256, 76, 288, 100}, {288, 76, 384, 100}, 184},
  };
  // For b = 13 the boxes stand 19 below their label and the second row 41 below the first; the
  // height is 105 + 22 + 19 = 146.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.b);
    const HotkeysPageLayout layout = hotkeysPageLayout(c.b, 400);
    EXPECT_EQ(layout.use.top, 3 * c.b / 2);
    EXPECT_EQ(layout.use.height(), c.b);
    for (int r = 0; r < 2; ++r) {
      const HotkeyRowLayout& row = layout.rows[r];
      EXPECT_EQ(row.label.top, c.labelTop[r]) << "row " << r + 1;
      EXPECT_EQ(row.label.height(), 6 * c.b / 4);
      for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(row.modifiers[m].left, c.lefts[m]) << m;
        EXPECT_EQ(row.modifiers[m].top, c.boxTop[r]);
        // Each box ends where the next begins. Win has no neighbour, so its right edge is listed
        // by itself, 162 + 39 = 201 for b = 13.
        EXPECT_EQ(row.modifiers[m].right, m < 3 ? c.lefts[m + 1] : c.winRight) << "boxes side by side";
      }
      EXPECT_EQ(row.name.top, c.boxTop[r] - c.b / 4) << "raised by b/4";
      EXPECT_EQ(row.name.left, c.name1.left);
      // The name box takes what is left between Win and Reset: 102 pixels at b = 13 but 32 at b =
      // 16.
      EXPECT_EQ(row.name.right, c.name1.right);
      EXPECT_EQ(row.name.height(), c.name1.height());
      EXPECT_EQ(row.reset.left, c.reset1.left);
      EXPECT_EQ(row.reset.right, c.reset1.right);
      EXPECT_EQ(row.reset.top, row.name.top);
    }
    // The loop takes the tops from boxTop; here the listed rectangles must agree with them: 64 - 3
    // = 61, and 61 + 19 = 80.
    EXPECT_EQ(layout.rows[0].name.top, c.name1.top);
    EXPECT_EQ(layout.rows[0].reset.bottom, c.reset1.bottom);
    EXPECT_EQ(layout.height, c.height);
  }
}

TEST(PageLayout, RemoteRowsAndTheCodesSquareFollowTheRowTable) {
  struct Case {
    int32_t b;
    bool castBox;
    PageRect start, cast, label, code;
    int32_t height;
  };
  // Client 400 wide. b = 13: area 13..387 (374 wide) from 19; the code at
  // trunc(374 x 0.33) = 123, side trunc(374 x 0.4) = 149. b = 16: area 16..384 (368) from
  // 24; code at 121, side 147. The switches' rows are the area's whole width; the cast
  // server's box, when shown, is 3 b / 2 below the remote one and moves the rest down.
  const Case cases[] = {
      {13, false, {13, 19, 387, 32}, {}, {13, 41, 106, 54}, {123, 41, 272, 190}, 22 + 149 + 38},
      {16, false, {16, 24, 384, 40}, {}, {16, 52, 108, 68}, {121, 52, 268, 199}, 28 + 147 + 48},
      {13, true, {13, 19, 387, 32}, {13, 38, 387, 51}, {13, 60, 106, 73}, {123, 60, 272, 209}, 19 + 22 + 149 + 38},
      {16, true, {16, 24, 384, 40}, {16, 48, 384, 64}, {16, 76, 108, 92}, {121, 76, 268, 223}, 24 + 28 + 147 + 48},
  };
  // Showing the cast box moves the label and the code down by 3b/2 and adds the same to the
  // height: 209 becomes 228 for b = 13.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.b) + (c.castBox ? " with the cast box" : ""));
    const RemotePageLayout layout = remotePageLayout(c.b, 400, c.castBox);
    // All four edges are compared for each rectangle. Without the cast box its rectangle must
    // equal the PageRect that empty braces give.
    for (const auto& [got, want] : {std::pair{layout.start, c.start},
                                    {layout.cast, c.cast},
                                    {layout.label, c.label},
                                    {layout.code, c.code}}) {
      EXPECT_EQ(got.left, want.left);
      EXPECT_EQ(got.top, want.top);
      EXPECT_EQ(got.right, want.right);
      EXPECT_EQ(got.bottom, want.bottom);
    }
    EXPECT_EQ(layout.height, c.height);
  }
}

TEST(PageLayout, PropertiesRowsFollowTheRowTable) {
  // b = 13 on a client 400 wide: content 13..387 (374) from 19; d = 296, labels 118 wide,
  // values from 134; f = 22; v = 374 - 13 - 121 = 240.
  const PropertiesPageLayout layout = propertiesPageLayout(13, 400);
  struct Row {
    const char* name;
    PageRect got, want;
  };
  // The home field is 19 high beside a label of 13, so it starts 3 above it (103 against 106); the
  // update button stands likewise at 160 against 163. The check value ends at 249, two pixels
  // short of that button's left edge, 387 - 136 = 251.
  const Row rows[] = {
      {"logo", layout.logo, {13, 19, 387, 97}},
      {"name", layout.name, {13, 19, 309, 54}},
      {"version label", layout.versionLabel, {13, 62, 131, 75}},
      {"version", layout.version, {134, 62, 309, 75}},
      {"updated label", layout.updatedLabel, {13, 84, 131, 97}},
      {"updated", layout.updated, {134, 84, 309, 97}},
      {"home label", layout.homeLabel, {13, 106, 131, 119}},
      {"home", layout.home, {134, 103, 387, 122}},
      {"notice", layout.notice, {13, 128, 387, 154}},
      {"check label", layout.checkLabel, {13, 163, 131, 176}},
      {"check", layout.check, {134, 163, 134 + 6 + 109, 176}},
      {"update now", layout.updateNow, {387 - (6 + 2 * 65), 160, 387, 179}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.got.left, r.want.left);
    EXPECT_EQ(r.got.top, r.want.top);
    EXPECT_EQ(r.got.right, r.want.right);
    EXPECT_EQ(r.got.bottom, r.want.bottom);
  }
  // This is 132 + 78 + 38 = 248. For b = 16 the height alone is checked: 168 + 96 + 48 = 312.
  EXPECT_EQ(layout.height, 6 * 22 + 6 * 13 + 2 * 19);
  EXPECT_EQ(propertiesPageLayout(16, 400).height, 6 * 28 + 6 * 16 + 2 * 24);
}

TEST(SettingsTabs, KindsFindTheirTabsOnlyWhenPresent) {
  const std::vector<int32_t> without = presentPageKinds(false);
  const std::vector<int32_t> with = presentPageKinds(true);
  EXPECT_EQ(without, (std::vector<int32_t>{0, 1, 2, 3, 4, 6, 8}));
  EXPECT_EQ(with, (std::vector<int32_t>{0, 1, 2, 3, 4, 6, 7, 8}));
  struct Case {
    int32_t kind, tabWithout, tabWith;
  };
  // A tab is a position in the list, not the kind itself: with no kind 5, kind 6 sits at tab 5,
  // and the sensor's kind 7 moves kind 8 from tab 6 to tab 7.
  const Case cases[] = {{0, 0, 0}, {4, 4, 4}, {5, -1, -1}, {6, 5, 5}, {7, -1, 6}, {8, 6, 7}, {9, -1, -1}, {-1, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(tabOfKind(without, c.kind), c.tabWithout) << "kind " << c.kind;
    EXPECT_EQ(tabOfKind(with, c.kind), c.tabWith) << "kind " << c.kind;
  }
  EXPECT_EQ(kindAtTab(with, 6), 7);
  EXPECT_EQ(kindAtTab(with, -1), -1);
  // One past the end of the seven pages without the sensor; with it, tab 7 would hold kind 8.
  EXPECT_EQ(kindAtTab(without, 7), -1);
}

TEST(SettingsTabs, StripColourIsThreeQuartersOfEachChannel) {
  // Per channel 0xF0 is 240, giving 60 + 120 = 180, which is 0xB4.
  EXPECT_EQ(tabStripColour(0xF0F0F0), 0xB4B4B4u);
  EXPECT_EQ(tabStripColour(0xFFFFFF), 0xBEBEBEu);  // 63 + 127 per channel
  EXPECT_EQ(tabStripColour(0x000000), 0u);
  // Three different channels, so a swap or a carry would show: 1 + 2 = 3, 32 + 64 = 96 (0x60) and
  // 63 + 127 = 190 (0xBE).
  EXPECT_EQ(tabStripColour(0x0480FF), 0x0360BEu) << "channels stay apart";
}

TEST(LanguageItems, AutomaticEntryHeadsThePacksInOrdinalOrder) {
  // Arrival as the enumeration gives it: the automatic entry, then the packs by code.
  const std::vector<LanguageItem> entries = {
      {CString(L" [Automatic] - English(United States)"), CString()},
      {CString(L" English - English(United States)"), CString(L"EN_US")},
      {CString(L" Korean - \xD55C\xAD6D\xC5B4(\xB300\xD55C\xBBFC\xAD6D)"), CString(L"KO_KR")},
      {CString(L" Arabic - x"), CString(L"AR_AE")},
      {CString(L" \xD55C\xAD6D\xC5B4 - y"), CString(L"XX_KO")},  // a translated name beyond ASCII
      {CString(L" english - z"), CString(L"EN_LC")},           // ordinal: lower case after upper
  };
  // The automatic entry has to be held in front: its bracket (0x5B) sorts after the capitals, so a
  // plain sort of the names would put it behind Korean.
  const std::vector<LanguageItem> items = orderLanguageItems(entries);
  std::vector<CString> codes;
  for (const LanguageItem& item : items) codes.push_back(item.code);
  // The codes differ from each other, so they alone show the order. It follows the names: by code,
  // EN_LC would come before EN_US.
  EXPECT_EQ(codes, (std::vector<CString>{CString(), CString(L"AR_AE"), CString(L"EN_US"), CString(L"KO_KR"),
                                         CString(L"EN_LC"), CString(L"XX_KO")}));
}

TEST(LanguageItems, StoredCodeSelectsOnlyAnExactMatch) {
  const std::vector<LanguageItem> items = {
      {CString(L" [Automatic]"), CString()}, {CString(L" English"), CString(L"EN_US")}, {CString(L" Korean"), CString(L"KO_KR")}};
  struct Case {
    const wchar_t* stored;
    int32_t selected;
  };
  // The empty code finds the automatic entry by the same exact match, not as a fallback; another
  // case, an unlisted code or a trailing space gives -1.
  const Case cases[] = {{L"", 0}, {L"KO_KR", 2}, {L"ko_kr", -1}, {L"FR_FR", -1}, {L"EN_US ", -1}};
  for (const Case& c : cases) EXPECT_EQ(languageSelection(items, CString(c.stored)), c.selected) << CString(c.stored).toUtf8();
}

}  // namespace
}  // namespace main::setting
