// The Quick Launcher page (kind 1): the launcher bars on or off, and which extra buttons
// they carry and how they hide. Every click writes at once; the bars are made again after
// a change while they are on, since they read their settings only when made.
// UI thread only.
#pragma once

#include "classlib/CProfile.h"
#include "main/dialogs/settings/DSettingPage.h"

namespace main::setting {

class DSettingQuickLauncher : public DSettingPage {
  DECLARE_DYNAMIC(DSettingQuickLauncher)

 public:
  DSettingQuickLauncher(SettingsOwner* owner, CProfile* profile);

  void refresh() override;

 protected:
  int32_t layOut(int32_t b, int32_t clientWidth) override;

  void OnUse();
  void OnAutoHide();
  void OnAutoHide2();
  void OnEscKey();
  void OnPageKeys();
  void OnWindowModeKey();
  void OnSplitNote();
  void OnRemoteSettings();

  DECLARE_MESSAGE_MAP()

 private:
  void applyTexts();
  int read(const wchar_t* key, int fallback) const;
  // Writes the value exclusive-or bits, ticks the box by whether bits are now set.
  void flip(int boxId, const wchar_t* key, uint32_t bits);
  // The bars show the new choice (only while they are on).
  void rebuildIfUsed();

  CProfile* profile_;  // not owned
};

}  // namespace main::setting
