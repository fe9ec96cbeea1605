// The Properties page (kind 8, template 1039): the product's name and logo, the host's
// and this library's versions, the home page, the patch notice with its restart link,
// the time of the last update check (or the download's progress bar in its place) and
// Update Now. Everything but the two versions and the home page comes from the host,
// asked again every 500 ms (timer 123) from the page's making to its end, so the page
// follows the update service without a message from it. Only web links reach the shell.
// UI thread only.
#pragma once

#include <memory>

#include "main/dialogs/settings/DSettingPage.h"
#include "main/dialogs/settings/PageSeams.h"
#include "main/dialogs/settings/CNoticeLink.h"
#include "main/setting/PropertiesRules.h"
#include "platform_windows/gui/CwLinkButton.h"

namespace Gdiplus {
class Bitmap;
}

namespace main::setting {

class DSettingProperties : public DSettingPage {
  DECLARE_DYNAMIC(DSettingProperties)

 public:
  static constexpr UINT_PTR kStatusTimer = 123;
  static constexpr UINT kStatusPeriodMs = 500;
  // The colours of the progress bar (COLORREF).
  static constexpr COLORREF kBarFrame = 0x000080;
  static constexpr COLORREF kBarInside = 0xC8C8FF;
  static constexpr COLORREF kBarFill = 0xFF8080;
  static constexpr COLORREF kNoticeText = 0x0000FF;

  // Loads the logo: the host's product picture, else PNG 1042. GDI+ must be running.
  DSettingProperties(SettingsOwner* owner, OpenLink openLink = shellOpenLink);
  ~DSettingProperties() override;

  void refresh() override;
  void applyTexts();
  // Reads the host again: name, patch notice, update state.
  void refreshStatus();

  // What the page shows (tests).
  const CString& productName() const { return productName_; }
  bool logoFromHost() const { return logoFromHost_; }
  bool hasLogo() const { return logo_ != nullptr; }
  UINT_PTR statusTimer() const { return timer_; }
  CNoticeLink& notice() { return notice_; }
  UpdateState updateState() const { return update_; }

 protected:
  BOOL OnInitDialog() override;
  int32_t layOut(int32_t b, int32_t clientWidth) override;
  void OnDestroy();
  void OnTimer(UINT_PTR id);
  void OnPaint();
  HBRUSH OnCtlColor(CDC* dc, HWND control, UINT ctlColor);
  void OnHomepage();
  void OnUpdateNow();
  void onNoticeLink(const CString& href);

  DECLARE_MESSAGE_MAP()

 private:
  void loadLogo();
  RECT controlRect(int id) const;

  OpenLink openLink_;
  CString productName_;
  std::unique_ptr<Gdiplus::Bitmap> logo_;
  bool logoFromHost_ = false;
  platform_windows::CwLinkButton homeLink_;
  platform_windows::CwLinkButton updateNow_;
  CNoticeLink notice_;
  UINT_PTR timer_ = 0;
  UpdateState update_;
};

}  // namespace main::setting
