// The tool selector of the active pen: a row of every pen kind above the bar, each its
// picture with a slanted label; a tap on one replaces the pen's slot in the bar's tool
// list by a default tool of that kind. On an editable selector a pen slot can also be
// added (a chalk in front, while fewer than four pen-like tools are listed) or removed
// (while more than one is). After a change the parent has the bar reload its tools; a tap
// elsewhere fades the selector and is refused. UI thread of the bar.
#pragma once

#include <cstdint>
#include <vector>

#include "os/Utf16.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform/view/controlbar/LinearAnimation.h"

namespace quillora {
namespace view {
namespace controlbar {

class ToolSelector : public ControlBar::Touchable {
 public:
  class Parent {
   public:
    virtual void invalidate() = 0;
    // The tool list changed: the bar saves it and rebuilds its buttons (later, never
    // while this selector's down runs).
    virtual void toolsChanged() = 0;

   protected:
    ~Parent() = default;
  };

  static constexpr int32_t kFadeInMs = 500;
  static constexpr int32_t kFadeOutMs = 300;
  static constexpr int32_t kMaxPens = 4;
  static constexpr DWORD kAddTint = 0xA09F9F;
  // Pictures of the add and remove buttons.
  static constexpr int32_t kAddPicture = 1125;
  static constexpr int32_t kAddIcon = 1123;
  static constexpr int32_t kRemoveIcon = 1124;

  struct Entry {
    uint8_t kind;
    int32_t picture;
    DWORD tint1;
    DWORD tint2;
    const char* label;  // "Tools" key and English text
  };
  // Every kind offered, in order.
  static const Entry kEntries[9];

  // Kinds 6 and above: the indicator, "No action" and the pens.
  static bool penLike(uint8_t kind) { return kind >= 6; }

  // tools: the bar's list, edited in place; parent: not owned; both outlive the selector.
  // editable 0: neither add nor remove, and the place above the button stays empty.
  ToolSelector(ControlBar* bar, float centreX, int32_t index, ToolsInfo* tools, int32_t size, Parent* parent,
               uint32_t now, int32_t editable);

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float, float, uint32_t) override {}
  bool up(float, float, uint32_t) override { return false; }
  // false once faded out.
  bool draw(Canvas& canvas, uint32_t now) override;

  // The entries shown, in drawing order: their entry in kEntries and their centre x.
  struct Shown {
    int32_t entry;
    float x;
  };
  const std::vector<Shown>& shown() const { return shown_; }
  float addX() const { return addX_; }
  bool showsAdd() const { return editable_ != 0 && addX_ > 0; }
  bool showsRemove() const { return editable_ != 0 && canRemove_ != 0; }
  int32_t currentEntry() const { return currentEntry_; }
  int32_t alphaAt(uint32_t now) const { return alpha_.value(now); }
  // The label alpha of shown position j at popup alpha a.
  int32_t labelAlpha(int32_t j, int32_t a) const;

 private:
  struct Picture {
    Ptr<bitmap::wBitmap32> icon;
    os::Utf16String label;
  };
  Ptr<bitmap::wBitmap32> render(int32_t id) const;
  void changed(uint32_t now);

  ControlBar* bar_;  // not owned
  ToolsInfo* tools_;  // not owned
  Ptr<bitmap::wBitmap32> addPicture_;
  Ptr<bitmap::wBitmap32> addIcon_;
  Ptr<bitmap::wBitmap32> removeIcon_;
  int32_t currentEntry_ = 0;
  std::vector<Picture> pictures_;  // per entry of kEntries
  std::vector<Shown> shown_;
  float addX_ = -1;
  int32_t canRemove_ = 0;
  float centreX_;
  int32_t index_;
  int32_t size_;
  Parent* parent_;  // not owned
  LinearAnimation<int32_t> alpha_;
  int32_t editable_;
  bool changed_ = false;  // the list was changed; the bar's reload will delete the selector
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
