/*
 * Edits the recording settings: internal or external codec, quality, output size and sound source,
 * with a live level meter for the chosen source. refresh loads the profile into the controls, and
 * each change handler writes its value back at once. The lists keep the stored value as item data,
 * so most lookups go by value and not by caption. Devices, compressors and the meter are reached
 * through seams_, and an absent seam counts as nothing available. The page holds at most one bound
 * compressor (filter_) and one open meter (meter_), both released on leaving the page or
 * destroying it.
 */
#include "main/dialogs/settings/DSettingRecord.h"

#include <string>
#include <vector>

#include "main/dialogs/settings/SettingsIds.h"
#include "main/setting/RecordLayout.h"
#include "main/setting/RecordRules.h"
#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"

namespace main::setting {

IMPLEMENT_DYNAMIC(DSettingRecord, DSettingPage)

BEGIN_MESSAGE_MAP(DSettingRecord, DSettingPage)
  ON_BN_CLICKED(IDC_RC_INTERNAL, &DSettingRecord::OnInternalCodec)
  ON_BN_CLICKED(IDC_RC_EXTERNAL, &DSettingRecord::OnExternalCodec)
  ON_BN_CLICKED(IDC_RC_HARDWARE, &DSettingRecord::OnHardwareCodec)
  ON_CBN_SELCHANGE(IDC_RC_QUALITY, &DSettingRecord::OnQualityChange)
  ON_CBN_SELCHANGE(IDC_RC_SIZE, &DSettingRecord::OnResolutionChange)
  ON_EN_CHANGE(IDC_RC_WIDTH, &DSettingRecord::OnWidthChange)
  ON_EN_CHANGE(IDC_RC_HEIGHT, &DSettingRecord::OnHeightChange)
  ON_CBN_SELCHANGE(IDC_RC_SOUND, &DSettingRecord::OnSoundChange)
  ON_CBN_SELCHANGE(IDC_RC_CODEC_LIST, &DSettingRecord::OnCodecChange)
  ON_BN_CLICKED(IDC_RC_CODEC_SETTINGS, &DSettingRecord::OnCodecSettings)
  ON_WM_TIMER()
  ON_WM_DRAWITEM()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kSection[] = L"Record";

CString text(const wchar_t* key) { return platform_windows::GetText(L"RecordSetting", key); }

// The pointer belongs to s and is good only while s lives unchanged.
const wchar_t* wide(const CString& s) { return reinterpret_cast<const wchar_t*>(s.GetString()); }

// CB_ADDSTRING returns the position the item got, or a negative value on failure. In that case
// there is no item to hold the value.
void addItem(HWND list, const CString& caption, uint32_t value) {
  const LRESULT at = ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(caption)));
  if (at >= 0) ::SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(value));
}

int selectionOf(HWND list) { return static_cast<int>(::SendMessageW(list, CB_GETCURSEL, 0, 0)); }
int countOf(HWND list) { return static_cast<int>(::SendMessageW(list, CB_GETCOUNT, 0, 0)); }
// A bad index gives CB_ERR, which reads as 0xFFFFFFFF here, so callers check the index first.
uint32_t valueAt(HWND list, int index) {
  return static_cast<uint32_t>(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}
// The item holding value, or -1.
int indexOfValue(HWND list, uint32_t value) {
  for (int i = 0; i < countOf(list); ++i) {
    if (valueAt(list, i) == value) return i;
  }
  return -1;
}

CString itemText(HWND list, int index) {
  // The length leaves out the closing null, so the buffer gets one more character. A negative
  // length means there is no such item and gives an empty text.
  const LRESULT length = ::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return CString();
  std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
  ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  return CString(buffer.c_str());
}

}  // namespace

DSettingRecord::DSettingRecord(SettingsOwner* owner, CProfile* profile, RecordSeams seams)
    : DSettingPage(IDD_SETTING_RECORD, 3, owner), profile_(profile), seams_(std::move(seams)) {}

// The window must go while this is still a DSettingRecord: once the base destructor runs,
// OnDestroy of this class would no longer be reached and the timer and meter would not be stopped
// by it.
DSettingRecord::~DSettingRecord() { DestroyWindow(); }

