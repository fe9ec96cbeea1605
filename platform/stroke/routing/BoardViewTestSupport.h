// A drawing view built as the board views are, for tests of the tools that work together
// through the input router: its three real workers (pen, eraser, select), the router, the
// normal pen as its tool, the eraser's tool on its background layer, the select tool, its
// layers and screen, and a real archive of a memory store; the test's thread is its UI
// thread. Touch input goes through the router as a view sends it, and released strokes
// are handed to the router, committed, drawn and freed as the views do. Test code only.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/bitmap/BitmapTestSupport.h"
#include "platform/archive/ArchiveTestSupport.h"
#include "platform/stroke/routing/InputDisposer.h"
#include "platform/stroke/Pens.h"
#include "platform/stroke/pens/normal/StrokeDrawNormal.h"
#include "platform/stroke/tools/eraser/StrokeEraser.h"
#include "platform/stroke/tools/select/StrokeSelect.h"
#include "platform/stroke/engine/StrokeTestSupport.h"
#include "platform/stroke/engine/ViewStrokeWorkers.h"

namespace quillora {
namespace stroke {
namespace testsupport {

class BoardView : public StrokeNotifyHandler {
 public:
  // The view shows the page 1:1. paper: the colour of the background layer.
  BoardView(int width, int height, document::QuilloraArchive* archive, StrokeWorker::Clock* clock, uint32_t paper)
      : archive(archive),
        workers(this, clock),
        disposer(TRUE),
        width_(width),
        height_(height),
        back_(bitmap::testsupport::filledBitmap32(width, height, paper)),
        ink_(bitmap::testsupport::filledBitmap32(width, height, paper)),
        screen_(bitmap::testsupport::filledBitmap32(width, height, paper)),
        paper_(bitmap::testsupport::filledBitmap32(width, height, paper)) {
    installPens();
    workers.setViewMapping(0, 0, width, height, static_cast<float>(width), static_cast<float>(height));
    pen = StrokeDrawNormal::createToolInfo(StrokeDrawNormal::kDefaultReleaseDelay);
    pen->prepare(workers.pen(), width, height);
    eraser = ToolInfo::createEraser(back_);
    eraser->prepare(workers.eraser(), width, height);
    select = StrokeSelect::createToolInfo();
    select->prepare(workers.select(), width, height);
    penLine = LineInfo::fromBytes(SolidLineInfo::toBytes(6.0f, 0xFF203050));
  }
  ~BoardView() override {
    disposer.releaseStrokes(workers.eraser(), workers.select());
    toolStroke = nullptr;
    for (Ptr<Stroke>& stroke : made_) stroke->free();
    made_.clear();
  }
  BoardView(const BoardView&) = delete;
  BoardView& operator=(const BoardView&) = delete;

  // ---- Touch input, as the view hands it to the router. ----
  void touchDown(uint32_t id, float x, float y, float size, uint32_t tick) {
    disposer.prepareStrokes(eraser.get(), workers.eraser(), pageToView, workers.select(), select.get());
    keep(disposer.eraserStroke());
    keep(disposer.selectStroke());
    if (!toolStroke || !toolStroke->acceptsInput()) {
      toolStroke = pen->createStroke(workers.pen(), penLine, pageToView);
      keep(toolStroke.get());
    }
    disposer.down(toolStroke, id, TRUE, x, y, size, tick);
  }
  void touchMove(uint32_t id, float x, float y, float size, uint32_t tick) { disposer.move(id, x, y, size, tick); }
  void touchUp(uint32_t id, float x, float y, float size, uint32_t tick) { disposer.up(id, x, y, size, tick); }
  void touchCancel(uint32_t id, uint32_t tick) { disposer.cancel(id, tick); }

  // ---- The view's side of the notifications. ----
  int Stroke_OnUpdate(Stroke* stroke, int level) override {
    const IRect box = stroke->takeDirtyRect(level);
    if (box.isEmpty()) return 0;
    if (level == Stroke::kOverallLevel) redrawLayers();
    composeScreen(box);
    return 0;
  }
  void Stroke_OnStroke(Stroke* stroke, BOOL released) override {
    if (released) {
      if (stroke == toolStroke.get()) toolStroke = nullptr;
      disposer.onStrokeReleased(stroke, toolStroke.get());
      releases.push_back(nameOf(stroke));
    }
    stroke->commit(archive);
    const IRect box = stroke->takeDirtyRect(Stroke::kOverallLevel);
    if (!box.isEmpty()) redrawLayers();
    if (released) stroke->free();
    composeScreen(IRect(0, 0, width_, height_));
  }

