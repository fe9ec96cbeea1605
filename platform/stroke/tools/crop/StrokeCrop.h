// The crop tool: the user drags a rectangle over a drawing view to cut a picture out of
// it. While the finger moves, the view outside the rectangle is dimmed and the rectangle
// carries the select tool's moving dashes; a lift after a drag of at least 20 pixels in
// either direction reports the stroke released, and the view then asks it (control 100)
// to cut the rectangle out of its picture and say what to do with it. A shorter drag is
// a tap: the rectangle goes and the tool waits for the next drag. Optionally the
// rectangle snaps outward to the nearest single-coloured rows and columns of the view's
// background picture, and the cut picture's background colour turns transparent.
//
// Threads: the UI thread builds, feeds, cancels, draws, asks and frees the stroke; the
// worker thread takes the points (process), moves the corners and snaps them. The corners,
// the contact drawing them and the background picture are guarded by the corner lock, the
// dirty boxes by renderMutex. Lock order: renderMutex, then the corner lock (drawing reads
// the corners under renderMutex); the worker thread never holds both.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "os/Mutex.h"
#include "platform/Bytes.h"
#include "platform/IRect.h"
#include "platform/Matrix23.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/bitmap/wSingleBufferBitmap.h"
#include "platform/document/QuilloraPoint.h"
#include "platform/stroke/engine/FramePacer.h"
#include "platform/stroke/engine/LineInfo.h"
#include "platform/stroke/engine/Stroke.h"
#include "platform/stroke/engine/StrokePictureParam.h"
#include "platform/stroke/engine/ToolInfo.h"

class CProfile;

namespace quillora {
namespace stroke {

class StrokeCrop : public Stroke {
 public:
  static constexpr const char* kCategory = "StrokeCrop";
  // The tool id's first byte, and the tool bar's default option bytes.
  static constexpr uint8_t kToolKind = 2;
  static constexpr uint8_t kDefaultFlags = 16;
  static constexpr uint8_t kDefaultFlags2 = 7;
  // Bits of the first option byte; bits 4-6 are the action (StrokePictureParam::Action).
  enum Flag : uint8_t { kSnap = 0x01, kTransparent = 0x08, kOff = 0x80 };
  static constexpr int kActionShift = 4;
  // View pixels: a drag shorter than this in both directions is a tap.
  static constexpr float kTapLimit = 20.0f;
  // control codes.
  enum Code : int { kSameTool = -1, kSetSource = 0, kFillResult = 100 };

  class CropToolInfo : public ToolInfo {
   public:
    CropToolInfo(uint8_t cropFlags, uint8_t cropFlags2) : ToolInfo(kCrop, 0), flags_(cropFlags), flags2_(cropFlags2) {}
    uint8_t cropFlags() const { return flags_; }
    uint8_t cropFlags2() const { return flags2_; }
    // Also has the worker's cache hold the coverage bitmap of that size (the select
    // tool's, without a trace).
    void prepare(StrokeWorker* worker, int width, int height) override;
    // A new StrokeCrop; lineInfo is not used and may be null.
    Ptr<Stroke> createStroke(StrokeWorker* worker, Ptr<LineInfo> lineInfo, const Matrix23& pageToView) override;

   private:
    uint8_t flags_;
    uint8_t flags2_;
  };

  // The overlay: everything outside the rectangle dimmed, the rectangle's frame dashed.
  class Drawable {
   public:
    Drawable(int32_t width, int32_t height, StrokeCrop& owner);
    Drawable(const Drawable&) = delete;
    Drawable& operator=(const Drawable&) = delete;

    // Dims area of a 32-bit target, shifted by (dx, dy), except the rectangle between the
    // corners (the rows strictly between their y values, the columns from the smaller x up
    // to the larger x exclusive), and lays the dashes of phase on the one-pixel frame
    // around it. Without two corners everything is dimmed.
    void modeRectangleDraw(bitmap::wSingleBufferBitmap* target, const IRect& area, int dx, int dy, int phase);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

   private:
    int32_t width_;
    int32_t height_;
    StrokeCrop& owner_;  // not owned; owns this
  };

  // The tool id: {2, cropFlags, cropFlags2}.
  static Bytes toolBytes(uint8_t cropFlags, uint8_t cropFlags2);
  static Ptr<ToolInfo> createToolInfo(uint8_t cropFlags, uint8_t cropFlags2);
  // Installs the tool's factory for tool ids of kind 2.
  static void install();

  // A pixel dimmed: black at alpha 128 over it, or, for a transparent pixel, its colour
  // halved at alpha 128.
  static uint32_t dim(uint32_t pixel);
  // The rectangle from (ax, ay) to (cx, cy) (either order; cut to source) grown to the
  // first plain row above and below and the first plain column left and right, searching
  // at most the rectangle's height or width away; a side without one stays. A row is plain
  // when its pixels over the rectangle's columns are all alike, a column when its pixels
  // over the rows below the top are all like its top pixel. snapped gets {left, top, right,
  // bottom}, all inclusive. False, leaving snapped alone, when source has no pixels or the
  // rectangle misses it.
  static bool snapToContent(const bitmap::wBitmap32& source, int32_t ax, int32_t ay, int32_t cx, int32_t cy,
                            IRect& snapped);
  // Turns the colour of picture's background transparent when the most frequent colour
  // group of a sample (every 8th pixel of every 8th row) holds more than a quarter of it
  // and lies within 96 of backgroundColour (0x00BBGGRR) in every channel; colours near it
  // become partly transparent, such that composed over it they give the pixel again.
  // False when picture stays as it was.
  static bool makeBackgroundTransparent(bitmap::wBitmap32& picture, int32_t backgroundColour);

