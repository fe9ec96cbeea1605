// The select tool's button: hands the select tool id to the bar and, while active, shows
// a row of editing buttons (select or deselect all, cut, copy, paste) and a menu button
// beside it; the menu (Delete, the lock group, the order group) opens above the band.
// Each entry sends an action code to the bar's listener; what applies follows the
// selection flags the listener answers to query(4). UI thread of the bar.
#pragma once

#include <cstdint>
#include <memory>

#include "os/Utf16.h"
#include "platform/Bytes.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/LinearAnimation.h"
#include "platform/view/controlbar/ToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {

class SelectToolButton : public ToolButton {
 public:
  // Selection flags.
  static constexpr int32_t kSelected = 0x001;
  static constexpr int32_t kFullLock = 0x002;
  static constexpr int32_t kEraseLock = 0x004;
  static constexpr int32_t kUnlocked = 0x008;
  static constexpr int32_t kFullLockWhite = 0x010;
  static constexpr int32_t kPastable = 0x100;
  // Action codes.
  enum Action : int32_t {
    kSelectAll = 200,
    kDeselectAll = 201,
    kCut = 202,
    kCopy = 203,
    kPaste = 204,
    kDelete = 205,
    kLockFull = 206,
    kLockErase = 207,
    kUnlock = 208,
    kToFront = 209,
    kToBack = 210,
  };
  static constexpr int32_t kIdlePicture = 1018;
  static constexpr int32_t kActivePicture = 1019;
  // Select all, deselect all, cut, copy, paste.
  static constexpr int32_t kButtonPictures[5] = {1020, 1023, 1022, 1021, 1024};

  // The menu above the band: fades in over 500 ms and out over 300 ms after any press
  // that reaches it. Keeps the flags it was made with.
  class ExtraButtons : public ControlBar::Touchable {
   public:
    static constexpr int32_t kFadeInMs = 500;
    static constexpr int32_t kFadeOutMs = 300;
    static constexpr int32_t kDeletePicture = 1025;
    static constexpr int32_t kBackPicture = 1026;
    static constexpr int32_t kFrontPicture = 1027;
    static constexpr int32_t kCheckPicture = 1028;

    // right: bar-relative right edge; buttonSize: the select button's size.
    ExtraButtons(ControlBar* bar, int32_t right, int32_t flags, int32_t buttonSize, uint32_t now);

    bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
    void move(float, float, uint32_t) override {}
    bool up(float, float, uint32_t) override { return false; }
    bool draw(Canvas& canvas, uint32_t now) override;

    // The row of the check mark in the lock box (0 full, 1 erase, 2 unlock), -1 for none.
    int32_t checkRow() const;
    int32_t left() const { return left_; }
    int32_t rowHeight() const { return rowHeight_; }
    int32_t titleHeight() const { return titleHeight_; }
    int32_t deleteTop() const { return deleteTop_; }
    int32_t deleteRight() const { return deleteRight_; }
    int32_t lockTop() const { return lockTop_; }
    int32_t lockRight() const { return lockRight_; }
    int32_t orderTop() const { return orderTop_; }
    int32_t orderRight() const { return orderRight_; }
    // Delete, the lock title and rows, the order title and rows, as the language pack has them.
    const os::Utf16String& text(int32_t which) const { return texts_[which]; }
    bool closing() const { return fade_.target() == 0; }

   private:
    bool has(int32_t bit) const { return (flags_ & bit) != 0; }
    // Selected and not fully locked: delete and the order entries.
    bool editable() const { return has(kSelected) && !has(kFullLock); }
    void send(int32_t code);
    void drawText(Canvas& canvas, int32_t which, float x, float y, bool white, int32_t b);
    void drawIcon(Canvas& canvas, const bitmap::wBitmap32* icon, int32_t x, int32_t y, bool enabled, int32_t b);

    LinearAnimation<int32_t> fade_{0};
    int32_t right_;
    os::Utf16String texts_[8];
    ControlBar* bar_;  // not owned
    int32_t flags_;
    int32_t left_ = 0;
    int32_t rowHeight_;
    int32_t fontHeight_;
    int32_t titleHeight_;
    int32_t textOffset_;
    int32_t deleteTop_;
    int32_t deleteRight_;
    int32_t lockTop_;
    int32_t lockRight_ = 0;
    int32_t orderTop_;
    int32_t orderRight_ = 0;
    Ptr<bitmap::wBitmap32> deleteIcon_;
    Ptr<bitmap::wBitmap32> frontIcon_;
    Ptr<bitmap::wBitmap32> backIcon_;
    Ptr<bitmap::wBitmap32> checkIcon_;
  };

  // bar: not owned.
  SelectToolButton(ControlBar* bar, int32_t index);
  ~SelectToolButton() override;

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float x, float y, uint32_t now) override;
  bool up(float x, float y, uint32_t now) override;
  bool draw(Canvas& canvas, uint32_t now) override;
  void refresh() override {}
  // While active: the flags read again, a redraw.
  void onChanged(int32_t change) override;
  // The select tool has no settings: true for its own index when item is a select item.
  bool toItem(int32_t index, ToolsInfo::ToolItem* item) override;
  void applyTool(uint32_t now, int32_t quiet) override;
  bool selectWidth(int32_t) override { return false; }

  // The row and the menu button of the active tool; true when the press is taken.
  bool optionsDown(float x, float y, int32_t outside, uint32_t now);

  int32_t flags() const { return flags_; }
  // Select all, deselect all, cut, copy, paste, as the language pack has them.
  const os::Utf16String& label(int32_t which) const { return labels_[which]; }
  float unit() const { return unit_; }
  ExtraButtons* openMenu() const { return menu_.get(); }

 protected:
  void layoutPictures(float panelLeft, float panelWidth, int32_t size) override;

 private:
  bool has(int32_t bit) const { return (flags_ & bit) != 0; }
  void send(int32_t code);
  bool drawOptions(Canvas& canvas, uint32_t now);

  float unit_ = 0;    // F
  float top_ = 0;     // J
  float bottom_ = 0;  // K
  float margin_ = 0;  // G
  int32_t cellHeight_ = 0;   // a row cell: its icon over its label
  int32_t labelHeight_ = 0;  // the labels' font height
  int32_t flags_ = 0;
  Ptr<bitmap::wBitmap32> pictures_[5];
  os::Utf16String labels_[5];
  std::unique_ptr<ExtraButtons> menu_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
