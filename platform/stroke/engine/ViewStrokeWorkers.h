// The three stroke workers a drawing view owns, all reporting to the view: pens (id 1,
// also the indicator), eraser (10) and select (20). A view keeps one as a member, so that
// the workers stop reporting to it before its StrokeNotifyHandler base is destroyed.
#pragma once

#include "os/Types.h"
#include "platform/JObject.h"
#include "platform/stroke/engine/StrokeWorker.h"

namespace quillora {
namespace stroke {

class StrokeNotify;

class ViewStrokeWorkers {
 public:
  // UI thread, which becomes the workers' owner thread. notify is the view (not owned);
  // clock (not owned, null: the system clock) must outlive the workers.
  explicit ViewStrokeWorkers(StrokeNotify* notify, StrokeWorker::Clock* clock = nullptr);
  // Detaches the view from all three, then drops them. A worker that strokes still hold
  // (a report waiting in the UI queue) lives on but tells the view nothing more.
  ~ViewStrokeWorkers();
  ViewStrokeWorkers(const ViewStrokeWorkers&) = delete;
  ViewStrokeWorkers& operator=(const ViewStrokeWorkers&) = delete;

  StrokeWorker* pen() const { return pen_.get(); }
  StrokeWorker* eraser() const { return eraser_.get(); }
  StrokeWorker* select() const { return select_.get(); }

  // The page layout changed: the same mapping for all three (StrokeWorker::setViewMapping).
  // FALSE for an empty rectangle, every worker then mapping by the identity. UI thread.
  BOOL setViewMapping(int32_t left, int32_t top, int32_t right, int32_t bottom, float width, float height);

 private:
  Ptr<StrokeWorker> pen_;     // counted
  Ptr<StrokeWorker> eraser_;  // counted
  Ptr<StrokeWorker> select_;  // counted
};

}  // namespace stroke
}  // namespace quillora
