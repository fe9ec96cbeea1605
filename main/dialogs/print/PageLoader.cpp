/*
 * Sends page and thumbnail requests one at a time, with inFlight_ at 0 meaning idle. Requests are
 * appended to queue_, and requestNext sends the front one but leaves it there until its answer or
 * time-out. A page ends in two steps: pageArrived removes the entry, then pageComplete frees the
 * slot and sends the next. In the other order the same page would be sent again. briefArrived does
 * both steps for a thumbnail.
 */
#include "main/dialogs/print/PageLoader.h"

#include <algorithm>

namespace main {
namespace dialogs {

void PageLoader::requestNext(uint32_t now) {
  if (queue_.empty() || inFlight_ != 0) return;
  inFlight_ = queue_.front();
  sentAt_ = now;
  // Without a sender the request still counts as in flight and holds back the others until it is
  // answered or times out.
  if (!sender_) return;
  if (isBrief(inFlight_)) {
    sender_->sendBriefRequest(pageOf(inFlight_));
  } else {
    sender_->sendPageRequest(pageOf(inFlight_));
  }
}

bool PageLoader::queued(uint64_t value) const { return std::find(queue_.begin(), queue_.end(), value) != queue_.end(); }

void PageLoader::removeFirst(uint64_t value) {
  auto found = std::find(queue_.begin(), queue_.end(), value);
  if (found != queue_.end()) queue_.erase(found);
}

void PageLoader::requestBriefPage(int64_t pageId, uint32_t now) {
  const uint64_t value = (static_cast<uint64_t>(pageId) & kIdMask) | kBriefBit;
  if (value == inFlight_ || queued(value)) return;
  queue_.push_back(value);
  requestNext(now);
}

bool PageLoader::showPage(int64_t pageId, uint32_t now) {
  const uint64_t value = static_cast<uint64_t>(pageId) & kIdMask;
  if (inFlight_ != 0 && !isBrief(inFlight_)) {
    if (value != inFlight_) queue_.push_back(value);
    return false;
  }
  // Only pages are removed here, so a thumbnail in flight keeps its entry and the tapped page
  // waits behind the queued thumbnails.
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [](uint64_t v) { return !isBrief(v); }), queue_.end());
  queue_.push_back(value);
  requestNext(now);
  return true;
}

void PageLoader::dropQueuedBriefs() {
  const uint64_t keep = inFlight_;
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [keep](uint64_t v) { return isBrief(v) && v != keep; }),
               queue_.end());
}

void PageLoader::dropAllButInFlight() {
  const uint64_t keep = inFlight_;
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [keep](uint64_t v) { return v != keep; }), queue_.end());
}

void PageLoader::queuePage(int64_t pageId) {
  const uint64_t value = static_cast<uint64_t>(pageId) & kIdMask;
  if (value != inFlight_) queue_.push_back(value);
}

void PageLoader::documentArrived(int64_t pageAtPosition, uint32_t now) {
  // Nothing is sent or queued for this page, so pageArrived may find no entry to remove.
  inFlight_ = static_cast<uint64_t>(pageAtPosition) & kIdMask;
  sentAt_ = now;
}

void PageLoader::pageArrived() {
  if (inFlight_ != 0 && !isBrief(inFlight_)) removeFirst(inFlight_);
}

void PageLoader::pageComplete(uint32_t now) {
  // A late brief page keeps its place in flight: only a page request ends here.
  if (!isBrief(inFlight_)) inFlight_ = 0;
  requestNext(now);
}

void PageLoader::briefArrived(int64_t pageId, uint32_t now) {
  const uint64_t value = (static_cast<uint64_t>(pageId) & kIdMask) | kBriefBit;
  // A brief page given up earlier may still come: it does not end another request.
  if (inFlight_ == value) inFlight_ = 0;
  removeFirst(value);
  requestNext(now);
}

uint64_t PageLoader::giveUpStalled(uint32_t now) {
  // Unsigned subtraction survives the clock's wrap: sent at 0xFFFFFF00 and checked at 0x1288, it
  // gives 5000 ms.
  if (inFlight_ == 0 || now - sentAt_ < kTimeoutMs) return 0;
  const uint64_t stalled = inFlight_;
  removeFirst(stalled);
  inFlight_ = 0;
  requestNext(now);
  return stalled;
}

}  // namespace dialogs
}  // namespace main
