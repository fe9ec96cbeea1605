// What the settings window needs of each page: a child dialog made from its own template
// inside the tab control, its height (from the template until the first font, then
// from its row layout), and refresh, which applies the texts and reading order again and
// shows the profile's values. The pages not built yet are this base alone: their empty
// template, their template's height. UI thread only.
#pragma once

#include <windows.h>

#include "classlib/wnd/CDialog.h"
#include "main/dialogs/settings/SettingsOwner.h"

namespace main::setting {

class DSettingPage : public CDialog {
  DECLARE_DYNAMIC(DSettingPage)

 public:
  DSettingPage(UINT templateId, int32_t kind, SettingsOwner* owner);

  // Makes the page's window, a hidden child of parent (the tab control).
  BOOL createPage(CWnd* parent);
  int32_t kind() const { return kind_; }
  UINT templateId() const { return templateId_; }
  // The page's height in pixels.
  int32_t height() const { return height_; }
  // b of the last font, 13 before one is known.
  int32_t lineHeight() const { return lineHeight_; }
  virtual void refresh() {}
  // Called when the page is hidden for another (the Record page releases its codecs, the
  // Camera page stops its preview).
  virtual void leavePage() {}

 protected:
  BOOL OnInitDialog() override;
  // Enter and Escape do not end a page.
  void OnOK() override {}
  void OnCancel() override {}
  void OnSetFont(HFONT font, BOOL redraw);
  // The page's rows for b and its client width; returns the page height. The base keeps
  // the height it has.
  virtual int32_t layOut(int32_t b, int32_t clientWidth);
  // The pack's reading order: mirror puts WS_EX_LAYOUTRTL on the page and its controls,
  // else only WS_EX_RTLREADING on the controls.
  void applyReadingOrder(bool mirror);
  void placeControl(int id, int32_t left, int32_t top, int32_t right, int32_t bottom);

  SettingsOwner* owner_;  // not owned
  bool rightToLeft_ = false;

  DECLARE_MESSAGE_MAP()

 private:
  UINT templateId_;
  int32_t kind_;
  int32_t height_ = 0;
  int32_t lineHeight_ = 13;
};

// The height of one blank in the font: b of the row layouts.
int32_t blankHeight(HWND window, HFONT font);

}  // namespace main::setting
