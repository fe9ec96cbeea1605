// The note properties window over a bar: a framed window 370 x 400 at 96 dpi (scaled),
// centred on the work area of its owner's monitor, with the owner-drawn tab control of
// the settings window (id 2000) holding the Note page (the page colour) and the
// Background page (the background pictures). The window's height follows the shown
// page. The bar keeps it in its slot; it deletes itself after its last message. UI
// thread only; GDI+ must be running.
#pragma once

#include <cstdint>

#include "classlib/CProfile.h"
#include "classlib/wnd/CFont.h"
#include "main/dialogs/noteprops/DNoteBackground.h"
#include "main/dialogs/noteprops/DNoteInfoGeneral.h"
#include "main/dialogs/noteprops/NotePropertiesOwner.h"
#include "main/dialogs/settings/CMyTabCtrl.h"
#include "platform_windows/gui/CWindowOnControlBar.h"

namespace main {
namespace noteinfor {

class CNoteInfor : public platform_windows::CWindowOnControlBar {
  DECLARE_DYNAMIC(CNoteInfor)

 public:
  static constexpr int kWidth = 370;
  static constexpr int kHeight = 400;

  // bar: the slot of the bar it is opened over (may be null); owner and profile not
  // owned, they outlive the window.
  CNoteInfor(quillora::gui::WindowOnBarSlot* bar, NotePropertiesOwner* owner, CProfile* profile);
  // Only for a window create failed to make; a made one deletes itself.
  ~CNoteInfor() override;

  // Makes and shows the window with the Note page over owner's monitor; FALSE (traced)
  // when it cannot be made. Made with new, handed to the bar's slot once made.
  BOOL create(CWnd* owner);

  setting::CMyTabCtrl& tabs() { return tabs_; }
  DNoteInfoGeneral& generalPage() { return general_; }
  DNoteBackground& backgroundPage() { return background_; }
  // Shows the tab's page (0 Note, 1 Background), as the user's choice of the tab does.
  void showTab(int32_t tab);

  void onDpiChanged(unsigned newDpiX, unsigned newDpiY, unsigned oldDpiX, unsigned oldDpiY) override;

 protected:
  int OnCreate(LPCREATESTRUCTW cs);
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void paintClient(CDC* dc, RECT content) override;
  void PostNcDestroy() override;

  DECLARE_MESSAGE_MAP()

 private:
  void applyTexts();
  void layoutTabs();
  void buildPageFont();
  void onTabSelChange();
  void fitToPage(int32_t pageHeight);

  NotePropertiesOwner* owner_;  // not owned
  CProfile* profile_;           // not owned
  CFont pageFont_;
  setting::CMyTabCtrl tabs_;
  DNoteInfoGeneral general_;
  DNoteBackground background_;
  int32_t pageTop_ = 0;
  bool rightToLeft_ = false;
  bool creating_ = false;  // create runs: a window lost meanwhile leaves the deleting to it
};

}  // namespace noteinfor
}  // namespace main
