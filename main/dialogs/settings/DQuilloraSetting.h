// The settings window: a framed tool window whose owner-drawn tab control (id 2000)
// holds the settings pages in tab order (General, Quick Launcher, Hotkeys, Record,
// Camera, Remote, the touch-sensor page when the sensor is open, Properties). The window
// fits its height to the selected page. The pages write the profile at once; there is no
// OK or Cancel.
//
// Whether the sensor page is there is asked of the owner as the window is made; the
// sensor is never opened here, so making the window never waits on a device.
//
// The object belongs to whoever made it; when the window is gone (its close button, a
// page's WM_CLOSE) the owner hears so after the last message and may delete it then.
// UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/wnd/CFont.h"
#include "main/dialogs/settings/CMyTabCtrl.h"
#include "main/dialogs/settings/DSettingPage.h"
#include "main/dialogs/settings/PageSeams.h"
#include "main/dialogs/settings/SettingsOwner.h"
#include "platform_windows/gui/CQuilloraWindow.h"

namespace main::setting {

class DQuilloraSetting : public platform_windows::CQuilloraWindow {
  DECLARE_DYNAMIC(DQuilloraSetting)

 public:
  static constexpr int kWidth = 470;
  static constexpr int kHeight = 400;

  // owner and profile not owned; they outlive the window. seams: what the Remote and
  // Properties pages ask of the system.
  DQuilloraSetting(SettingsOwner* owner, CProfile* profile, PageSeams seams = PageSeams());
  ~DQuilloraSetting() override;

  // Makes and shows the window centred on screen (null: on (0, 0, SM_CXFULLSCREEN,
  // SM_CYFULLSCREEN)) with the General page; FALSE (traced) when it cannot be made.
  BOOL create(const RECT* screen, CWnd* ownerWindow);
  // Centred on the rectangle, rescaled for its monitor, shown and brought forward.
  void moveToScreen(const RECT* screen);
  // The texts, the reading order and the tab captions again; the current page again.
  void updateTexts();
  // Shows the page of that kind when the window has it, else nothing.
  void selectPage(int32_t kind);
  void close() override { DestroyWindow(); }

  // What the window shows (tests and the owner).
  CMyTabCtrl& tabs() { return tabs_; }
  // The page of a kind, null when absent.
  DSettingPage* page(int32_t kind) const;
  // The selected page's kind, -1 before the first selection.
  int32_t currentKind() const { return currentKind_; }
  const std::vector<int32_t>& pageKinds() const { return kinds_; }
  // The top of the page area in client coordinates.
  int32_t pageTop() const { return pageTop_; }
  bool rightToLeft() const { return rightToLeft_; }

  void onDpiChanged(unsigned newDpiX, unsigned newDpiY, unsigned oldDpiX, unsigned oldDpiY) override;

 protected:
  int OnCreate(LPCREATESTRUCTW cs);
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override;
  void paintClient(CDC* dc, RECT content) override;

  DECLARE_MESSAGE_MAP()

 private:
  void applyTexts();
  void layoutPages();
  // The caption font from the General page's font at 14 x DPI / 96, to every window.
  void buildCaptionFont();
  void onTabChange(int32_t tab);
  void fitToTabPage(const DSettingPage& page);

  SettingsOwner* owner_;  // not owned
  CProfile* profile_;     // not owned
  PageSeams seams_;
  CFont captionFont_;
  CMyTabCtrl tabs_;
  std::vector<std::unique_ptr<DSettingPage>> pages_;  // owned, in tab order
  std::vector<int32_t> kinds_;                        // their kinds
  int32_t pageTop_ = 100;
  bool rightToLeft_ = false;
  int32_t currentKind_ = -1;
};

}  // namespace main::setting
