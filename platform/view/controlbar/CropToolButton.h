// The crop tool's button: the two crop option bytes (the first packs the area, the
// destination, snapping and the background), the crop tool id handed to the bar, and
// beside the active crop tool one cell per choice showing its option; a press on a cell
// opens a list of that choice's options above the band. The Base64 destination is
// offered only while the profile's "General"\"CropBase64" is non-zero, read when the button
// lays out, refreshes or takes a press, and remembered for painting.
// UI thread of the bar.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "os/Utf16.h"
#include "platform/Bytes.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/LinearAnimation.h"
#include "platform/view/controlbar/ToolButton.h"

namespace quillora {
namespace view {
namespace controlbar {

class CropToolButton : public ToolButton {
 public:
  enum Group : int32_t { kArea = 0, kDestination = 1, kSnapping = 2, kBackground = 3 };
  static constexpr int32_t kGroups = 4;
  // The code base of each group's list rows.
  static constexpr int32_t kCodeBase[kGroups] = {900, 800, 700, 600};
  // The strip picture of each group: one icon per option, one above the other.
  static constexpr int32_t kStripPicture[kGroups] = {1117, 1116, 1131, 1134};
  static constexpr int32_t kIdlePicture = 1008;
  static constexpr int32_t kActivePicture = 1005;
  static constexpr uint8_t kDefaultFirst = 16;
  static constexpr uint8_t kDefaultSecond = 7;
  static constexpr int32_t kBase64 = 3;
  static constexpr int32_t kClipboard = 2;

  // A list of one group's options above the band: fades in over 500 ms, takes a press on
  // a row as that option, and fades out over 300 ms after any press that reaches it.
  class ExtraButtons : public ControlBar::Touchable {
   public:
    static constexpr int32_t kFadeInMs = 500;
    static constexpr int32_t kFadeOutMs = 300;

    // left: bar-relative; texts: the options' texts in row order; strip: the group's
    // icons (not null).
    ExtraButtons(ControlBar* bar, CropToolButton* owner, int32_t left, uint32_t now,
                 std::vector<os::Utf16String> texts, int32_t codeBase, Ptr<bitmap::wBitmap32> strip);

    bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
    void move(float, float, uint32_t) override {}
    bool up(float, float, uint32_t) override { return false; }
    // false once faded out.
    bool draw(Canvas& canvas, uint32_t now) override;

    int32_t codeBase() const { return codeBase_; }
    int32_t left() const { return left_; }
    int32_t top() const { return top_; }
    int32_t right() const { return right_; }
    int32_t rowHeight() const { return rowHeight_; }
    const std::vector<os::Utf16String>& texts() const { return texts_; }
    int32_t alphaAt(uint32_t now) const { return fade_.value(now); }
    bool closing() const { return fade_.target() == 0; }

   private:
    LinearAnimation<int32_t> fade_{0};
    Ptr<bitmap::wBitmap32> icons_;
    std::vector<os::Utf16String> texts_;
    ControlBar* bar_;         // not owned
    CropToolButton* owner_;  // not owned; owns the list
    int32_t codeBase_;
    int32_t left_;
    int32_t rowHeight_;
    int32_t fontHeight_;
    int32_t textOffset_;
    int32_t top_;
    int32_t right_;
  };

  // item: may be null (options 16 and 7). bar: not owned.
  CropToolButton(ControlBar* bar, int32_t index, ToolsInfo::CropItem* item);
  ~CropToolButton() override;

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float x, float y, uint32_t now) override;
  bool up(float x, float y, uint32_t now) override;
  bool draw(Canvas& canvas, uint32_t now) override;
  // Reads "CropBase64" again (followBase64).
  void refresh() override;
  void onChanged(int32_t) override {}
  // Writes both option bytes when index is the button's and item is a crop item.
  bool toItem(int32_t index, ToolsInfo::ToolItem* item) override;
  void applyTool(uint32_t now, int32_t quiet) override;
  bool selectWidth(int32_t) override { return false; }

  // A list row's code (code base + row): the option stored, the new tool handed to the
  // bar and kept in its header.
  void chooseOption(int32_t code);
  // The cells of the active tool; true when the press is taken.
  bool optionsDown(float x, float y, int32_t outside, uint32_t now);

  // The profile's "General"\"CropBase64", read now.
  static bool base64Offered();
  // The group's option text keys in row order (the destination's as the profile says now).
  static std::vector<const char*> keys(int32_t group);
  // The English text of a key.
  static const char* text(const char* key);
  // The strip row of the group's current option; the destination shown as the profile
  // says now.
  int32_t iconIndex(int32_t group) const { return iconRow(group, base64Offered()); }

  uint8_t first() const { return first_; }
  uint8_t second() const { return second_; }
  int32_t destination() const { return (first_ >> 4) & 7; }
  float unit() const { return unit_; }
  float cellTop() const { return cellTop_; }
  float cellBottom() const { return cellBottom_; }
  const bitmap::wBitmap32* strip(int32_t group) const { return strips_[group].get(); }
  ExtraButtons* openList() const { return list_.get(); }

 protected:
  void layoutPictures(float panelLeft, float panelWidth, int32_t size) override;

 private:
  Bytes toolId() const;
  void renderStrips();
  // "CropBase64" read now: a stored Base64 destination becomes the clipboard while it is
  // off, and the strips are rendered again when it changed since they were made.
  bool followBase64();
  // The strip row of the group's current option, the destination shown as base64 says.
  int32_t iconRow(int32_t group, bool base64) const;

  float unit_ = 0;        // F
  float cellTop_ = 0;     // J - F/6
  float cellBottom_ = 0;  // K + F/10
  float margin_ = 0;      // G
  uint8_t first_ = kDefaultFirst;
  uint8_t second_ = kDefaultSecond;
  Ptr<bitmap::wBitmap32> strips_[kGroups];
  bool stripsBase64_ = false;  // the value the strips were rendered with
  bool base64_ = false;        // "CropBase64" as last read, for painting
  std::unique_ptr<ExtraButtons> list_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
