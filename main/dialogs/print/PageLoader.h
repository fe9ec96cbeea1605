// The print window's requests to the note store: one at a time in flight, the rest
// queued in order. A value with bit 63 set asks for the brief page (thumbnail) of the page
// whose id is its low 48 bits; any other value asks for the page itself. A request the
// store leaves unanswered is given up after kTimeoutMs, so one page the store cannot load
// never blocks the others. UI thread.
#pragma once

#include <cstdint>
#include <vector>

namespace main {
namespace dialogs {

class PageLoader {
 public:
  static constexpr uint64_t kBriefBit = uint64_t{1} << 63;
  static constexpr uint64_t kIdMask = (uint64_t{1} << 48) - 1;
  static constexpr uint32_t kTimeoutMs = 10000;

  // Where requests go.
  class Sender {
   public:
    virtual void sendPageRequest(int64_t pageId) = 0;
    virtual void sendBriefRequest(int64_t pageId) = 0;

   protected:
    ~Sender() = default;
  };

  static bool isBrief(uint64_t value) { return (value & kBriefBit) != 0; }
  static int64_t pageOf(uint64_t value) { return static_cast<int64_t>(value & kIdMask); }

  explicit PageLoader(Sender* sender) : sender_(sender) {}

  // Sends the first queued request unless one is in flight; it stays queued until its
  // answer arrives.
  void requestNext(uint32_t now);
  // Queues the brief page unless it is in flight or queued already; then requestNext.
  void requestBriefPage(int64_t pageId, uint32_t now);
  // A thumbnail was tapped. Behind a page in flight the page is only queued (false);
  // otherwise the queued pages give way to it and it is requested (true: the caller
  // shows the new current page).
  bool showPage(int64_t pageId, uint32_t now);
  // Before the thumbnails are drawn: queued brief requests other than the one in flight
  // go; drawing queues those of the visible thumbnails again.
  void dropQueuedBriefs();
  // Every queued request but the one in flight goes (a print job wants its page next).
  void dropAllButInFlight();
  // Queues a page unless it is the one in flight.
  void queuePage(int64_t pageId);

  // The document arrived: the store sends the page at its position by itself.
  void documentArrived(int64_t pageAtPosition, uint32_t now);
  // A page arrived: its request leaves the queue.
  void pageArrived();
  // The page shown has everything now: nothing in flight, the next request goes.
  void pageComplete(uint32_t now);
  // A brief page arrived: its request leaves the queue and the next one goes.
  void briefArrived(int64_t pageId, uint32_t now);

  // Gives up the request in flight when it has waited too long: it leaves the queue, the
  // next one goes, and the given-up value is returned (0: nothing given up).
  uint64_t giveUpStalled(uint32_t now);

  uint64_t inFlight() const { return inFlight_; }
  const std::vector<uint64_t>& queue() const { return queue_; }

 private:
  void removeFirst(uint64_t value);
  bool queued(uint64_t value) const;

  Sender* sender_;  // not owned
  uint64_t inFlight_ = 0;
  uint32_t sentAt_ = 0;
  std::vector<uint64_t> queue_;
};

}  // namespace dialogs
}  // namespace main
