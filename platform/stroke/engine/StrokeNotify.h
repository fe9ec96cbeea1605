// How strokes and their worker tell a drawing view that part of a stroke needs redrawing
// (an update of a level) or that a stroke is finished (released). StrokeNotifyHandler
// implements the first three operations once for every view; each view implements
// Stroke_OnUpdate and Stroke_OnStroke on its UI thread.
#pragma once

#include "os/Types.h"

namespace quillora {
namespace stroke {

class Stroke;

class StrokeNotify {
 public:
  // Any thread. Posts Stroke_OnStroke(stroke, released) to the view's UI thread; with
  // released, the stroke is marked released first, so that a stroke is reported released
  // once. Nothing for a null stroke or one already released. TRUE when posted; FALSE when
  // nothing was posted, and then a release mark made here is taken back, so the report
  // can be made again.
  virtual BOOL notifyStroke(Stroke* stroke, BOOL released) = 0;
  // Any thread. Posts an update of level (Stroke::takeDirtyRect) to the UI thread, at once
  // (delayMs < 0) or after delayMs. Nothing after the stroke is freed, for a level out of
  // range, or while an update of that level waits in the UI queue (the one waiting takes
  // the grown box). TRUE when posted.
  virtual BOOL notifyUpdate(Stroke* stroke, int level, int delayMs) = 0;
  // UI thread. Delivers an update: the view's Stroke_OnUpdate, then the stroke's
  // onUpdated unless a new update of the level was posted meanwhile.
  virtual int dispatchUpdate(Stroke* stroke, int level) = 0;

  // The view, UI thread only, holding none of the stroke's or worker's locks: take the
  // box with stroke->takeDirtyRect(level) and redraw that area.
  virtual int Stroke_OnUpdate(Stroke* stroke, int level) = 0;
  // The view, UI thread only, holding none of the stroke's or worker's locks: commit the
  // stroke into the document, take takeDirtyRect(256) and draw the stroke into the view's
  // layers for that box; with released, free the stroke. Runs synchronously when a report
  // is made on the UI thread (the select tool's commands rely on it).
  virtual void Stroke_OnStroke(Stroke* stroke, BOOL released) = 0;

 protected:
  ~StrokeNotify() = default;
};

}  // namespace stroke
}  // namespace quillora
