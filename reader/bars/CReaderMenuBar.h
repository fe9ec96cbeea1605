// The reader's menu bar: a bar docked at the top of the frame that paints the top-level
// items of menu 1058 itself, opens their popups with TrackPopupMenu and draws every
// popup item owner-drawn with its icon and language text (section "ReaderMenu"). It acts
// as a menu bar does: Alt highlights "&File", Left and Right move between the open
// popups (without wrapping), the mouse slides from one open popup to the next; a
// WH_MSGFILTER hook of the UI thread sees the keys and moves while a menu loop runs.
//
// It handles "Title, Border and Menu" itself: without the frame's title and border the
// bar takes no height until the user works with the menu. Every other command of its
// popups goes to the frame. UI thread only; one menu bar per process uses the hook.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <vector>

#include "classlib/wnd/CControlBar.h"
#include "classlib/wnd/CMenu.h"
#include "platform_windows/gui/CwMenuResMap.h"
#include "reader/bars/ReaderViewState.h"

namespace Gdiplus {
class Bitmap;
}

namespace reader {

class CReaderMenuBar : public CControlBar {
 public:
  static constexpr UINT kMenuResource = 1058;
  // The side bar has 0xE805: two children of one id would make the frame's look-ups
  // ambiguous.
  static constexpr UINT kBarId = 0xE806;
  static constexpr UINT kFileCommand = 32803;
  static constexpr UINT kShowDocumentCommand = 32804;
  static constexpr UINT kTitleBorderMenuCommand = 32801;
  static constexpr UINT kFirstPageNumberCommand = 32841;
  static constexpr UINT kEmphasisCommand = 32843;
  static constexpr UINT kBackgroundCommand = 32836;
  static constexpr UINT kClockwiseCommand = 32811;
  static constexpr UINT kCounterclockwiseCommand = 32812;

  // The frame's visible bounds (DWMWA_EXTENDED_FRAME_BOUNDS); replaceable where the
  // system has none to give. FALSE when unknown: the window rectangle is used.
  using FrameBounds = BOOL (*)(HWND window, RECT* bounds);

  CReaderMenuBar();
  ~CReaderMenuBar() override;

  // Creates the bar at the top of frame, loads and prepares the menu and the rotation
  // pictures, at the frame monitor's DPI scale against the primary monitor's.
  BOOL create(CWnd* frame, float scale);
  // Rebuilds the menu for another scale; while a popup is open the rebuild waits until
  // it closes.
  void setScale(float scale);
  float scale() const { return scale_; }
  // The frame's own menu mode (Alt) begins (TRUE) or ends.
  void onMenuLoop(BOOL entering);
  // Closes an open popup or ends the bar's own loop, as a click elsewhere would.
  void closeMenus();

  void setViewState(ReaderViewStateSource source) { viewState_ = std::move(source); }
  void setFrameBounds(FrameBounds bounds) { frameBounds_ = bounds; }
  // The window's visible bounds through the replaceable call; FALSE when unknown.
  BOOL visibleFrameBounds(HWND window, RECT* bounds) const;

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  // State of "Title, Border and Menu": 1 the frame shows its title and border.
  int showFrame() const { return showFrame_; }
  int hotItem() const { return hotItem_; }
  int trackDepth() const { return trackDepth_; }
  int checkedMask() const { return checkedMask_; }
  HMENU menu() const { return menu_.GetSafeHmenu(); }
  platform_windows::CwMenuResMap& menuRes() { return *menuRes_; }
  // The bar's items from the left: their widths as last painted.
  const std::vector<int>& itemWidths() const { return itemWidths_; }
  // The top-level item under a client point, -1 for none.
  int itemAt(POINT client);

  // The popup the bar tracks (null: none), and whether the hook is installed.
  static HMENU trackedPopup();
  static bool hookInstalled();

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  friend LRESULT CALLBACK menuFilterHook(int code, WPARAM wParam, LPARAM lParam);

  bool loadMenu();
  void paint();
  void measureItems(HDC dc);
  void drawPopupItem(DRAWITEMSTRUCT* item);
  void drawItemValue(const DRAWITEMSTRUCT* item, const ReaderViewState& view);
  void mouseMove(POINT point);
  void buttonDown(POINT point);
  void openItem(int index);
  void runCommandLoop();
  // TRUE when the message is taken (eaten).
  bool filter(MSG* msg, bool throughHook);
  void moveTo(int index);
  void setHotItem(int index);
  void postCommand(UINT id);
  UINT itemCommand(int index) const;
  void toggleFrame();
  CFrameWnd* frame() const;
  ReaderViewState view() const;

  float scale_ = 1.0f;
  int showFrame_ = 1;
  CMenu menu_;
  std::unique_ptr<platform_windows::CwMenuResMap> menuRes_;
  std::vector<int> itemWidths_;
  int hotItem_ = -1;
  int inSubmenu_ = 0;
  int selectedHasSubmenu_ = 0;
  int checkedMask_ = 0;
  int trackDepth_ = 0;
  std::array<std::unique_ptr<Gdiplus::Bitmap>, 4> rotationImages_;
  int lastDownX_ = -1;
  int lastDownY_ = -1;
  float pendingScale_ = 0.0f;  // a scale that came while a popup was open
  ReaderViewStateSource viewState_;
  FrameBounds frameBounds_ = nullptr;
};

}  // namespace reader
