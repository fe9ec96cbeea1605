// The select tool: the live stroke through which a drawing view selects, moves, scales and
// edits the objects of its page. Touch input becomes gestures on the select worker's
// thread (process): a tap selects the object under the finger or releases the selection,
// a finger that moves away from where it went down draws a lasso, a drag that starts on
// the selection moves it, two moving fingers move and scale it. The selection logic runs
// on the UI thread (ProcessStroke, when the view draws or commits), and the views' menu
// commands arrive through control. One stroke serves every touch while the select tool is
// the view's tool (its release delay is -1); it ends when the view has the worker release
// it, which applies a pending move, releases the selection and commits.
//
// The selection lives in the page objects, owned by the worker's id. A move or zoom is
// shown by transforming an image of the selected objects and kept as a pending transform
// that reaches the page only when a later step needs the page; every change of the page
// ends in a commit of the archive's edit page.
//
// Locks, outermost first: renderMutex (the contact records, actions, dots and gesture
// mode), the worker's mutex, the Drawable's transform lock. ProcessStroke and commit may
// run nested inside the view's redraw; renderMutex is recursive for that. The UI thread
// never calls the view while it holds the worker's mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "classlib/CArray.h"
#include "platform/Bytes.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/PointF.h"
#include "platform/document/QuilloraObjects.h"
#include "platform/document/QuilloraPage.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/engine/FramePacer.h"
#include "platform/stroke/engine/Stroke.h"
#include "platform/stroke/engine/ToolInfo.h"
#include "platform/stroke/engine/wCalcBitmap8.h"

namespace quillora {
namespace stroke {

class StrokeSelect : public Stroke {
 public:
  // The tool (tool id: the single byte 1).
  class SelectToolInfo : public ToolInfo {
   public:
    SelectToolInfo() : ToolInfo(kSelect, 0) {}
    // Also has the worker's cache hold the coverage bitmap of that size.
    void prepare(StrokeWorker* worker, int width, int height) override;
    // A new StrokeSelect; lineInfo is not used.
    Ptr<Stroke> createStroke(StrokeWorker* worker, Ptr<LineInfo> lineInfo, const Matrix23& pageToView) override;
  };

  // The record of one contact that is down.
  struct IdArrayQuilloraPoint {
    CArray<document::QuilloraPoint> points;  // page coordinates; flag 1 on the last point
    PointF downPos{0, 0};                    // page position a move is measured from
    uint8_t id = 0;
    int32_t noDotYet = 1;
    int32_t movedAway = 0;  // once dotSpacing view pixels or more from the first dot
    int8_t role = 0;        // 0 not yet classified, -1 lasso or tap, 1 moves the selection
    PointF startDot{0, 0};  // view position of the first dot
    PointF lastDot{0, 0};   // view position of the latest dot
  };
  // One lasso dot, view pixels.
  struct IdSelPoint {
    uint8_t id;
    float x;
    float y;
  };
  // A finished gesture waiting for ProcessStroke.
  struct QuilloraAction {
    enum Kind : int32_t { kTapOrLasso = 1, kMoveEnded = 2 };
    int32_t kind;
    uint8_t id;
    CArray<document::QuilloraPoint> points;
  };

  class Drawable;

  enum GestureMode : int32_t { kIdle = 0, kSelectMode = 1, kZoomMode = 2 };
  enum SelectionState : int32_t { kNothingSelected = 0, kSelected = 1, kPinnedSelected = 2 };

  // control codes. The views send 0 and 1 with their archive, 30 to 32 with an object
  // list, the others with no argument.
  enum Code : int {
    kSameTool = -1,
    kSelectAll = 0,
    kDeselectAll = 1,
    kAnySelected = 2,
    kDelete = 3,
    kBringToFront = 4,
    kSendToBack = 5,
    kAnySelectedToo = 10,
    kSomeProtected = 11,
    kSomeUnprotected = 12,
    kProtect = 13,
    kUnprotect = 14,
    kSingleSelection = 15,
    kPinnedIsSelected = 16,
    kNotPinnedSelection = 17,
    kPin = 18,
    kUnpin = 19,
    kCopy = 30,
    kCut = 31,
    kPaste = 32
  };

  // The commands waiting for commit, run in this order.
  enum PendingOp : uint32_t {
    kOpDelete = 0x1,
    kOpProtect = 0x10,
    kOpUnprotect = 0x20,
    kOpPin = 0x40,
    kOpUnpin = 0x80,
    kOpToFront = 0x100,
    kOpToBack = 0x200,
    kOpCopy = 0x1000,
    kOpCut = 0x2000,
    kOpPaste = 0x4000
  };