BOOL DSettingRecord::OnInitDialog() {
  DSettingPage::OnInitDialog();
  // Four digits hold every size; a longer text is cut anyway.
  ::SendMessageW(item(IDC_RC_WIDTH), EM_LIMITTEXT, 4, 0);
  ::SendMessageW(item(IDC_RC_HEIGHT), EM_LIMITTEXT, 4, 0);
  fillQualityList();
  fillResolutionList();
  fillSoundList();
  // The stored codec name doubles as the choice between the two kinds: an empty name means
  // internal.
  const bool external = profile_ && !profile_->GetProfileString(CString(kSection), CString(L"ExternalCodec")).IsEmpty();
  // 1 stands for external and 0 for internal. The two radio handlers compare against it to ignore
  // a click on the button already chosen.
  codecChoice_ = external ? 1 : 0;
  ::CheckRadioButton(GetSafeHwnd(), IDC_RC_INTERNAL, IDC_RC_EXTERNAL, external ? IDC_RC_EXTERNAL : IDC_RC_INTERNAL);
  ::CheckDlgButton(GetSafeHwnd(), IDC_RC_HARDWARE, BST_CHECKED);
  showSizes();
  showCodecControls();
  return TRUE;
}

// refresh uses kMediumQuality both as a position in this list and as an index into kQualityValues,
// so the two must keep the same order.
void DSettingRecord::fillQualityList() {
  HWND list = item(IDC_RC_QUALITY);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  addItem(list, text(L"Low"), kQualityValues[0]);
  addItem(list, text(L"Medium"), kQualityValues[1]);
  addItem(list, text(L"High"), kQualityValues[2]);
}

// The position in this list is also used as the mode: the handlers pass the selected index to
// enableSizeEdits and packResolution. So each item must stand at the position of its mode, and the
// list must not sort itself.
void DSettingRecord::fillResolutionList() {
  HWND list = item(IDC_RC_SIZE);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  addItem(list, text(L"Full Size"), resolutionItemValue(0));
  addItem(list, text(L"Half Size"), resolutionItemValue(1));
  addItem(list, text(L"Height"), resolutionItemValue(kHeightMode));
  addItem(list, text(L"Custom"), resolutionItemValue(kCustomMode));
}

void DSettingRecord::fillSoundList() {
  HWND list = item(IDC_RC_SOUND);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  // Asks for a capture endpoint with true and a playback endpoint with false. soundItems then
  // decides which sources are offered.
  const bool capture = seams_.hasEndpoint && seams_.hasEndpoint(true);
  const bool render = seams_.hasEndpoint && seams_.hasEndpoint(false);
  for (const uint32_t sound : soundItems(capture, render)) {
    if (sound == kRecordingSound) addItem(list, text(L"Default Recording Device"), sound);
    if (sound == kPlaybackSound) addItem(list, text(L"Default Playback Device"), sound);
    if (sound == kNoSound) addItem(list, text(L"Not used"), sound);
  }
}

void DSettingRecord::applyTexts() {
  applyReadingOrder(true);
  SetDlgItemText(IDC_RC_INTERNAL, text(L"Internal Codec").GetString());
  SetDlgItemText(IDC_RC_EXTERNAL, text(L"External Codec").GetString());
  SetDlgItemText(IDC_RC_HARDWARE, text(L"Use Hardware Codec").GetString());
  SetDlgItemText(IDC_RC_CODEC_LABEL, text(L"Codec").GetString());
  SetDlgItemText(IDC_RC_CODEC_SETTINGS, text(L"Settings").GetString());
  SetDlgItemText(IDC_RC_QUALITY_LABEL, text(L"Quality").GetString());
  SetDlgItemText(IDC_RC_SIZE_LABEL, text(L"Video Resolution").GetString());
  SetDlgItemText(IDC_RC_SOUND_LABEL, text(L"Sound").GetString());
  // Refilling puts the captions into the current language but drops the selections, so refresh
  // must select the stored values again after this call.
  fillQualityList();
  fillResolutionList();
  fillSoundList();
}

