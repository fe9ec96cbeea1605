// The reader's file page: a green strip with the buttons "Open" and (while annotations
// are unsaved) "Save", and the recent files and bookmarks below it. Each button is as
// wide as its label needs (at least twice the strip's height); drawing and the pointer
// use the same rectangles. UI thread.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "reader/frame/CReaderPane.h"
#include "reader/startpage/CReaderFileRecentView.h"

namespace reader {

class CReaderFileView : public CReaderPane {
 public:
  static constexpr COLORREF kStripColour = RGB(80, 192, 128);
  static constexpr UINT kRecentViewId = 0xE900;
  enum Button : int { kOpenButton = 0, kSaveButton = 1 };

  // What the buttons do, given by the frame.
  struct Actions {
    std::function<bool()> modified;                  // annotations not saved yet
    std::function<void(const wchar_t* path)> open;   // a chosen PDF file that exists
    std::function<int(const wchar_t* path)> save;    // the chosen target
  };
  void setActions(Actions actions) { actions_ = std::move(actions); }

  // Before the pane is made: where the start page's lists, covers and opening come from.
  void setRecentParts(const CReaderFileRecentView::Parts& parts) { recents_.setParts(parts); }
  void setScale(double x, double y);
  CReaderFileRecentView& recents() { return recents_; }

  int stripHeight() const { return stripHeight_; }
  int hoverButton() const { return hoverButton_; }
  // The buttons shown now ("Save" only while modified) and their client rectangles.
  int buttonCount() const;
  RECT buttonRect(int index) const;
  // The shown button at a client point, or -1.
  int buttonAt(int x, int y) const;
  // The labels as the language gives them.
  const std::vector<std::wstring>& labels() const { return labels_; }
  void updateTexts();

  // The buttons' actions: the system's file dialog, then the frame.
  void openFromDialog();
  void saveFromDialog();

 protected:
  void OnDraw(CDC* dc) override;
  int OnCreate(LPCREATESTRUCTW cs);
  void OnSize(UINT type, int cx, int cy);
  void OnShowWindow(BOOL show, UINT status);
  void OnSetFocus(HWND previous);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnMouseLeave();

  DECLARE_MESSAGE_MAP()

 private:
  bool modified() const { return actions_.modified && actions_.modified(); }
  void setHover(int button);
  void invalidateStrip();
  // The labels' widths in pixels at the strip's font (measured at each size change).
  void measureLabels();
  HFONT makeFont() const;

  CReaderFileRecentView recents_;
  Actions actions_;
  std::vector<std::wstring> labels_;
  std::vector<int> labelWidths_;
  int hoverButton_ = -1;
  int stripHeight_ = 0;
  bool trackingLeave_ = false;
};

}  // namespace reader
