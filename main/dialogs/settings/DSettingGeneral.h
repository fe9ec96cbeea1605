// The General page (kind 0): the language, start with Windows (the Run value
// "Quillora3"), drawing that follows the touch size (PalmSize\Use), the crop tool's
// Base64 text (General\CropBase64) and the link that exits the board. Every change is
// written at once. UI thread only.
#pragma once

#include <functional>

#include "classlib/CProfile.h"
#include "classlib/wnd/CComboBox.h"
#include "main/dialogs/settings/DSettingPage.h"
#include "main/setting/LanguageList.h"
#include "platform_windows/gui/CwLinkButton.h"

namespace main::setting {

class DSettingGeneral : public DSettingPage {
  DECLARE_DYNAMIC(DSettingGeneral)

 public:
  DSettingGeneral(SettingsOwner* owner, CProfile* profile);

  void refresh() override;

  // Opens HKCU\SOFTWARE\Microsoft\Windows\CurrentVersion\Run for reading and writing
  // into key; an error code when it cannot. Tests put a refusal here.
  std::function<LSTATUS(HKEY* key)> openRunKey;

  // The language codes of the list's items, in list order (tests).
  CString itemCode(int index) const;

 protected:
  BOOL OnInitDialog() override;
  int32_t layOut(int32_t b, int32_t clientWidth) override;

  void OnDestroy();
  void OnLanguageChange();
  void OnRunOnStartup();
  void OnTouchSizeActions();
  void OnCropBase64();
  void OnExit();

  DECLARE_MESSAGE_MAP()

 private:
  void applyTexts();
  void fillLanguages();
  // Ticks 2074 when the Run key holds "Quillora3"; leaves it when the key cannot be opened.
  void showRunOnStartup();
  // Writes the negation of the value read, ticks the box by the new value.
  void toggle(int boxId, const wchar_t* section, const wchar_t* key);

  CProfile* profile_;  // not owned
  LanguageList languages_;
  std::vector<CString> itemCodes_;  // the combo box's items' codes
  CComboBox languageBox_;
  platform_windows::CwLinkButton exitLink_;
};

}  // namespace main::setting