void DSettingRecord::refresh() {
  applyTexts();
  if (!profile_) return;
  const CString section(kSection);
  // The names must be in the list before the stored codec is looked up at the end of refresh.
  if (external()) UpdateExternalCodec();
  ::CheckDlgButton(GetSafeHwnd(), IDC_RC_HARDWARE,
                   profile_->GetProfileInt(section, CString(L"UseHardwareCodec"), 1) ? BST_CHECKED : BST_UNCHECKED);

  HWND quality = item(IDC_RC_QUALITY);
  // The stored number must match an item exactly. Any other value selects medium and is replaced
  // in the profile, so that what is shown and what is stored agree.
  const int qualityAt = indexOfValue(quality, profile_->GetProfileInt(section, CString(L"Quality"), 50));
  if (qualityAt >= 0) {
    ::SendMessageW(quality, CB_SETCURSEL, static_cast<WPARAM>(qualityAt), 0);
  } else {
    ::SendMessageW(quality, CB_SETCURSEL, kMediumQuality, 0);
    profile_->WriteProfileInt(section, CString(L"Quality"), static_cast<int>(kQualityValues[kMediumQuality]));
  }

  HWND sound = item(IDC_RC_SOUND);
  // The last item is selected first as the fallback. It stays selected when the stored source is
  // not found in the list.
  if (countOf(sound) > 0) {
    ::SendMessageW(sound, CB_SETCURSEL, static_cast<WPARAM>(countOf(sound) - 1), 0);
    const uint32_t stored = profile_->GetProfileInt(section, CString(L"SelectedAudio"), 0);
    const int soundAt = indexOfValue(sound, stored);
    if (soundAt >= 0) {
      ::SendMessageW(sound, CB_SETCURSEL, static_cast<WPARAM>(soundAt), 0);
      // For kNoSound this call stops the meter, so the found case needs no check of its own.
      startLevelMeter(stored);
    } else {
      // The stored source is not here (no such endpoint): "Not used", and so stored.
      stopLevelMeter();
      if (stored != kNoSound) profile_->WriteProfileInt(section, CString(L"SelectedAudio"), kNoSound);
    }
  }

  const OutputResolution size = unpackResolution(profile_->GetProfileInt(section, CString(L"Output_Resolution"), 0));
  // A stored width beyond the limit shows cut; the word is written again at the next change.
  width_ = size.width > kMaxWidth ? kMaxWidth : size.width;
  height_ = size.height > kMaxHeight ? kMaxHeight : size.height;
  showCodecControls();
  showSizes();
  HWND resolution = item(IDC_RC_SIZE);
  // If no item carries the value, mode is -1: the list then shows no selection and both size edits
  // are disabled.
  const int mode = indexOfValue(resolution, resolutionItemValue(shownResolutionMode(size.mode)));
  ::SendMessageW(resolution, CB_SETCURSEL, static_cast<WPARAM>(mode), 0);
  enableSizeEdits(mode);

  if (external()) {
    const CString name = profile_->GetProfileString(section, CString(L"ExternalCodec"));
    HWND codecs = item(IDC_RC_CODEC_LIST);
    // The external codec is stored by name, so this list is searched by its text. With no match,
    // nothing is selected and the stored name stays.
    for (int i = 0; !name.IsEmpty() && i < countOf(codecs); ++i) {
      if (itemText(codecs, i) == name) {
        ::SendMessageW(codecs, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the handler is called directly to bind the
        // compressor and set the Settings button. It writes the same name back.
        OnCodecChange();
        break;
      }
    }
  }
}

// Frees the compressor and the sound device while another page is shown. The timer may go on
// ticking, but OnTimer does nothing without a meter, and refresh opens both again from the
// profile.
void DSettingRecord::leavePage() {
  filter_.reset();
  meter_.reset();
}

void DSettingRecord::OnDestroy() {
  // This comes before the base class call because the timer and the meter control still need the
  // window.
  stopLevelMeter();
  filter_.reset();
  DSettingPage::OnDestroy();
}

// The quality and size lists are greyed for an external codec, while the controls of the kind not
// chosen are hidden. Only the controls change here; codecChoice_ must be set before.
void DSettingRecord::showCodecControls() {
  const bool internal = !external();
  const int shown = internal ? SW_HIDE : SW_SHOW;
  ::ShowWindow(item(IDC_RC_HARDWARE), internal ? SW_SHOW : SW_HIDE);
  ::EnableWindow(item(IDC_RC_QUALITY), internal);
  ::EnableWindow(item(IDC_RC_SIZE), internal);
  ::ShowWindow(item(IDC_RC_CODEC_LABEL), shown);
  ::ShowWindow(item(IDC_RC_CODEC_LIST), shown);
  ::ShowWindow(item(IDC_RC_CODEC_SETTINGS), shown);
}

// The height mode opens the height alone and the custom mode both edits. Every other mode, -1
// included, closes both.
void DSettingRecord::enableSizeEdits(int mode) {
  ::EnableWindow(item(IDC_RC_HEIGHT), mode == kHeightMode || mode == kCustomMode);
  ::EnableWindow(item(IDC_RC_WIDTH), mode == kCustomMode);
}

void DSettingRecord::showSizes() {
  // Setting the text sends EN_CHANGE before the call returns. The flag makes onSizeEdit ignore it;
  // otherwise merely showing a size, such as one that refresh has cut to the limit, would write it
  // to the profile.
  showing_ = true;
  SetDlgItemText(IDC_RC_WIDTH, CString(std::to_wstring(width_).c_str()).GetString());
  SetDlgItemText(IDC_RC_HEIGHT, CString(std::to_wstring(height_).c_str()).GetString());
  showing_ = false;
}

// Takes effect only when coming from external. Storing an empty codec name is what makes the page
// open as internal the next time.
void DSettingRecord::OnInternalCodec() {
  if (codecChoice_ != 1) return;
  codecChoice_ = ::IsDlgButtonChecked(GetSafeHwnd(), IDC_RC_EXTERNAL) == BST_CHECKED ? 1 : 0;
  showCodecControls();
  ::SendMessageW(item(IDC_RC_CODEC_LIST), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  if (profile_) profile_->WriteProfileString(CString(kSection), CString(L"ExternalCodec"), CString());
}

void DSettingRecord::OnExternalCodec() {
  if (codecChoice_ != 0) return;
  codecChoice_ = ::IsDlgButtonChecked(GetSafeHwnd(), IDC_RC_EXTERNAL) == BST_CHECKED ? 1 : 0;
  showCodecControls();
  // The list is read anew at each switch, so it shows the compressors present now.
  UpdateExternalCodec();
  ::SendMessageW(item(IDC_RC_CODEC_LIST), CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  // Nothing is chosen yet, so there is nothing to configure.
  filter_.reset();
  ::EnableWindow(item(IDC_RC_CODEC_SETTINGS), FALSE);
  // The name stays empty until OnCodecChange stores one. If the user picks no codec, the page
  // therefore opens as internal when it is next made.
  if (profile_) profile_->WriteProfileString(CString(kSection), CString(L"ExternalCodec"), CString());
}

void DSettingRecord::OnHardwareCodec() {
  if (!profile_) return;
  profile_->WriteProfileInt(CString(kSection), CString(L"UseHardwareCodec"),
                            ::IsDlgButtonChecked(GetSafeHwnd(), IDC_RC_HARDWARE) == BST_CHECKED ? 1 : 0);
}

void DSettingRecord::OnQualityChange() {
  HWND list = item(IDC_RC_QUALITY);
  const int count = countOf(list);
  if (count <= 0) return;
  // No selection (-1) is taken as the first item, and the index is held within the list, so
  // valueAt gets a real item.
  int at = selectionOf(list);
  if (at < 0) at = 0;
  if (at >= count) at = count - 1;
  if (profile_) profile_->WriteProfileInt(CString(kSection), CString(L"Quality"), static_cast<int>(valueAt(list, at)));
}

void DSettingRecord::OnResolutionChange() {
  HWND list = item(IDC_RC_SIZE);
  int at = selectionOf(list);
  if (at < 0 || at >= countOf(list)) {
    at = 0;
    ::SendMessageW(list, CB_SETCURSEL, 0, 0);
  }
  enableSizeEdits(at);
  // A new mode starts without a size: both numbers go to 0 and the item's own value is stored. A
  // size typed afterwards is packed together with the mode in onSizeEdit.
  width_ = 0;
  height_ = 0;
  showSizes();
  if (profile_) {
    profile_->WriteProfileInt(CString(kSection), CString(L"Output_Resolution"), static_cast<int>(valueAt(list, at)));
  }
}

void DSettingRecord::OnWidthChange() { onSizeEdit(IDC_RC_WIDTH, kMaxWidth, &width_); }
void DSettingRecord::OnHeightChange() { onSizeEdit(IDC_RC_HEIGHT, kMaxHeight, &height_); }

// Shared by both edits: value points at width_ or height_. The whole word is packed from both
// members each time, so changing one keeps the other.
void DSettingRecord::onSizeEdit(int id, uint32_t limit, uint32_t* value) {
  if (showing_) return;
  wchar_t typed[16] = L"";
  ::GetDlgItemTextW(GetSafeHwnd(), id, typed, 16);
  bool digits = true;
  // An empty text passes this test and goes on to sizeFromText like a number.
  for (const wchar_t* p = typed; *p; ++p) digits = digits && *p >= L'0' && *p <= L'9';
  if (!digits) {
    // Pasted text gets past ES_NUMBER: the last value stands.
    showSizes();
    return;
  }
  const uint32_t read = sizeFromText(typed, limit);
  *value = read;
  // Shows the value again when the text is not its plain decimal form. 0720 is replaced because a
  // number is written without a leading zero, while 720 is left alone so that the caret does not
  // jump during typing.
  if (typed[0] == L'\0' || std::to_wstring(read) != typed) showSizes();
  const int mode = selectionOf(item(IDC_RC_SIZE));
  if (profile_) {
    profile_->WriteProfileInt(CString(kSection), CString(L"Output_Resolution"),
                              static_cast<int>(packResolution(mode, width_, height_)));
  }
}

// Without a valid selection the first item is selected but nothing is stored. Otherwise the choice
// is written and the meter moves to the new source.
void DSettingRecord::OnSoundChange() {
  HWND list = item(IDC_RC_SOUND);
  const int at = selectionOf(list);
  if (at < 0 || at >= countOf(list)) {
    ::SendMessageW(list, CB_SETCURSEL, 0, 0);
    return;
  }
  const uint32_t sound = valueAt(list, at);
  if (profile_) profile_->WriteProfileInt(CString(kSection), CString(L"SelectedAudio"), static_cast<int>(sound));
  startLevelMeter(sound);
}

// Fills the codec list and widens its drop-down to the longest name. Nothing is selected
// afterwards, so callers set the selection themselves.
void DSettingRecord::UpdateExternalCodec() {
  HWND list = item(IDC_RC_CODEC_LIST);
  ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
  const std::vector<CString> names = seams_.compressorNames ? seams_.compressorNames() : std::vector<CString>();
  if (names.empty()) return;
  HDC dc = ::GetDC(list);
  // A fresh device context holds the system font, so the list's own font is selected to measure
  // the names as they will be drawn.
  HGDIOBJ old = dc ? ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(list, WM_GETFONT, 0, 0))) : nullptr;
  TEXTMETRICW metrics = {};
  if (dc) ::GetTextMetricsW(dc, &metrics);
  LONG widest = 0;
  for (const CString& name : names) {
    ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(name)));
    SIZE extent = {};
    if (dc) ::GetTextExtentPoint32W(dc, wide(name), name.GetLength(), &extent);
    // One average character is added as a margin. With a text of 200, an average of 7, edges of 2
    // and a scroll bar of 17 pixels, the drop-down gets 2 * 2 + 17 + 207 = 228.
    if (extent.cx + metrics.tmAveCharWidth > widest) widest = extent.cx + metrics.tmAveCharWidth;
  }
  // The list's font is taken out again before the device context is given back, since the font
  // belongs to the control.
  if (dc) {
    ::SelectObject(dc, old);
    ::ReleaseDC(list, dc);
  }
  ::SendMessageW(list, CB_SETDROPPEDWIDTH,
                 static_cast<WPARAM>(2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CXVSCROLL) + widest), 0);
}