  // The layers from the page: the background layer (bit 1) is the paper with the objects
  // of that layer, the ink layer (0x80) the paper with every object.
  void redrawLayers() {
    for (bitmap::wBitmap32* layer : {back_.get(), ink_.get()}) {
      for (int y = 0; y < height_; ++y) std::copy(paper_->row(y), paper_->row(y) + width_, layer->row(y));
    }
    if (!archive || !archive->page()) return;
    IRect area(0, 0, width_, height_);
    archive->drawPage(area, back_.get(), pageToView, 0x01);
    area = IRect(0, 0, width_, height_);
    archive->drawPage(area, ink_.get(), pageToView, document::QuilloraPage::kDrawAll);
  }
  // What the view shows in box: the ink layer, then the live strokes (the tool stroke
  // first, then the router's two) and their overlays.
  void composeScreen(const IRect& box) {
    const int left = std::max(box.left, 0), right = std::min(box.right, width_);
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, height_); ++y) {
      if (left < right) std::copy(ink_->row(y) + left, ink_->row(y) + right, screen_->row(y) + left);
    }
    Stroke* live[] = {toolStroke.get(), disposer.eraserStroke(), disposer.selectStroke()};
    for (Stroke* s : live) {
      if (!s) continue;
      IRect area = box;
      s->draw(screen_.get(), Stroke::kInkLayer, archive, area, 0, 0);
    }
    for (Stroke* s : live) {
      if (!s) continue;
      IRect area(0, 0, width_, height_);
      s->drawOverlay(screen_.get(), area, 0, 0);
    }
  }

  // The background layer, painted by a test before anything is drawn (ruled paper).
  bitmap::wBitmap32* paper() const { return paper_.get(); }
  bitmap::wBitmap32* background() const { return back_.get(); }
  bitmap::wBitmap32* ink() const { return ink_.get(); }
  bitmap::wBitmap32* screen() const { return screen_.get(); }

  document::QuilloraArchive* archive;  // not owned
  Matrix23 pageToView;
  ViewStrokeWorkers workers;
  InputDisposer disposer;
  Ptr<ToolInfo> pen;
  Ptr<ToolInfo> eraser;
  Ptr<ToolInfo> select;
  Ptr<LineInfo> penLine;
  Ptr<Stroke> toolStroke;  // counted
  // "pen", "eraser", "select": the strokes reported released, in order.
  std::vector<std::string> releases;

 private:
  void keep(Stroke* stroke) {
    if (stroke && std::find(made_.begin(), made_.end(), Ptr<Stroke>(stroke)) == made_.end()) made_.push_back(stroke);
  }
  static std::string nameOf(Stroke* stroke) {
    if (dynamic_cast<StrokeEraser*>(stroke)) return "eraser";
    if (dynamic_cast<StrokeDrawNormal*>(stroke)) return "pen";
    return "select";
  }

  int width_;
  int height_;
  Ptr<bitmap::wBitmap32> back_;    // counted; layer bit 1, the eraser's background
  Ptr<bitmap::wBitmap32> ink_;     // counted; layer bit 0x80
  Ptr<bitmap::wBitmap32> screen_;  // counted
  Ptr<bitmap::wBitmap32> paper_;   // counted
  std::vector<Ptr<Stroke>> made_;  // counted; every stroke the view or the router made
};

// A board view on a real archive of a memory store, with the workers' clock moved by hand.
class BoardRig {
 public:
  explicit BoardRig(int width = 240, int height = 160, uint32_t paper = 0xFFFFFFFF)
      : note(static_cast<float>(width), static_cast<float>(height)),
        view(width, height, note.archive.get(), &clock, paper) {}

  // Lets every release delay pass and pumps until done holds.
  bool settle(const std::function<bool()>& done) {
    clock.advance(100000);
    return note.pumpUntil(done);
  }
  // The page's objects as the archive shows them.
  std::vector<Ptr<document::QuilloraObject>> objects() {
    std::vector<Ptr<document::QuilloraObject>> out;
    for (int i = 0; note.archive->page() && i < note.archive->page()->count(); ++i) {
      out.push_back(note.archive->page()->get(i));
    }
    return out;
  }
  // The versions as the store reports them; -1 while a commit awaits its reply.
  int versions() const { return note.archive->historyConfirmed() ? note.archive->historyIds().GetSize() : -1; }

  document::testsupport::ArchiveOnStore note;  // first: its dispatcher is the view's
  FakeClock clock;
  BoardView view;
};

}  // namespace testsupport
}  // namespace stroke
}  // namespace quillora
