// The Record page inside the real settings window under Wine: Wine's own video
// compressors through the real device enumerator, a compressor of the test's that offers
// a configuration, the quality fallback, the output-size word from the lists and edits,
// and the sound list and level meter with and without endpoints. Every write is read
// back from the registry without the profile code. Pictures: settings_record_*.png.
#include "main/dialogs/settings/DSettingRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/dialogs/settings/SettingsPageTestSupport.h"
#include "main/setting/RecordRules.h"
#include "main/setting/SettingsTabs.h"

namespace main::setting {
namespace {

using platform_windows::CVkBitmap;
using platform_windows::testsupport::pixelAt;
using platform_windows::testsupport::rgbOf;
using testsupport::pumpAll;
using testsupport::readNumber;
using testsupport::SettingsPageTest;
using testsupport::writeNumber;

// The text in the registry, read without our profile code; "<none>" when missing.
std::wstring readText(const wchar_t* section, const wchar_t* value) {
  wchar_t text[256] = L"";
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Varnoke\\Quillora3\\") + section).c_str(), value,
                   RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) {
    return L"<none>";
  }
  return text;
}

void writeText(const wchar_t* section, const wchar_t* value, const wchar_t* text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Varnoke\\Quillora3\\") + section).c_str(), 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

// A compressor of the test's: what it offers, and what was opened on it.
struct FakeCodec {
  bool pages = false;
  bool config = false;
  int configShown = 0;
};

class FakeFilter : public CompressorFilter {
 public:
  explicit FakeFilter(FakeCodec* codec) : codec_(codec) {}
  bool hasPropertyPages() override { return codec_->pages; }
  bool hasConfigDialog() override { return codec_->config; }
  void showPropertyFrame(HWND) override {}
  void showConfigDialog(HWND) override { ++codec_->configShown; }

 private:
  FakeCodec* codec_;
};

class FakeMeter : public LevelMeter {
 public:
  explicit FakeMeter(float* level) : level_(level) {}
  bool peak(float* value) override {
    *value = *level_;
    return true;
  }

 private:
  float* level_;
};

class RecordPageTest : public SettingsPageTest {
 protected:
  RecordPageTest() { clear(); }
  ~RecordPageTest() override {
    window.reset();
    clear();
  }
  static void clear() { RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Record"); }

  DSettingRecord& page() { return *static_cast<DSettingRecord*>(window->page(kRecordPage)); }
  HWND item(int id) { return page().GetDlgItem(id); }
  void command(int id, int code) {
    page().SendMessage(WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(item(id)));
  }
  void choose(int id, int index) {
    ::SendMessageW(item(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    command(id, CBN_SELCHANGE);
  }
  void click(int id) {
    ::CheckRadioButton(page().GetSafeHwnd(), IDC_RC_INTERNAL, IDC_RC_EXTERNAL, id);
    command(id, BN_CLICKED);
  }
  // Setting an edit's text sends its EN_CHANGE, as typing does.
  void type(int id, const wchar_t* text) { ::SetWindowTextW(item(id), text); }
  std::wstring textOf(int id) {
    wchar_t text[128] = L"";
    ::GetWindowTextW(item(id), text, 128);
    return text;
  }
  int selection(int id) { return static_cast<int>(::SendMessageW(item(id), CB_GETCURSEL, 0, 0)); }
  std::vector<std::wstring> items(int id) {
    std::vector<std::wstring> out;
    const int count = static_cast<int>(::SendMessageW(item(id), CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[256] = L"";
      ::SendMessageW(item(id), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  }
  bool visible(int id) { return ::IsWindowVisible(item(id)) != FALSE; }
  bool enabled(int id) { return ::IsWindowEnabled(item(id)) != FALSE; }
  int64_t resolution() { return readNumber(L"Record", L"Output_Resolution"); }

  // The test's compressors and endpoints in place of the system's.
  void fakeCodecs() {
    seams.record.compressorNames = [] { return std::vector<CString>{CString(L"Fake Codec"), CString(L"Other Codec")}; };
    seams.record.bindCompressor = [this](const CString& name) -> std::unique_ptr<CompressorFilter> {
      bound.push_back(name);
      if (name != CString(L"Fake Codec") || !codecBinds) return nullptr;
      return std::make_unique<FakeFilter>(&codec);
    };
    seams.record.propertyFrame = [this](HWND owner, CompressorFilter&) { frameOwners.push_back(owner); };
  }
  void fakeEndpoints(bool capture, bool render) {
    seams.record.hasEndpoint = [capture, render](bool wantCapture) { return wantCapture ? capture : render; };
    seams.record.openLevelMeter = [this](bool capture) -> std::unique_ptr<LevelMeter> {
      meters.push_back(capture);
      if (!metersOpen) return nullptr;
      return std::make_unique<FakeMeter>(&level);
    };
  }

  FakeCodec codec;
  bool codecBinds = true;
  std::vector<CString> bound;
  std::vector<HWND> frameOwners;
  std::vector<bool> meters;  // capture per opened meter
  bool metersOpen = true;
  float level = 0.5f;
};

TEST_F(RecordPageTest, WinesCompressorsThroughTheRealEnumerator) {
  open(kRecordPage);
  ASSERT_EQ(window->currentKind(), kRecordPage);
  EXPECT_FALSE(page().external());
  EXPECT_TRUE(visible(IDC_RC_HARDWARE));
  EXPECT_FALSE(visible(IDC_RC_CODEC_LIST));
  EXPECT_EQ(textOf(IDC_RC_INTERNAL), L"Internal Codec");
  savePicture(L"settings_record_internal.png");

  // Switching without choosing keeps the internal encoder for the recorder.
  click(IDC_RC_EXTERNAL);
  EXPECT_TRUE(page().external());
  EXPECT_EQ(readText(L"Record", L"ExternalCodec"), L"");
  const std::vector<std::wstring> names = items(IDC_RC_CODEC_LIST);
  ASSERT_EQ(names.size(), 3u) << "Wine has a Cinepak, an MS-RLE and a Video 1 compressor";
  for (const std::wstring& name : names) EXPECT_FALSE(name.empty());
  EXPECT_EQ(selection(IDC_RC_CODEC_LIST), -1);
  EXPECT_FALSE(visible(IDC_RC_HARDWARE));
  EXPECT_TRUE(visible(IDC_RC_CODEC_LIST));
  EXPECT_TRUE(visible(IDC_RC_CODEC_SETTINGS));
  EXPECT_FALSE(enabled(IDC_RC_QUALITY));
  EXPECT_FALSE(enabled(IDC_RC_SIZE));
  // Dropped wide enough for the longest name, with the scroll bar and edges.
  const LRESULT dropped = ::SendMessageW(item(IDC_RC_CODEC_LIST), CB_GETDROPPEDWIDTH, 0, 0);
  EXPECT_GT(dropped, 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL) + 20);

  // Wine's compressors offer no configuration: chosen, held, Settings stays off.
  choose(IDC_RC_CODEC_LIST, 0);
  EXPECT_EQ(readText(L"Record", L"ExternalCodec"), names[0]);
  EXPECT_TRUE(page().holdsFilter());
  EXPECT_FALSE(enabled(IDC_RC_CODEC_SETTINGS));
  command(IDC_RC_CODEC_SETTINGS, BN_CLICKED);  // nothing to open, nothing breaks
  ::SendMessageW(item(IDC_RC_CODEC_LIST), CB_SHOWDROPDOWN, TRUE, 0);
  savePicture(L"settings_record_external.png");
  ::SendMessageW(item(IDC_RC_CODEC_LIST), CB_SHOWDROPDOWN, FALSE, 0);

  // A fresh page shows the stored choice again; leaving the tab releases the filter.
  window->selectPage(kGeneralPage);
  EXPECT_FALSE(page().holdsFilter());
  window->selectPage(kRecordPage);
  EXPECT_TRUE(page().external());
  EXPECT_EQ(selection(IDC_RC_CODEC_LIST), 0);
  EXPECT_TRUE(page().holdsFilter());

  click(IDC_RC_INTERNAL);
  EXPECT_FALSE(page().external());
  EXPECT_EQ(readText(L"Record", L"ExternalCodec"), L"");
  EXPECT_TRUE(enabled(IDC_RC_QUALITY));
  EXPECT_TRUE(visible(IDC_RC_HARDWARE));
}

TEST_F(RecordPageTest, AStoredCompressorThatIsGoneSelectsNothingAndKeepsTheName) {
  writeText(L"Record", L"ExternalCodec", L"No Such Codec");
  open(kRecordPage);
  EXPECT_TRUE(page().external()) << "a stored name means the external choice";
  EXPECT_EQ(items(IDC_RC_CODEC_LIST).size(), 3u);
  EXPECT_EQ(selection(IDC_RC_CODEC_LIST), -1);
  EXPECT_FALSE(page().holdsFilter());
  EXPECT_FALSE(enabled(IDC_RC_CODEC_SETTINGS));
  EXPECT_EQ(readText(L"Record", L"ExternalCodec"), L"No Such Codec");
}

TEST_F(RecordPageTest, SettingsFollowWhatTheCompressorOffers) {
  fakeCodecs();
  struct Case {
    bool pages, config, enabled;
    size_t frames;
    int dialogs;
  };
  const Case cases[] = {
      {true, false, true, 1, 0},   // property pages: the system frame, owned by the window
      {true, true, true, 1, 0},    // pages win over the dialog
      {false, true, true, 0, 1},   // only the Video for Windows dialog
      {false, false, false, 0, 0}, // neither
  };
  open(kRecordPage);
  click(IDC_RC_EXTERNAL);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pages << c.config);
    codec = FakeCodec{c.pages, c.config, 0};
    frameOwners.clear();
    choose(IDC_RC_CODEC_LIST, 0);
    EXPECT_EQ(enabled(IDC_RC_CODEC_SETTINGS), c.enabled);
    command(IDC_RC_CODEC_SETTINGS, BN_CLICKED);
    ASSERT_EQ(frameOwners.size(), c.frames);
    if (c.frames) EXPECT_EQ(frameOwners[0], window->GetSafeHwnd());
    EXPECT_EQ(codec.configShown, c.dialogs);
  }
  EXPECT_EQ(readText(L"Record", L"ExternalCodec"), L"Fake Codec");

  // One that does not bind leaves the held filter and the button as they were.
  codec = FakeCodec{true, false, 0};
  choose(IDC_RC_CODEC_LIST, 0);
  ASSERT_TRUE(enabled(IDC_RC_CODEC_SETTINGS));
  choose(IDC_RC_CODEC_LIST, 1);
  EXPECT_EQ(bound.back(), CString(L"Other Codec"));
  EXPECT_EQ(readText(L"Record", L"ExternalCodec"), L"Other Codec");
  EXPECT_TRUE(page().holdsFilter());
  EXPECT_TRUE(enabled(IDC_RC_CODEC_SETTINGS));
  savePicture(L"settings_record_fake_codec.png");
}

TEST_F(RecordPageTest, QualityOutsideTheListShowsMediumAndStoresFifty) {
  writeNumber(L"Record", L"Quality", 75);
  open(kRecordPage);
  EXPECT_EQ(selection(IDC_RC_QUALITY), 1);
  EXPECT_EQ(readNumber(L"Record", L"Quality"), 50);
  EXPECT_EQ(items(IDC_RC_QUALITY), (std::vector<std::wstring>{L"Low", L"Medium", L"High"}));
  choose(IDC_RC_QUALITY, 2);
  EXPECT_EQ(readNumber(L"Record", L"Quality"), 100);
  choose(IDC_RC_QUALITY, -1);
  EXPECT_EQ(readNumber(L"Record", L"Quality"), 10) << "no selection: the first item";
  // The hardware box writes its state; a fresh page shows it.
  ::SendMessageW(item(IDC_RC_HARDWARE), BM_SETCHECK, BST_UNCHECKED, 0);
  command(IDC_RC_HARDWARE, BN_CLICKED);
  EXPECT_EQ(readNumber(L"Record", L"UseHardwareCodec"), 0);
  window->selectPage(kGeneralPage);
  window->selectPage(kRecordPage);
  EXPECT_EQ(::SendMessageW(item(IDC_RC_HARDWARE), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(selection(IDC_RC_QUALITY), 0);
  // A text where a number belongs reads as the default.
  writeText(L"Record", L"Quality", L"100");
  window->selectPage(kGeneralPage);
  window->selectPage(kRecordPage);
  EXPECT_EQ(selection(IDC_RC_QUALITY), 1);
}

TEST_F(RecordPageTest, SizeEditsBuildTheOutputWordWithinTheLimits) {
  open(kRecordPage);
  EXPECT_EQ(selection(IDC_RC_SIZE), 0);
  EXPECT_FALSE(enabled(IDC_RC_WIDTH));
  EXPECT_FALSE(enabled(IDC_RC_HEIGHT));

  choose(IDC_RC_SIZE, 3);
  EXPECT_EQ(resolution(), 0x30000000);
  EXPECT_TRUE(enabled(IDC_RC_WIDTH));
  EXPECT_TRUE(enabled(IDC_RC_HEIGHT));
  type(IDC_RC_WIDTH, L"1920");
  type(IDC_RC_HEIGHT, L"1080");
  EXPECT_EQ(resolution(), 0x37800438);
  savePicture(L"settings_record_custom.png");

  type(IDC_RC_WIDTH, L"5000");
  EXPECT_EQ(textOf(IDC_RC_WIDTH), L"3840");
  EXPECT_EQ(resolution(), 0x3F000438);
  type(IDC_RC_HEIGHT, L"99999");
  EXPECT_EQ(textOf(IDC_RC_HEIGHT), L"2160");
  EXPECT_EQ(resolution(), 0x3F000870);

  // Letters: a typed one is refused by the edit, a pasted text leaves the last value.
  ::SendMessageW(item(IDC_RC_WIDTH), WM_CHAR, L'a', 0);
  EXPECT_EQ(textOf(IDC_RC_WIDTH), L"3840");
  type(IDC_RC_WIDTH, L"12ab");
  EXPECT_EQ(textOf(IDC_RC_WIDTH), L"3840");
  EXPECT_EQ(resolution(), 0x3F000870);
  // Emptied: 0, shown and stored.
  type(IDC_RC_HEIGHT, L"");
  EXPECT_EQ(textOf(IDC_RC_HEIGHT), L"0");
  EXPECT_EQ(resolution(), 0x3F000000);

  choose(IDC_RC_SIZE, 2);
  EXPECT_EQ(resolution(), 0x20000000);
  EXPECT_FALSE(enabled(IDC_RC_WIDTH));
  EXPECT_TRUE(enabled(IDC_RC_HEIGHT));
  choose(IDC_RC_SIZE, 1);
  EXPECT_EQ(resolution(), 0x10000000);
  EXPECT_EQ(textOf(IDC_RC_WIDTH), L"0");
  EXPECT_EQ(textOf(IDC_RC_HEIGHT), L"0");

  // No item selected: the word keeps mode 0, not the -1 of no selection.
  ::SendMessageW(item(IDC_RC_SIZE), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  type(IDC_RC_WIDTH, L"640");
  EXPECT_EQ(resolution(), 0x02800000);
  // A selection outside the list becomes the first item.
  choose(IDC_RC_SIZE, -1);
  EXPECT_EQ(selection(IDC_RC_SIZE), 0);
  EXPECT_EQ(resolution(), 0);
}

TEST_F(RecordPageTest, StoredOutputWordsShowAsTheirModeAllows) {
  struct Case {
    uint32_t word;
    int selection;
    const wchar_t* width;
    const wchar_t* height;
    bool widthOn, heightOn;
  };
  // A mode no item names shows Full Size, as the recorder records it; the box is never
  // left empty.
  const wchar_t* const kSizeItems[] = {L"Full Size", L"Half Size", L"Height", L"Custom"};
  const Case cases[] = {
      {0x37800438u, 3, L"1920", L"1080", true, true},
      {0x200002D0u, 2, L"0", L"720", false, true},
      {0x10000000u, 1, L"0", L"0", false, false},
      {0x40000000u, 0, L"0", L"0", false, false},     // mode 4
      {0x4FFF0000u, 0, L"3840", L"0", false, false},  // mode 4, width 4095
      {0xF0000000u, 0, L"0", L"0", false, false},     // mode 15
  };
  open(kRecordPage);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    writeNumber(L"Record", L"Output_Resolution", c.word);
    window->selectPage(kGeneralPage);
    window->selectPage(kRecordPage);
    EXPECT_EQ(selection(IDC_RC_SIZE), c.selection);
    EXPECT_EQ(textOf(IDC_RC_SIZE), kSizeItems[c.selection]);
    EXPECT_EQ(textOf(IDC_RC_WIDTH), c.width);
    EXPECT_EQ(textOf(IDC_RC_HEIGHT), c.height);
    EXPECT_EQ(enabled(IDC_RC_WIDTH), c.widthOn);
    EXPECT_EQ(enabled(IDC_RC_HEIGHT), c.heightOn);
    EXPECT_EQ(resolution(), c.word) << "showing writes nothing";
  }
  // The cut width is written at the next change, with mode 0 for the unnamed mode.
  type(IDC_RC_HEIGHT, L"10");
  EXPECT_EQ(resolution(), 0x0000000A);
  writeNumber(L"Record", L"Output_Resolution", 0x4FFF0000u);
  window->selectPage(kGeneralPage);
  window->selectPage(kRecordPage);
  type(IDC_RC_HEIGHT, L"10");
  EXPECT_EQ(resolution(), 0x0F00000A);
}

TEST_F(RecordPageTest, WithoutEndpointsOnlyNotUsedAndTwoIsStored) {
  writeNumber(L"Record", L"SelectedAudio", 0);
  open(kRecordPage);  // Wine's own endpoints: there are none
  EXPECT_EQ(items(IDC_RC_SOUND), (std::vector<std::wstring>{L"Not used"}));
  EXPECT_EQ(selection(IDC_RC_SOUND), 0);
  EXPECT_EQ(readNumber(L"Record", L"SelectedAudio"), 2);
  EXPECT_FALSE(visible(IDC_RC_METER));
  EXPECT_FALSE(page().meterTimerRunning());
}

TEST_F(RecordPageTest, EndpointsListedInOrderWithTheMeterPainted) {
  fakeEndpoints(true, true);
  writeNumber(L"Record", L"SelectedAudio", 0);
  open(kRecordPage);
  EXPECT_EQ(items(IDC_RC_SOUND),
            (std::vector<std::wstring>{L"Default Recording Device", L"Default Playback Device", L"Not used"}));
  EXPECT_EQ(selection(IDC_RC_SOUND), 1);
  ASSERT_FALSE(meters.empty());
  EXPECT_FALSE(meters.back()) << "the playback device's meter";
  EXPECT_TRUE(page().meterTimerRunning());
  EXPECT_TRUE(visible(IDC_RC_METER));
  ASSERT_TRUE(testsupport::pumpUntil([&] { return page().peak() == 0.5f; }));

  CVkBitmap shot;
  savePicture(L"settings_record_meter.png", &shot);
  const RECT meter = inWindow(item(IDC_RC_METER));
  const int inner = meter.right - meter.left - 1;
  const int bar = meterBarWidth(inner, 0.5f);
  ASSERT_GT(bar, 2);
  const int mid = (meter.top + meter.bottom) / 2;
  const uint32_t shadow = rgbOf(GetSysColor(COLOR_BTNSHADOW));
  const uint32_t light = rgbOf(GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(pixelAt(shot, meter.left, mid), shadow) << "the frame";
  EXPECT_EQ(pixelAt(shot, meter.left + 1, mid), light);
  EXPECT_EQ(pixelAt(shot, meter.left + bar, mid), light) << "the bar's last column";
  EXPECT_EQ(pixelAt(shot, meter.left + bar + 1, mid), shadow);
  EXPECT_EQ(pixelAt(shot, meter.left + 1, meter.top), shadow);
  EXPECT_EQ(pixelAt(shot, meter.right - 2, mid), shadow);

  choose(IDC_RC_SOUND, 0);
  EXPECT_EQ(readNumber(L"Record", L"SelectedAudio"), 1);
  EXPECT_TRUE(meters.back()) << "the recording device's meter";
  EXPECT_TRUE(page().holdsMeter());

  // Leaving the tab releases the meter; the timer ticks on harmlessly until the next refresh.
  window->selectPage(kGeneralPage);
  EXPECT_FALSE(page().holdsMeter());
  pumpAll();
  window->selectPage(kRecordPage);
  EXPECT_TRUE(page().holdsMeter());

  choose(IDC_RC_SOUND, 2);
  EXPECT_EQ(readNumber(L"Record", L"SelectedAudio"), 2);
  EXPECT_FALSE(page().meterTimerRunning());
  EXPECT_FALSE(page().holdsMeter());
  EXPECT_FALSE(visible(IDC_RC_METER));

  // A meter that cannot be opened stays off.
  metersOpen = false;
  choose(IDC_RC_SOUND, 1);
  EXPECT_EQ(readNumber(L"Record", L"SelectedAudio"), 0);
  EXPECT_FALSE(page().meterTimerRunning());
  EXPECT_FALSE(visible(IDC_RC_METER));
}

TEST_F(RecordPageTest, StoredSoundsTheListDoesNotHoldBecomeNotUsed) {
  fakeEndpoints(false, true);
  const struct {
    DWORD stored;
    int selection;
    int64_t after;
  } cases[] = {{0, 0, 0}, {1, 1, 2}, {7, 1, 2}, {2, 1, 2}};
  open(kRecordPage);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    writeNumber(L"Record", L"SelectedAudio", c.stored);
    window->selectPage(kGeneralPage);
    window->selectPage(kRecordPage);
    EXPECT_EQ(items(IDC_RC_SOUND), (std::vector<std::wstring>{L"Default Playback Device", L"Not used"}));
    EXPECT_EQ(selection(IDC_RC_SOUND), c.selection);
    EXPECT_EQ(readNumber(L"Record", L"SelectedAudio"), c.after);
  }
}

}  // namespace
}  // namespace main::setting