void DSettingRecord::OnCodecChange() {
  HWND list = item(IDC_RC_CODEC_LIST);
  const int at = selectionOf(list);
  const CString name = at >= 0 ? itemText(list, at) : CString();
  // The name is stored before binding, so the choice is kept even when the compressor cannot be
  // bound now.
  if (profile_) profile_->WriteProfileString(CString(kSection), CString(L"ExternalCodec"), name);
  if (name.IsEmpty() || !seams_.bindCompressor) return;
  std::unique_ptr<CompressorFilter> bound = seams_.bindCompressor(name);
  if (!bound) return;  // gone meanwhile: what was held stays
  // The new compressor is held before the old one is released. The Settings button is then enabled
  // only if the new one has something to show.
  filter_ = std::move(bound);
  ::EnableWindow(item(IDC_RC_CODEC_SETTINGS), filter_->hasPropertyPages() || filter_->hasConfigDialog());
}

void DSettingRecord::OnCodecSettings() {
  if (!filter_) return;
  // Property pages win over the older configuration dialog when a compressor has both.
  if (filter_->hasPropertyPages()) {
    if (seams_.propertyFrame) seams_.propertyFrame(::GetAncestor(GetSafeHwnd(), GA_ROOT), *filter_);
  } else if (filter_->hasConfigDialog()) {
    // Asked again: a command can arrive while the button is off.
    filter_->showConfigDialog(GetSafeHwnd());
  }
}

