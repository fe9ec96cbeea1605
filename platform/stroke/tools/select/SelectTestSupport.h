// Helpers of the select tool's tests and benchmark: the select stroke with a probe that
// tells when its worker has handled every point given to it, and a page view that does
// with the stroke's notifications what the board views do, on a real archive, with its
// three real workers. Test code only; the test's thread plays the UI thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bitmap/wBitmap32.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/stroke/engine/StrokeNotifyHandler.h"
#include "platform/stroke/tools/select/StrokeSelect.h"
#include "platform/stroke/tools/select/StrokeSelectDrawable.h"
#include "platform/stroke/engine/StrokeWorker.h"
#include "platform/stroke/engine/ViewStrokeWorkers.h"

namespace quillora {
namespace stroke {
namespace testsupport {

// The select stroke; counts the points it is given and tells when its worker thread has
// handled all of them (process found the queue empty after they were queued).
class ProbeSelect : public StrokeSelect {
 public:
  ProbeSelect(StrokeWorker* worker, int32_t width, int32_t height, const Matrix23& pageToView)
      : StrokeSelect(worker, width, height, pageToView) {}

  // A point is counted as it is queued (under givenMutex_), so that process sees either
  // both or neither; its wake runs process once more after the count.
  void down(uint32_t id, float x, float y, float size, uint32_t tick) override {
    std::lock_guard<std::mutex> lock(givenMutex_);
    StrokeSelect::down(id, x, y, size, tick);
    ++given_;
  }
  void move(uint32_t id, float x, float y, float size, uint32_t tick) override {
    std::lock_guard<std::mutex> lock(givenMutex_);
    StrokeSelect::move(id, x, y, size, tick);
    ++given_;
  }
  void up(uint32_t id, float x, float y, float size, uint32_t tick) override {
    std::lock_guard<std::mutex> lock(givenMutex_);
    StrokeSelect::up(id, x, y, size, tick);
    ++given_;
  }

  // Waits until every point given so far has been handled; false after 60 s.
  bool awaitHandled() {
    uint64_t given;
    {
      std::lock_guard<std::mutex> lock(givenMutex_);
      given = given_;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    return drained_.wait_for(lock, std::chrono::seconds(60), [&] { return handled_ >= given; });
  }

  // A finished gesture of any kind, as the worker thread queues them.
  void queueAction(int32_t kind, uint8_t id) {
    os::MutexLock lock(renderMutex());
    addAction(kind, id, CArray<document::QuilloraPoint>());
  }
  using StrokeSelect::renderMutex;

  // The outline's loop as the dashes were first driven, for the benchmark's comparison:
  // each redraw of level 0 asks for the next one at once. UI thread.
  bool repostAtOnce = false;
  int onUpdated(int level) override {
    if (!repostAtOnce) return StrokeSelect::onUpdated(level);
    if (level != 0 || isReleased() || isFreed() || !worker()) return 0;
    const IRect box = drawable()->selectionFrameBox();
    if (!box.isEmpty()) {
      os::MutexLock lock(renderMutex());
      growContactBox(0, box);
    }
    worker()->postUpdate(this, 0, 0);
    return 0;
  }

 protected:
  int process() override {
    // Every point counted here was queued before process looks at the queue.
    uint64_t given;
    {
      std::lock_guard<std::mutex> lock(givenMutex_);
      given = given_;
    }
    const int result = StrokeSelect::process();
    if (result == 0) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        handled_ = std::max(handled_, given);
      }
      drained_.notify_all();
    }
    return result;
  }

 private:
  std::mutex givenMutex_;
  uint64_t given_ = 0;  // givenMutex_
  std::mutex mutex_;
  std::condition_variable drained_;
  uint64_t handled_ = 0;  // mutex_
};

// A drawing view of one page on a real archive: an ink layer (bits 0x80), a background
// layer (bit 1) and a screen, a page-to-view matrix and the view's three workers. It does
// what the board views do with the select stroke's reports and notes "update L", "stroke
// R", "commit", "free" for each. The screen is the page over white, the live select stroke
// over it.
class PageView : public StrokeNotifyHandler {
 public:
  PageView(document::QuilloraArchive* archive, int width, int height, const Matrix23& pageToView,
           StrokeWorker::Clock* clock)
      : archive_(archive),
        pageToView_(pageToView),
        ink_(bitmap::wBitmap32::create(width, height)),
        back_(bitmap::wBitmap32::create(width, height)),
        screen_(bitmap::wBitmap32::create(width, height)),
        workers_(this, clock) {
    Matrix23 viewToPage;
    pageToView.invert(viewToPage);
    const PointF far = viewToPage.map(static_cast<float>(width), static_cast<float>(height));
    workers_.setViewMapping(0, 0, width, height, far.x, far.y);
    tool_ = StrokeSelect::createToolInfo();
    tool_->prepare(workers_.select(), width, height);
    for (bitmap::wBitmap32* b : {ink_.get(), back_.get()}) b->FillRect(0, 0, width, height, 0);
  }
  ~PageView() {
    for (StrokeWorker* w : {workers_.pen(), workers_.eraser(), workers_.select()}) w->detachNotify();
    if (stroke_) stroke_->free();
  }