  // View pixels: the distance between lasso dots, and the hit radius of taps.
  static constexpr float kDotSpacing = 20.0f;
  static constexpr float kHitRadius = 20.0f;
  // The most places a paste tries before it gives up: more than the steps of a full walk
  // over a page (41 columns by 22 rows of steps).
  static constexpr int kPasteTries = 4096;

  static Ptr<ToolInfo> createToolInfo();
  static Bytes toolBytes();
  // Installs the tool's factory for tool ids of kind 1 (a mode does it at start-up).
  static void installToolInfo();
  // The worker's coverage bitmap of that size from its cache (made and stored on a miss,
  // or made alone without a cache); no trace. The crop tool shares it.
  static Ptr<wCalcBitmap8> getCalcBitmap(StrokeBitmapCache* cache, int width, int height);
  // Pastes copies of clipboard on top of page, selected by owner: where the objects were
  // when no object of the page sits exactly there, else stepped by (W / 40, H / 21) (W, H
  // the page size) and wrapped to the opposite edge, until a free place is found. False,
  // pasting nothing, when every place tried is taken.
  static bool pasteInto(document::QuilloraPage& page, document::QuilloraObjects& clipboard, int owner);

  // UI thread: bound to worker (through Stroke::make), for a view bitmap of width x height
  // whose page-to-view matrix is pageToView.
  StrokeSelect(StrokeWorker* worker, int32_t width, int32_t height, const Matrix23& pageToView);
  ~StrokeSelect() override;

  // UI thread: classifies the contacts that went down and carries out the finished
  // gestures on the archive's edit page. 1 when a tap applied the pending transform to
  // the page, else 0 (and 0 without an archive).
  int ProcessStroke(document::QuilloraArchive* archive);
  // UI thread: runs the commands waiting, applies everything when released, and commits
  // a changed edit page.
  void commit(document::QuilloraArchive* archive) override;
  // UI thread: the codes above, each forwarded to its command below (1 for true); 0 for
  // any other code.
  int control(int code, JObject* arg) override;

  // The view's commands, UI thread. selectAll and deselectAll act at once on the archive's
  // edit page (a move shown but not applied reaches the page first); selectAll is true
  // with an archive, deselectAll when the selection changed. The others wait for the
  // commit the view makes at once (the worker is told), in the order of PendingOp, and
  // are true when queued (or, for protect, unprotect, pin and unpin, when there is nothing
  // to change); false when the selection refuses them (a pinned selection is not deleted,
  // cut or copied; only an unpinned selection changes order; only one selection is
  // pinned). copy, cut and paste keep the view's clipboard list until the commit.
  bool selectAll(document::QuilloraArchive* archive);
  bool deselectAll(document::QuilloraArchive* archive);
  bool deleteSelection();
  bool bringToFront();
  bool sendToBack();
  bool protect();
  bool unprotect();
  bool pin();
  bool unpin();
  bool copy(document::QuilloraObjects* clipboard);
  bool cut(document::QuilloraObjects* clipboard);
  bool paste(document::QuilloraObjects* clipboard);
  // What the selection allows, for the view's buttons and menu.
  bool anySelected() const;
  bool someProtected() const;
  bool someUnprotected() const;
  bool singleSelection() const;
  bool pinnedIsSelected() const;
  // UI thread: drops the contact and its lasso dots; the gesture mode stays.
  void cancel(uint32_t id, uint32_t tick) override;
  // UI thread: after the view redrew level 0, arms the next frame of the dashed outline
  // while a selection is shown.
  int onUpdated(int level) override;
  void free() override;

  // The owner number of the selections: the worker's id (0 without a worker).
  int owner() const;
  // Any thread.
  int32_t selectionState() const { return selectionState_.load(std::memory_order_acquire); }
  int32_t gestureMode() const { return gestureMode_.load(std::memory_order_acquire); }
  int32_t multiTouch() const { return multiTouch_.load(std::memory_order_acquire); }
  // UI thread.
  int32_t lockBits() const { return lockBits_; }
  int32_t onlySelection() const { return onlySelection_; }
  uint32_t pendingOps() const { return pendingOps_; }
  // UI thread: a frame of the dashed outline is armed.
  bool isAnimating() const { return pacer_ && pacer_->armed(); }
  Drawable* drawable() const { return drawable_.get(); }
  // The lasso dots on show, in drawing order. Any thread.
  std::vector<IdSelPoint> dotsShown();