void DSettingRecord::startLevelMeter(uint32_t sound) {
  if (sound == kNoSound) {
    stopLevelMeter();
    return;
  }
  // The old meter is closed before the next one is opened, so the two do not overlap.
  meter_.reset();
  meter_ = seams_.openLevelMeter ? seams_.openLevelMeter(sound == kRecordingSound) : nullptr;
  if (!meter_) {
    // An endpoint that cannot be opened ends like no sound: the timer is stopped and the meter
    // hidden, but the stored choice is left alone.
    stopLevelMeter();
    return;
  }
  // Setting a timer with an id already running on this window replaces it, so changing the source
  // does not add a second one.
  meterTimer_ = SetTimer(kMeterTimer, kMeterPeriodMs);
  ::ShowWindow(item(IDC_RC_METER), SW_SHOW);
}

// May be called when nothing runs: the timer id is checked and reset, and the other steps can be
// repeated. The peak goes to 0 so that the next meter does not start with the old level.
void DSettingRecord::stopLevelMeter() {
  if (meterTimer_) KillTimer(kMeterTimer);
  meterTimer_ = 0;
  meter_.reset();
  peak_ = 0.0f;
  ::ShowWindow(item(IDC_RC_METER), SW_HIDE);
}

void DSettingRecord::OnTimer(UINT_PTR id) {
  if (id != kMeterTimer || !meter_) return;
  float value = 0.0f;
  // If no peak can be read, the last one stays and the bar holds its length for that tick.
  if (meter_->peak(&value)) peak_ = value;
  ::InvalidateRect(item(IDC_RC_METER), nullptr, FALSE);
}

