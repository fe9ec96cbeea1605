#include "platform/stroke/engine/StrokeNotifyHandler.h"

#include <memory>
#include <utility>

namespace quillora {
namespace stroke {

BOOL StrokeNotifyHandler::notifyStroke(Stroke* stroke, BOOL released) {
  if (!stroke || stroke->isReleased()) return FALSE;
  // Marked before the post: the view may free the stroke before this call returns, and
  // a second report must find it released.
  if (released && !stroke->claimRelease()) return FALSE;
  auto* message = new NotifyObject(kStrokeKind, stroke, released ? 1 : 0);
  if (post(message)) return TRUE;
  delete message;
  // Given back, so that the release is reported again instead of lost.
  if (released) stroke->unclaimRelease();
  return FALSE;
}

BOOL StrokeNotifyHandler::notifyUpdate(Stroke* stroke, int level, int delayMs) {
  if (!stroke || level < 0 || level > Stroke::kOverallLevel || stroke->isFreed()) return FALSE;
  std::atomic<int32_t>& pending = stroke->pendingUpdate_[static_cast<size_t>(level)];
  if (pending.exchange(1, std::memory_order_acq_rel) != 0) return FALSE;
  auto* message = new NotifyObject(kUpdateKind, stroke, level);
  if (delayMs < 0 ? post(message) : postDelayed(message, delayMs)) return TRUE;
  delete message;
  // Else the level would never be updated again.
  pending.store(0, std::memory_order_release);
  return FALSE;
}

int StrokeNotifyHandler::dispatchUpdate(Stroke* stroke, int level) {
  if (!stroke || level < 0 || level > Stroke::kOverallLevel) return 0;
  std::atomic<int32_t>& pending = stroke->pendingUpdate_[static_cast<size_t>(level)];
  pending.store(0, std::memory_order_release);
  const int result = Stroke_OnUpdate(stroke, level);
  // A newer update of the level is on its way: this redraw is already stale.
  if (pending.load(std::memory_order_acquire) != 0) return result;
  return stroke->onUpdated(level);
}

void StrokeNotifyHandler::handleMessage(Message* message) {
  std::unique_ptr<Message> owned(message);
  auto* notify = dynamic_cast<NotifyObject*>(message);
  if (!notify) return;
  dispatchNotify(notify->kind, std::move(notify->stroke), notify->value);
}

void StrokeNotifyHandler::dispatchNotify(int32_t kind, Ptr<Stroke> stroke, int32_t value) {
  if (!stroke) return;
  if (kind == kStrokeKind) {
    Stroke_OnStroke(stroke.get(), value != 0);
  } else if (kind == kUpdateKind) {
    dispatchUpdate(stroke.get(), value);
  }
}

}  // namespace stroke
}  // namespace quillora
