// What the print window's strip of page thumbnails knows and does, without drawing: one
// entry per page with its tick and its width, the current page, the scroll position and
// the finger's gesture (a tap, a drag, the short fling after a fast drag). The window's
// control draws it and feeds it the mouse; the strip asks its owner for brief pages and
// for the preview. Pixel sizes are the window's: `unit` is 100 device-independent pixels
// at its DPI. Times are the owner's milliseconds. UI thread.
#pragma once

#include <cstdint>
#include <vector>

namespace main {
namespace dialogs {

class ThumbnailStrip {
 public:
  class Owner {
   public:
    virtual void requestBriefPage(int64_t pageId) = 0;
    virtual void showPage(int64_t pageId) = 0;
    virtual void updateStatus() = 0;

   protected:
    ~Owner() = default;
  };

  struct Entry {
    int64_t pageId = 0;
    float widthFactor = 1.0f;  // in units of 100u; 1 until the brief page is known
    bool hasPicture = false;
    bool briefDone = false;  // its brief page came (with or without a picture) or was given up
    bool selected = false;
    int32_t pageNumber = 0;  // index + 1
  };

  static constexpr uint32_t kTapMs = 200;
  static constexpr int kTapSlop = 20;  // in device-independent pixels
  static constexpr double kFlingMinSpeed = 0.2;  // pixels per millisecond
  static constexpr double kFlingRate = 0.00314;  // per millisecond: a quarter sine in 500 ms
  static constexpr uint32_t kFlingMs = 500;

  explicit ThumbnailStrip(Owner* owner) : owner_(owner) {}

  // The window's 100u in pixels (at least 1).
  void setUnit(int unit) { unit_ = unit > 0 ? unit : 1; }
  int unit() const { return unit_; }

  // The document's pages: the page at position (truncated, held within the pages) is
  // current and the only one ticked.
  void setDocument(const std::vector<int64_t>& pageIds, float pagePosition);
  // A brief page of that page arrived, widthFactor wide (a factor that is not a positive
  // finite number keeps the entry 100u wide). Returns whether an entry took it.
  bool setBriefPage(int64_t pageId, float widthFactor);
  // The page's brief page will not come (none was sent in time, or it had no picture):
  // the entry keeps its tick box and is not asked for again.
  void briefPageMissing(int64_t pageId);

  // Layout over a control width pixels wide: entry i is entryWidth(i) wide, entry 0's
  // left edge at firstLeft(width), each further entry right after the one before.
  int entryWidth(int index) const;
  int firstLeft(int width) const;
  int entryLeft(int index, int width) const;
  // The entry whose span holds x (edges excluded), or -1.
  int entryAt(int x, int width) const;

  // The gesture, control coordinates; width is the control's.
  void press(int x, int y, uint32_t now);
  // Whether the strip scrolled.
  bool move(int x, int y, uint32_t now);
  void release(int x, int y, uint32_t now, int width);
  void wheel() { velocity_ = 0; }
  // One fling frame, at the start of every draw: whether to draw again for the next.
  bool flingStep(uint32_t now);
  bool flinging() const { return amplitude_ != 0.0; }
  double flingAmplitude() const { return amplitude_; }

  // Moves by dx pixels, the entries following the finger (dx > 0: they move right, the
  // position lowers); false when the position had to be held in 0.5 .. count - 0.5.
  bool scrollBy(int dx);

  void selectAll();
  void selectOnlyCurrent();
  int selectedCount() const;
  bool allSelected() const { return !entries_.empty() && selectedCount() == count(); }
  bool onlyCurrentSelected() const;
  // The ticked pages in strip order.
  std::vector<int64_t> selectedPages() const;

  int count() const { return static_cast<int>(entries_.size()); }
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>& entries() { return entries_; }
  int current() const { return current_; }
  double position() const { return position_; }
  double velocity() const { return velocity_; }
  bool pressed() const { return pressed_; }
  bool tapCandidate() const { return pressed_ && tap_; }

 private:
  // The entries' widths before index, in pixels.
  int widthBefore(int index) const;
  // The centre line's offset into the entry under it, in pixels.
  int offsetInEntry() const;

  Owner* owner_;  // not owned
  std::vector<Entry> entries_;
  int unit_ = 100;
  int current_ = 0;
  double position_ = 0.5;
  // The gesture.
  bool pressed_ = false;
  bool tap_ = false;  // still a tap candidate
  int pressX_ = 0;
  uint32_t pressTick_ = 0;
  int lastX_ = 0;
  uint32_t lastTick_ = 0;
  double velocity_ = 0;  // pixels per millisecond, positive to the right
  // The fling.
  double amplitude_ = 0;
  uint32_t flingStart_ = 0;
  int applied_ = 0;
};

}  // namespace dialogs
}  // namespace main
