// The sensor report's popup (kind 91): the drawn frame around the report's dialog, sized
// to it. The board keeps it as its current popup. UI thread only.
#pragma once

#include "classlib/wnd/CFont.h"
#include "main/dialogs/CommonDlg.h"
#include "main/dialogs/DialogOwner.h"
#include "main/qm8/CQm80DeviceCtrlDll.h"
#include "main/qm8_report/window/CQm8ReportWnd.h"
#include "platform_windows/gui/CQuilloraWindow.h"

namespace main::qm8_report {

class DQm8Report : public platform_windows::CQuilloraWindow, public CommonDlg {
  DECLARE_DYNAMIC(DQm8Report)

 public:
  static constexpr int32_t kKind = 91;
  static constexpr UINT kGearPicture = 1041;
  static constexpr int kWidth = 370;
  static constexpr int kHeight = 400;

  DQm8Report();
  ~DQm8Report() override;

  // FALSE when the window could not be made (traced); the caller then deletes the object.
  BOOL Create(dialogs::DialogOwner* owner, qm8::CQm80DeviceCtrlDll* device);

  // Destroys the window, which deletes the object.
  void close() override;

  // CommonDlg
  void moveToScreen(const RECT* screen) override;
  void updateTexts() override;

  // QuilloraGUIWin
  void onDpiChanged(unsigned newDpiX, unsigned newDpiY, unsigned oldDpiX, unsigned oldDpiY) override;
  void paintClient(CDC*, RECT) override {}

  CQm8ReportWnd& dialog() { return dialog_; }

 protected:
  int OnCreate(LPCREATESTRUCTW cs);
  void OnSize(UINT type, int cx, int cy);
  void PostNcDestroy() override;

  DECLARE_MESSAGE_MAP()

 private:
  void layout();
  void placeDialog();
  void applyFont();
  void frameTexts();
  // The window's height for a content area (below the drawn caption) exactly as high as
  // the dialog needs.
  void fitToContent();

  dialogs::DialogOwner* owner_ = nullptr;  // not owned
  CQm8ReportWnd dialog_;
  CFont font_;
  bool deleting_ = false;
};

}  // namespace main::qm8_report
