// The frame of every floating tool bar: a band barHeight pixels high along the bottom of
// a layered window as large as the view it serves, drawn into the bar's picture and
// presented through a LayeredSurface; the slide-in when the bar comes into view; redraw
// requests coalesced into one pending message; the view's pointer input offered to the
// bar's items first; the bar's tool list and tools header; the channel to the view
// (Listener). Which items a bar holds, and where, is the subclass's.
//
// Item coordinates are bar-relative: x from the window's left edge, y from the band's
// top edge (popups above the band have negative y). UI thread only: the view's input and
// the dispatcher's messages both arrive there.
#pragma once

#include <cstdint>
#include <memory>

#include "os/Types.h"
#include "platform/Bytes.h"
#include "platform/canvas/Canvas.h"
#include "platform/Handler.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/gui/WindowOnBarSlot.h"
#include "platform/view/ToolsInfo.h"
#include "platform/view/controlbar/BarServices.h"
#include "platform/view/controlbar/LayeredSurface.h"

namespace quillora {
namespace view {
namespace controlbar {

class ControlBar : public Handler {
 public:
  // The view's side of its bar.
  class Listener {
   public:
    // The bar has been placed (at the end of every setBounds).
    virtual void setControlBar(ControlBar* bar) = 0;
    // A bar button was pressed: the views' action codes (1 close, 101 undo, 102 redo,
    // 111 clear page ...).
    virtual void action(int32_t code) = 0;
    // Make this the current tool: toolId byte 0 is the tool list's kind (8: no tool),
    // lineInfo the pen's line information.
    virtual void toolChanged(const Bytes& toolId, const Bytes& lineInfo) = 0;
    // Store the tools header or the whole ToolsInfo blob.
    virtual void saveToolsInfo(const Bytes& blob) = 0;
    // A new input-routing mode byte for the view's input router.
    virtual void setInputMode(int32_t mode, BOOL apply) = 0;
    // The new palm size.
    virtual void setScale(float palmSize) = 0;
    // 1: whether undo is possible; 2: whether redo is; 3: the view's zoom factor x 1000.
    virtual int32_t query(int32_t what) = 0;

   protected:
    ~Listener() = default;
  };

  // Every bar item and popup.
  class Touchable {
   public:
    virtual ~Touchable() = default;
    // A pointer went down at (x, y); true takes it. outside 1: the point is not offered
    // for taking (buttons refuse at once; an open popup notices a tap elsewhere); taken
    // 1: another item took it.
    virtual bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) = 0;
    virtual void move(float x, float y, uint32_t now) = 0;
    // true reports a click.
    virtual bool up(float x, float y, uint32_t now) = 0;
    // true while one of its animations runs (popups: false once faded out, and their
    // owner then deletes them).
    virtual bool draw(Canvas& canvas, uint32_t now) = 0;
  };

  // The bar's messages to itself.
  class NotifyObject : public Handler::Message {
   public:
    explicit NotifyObject(int32_t code) : code(code) {}
    const int32_t code;
    void* const object = nullptr;
  };

  static constexpr int32_t kSlideInCode = 10;
  static constexpr int32_t kRedrawCode = 12;
  static constexpr int32_t kReloadToolsCode = 13;
  static constexpr int32_t kShowDelayMs = 500;
  static constexpr int32_t kSlideMs = 250;
  // The band's offset until the slide starts: far below the window, nothing shown and
  // no point taken.
  static constexpr int32_t kHiddenOffset = 0xFFFFFF;
  // The band: a gradient from the first row to the last, and the top line.
  static constexpr DWORD kBandTopColour = 0xDD111111;
  static constexpr DWORD kBandBottomColour = 0xFF000000;
  static constexpr DWORD kTopLineColour = 0xFFAAAAAA;
  // The clear-page action, after which the bar re-applies its header.
  static constexpr int32_t kClearPageAction = 111;

  // listener: the owning view, not owned, must outlive the bar (setBounds requires one).
  // heightRatio: the band's height as a share of the window's.
  ControlBar(Listener* listener, float heightRatio, std::unique_ptr<BarServices> services);
  // Releases the surface, closes a window on the bar; the items are the subclass's.
  ~ControlBar() override;

  // Code 10 starts the slide-in, code 12 redraws, code 13 reloads the tools; every
  // message is deleted.
  void handleMessage(Message* message) override;

  // Hands the tool to the view; the tools header selects index when it lies in the
  // header's tools and the tool is a pen, the indicator or "No action" (kind above 5).
  // Nothing is saved. Subclasses extend it.
  virtual void selectTool(const Bytes& toolId, const Bytes& lineInfo, int index);
  // Keeps a copy of the blob's tools header; a blob shorter than its header is ignored.
  // Subclasses call it first, then build their tool buttons from a full blob or
  // re-select the tool a bare header names.
  virtual void applyToolsInfo(const Bytes& blob);
  // The tool list changed (tool selector): save, apply, rebuild, slide in again.
  virtual void reloadTools() = 0;
  // For the touch-mode button.
  virtual void setTouchMode(uint8_t mode) = 0;
  virtual void setTouchSizes(float first, float second) = 0;
  // The open document changed (the archive's change codes).
  virtual void onDocumentChanged(int32_t change) = 0;
  // The recorder's state, for the document bars; nothing here.
  virtual void setRecordState(int32_t, int32_t, int32_t) {}
  // Places the bar's window at (left, top) on the screen with that size, makes its
  // picture, builds the buttons, hides the band and slides it in showDelay ms later,
  // then tells the listener. Refused (traced) without a listener.
  virtual void setBounds(int32_t left, int32_t top, int32_t width, int32_t height);
  // Draws the band and the items at the slide's current place; the items' result.
  virtual bool draw(Canvas& canvas);