 protected:
  int process() override;
  // Layer 0x80: ProcessStroke, then the selection image unless a tap applied the move.
  void onDraw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive* archive, IRect& area, int dx,
              int dy) override REQUIRES(renderMutex());
  // The lasso dots; area becomes the empty box.
  void onDrawOverlay(bitmap::wSingleBufferBitmap* target, IRect& area, int dx, int dy) override REQUIRES(renderMutex());
  // Queues a finished gesture for ProcessStroke.
  void addAction(int32_t kind, uint8_t id, const CArray<document::QuilloraPoint>& points) REQUIRES(renderMutex());

 private:
  using Record = IdArrayQuilloraPoint;

  // Worker thread: the point handlers of the three gesture modes.
  void idlePoint(Record* record, const document::QuilloraPoint& p) REQUIRES(renderMutex());
  void selectPoint(Record* record, const document::QuilloraPoint& p) REQUIRES(renderMutex());
  void zoomPoint(Record* record, const document::QuilloraPoint& p) REQUIRES(renderMutex());
  // Switches to ZOOM (and hands p on) when a second contact has moved away; true then.
  bool zoomCheck(Record* record, const document::QuilloraPoint& p) REQUIRES(renderMutex());
  // Appends p to the record's points when it is more than 1 page unit from the last one.
  static void appendWhenMoved(Record* record, const document::QuilloraPoint& p);
  // Removes the record of id from contactPoints and deletes it.
  void dropRecord(uint8_t id) REQUIRES(renderMutex());
  // Grows the box of contact level and reports it, unless box is empty.
  void growAndReport(int level, const IRect& box) REQUIRES(renderMutex());

  // UI thread, the selection logic of ProcessStroke and commit.
  struct Pass {
    Matrix23 m;  // the pending transform the pass started with
    IRect box;   // what to redraw
    bool selChanged = false;
  };
  void clear(document::QuilloraArchive* archive, Pass& pass);
  // contact: the contact whose down is being classified; -1 for a tap's action.
  void tapToggle(document::QuilloraArchive* archive, const document::QuilloraPoint& p, Pass& pass, int contact);
  void rebase(const Matrix23& m);
  // Applies the pending transform to the edit page when it is not the identity.
  void applyPending(document::QuilloraPage* page);
  bool changeSelection(document::QuilloraArchive* archive, bool all);
  // Queues op for the commit, dropping the op it cancels.
  bool queue(uint32_t op, uint32_t cancels);
  bool queueClipboard(PendingOp op, document::QuilloraObjects* clipboard);
  void runPendingOps(document::QuilloraArchive* archive);
  void commitPage(document::QuilloraArchive* archive);
  // Grows the overall box and contact box 0 by the whole area and reports 256 and 0.
  void reportWhole();
  // The pacer's frame: the outline's box is redrawn while a selection is shown.
  void onFrame();
  uint32_t now() const;
  IRect wholeArea() const { return IRect(0, 0, width(), height()); }

  std::map<uint8_t, std::unique_ptr<Record>> contactPoints_ GUARDED_BY(renderMutex());  // owned; ascending ids
  std::deque<std::unique_ptr<QuilloraAction>> actions_ GUARDED_BY(renderMutex());       // owned; oldest first
  std::vector<IdSelPoint> dots_ GUARDED_BY(renderMutex());                              // in drawing order
  uint8_t zoomFirstId_ GUARDED_BY(renderMutex()) = 0;
  uint8_t zoomSecondId_ GUARDED_BY(renderMutex()) = 0;
  PointF zoomFirstPos_ GUARDED_BY(renderMutex()){0, 0};
  PointF zoomSecondPos_ GUARDED_BY(renderMutex()){0, 0};
  // Written by the worker thread under renderMutex, read by the UI thread.
  std::atomic<int32_t> gestureMode_{kIdle};
  std::atomic<int32_t> multiTouch_{0};
  // Written by the UI thread, read by the worker's zoom check and the drawing.
  std::atomic<int32_t> selectionState_{kNothingSelected};
  // UI thread.
  int32_t pageChanged_ = 0;
  uint32_t pendingOps_ = 0;
  Ptr<document::QuilloraObjects> clipboard_;  // counted; the list of the last copy, cut or paste
  int32_t lockBits_ = 0;
  int32_t onlySelection_ = 0;
  // The contact whose down selected the pinned object, -1 for none: that contact's own tap
  // must not release it again.
  int32_t pinnedByContact_ = -1;
  const float dotSpacing_ = kDotSpacing;
  std::unique_ptr<Drawable> drawable_;  // owned
  std::unique_ptr<FramePacer> pacer_;   // owned; UI thread; gone once freed
};

}  // namespace stroke
}  // namespace quillora
