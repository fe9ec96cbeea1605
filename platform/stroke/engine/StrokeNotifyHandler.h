// The notify side that every drawing view shares: turns reports made on any thread into
// handler messages that the UI thread's dispatcher delivers, collapses repeated updates of
// one level, and calls the view's Stroke_OnUpdate and Stroke_OnStroke on the UI thread.
// A view derives from it and implements those two (StrokeNotify).
#pragma once

#include <cstdint>
#include <utility>

#include "os/Types.h"
#include "platform/Handler.h"
#include "platform/JObject.h"
#include "platform/stroke/engine/Stroke.h"
#include "platform/stroke/engine/StrokeNotify.h"

namespace quillora {
namespace stroke {

class StrokeNotifyHandler : public Handler, public StrokeNotify {
 public:
  enum : int32_t {
    kStrokeKind = 1,  // value: 1 released, 0 an intermediate result
    kUpdateKind = 2   // value: the update level
  };

  // One report on its way to the UI thread; keeps its stroke alive until it is handled.
  class NotifyObject : public Handler::Message {
   public:
    NotifyObject(int32_t kind, Ptr<Stroke> stroke, int32_t value)
        : kind(kind), stroke(std::move(stroke)), value(value) {}
    int32_t kind;
    Ptr<Stroke> stroke;  // counted
    int32_t value;
  };

  // Registers with the process's current dispatcher (Handler).
  StrokeNotifyHandler() = default;

  BOOL notifyStroke(Stroke* stroke, BOOL released) override;
  BOOL notifyUpdate(Stroke* stroke, int level, int delayMs) override;
  int dispatchUpdate(Stroke* stroke, int level) override;

  // UI thread, from the dispatcher: delivers a NotifyObject; deletes every message.
  void handleMessage(Message* message) override;

 protected:
  // UI thread: kind 1 calls Stroke_OnStroke, kind 2 dispatchUpdate; others are ignored.
  virtual void dispatchNotify(int32_t kind, Ptr<Stroke> stroke, int32_t value);
};

}  // namespace stroke
}  // namespace quillora