// Paints the whole control, background first and level over it. That is why OnTimer can invalidate
// without erasing, which avoids flicker.
void DSettingRecord::OnDrawItem(int id, LPDRAWITEMSTRUCT draw) {
  if (id != IDC_RC_METER || !draw || !::IsWindowVisible(item(IDC_RC_METER))) return;
  RECT frame = {};
  ::GetClientRect(draw->hwndItem, &frame);
  ::FillRect(draw->hDC, &frame, ::GetSysColorBrush(COLOR_BTNSHADOW));
  // The bar starts empty, one pixel inside the frame, and then grows to the right by the width for
  // the current peak. At zero width only the background is drawn.
  RECT bar = {frame.left + 1, frame.top + 1, frame.left + 1, frame.bottom - 1};
  bar.right += meterBarWidth(frame.right - frame.left - 1, peak_);
  if (bar.right > bar.left) ::FillRect(draw->hDC, &bar, ::GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

int32_t DSettingRecord::layOut(int32_t b, int32_t clientWidth) {
  const RecordPageLayout l = recordPageLayout(b, clientWidth);
  // The entries refer to the rectangles inside l and do not copy them, so l must live as long as
  // this table.
  const struct {
    int id;
    const PageRect& r;
  } places[] = {
      {IDC_RC_INTERNAL, l.internalCodec},  {IDC_RC_EXTERNAL, l.externalCodec},
      {IDC_RC_HARDWARE, l.hardware},       {IDC_RC_CODEC_LABEL, l.codecLabel},
      {IDC_RC_CODEC_LIST, l.codecList},    {IDC_RC_CODEC_SETTINGS, l.codecSettings},
      {IDC_RC_QUALITY_LABEL, l.qualityLabel}, {IDC_RC_QUALITY, l.quality},
      {IDC_RC_SIZE_LABEL, l.sizeLabel},    {IDC_RC_SIZE, l.size},
      {IDC_RC_WIDTH, l.width},             {IDC_RC_TIMES, l.times},
      {IDC_RC_HEIGHT, l.height},           {IDC_RC_SOUND_LABEL, l.soundLabel},
      {IDC_RC_SOUND, l.sound},             {IDC_RC_METER, l.meter},
  };
  for (const auto& place : places) {
    // A list's height is its drop-down's: room for the items below the edit line.
    const bool list = place.id == IDC_RC_CODEC_LIST || place.id == IDC_RC_QUALITY || place.id == IDC_RC_SIZE ||
                      place.id == IDC_RC_SOUND;
    // Only the top, left and right of a list's rectangle are used. The extra height is not part of
    // the returned page height, as the closed list does not take it up.
    placeControl(place.id, place.r.left, place.r.top, place.r.right, list ? place.r.top + 12 * b : place.r.bottom);
  }
  return l.pageHeight;
}

}  // namespace main::setting