  // A tool button applied a tool or changed a slot: hands the tool to the view, then,
  // when index lies in the header's tools, selects it (pens, indicator, "No action"
  // only, so the eraser, select and crop keep the last pen selected), stores the two
  // slots as its state bytes and hands the header to the listener to save.
  void updateTool(const Bytes& toolId, const Bytes& lineInfo, int index, uint8_t state0, uint8_t state1);
  // To the listener (code 0: nothing); after a clear page the header is applied again.
  void action(int32_t code);
  // The slide-in starts ms from now.
  void delayShow(int32_t ms);
  // A redraw ms from now; a sooner request replaces a pending later one, a later one is
  // dropped: at most one is pending.
  void invalidate(int32_t ms);
  // Draws the whole picture and presents the part drawn (the band, the open popups).
  void redraw();

  // reloadTools once the current input has been handled: the reload deletes the buttons
  // (and their popups) that asked for it, whose down is still running. false when it
  // cannot be posted (traced; the list stays changed until the next reload).
  bool postReloadTools();

  // The view's pointer, in screen coordinates. onDown and onUp: true when the bar took
  // the point (the view then does not draw with it).
  bool onDown(float x, float y);
  void onMove(float x, float y);
  bool onUp(float x, float y);

  // The window opened from a bar button; another one held is closed first.
  void setWindowOnBar(gui::WindowOnBar* window) { windowOnBar_.set(window); }
  gui::WindowOnBarSlot& windowOnBarSlot() { return windowOnBar_; }

  int32_t left() const { return left_; }
  int32_t top() const { return top_; }
  int32_t width() const { return width_; }
  // The height of the bar's window: the band and the room above it for what rises from it.
  int32_t height() const { return height_; }
  int32_t barHeight() const { return barHeight_; }
  int32_t slideOffset() const { return slideOffset_; }
  bool sliding() const { return slideSpeed_ != 0.0f; }
  // 0 while a pointer that went down was taken by the bar, -1 otherwise.
  int32_t captureState() const { return captureState_; }
  const Bytes& toolsHeader() const { return toolsHeader_; }
  // The bar's tick.
  uint32_t now() { return services_->now(); }
  // The pictures of the bar's buttons; null when it has none.
  BarPictures* pictures() { return services_->pictures(); }
  // The fonts of the bar's canvas; null when it draws no text.
  CanvasFontFactory* fonts() { return services_->fonts(); }
  BarTexts* texts() { return services_->texts(); }
  // The listener; null before one is given.
  Listener* barListener() const { return listener_; }
  Touchable* active() const { return active_; }
  // The tool list, for the tool selector that edits it in place (then postReloadTools).
  ToolsInfo& editableTools() { return tools_; }

 protected:
  // Creates (once) and lays out the items for the current width and barHeight.
  virtual void buildButtons() = 0;
  // Draws every item; the result tells whether one of them animates.
  virtual bool drawContent(Canvas& canvas, uint32_t now) = 0;
  // Offers the down to the items other than active(), each through down(x, y, 0, 0,
  // now), and returns the first that takes it (and has handled it), or null.
  virtual Touchable* hitTest(float x, float y, uint32_t now) = 0;
  // An item reported a click.
  virtual void onClick(Touchable* item, uint32_t now) = 0;
  // Shows the drawn part of the surface: the window moves to dst and takes size.
  virtual void present(const BarPoint& dst, const BarSize& size, LayeredSurface& surface, const BarPoint& src);

  Listener* listener() const { return listener_; }
  BarServices& services() { return *services_; }
  ToolsInfo& tools() { return tools_; }
  void setActive(Touchable* item) { active_ = item; }
  // The wait between a placement and the slide-in (kShowDelayMs until set).
  void setShowDelay(int32_t ms) { showDelay_ = ms; }
  // setBounds with a band barHeight rows high (a bar that follows a frame window sizes
  // its band from the frame's shorter side).
  void place(int32_t left, int32_t top, int32_t width, int32_t height, int32_t barHeight);
  // Stops the slide and hides the band (a window going away).
  void hideBand();

 private:
  const float heightRatio_;
  int32_t showDelay_ = kShowDelayMs;
  std::unique_ptr<BarServices> services_;  // owned
  int32_t left_ = 0;
  int32_t top_ = 0;
  Ptr<bitmap::wBitmap32> bitmap_;            // the bar's picture, window-sized
  std::unique_ptr<LayeredSurface> layered_;  // owned; same size, premultiplied
  int32_t width_ = 10;
  int32_t height_ = 0;
  int32_t barHeight_ = 0;
  float slideSpeed_ = 0.0f;  // pixels per ms of the running slide; 0 when none runs
  uint32_t slideEnd_ = 0;    // tick at which the running slide ends
  int32_t slideOffset_ = kHiddenOffset;
  Listener* listener_;  // not owned
  Bytes toolsHeader_;
  int32_t pendingRedrawDelay_ = 0;
  NotifyObject* pendingRedraw_ = nullptr;  // owned by the dispatcher while it waits there
  ToolsInfo tools_;
  int32_t captureState_ = -1;
  Touchable* active_ = nullptr;  // not owned
  gui::WindowOnBarSlot windowOnBar_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
