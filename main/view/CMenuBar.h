// The menu bar of split annotation mode: a transparent layered window over the whole
// split group whose buttons slide down from the top edge half a second after it is
// placed: close at both ends, and the pane-count buttons 2, 3 and 4 inwards from them
// (3 and 4 only when the split started with that many panes). Everything but the buttons
// stays transparent. It uses the bars' frame (picture, surface, coalesced redraws) with
// a slide and pointer routing of its own. UI thread of its window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "classlib/wnd/CWnd.h"
#include "main/view/MenuButton.h"
#include "platform/view/controlbar/ControlBar.h"

namespace main {
namespace view {

class CMenuBar : public CWnd, public quillora::view::controlbar::ControlBar {
 public:
  static constexpr int32_t kClosePicture = 1002;
  static constexpr int32_t kTwoPicture = 1157;
  static constexpr int32_t kThreePicture = 1158;
  static constexpr int32_t kFourPicture = 1159;
  static constexpr int32_t kCloseAction = 1;
  static constexpr int32_t kTwoAction = 301;
  static constexpr int32_t kThreeAction = 302;
  static constexpr int32_t kFourAction = 303;

  // The group's side of the menu bar: placed (null when its window goes) and its actions.
  class Listener {
   public:
    virtual void setMenuBar(CMenuBar* bar) = 0;
    virtual void action(int32_t code) = 0;

   protected:
    ~Listener() = default;
  };

  // listener: the group, not owned. heightRatio: the group's scale; the buttons are
  // heightRatio x height x 1.2 pixels. paneCount: 2 to 4.
  CMenuBar(Listener* listener, float heightRatio, int32_t paneCount);
  // With other services (tests: memory surfaces, a hand-set clock).
  CMenuBar(Listener* listener, float heightRatio, int32_t paneCount,
           std::unique_ptr<quillora::view::controlbar::BarServices> services);
  ~CMenuBar() override;

  // The topmost layered tool popup owned by owner, at (0, 0, 1, 1) until placed.
  BOOL create(CWnd* owner);

  void setBounds(int32_t left, int32_t top, int32_t width, int32_t height) override;
  void handleMessage(Message* message) override;
  bool draw(quillora::Canvas& canvas) override;
  // The pointer in screen coordinates; true when a button took it.
  bool menuDown(float x, float y);
  void menuMove(float x, float y);
  bool menuUp(float x, float y);

  void reloadTools() override {}
  void setTouchMode(uint8_t) override {}
  void setTouchSizes(float, float) override {}
  void onDocumentChanged(int32_t) override {}

  int32_t paneCount() const { return paneCount_; }
  // Null when the bar has no such button.
  MenuButton* closeLeft() const { return closeLeft_.get(); }
  MenuButton* closeRight() const { return closeRight_.get(); }
  MenuButton* twoLeft() const { return twoLeft_.get(); }
  MenuButton* twoRight() const { return twoRight_.get(); }
  MenuButton* threeLeft() const { return threeLeft_.get(); }
  MenuButton* threeRight() const { return threeRight_.get(); }
  MenuButton* fourLeft() const { return fourLeft_.get(); }
  MenuButton* fourRight() const { return fourRight_.get(); }
  // Whether the buttons have started to come down.
  bool shown() const { return slideStarted_; }

 protected:
  void buildButtons() override;
  bool drawContent(quillora::Canvas& canvas, uint32_t now) override;
  Touchable* hitTest(float x, float y, uint32_t now) override;
  void onClick(Touchable*, uint32_t) override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The frame's listener, turned to the menu bar's.
  class FrameListener : public ControlBar::Listener {
   public:
    FrameListener(CMenuBar* bar, CMenuBar::Listener* listener) : bar_(bar), listener_(listener) {}
    void setControlBar(ControlBar* bar) override {
      if (listener_) listener_->setMenuBar(bar ? bar_ : nullptr);
    }
    void action(int32_t code) override {
      if (listener_ && code != 0) listener_->action(code);
    }
    void toolChanged(const quillora::Bytes&, const quillora::Bytes&) override {}
    void saveToolsInfo(const quillora::Bytes&) override {}
    void setInputMode(int32_t, BOOL) override {}
    void setScale(float) override {}
    int32_t query(int32_t) override { return 0; }

   private:
    CMenuBar* bar_;
    CMenuBar::Listener* listener_;
  };

  // The buttons in drawing and hit order, present or not.
  void orderedItems(Touchable* items[8]) const;
  // The buttons' vertical place now: -barHeight .. 0 while they come down.
  int32_t slideY(uint32_t now);

  FrameListener frameListener_;
  const float heightRatio_;
  const int32_t paneCount_;
  std::unique_ptr<MenuButton> closeLeft_, twoLeft_, threeLeft_, fourLeft_;
  std::unique_ptr<MenuButton> closeRight_, twoRight_, threeRight_, fourRight_;
  bool slideStarted_ = false;
  float slideSpeed_ = 0.0f;  // pixels per ms while the buttons come down
  uint32_t slideEnd_ = 0;
  bool held_ = false;  // a pointer that went down on a button is still down
};

}  // namespace view
}  // namespace main
