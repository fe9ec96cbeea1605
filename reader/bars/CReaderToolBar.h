// The reader's tool bar: square picture buttons along the bottom of the frame (the fit
// and layout commands centred, the window commands, the annotation switch at both ends)
// and, at the outer edges, the page-number buttons that open the index panel on their
// side. Each button sends its command to the frame; enable and check states come back
// through the frame's command-UI updates. UI thread only.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "classlib/wnd/CButton.h"
#include "classlib/wnd/CControlBar.h"
#include "reader/bars/ReaderViewState.h"
#include "reader/bars/ToolBarLayout.h"

namespace Gdiplus {
class Bitmap;
}

namespace reader {

class CReaderToolBar : public CControlBar {
 public:
  static constexpr UINT kAnnotationCommand = 32876;

  // A button that sends its command to the frame when clicked with the pointer still on
  // it, and tracks whether the pointer is over it.
  class CommandButton : public CButton {
   public:
    int pointerOutside = 1;
    int checked = 0;
    virtual void drawItem(DRAWITEMSTRUCT* item);
    void DrawItem(LPDRAWITEMSTRUCT item) override { drawItem(item); }

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  };

  // An owner-drawn square with a picture; framed while pressed, hovered or checked.
  class SquareButton : public CommandButton {
   public:
    SquareButton();
    ~SquareButton() override;
    void drawItem(DRAWITEMSTRUCT* item) override;
    std::unique_ptr<Gdiplus::Bitmap> image;  // null: the face stays empty
  };

  // A flat push button whose text, the page numbers, the system draws.
  class PageCountButton : public CommandButton {
   public:
    ~PageCountButton() override;
    CReaderToolBar* bar = nullptr;  // not owned

   protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

   private:
    HFONT font_ = nullptr;  // owned
  };

  CReaderToolBar();
  ~CReaderToolBar() override;

  // Creates the bar in frame with the bar style and id the frame gives it, at the frame
  // monitor's DPI over 96.
  BOOL create(CWnd* frame, DWORD style, UINT id, float scale);
  void setScale(float scale);
  float scale() const { return scale_; }
  void setViewState(ReaderViewStateSource source) { viewState_ = std::move(source); }

  CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
  void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

  // The least width the frame may take (0 until the first layout).
  int minimumWidth() const { return minWidth; }
  // The page numbers both page-number buttons show.
  std::wstring pageText() const;

  // In member order: the eight command buttons, the annotation switches, the page
  // numbers.
  SquareButton fitWidthButton, fitPageButton, halfPageButton, singlePageButton, twoPageButton, gapsButton,
      menuBarButton, fitHeightButton, leftAnnote, rightAnnote;
  PageCountButton leftPageCount, rightPageCount;
  // The buttons in member order, as the layout numbers them.
  std::array<CommandButton*, ToolBarLayout::kButtons> buttons();

  // The frame wants the bar shown (command "Tool bar").
  bool wanted = false;
  int barHeight = 0;
  std::array<int, 5> separatorLines{};
  int minWidth = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void createButtons();
  void layout(int width, int height);
  void paint();
  ReaderViewState view() const;

  float scale_ = 1.0f;
  ReaderViewStateSource viewState_;
};

}  // namespace reader
