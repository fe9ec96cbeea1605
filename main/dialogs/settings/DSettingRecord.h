// The Record page (kind 3, template 1035): how the screen recorder encodes (the internal
// encoder with its hardware flag, or a DirectShow video compressor chosen by name, with
// its own configuration), the quality, the output size and the sound source with a live
// level meter. Every change is written at once to the profile's Record section; the
// recorder reads it when a recording starts. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "classlib/CProfile.h"
#include "main/dialogs/settings/DSettingPage.h"
#include "main/dialogs/settings/RecordSeams.h"

namespace main::setting {

class DSettingRecord : public DSettingPage {
  DECLARE_DYNAMIC(DSettingRecord)

 public:
  static constexpr UINT_PTR kMeterTimer = 301;
  static constexpr UINT kMeterPeriodMs = 125;

  // profile not owned.
  DSettingRecord(SettingsOwner* owner, CProfile* profile, RecordSeams seams = RecordSeams());
  ~DSettingRecord() override;

  void refresh() override;
  // Releases the compressor filter and the meter (the timer ticks on without effect).
  void leavePage() override;
  void applyTexts();

  // What the page holds (tests).
  bool external() const { return codecChoice_ == 1; }
  bool holdsFilter() const { return filter_ != nullptr; }
  bool holdsMeter() const { return meter_ != nullptr; }
  bool meterTimerRunning() const { return meterTimer_ != 0; }
  float peak() const { return peak_; }

 protected:
  BOOL OnInitDialog() override;
  int32_t layOut(int32_t b, int32_t clientWidth) override;
  void OnInternalCodec();
  void OnExternalCodec();
  void OnHardwareCodec();
  void OnQualityChange();
  void OnResolutionChange();
  void OnWidthChange();
  void OnHeightChange();
  void OnSoundChange();
  void OnCodecChange();
  void OnCodecSettings();
  void OnTimer(UINT_PTR id);
  void OnDrawItem(int id, LPDRAWITEMSTRUCT item);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  void fillQualityList();
  void fillResolutionList();
  void fillSoundList();
  // The compressor list again from the system, its dropped width fitted to the names.
  void UpdateExternalCodec();
  void showCodecControls();
  void enableSizeEdits(int mode);
  // Shows width_ and height_ without writing.
  void showSizes();
  // An edit's text read back: digits cut to limit; a text that is not a number shows the
  // last value again and is not taken.
  void onSizeEdit(int id, uint32_t limit, uint32_t* value);
  void startLevelMeter(uint32_t sound);
  void stopLevelMeter();
  HWND item(int id) const { return ::GetDlgItem(GetSafeHwnd(), id); }

  CProfile* profile_;  // not owned
  RecordSeams seams_;
  int codecChoice_ = -1;  // 0 internal, 1 external
  uint32_t width_ = 1;
  uint32_t height_ = 1;
  bool showing_ = false;  // edits set by the page, not typed
  std::unique_ptr<CompressorFilter> filter_;
  std::unique_ptr<LevelMeter> meter_;
  UINT_PTR meterTimer_ = 0;
  float peak_ = 0.0f;
};

}  // namespace main::setting