  // The live select stroke, made when there is none that takes input.
  ProbeSelect* select() {
    if (!stroke_ || !stroke_->acceptsInput()) {
      stroke_ = Stroke::make<ProbeSelect>(workers_.select(), ink_->width(), ink_->height(), pageToView_);
    }
    return stroke_.get();
  }
  ProbeSelect* current() const { return stroke_.get(); }
  // Drops the view's reference (a released stroke).
  void forget() { stroke_ = nullptr; }

  // The page drawn again into both layers and onto the screen.
  void repaintAll() {
    const IRect whole(0, 0, ink_->width(), ink_->height());
    redrawLayers(whole);
    redraw(whole);
  }

  int Stroke_OnUpdate(Stroke* stroke, int level) override {
    const IRect box = stroke->takeDirtyRect(level);
    calls.push_back("update " + std::to_string(level));
    if (level == 0) contactZeroBoxes.push_back(box);
    if (box.isEmpty()) return 0;
    if (level == Stroke::kOverallLevel) redrawLayers(box);
    redraw(box);
    return 0;
  }

  void Stroke_OnStroke(Stroke* stroke, BOOL released) override {
    calls.push_back(std::string("stroke ") + (released ? "1" : "0"));
    if (released && stroke_.get() == stroke) stroke_ = nullptr;
    stroke->commit(archive_);
    calls.push_back("commit");
    IRect box = stroke->takeDirtyRect(Stroke::kOverallLevel);
    if (!box.isEmpty()) {
      IRect area = box;
      stroke->draw(ink_.get(), Stroke::kInkLayer, archive_, area, 0, 0);
      area = box;
      stroke->draw(back_.get(), Stroke::kBackLayer, archive_, area, 0, 0);
    }
    if (released) {
      stroke->free();
      calls.push_back("free");
    }
    redraw(IRect(0, 0, screen_->width(), screen_->height()));
  }

  // How many calls of the kind "stroke ..." were made.
  int strokeReports() const {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("stroke ", 0) == 0; }));
  }

  bitmap::wBitmap32* screen() const { return screen_.get(); }
  ViewStrokeWorkers& workers() { return workers_; }
  const Matrix23& pageToView() const { return pageToView_; }

  std::vector<std::string> calls;       // UI thread
  std::vector<IRect> contactZeroBoxes;  // UI thread: the boxes taken for level 0

 private:
  void redrawLayers(const IRect& box) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    ink_->FillRect(box.left, box.top, w, h, 0);
    back_->FillRect(box.left, box.top, w, h, 0);
    IRect area = box;
    archive_->drawPage(area, ink_.get(), pageToView_, document::QuilloraPage::kDrawAll);
    area = box;
    archive_->drawPage(area, back_.get(), pageToView_, 0x01);
  }
  void redraw(const IRect& dirty) {
    const IRect box(std::max(dirty.left, 0), std::max(dirty.top, 0), std::min(dirty.right, screen_->width()),
                    std::min(dirty.bottom, screen_->height()));
    if (box.right <= box.left || box.bottom <= box.top) return;
    const int w = box.right - box.left, h = box.bottom - box.top;
    screen_->FillRect(box.left, box.top, w, h, 0xFFFFFFFF);
    bitmap::wBitmap32::drawOver(back_.get(), screen_.get(), box.left, box.top, w, h, box.left, box.top);
    bitmap::wBitmap32::drawOver(ink_.get(), screen_.get(), box.left, box.top, w, h, box.left, box.top);
    if (!stroke_) return;
    // The stroke may be released and dropped by the view while it draws.
    Ptr<ProbeSelect> live = stroke_;
    IRect area = box;
    live->draw(screen_.get(), Stroke::kInkLayer, archive_, area, 0, 0);
    IRect overlay(0, 0, screen_->width(), screen_->height());
    live->drawOverlay(screen_.get(), overlay, 0, 0);
  }

  document::QuilloraArchive* archive_;  // not owned
  const Matrix23 pageToView_;
  Ptr<bitmap::wBitmap32> ink_;     // counted
  Ptr<bitmap::wBitmap32> back_;    // counted
  Ptr<bitmap::wBitmap32> screen_;  // counted
  ViewStrokeWorkers workers_;
  Ptr<ToolInfo> tool_;       // counted
  Ptr<ProbeSelect> stroke_;  // counted; the live select stroke
};

}  // namespace testsupport
}  // namespace stroke
}  // namespace quillora
