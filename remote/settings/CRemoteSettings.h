// The remote settings window over a bar: a framed window 370 x 400 at 96 dpi (scaled),
// centred on the work area of its owner's monitor, with one tab "Properties" whose page
// is the settings' Remote page (the server switch and the address's QR code). Its height
// follows the page. The bar keeps it in its slot; it deletes itself after its last
// message. UI thread only; GDI+ must be running.
#pragma once

#include <cstdint>

#include "classlib/CProfile.h"
#include "classlib/wnd/CFont.h"
#include "main/dialogs/settings/CMyTabCtrl.h"
#include "main/dialogs/settings/DSettingRemote.h"
#include "main/dialogs/settings/PageSeams.h"
#include "platform_windows/gui/CWindowOnControlBar.h"

namespace remote {
namespace settings {

// The settings window's owner-drawn tab strip.
using CMyTabCtrl = main::setting::CMyTabCtrl;

class CRemoteSettings : public platform_windows::CWindowOnControlBar {
  DECLARE_DYNAMIC(CRemoteSettings)

 public:
  static constexpr int kWidth = 370;
  static constexpr int kHeight = 400;
  static constexpr UINT kTabsId = 2000;

  // bar: the slot of the bar it is opened over (may be null); profile not owned, it
  // outlives the window; addresses: where the page finds this computer's addresses.
  CRemoteSettings(quillora::gui::WindowOnBarSlot* bar, CProfile* profile,
                  main::setting::AddressList addresses = main::setting::systemAddresses);
  // Only for a window create failed to make; a made one deletes itself.
  ~CRemoteSettings() override;

  // Makes and shows the window over parent's monitor; FALSE (traced) when it cannot be
  // made. Made with new, handed to the bar's slot once made.
  BOOL create(CWnd* parent);

  CMyTabCtrl& tabs() { return tabs_; }
  main::setting::DSettingRemote& page() { return page_; }
  bool rightToLeft() const { return rightToLeft_; }

  void onDpiChanged(unsigned newDpiX, unsigned newDpiY, unsigned oldDpiX, unsigned oldDpiY) override;
  // The window's bottom moved so that the tab's display area holds a page h high; left,
  // top and width kept.
  void fitToTabPage(int32_t h);

 protected:
  int OnCreate(LPCREATESTRUCTW cs);
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override;
  // Refreshes and shows the page, then fits the window to it.
  void OnSelChange();

  DECLARE_MESSAGE_MAP()

 private:
  void setTexts();
  void layoutTab();
  // A font like from's, 14 pixels high at 96 dpi, set on the window (when whole) or the
  // tab control and all their descendants.
  void replaceFont(HFONT from, unsigned dpi, bool wholeWindow);

  CFont font_;
  CMyTabCtrl tabs_;
  main::setting::DSettingRemote page_;
  bool rightToLeft_ = false;
  int32_t pageTop_ = 0;
  bool creating_ = false;  // create runs: a window lost meanwhile leaves the deleting to it
};

}  // namespace settings
}  // namespace remote