  // UI thread, through Stroke::make from the ToolInfo. Waits for control(0).
  StrokeCrop(StrokeWorker* worker, int32_t width, int32_t height, uint8_t cropFlags, uint8_t cropFlags2,
             const Matrix23& pageToView);
  ~StrokeCrop() override;

  // Ends a contact that is down; when it is the one drawing the rectangle, the rectangle
  // goes (and the view is redrawn all dimmed) and the next touch starts a new one.
  void cancel(uint32_t id, uint32_t tick) override;
  // Stores nothing.
  void commit(document::QuilloraArchive* archive) override;
  // -1: 1 for a CropToolInfo of the same option bytes. 0 (arg a wBitmap32): the view's
  // background, which snapping reads (the view must not change it afterwards); 1, or 0
  // for none. 100 (arg a StrokePictureParam): cuts the rectangle out of the param's
  // picture into a new picture of its own, sets left, top, the source's size and the
  // action (3 only when the profile value CropBase64 of section General is set, else 2);
  // 1 with the new picture in the param. 0 without a result: no param or the off bit
  // (param untouched), fewer than two corners, no background, no picture given, or a
  // picture that cannot be made (traced); then the param's picture is null. Others: 0.
  int control(int code, JObject* arg) override;
  // The commands of the codes above, typed: -1, 0 and 100.
  bool isSameTool(const CropToolInfo* tool) const;
  bool setSource(bitmap::wBitmap32* picture);
  bool cropResult(StrokePictureParam* param);
  // UI thread, after the view redrew level 0: arms the next frame of the dashes while a
  // rectangle is shown.
  int onUpdated(int level) override;
  // Reports the release when still due, has the whole view redrawn without the overlay,
  // then unbinds. No frame runs afterwards.
  void free() override;

  // The profile control(100) reads CropBase64 from (not owned; null, the default, for the
  // application's AfxGetProfile()). UI thread.
  void setProfile(CProfile* profile) { profile_ = profile; }

  uint8_t cropFlags() const { return cropFlags_; }
  uint8_t cropFlags2() const { return cropFlags2_; }
  // ---- Diagnostics and tests. ----
  // A copy of the corners (view pixels; at most two). Any thread.
  std::vector<document::QuilloraPoint> corners();
  // A frame of the dashes is armed. UI thread.
  bool isAnimating() const { return pacer_ && pacer_->armed(); }
  const Drawable& drawable() const { return *drawable_; }

 protected:
  int process() override;
  // Layer 0x80 without the off bit: the overlay, its dashes at the worker clock's phase.
  void onDraw(bitmap::wSingleBufferBitmap* target, int layer, document::QuilloraArchive* archive, IRect& area, int dx,
              int dy) override REQUIRES(renderMutex());

 private:
  // Worker thread: the drag's first corner, or its other corner moved (and snapped), for
  // a point of contact id.
  void addCorner(uint8_t id, const document::QuilloraPoint& corner);
  // The pacer's frame: the rectangle and its frame redrawn.
  void onFrame();
  uint32_t now() const;
  IRect wholeView() const { return IRect(0, 0, drawable_->width(), drawable_->height()); }
  // The view area a rectangle between a and b changes: it and its frame, cut to the view.
  IRect rectangleBox(const document::QuilloraPoint& a, const document::QuilloraPoint& b) const;

  const uint8_t cropFlags_;
  const uint8_t cropFlags2_;
  const float tapLimit_ = kTapLimit;

  os::Mutex cornerLock_;
  int32_t cropContact_ GUARDED_BY(cornerLock_) = -1;  // the contact drawing the rectangle; -1 while none
  // View pixels: [0] where the drag began, [1] the latest.
  std::vector<document::QuilloraPoint> corners_ GUARDED_BY(cornerLock_);
  // The drag's first and latest point, as dragged (before snapping).
  float anchorX_ GUARDED_BY(cornerLock_) = 0;
  float anchorY_ GUARDED_BY(cornerLock_) = 0;
  float currentX_ GUARDED_BY(cornerLock_) = 0;
  float currentY_ GUARDED_BY(cornerLock_) = 0;
  Ptr<bitmap::wBitmap32> source_ GUARDED_BY(cornerLock_);  // counted; the view's background

  CProfile* profile_ = nullptr;         // not owned; UI thread
  std::unique_ptr<Drawable> drawable_;  // owned
  std::unique_ptr<FramePacer> pacer_;   // owned; UI thread; gone once freed
};

}  // namespace stroke
}  // namespace quillora
