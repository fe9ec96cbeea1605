// The input router between a drawing view's touch input and its strokes. For each
// contact it decides which stroke gets it: the view's tool stroke, the router's own eraser
// stroke or its own select stroke, by the routing mode; and it rejects palms: a touch
// contact that reports a size above the palm size within 200 ms of its down is taken back
// from its stroke (cancelled there) and dropped or sent on to the mode's palm target, by
// default the eraser, so that the side of the hand erases while a finger writes. When that
// palm eraser is released, its path also goes to the live pen stroke, which is then
// released, so the pen's object loses what the palm erased too.
//
// Routing mode: high nibble = where touch contacts go, low nibble = where a palm goes;
// 1 the tool stroke, 2 the eraser, 3 the select stroke, 0 nowhere; a low nibble equal to
// the high one makes no palm test. 0x10-0x13, 0x20, 0x22, 0x23, 0x30, 0x32 and 0x33 are
// the modes; any other (0x21 and 0x31 among them) ignores touch contacts.
//
// Embedded in a view; everything runs on its UI thread. The strokes take their own locks;
// the router holds no stroke's or worker's lock when it calls them.
#pragma once

#include <cstdint>
#include <map>

#include "os/Types.h"
#include "platform/JObject.h"
#include "platform/Matrix23.h"
#include "platform/stroke/engine/Stroke.h"
#include "platform/stroke/engine/StrokeWorker.h"
#include "platform/stroke/engine/ToolInfo.h"

namespace quillora {
namespace stroke {

class InputDisposer {
 public:
  // Where a contact goes.
  enum State : int32_t { kNowhere = 0, kToolStroke = 2, kEraserStroke = 3, kSelectStroke = 4 };

  static constexpr uint8_t kDefaultMode = 0x12;
  static constexpr float kDefaultPalmSize = 16777215.0f;
  // Palm sizes above this (or below 0) are refused.
  static constexpr float kMaxPalmSize = 65535.0f;
  // A contact is tested for a palm this long after its down (ms).
  static constexpr uint32_t kPalmWindowMs = 200;

  // One contact that is down.
  struct InputInfo {
    uint32_t downTick;  // ms
    int32_t tracked;    // 1: routed by mode (palm handling on, a touch contact); 0: to the tool stroke
    int32_t state;      // State
    float size;         // 0 at down; the palm test takes the larger of it and a move's size
    // The contact's last move handled (a repeat of it is dropped); none yet after the down.
    bool moved;
    float lastX;
    float lastY;
  };

  // palmUse: touch contacts are routed by mode with palm rejection (the user's palm
  // setting); otherwise every contact goes to the tool stroke.
  explicit InputDisposer(BOOL palmUse);
  // Drops the strokes (the view has released them with releaseStrokes first).
  ~InputDisposer();
  InputDisposer(const InputDisposer&) = delete;
  InputDisposer& operator=(const InputDisposer&) = delete;

  // Traced "mode=%x".
  void setMode(uint8_t mode);
  // A size above kMaxPalmSize, below 0 or not a number is refused silently (the previous
  // one stays); otherwise traced "palmsize=%f".
  void setPalmSize(float size);

  // Makes the router's eraser (the palm eraser of eraserInfo) and select stroke when it has
  // none. A missing worker or tool is traced ("not yet EraserWorker", "not yet toolEraser",
  // "not yet SelectWorker", "not yet toolSelect") and that stroke is not made; contacts
  // routed to it then reach nothing. The views call it before each touch down.
  void prepareStrokes(ToolInfo* eraserInfo, StrokeWorker* eraserWorker, const Matrix23& pageToView,
                      StrokeWorker* selectWorker, ToolInfo* selectInfo);

  // A contact's down, with the view's tool stroke (kept while contacts are down; null: the
  // contact is not recorded and nothing happens). touch: a touch contact (not a pen). The
  // tool stroke never gets a size (-1); the eraser and select strokes get the contact's.
  void down(Ptr<Stroke> tool, uint32_t id, BOOL touch, float x, float y, float size, uint32_t tick);
  // A repeat of the contact's last move position is dropped.
  void move(uint32_t id, float x, float y, float size, uint32_t tick);
  void up(uint32_t id, float x, float y, float size, uint32_t tick);
  // Cancels the contact in its stroke. The tool stroke stays held while other contacts
  // are down.
  void cancel(uint32_t id, uint32_t tick);

  // The view's Stroke_OnStroke calls it for every released stroke with its current tool
  // stroke (null when the released one was the tool stroke). When the router's eraser is
  // the one released, the router drops it (the next prepareStrokes makes another), hands
  // its path to tool and has tool's worker release tool, waiting.
  void onStrokeReleased(Stroke* released, Stroke* tool);
  // Releases (through the workers, waiting) and frees the router's strokes, and forgets
  // every contact. The views call it when they rebuild or drop their workers, or turn the
  // page; with commitTo, each stroke is committed there before it is freed.
  void releaseStrokes(StrokeWorker* eraserWorker, StrokeWorker* selectWorker,
                      document::QuilloraArchive* commitTo = nullptr);

  // Whether, in mode 0x12, some contact goes to the eraser (a palm is erasing).
  BOOL isPalmErasing() const;

  BOOL palmUse() const { return palmUse_; }
  uint8_t mode() const { return mode_; }
  float palmSize() const { return palmSize_; }
  // The strokes held; the views draw the router's two over the view.
  Stroke* toolStroke() const { return toolStroke_.get(); }
  Stroke* eraserStroke() const { return eraserStroke_.get(); }
  Stroke* selectStroke() const { return selectStroke_.get(); }
  // Where the contact goes; kNowhere also for a contact that is not down.
  int32_t stateOf(uint32_t id) const;

 private:
  // The stroke of a state, or null.
  Stroke* strokeOf(int32_t state) const;

  BOOL palmUse_;
  uint8_t mode_ = kDefaultMode;
  float palmSize_ = kDefaultPalmSize;
  std::map<uint8_t, InputInfo> contacts_;  // by id & 0xFF
  Ptr<Stroke> toolStroke_;                 // counted; held while contacts are down
  Ptr<Stroke> eraserStroke_;               // counted
  Ptr<Stroke> selectStroke_;               // counted
};

}  // namespace stroke
}  // namespace quillora
