// The road's input: WM_TOUCH, pointer and mouse messages offered to the bar first, then
// to the input router or the live stroke; the pen cursor.
#include "main/view/DrawingViewRoad.h"

#include "platform/Log.h"

namespace main {
namespace view {

using quillora::stroke::StrokeWorker;

namespace {
// Passed to toSide in place of the mouse's own id, so a press held by the side under touch or pen
// id 0 is never moved or ended by the mouse.
constexpr uint32_t kMouseContact = 0xFFFFFFFFu;
}  // namespace

// ---- Input ----

bool DrawingViewRoad::handleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  // True means the message is answered here and *result holds the answer. Size and mouse messages
  // are acted on as well but return false, which leaves them open to further handling.
  switch (message) {
    case WM_SIZE:
      onSize();
      return false;
    case WM_PAINT: {
      if (!view_) return false;
      PAINTSTRUCT ps;
      // BeginPaint also validates the update region; without it Windows would go on sending
      // WM_PAINT.
      HDC dc = BeginPaint(view_, &ps);
      if (!dc) return true;
      RECT client;
      // The whole client rectangle is handed to paint, while the DC from BeginPaint clips the
      // output to the region that needs it.
      GetClientRect(view_, &client);
      paint(dc, client);
      EndPaint(view_, &ps);
      return true;
    }
    case WM_ERASEBKGND:
      // The DIB covers the whole client area.
      *result = TRUE;
      return true;
    case WM_TOUCH:
      *result = onTouch(wParam, lParam);
      return true;
    case WM_POINTERDOWN:
    case WM_POINTERUPDATE:
    case WM_POINTERUP:
      *result = onPointer(message, wParam, lParam);
      return true;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      onMouse(message, lParam);
      return false;
    case WM_SETCURSOR:
      // After hideCursor, cursor_ is null and this call keeps the pointer hidden; TRUE stops
      // Windows from setting the class cursor instead.
      SetCursor(cursor_);
      *result = TRUE;
      return true;
    default:
      return false;
  }
}

LRESULT DrawingViewRoad::onTouch(WPARAM wParam, LPARAM lParam) {
  return touchMessage_.onTouch(entryPoints_, view_, wParam, lParam, GetTickCount(), inputRoad_, *this);
}

LRESULT DrawingViewRoad::onPointer(UINT message, WPARAM wParam, LPARAM lParam) {
  return PointerMessage::onPointer(entryPoints_, view_, message, wParam, lParam, GetTickCount(), *this);
}

void DrawingViewRoad::onMouse(UINT message, LPARAM lParam) {
  // The extra info belongs to the message this thread is handling now, so it is read here and
  // passed along with the tick.
  MouseMessage::onMouse(view_, message, lParam, static_cast<uintptr_t>(GetMessageExtraInfo()), GetTickCount(), *this);
}

bool DrawingViewRoad::barDown(float x, float y) {
  // The cursor goes on every press offered to the bar, whether or not the bar takes it.
  hideCursor();
  quillora::view::controlbar::ControlBar* bar = owner_->inputBar();
  return bar && bar->onDown(x, y);
}

void DrawingViewRoad::barMove(float x, float y) {
  (void)x, (void)y;  // the bar follows a press through its own window's messages
}

bool DrawingViewRoad::barUp(float x, float y) {
  quillora::view::controlbar::ControlBar* bar = owner_->inputBar();
  return bar && bar->onUp(x, y);
}

void DrawingViewRoad::prepareLiveStroke() {
  // A stroke that still accepts input is kept. Otherwise it is dropped first, so a missing worker
  // or tool below leaves toolStroke_ null rather than pointing at a finished stroke.
  if (toolStroke_ && toolStroke_->acceptsInput()) return;
  toolStroke_ = nullptr;
  if (!penWorker_) {
    quillora::logError(QX_HERE, "QX", "not yet StrokeWorker");
    return;
  }
  if (!toolInfo_) {
    quillora::logError(QX_HERE, "QX", "not yet toolStroke");
    return;
  }
  toolStroke_ = toolInfo_->createStroke(penWorker_.get(), lineInfo_, viewMatrix_);
  if (toolStroke_ && toolKind_ == kCropTool) toolStroke_->control(0, owner_->background());
}

bool DrawingViewRoad::toSide(Phase phase, uint32_t contact, float x, float y, uint32_t tick) {
  // The side holds one contact at a time. If contact 5 is held and 7 goes down, 7 gets false and
  // goes on to the tools, as do its moves and its up; 5 stays with the side until its own up.
  if (phase == Phase::kDown) {
    if (sideHeld_ || !owner_->sideDown(x, y, tick)) return false;
    sideHeld_ = true;
    sideContact_ = contact;
    return true;
  }
  if (!sideHeld_ || contact != sideContact_) return false;
  if (phase == Phase::kMove) {
    owner_->sideMove(x, y, tick);
  } else {
    // Cleared before the call, so sideUp already finds the side free for a new press.
    sideHeld_ = false;
    owner_->sideUp(x, y, tick);
  }
  return true;
}

void DrawingViewRoad::forward(Target target, Phase phase, uint32_t id, bool touch, float x, float y, float size,
                              uint32_t tick) {
  // The mouse: its contact id 0 is kept apart from touch and pen ids.
  if (toSide(phase, target == Target::kMouse ? kMouseContact : id, x, y, tick)) return;
  // Pen and mouse bypass the router and drive the live stroke directly. No stroke is created on
  // this path, so one must exist before the down or the event is dropped.
  if (target == Target::kPen || target == Target::kMouse) {
    if (!toolStroke_) return;
    if (phase == Phase::kDown) {
      toolStroke_->down(id, x, y, size, tick);
    } else if (phase == Phase::kMove) {
      toolStroke_->move(id, x, y, size, tick);
      showTail(id, x, y);
    } else {
      toolStroke_->up(id, x, y, size, tick);
    }
    return;
  }
  // Down, move and up use the same mapping, so the router sees one contact throughout.
  const uint32_t contact = InputRoad::contactId(id);
  if (phase == Phase::kDown) {
    // Only Target::kTouch renews the live stroke here; a kRouter down uses toolStroke_ as it
    // stands, null included.
    if (target == Target::kTouch) prepareLiveStroke();
    // The eraser and selection strokes are prepared before the down, since the router may need
    // either for this contact.
    disposer_.prepareStrokes(eraserToolInfo_.get(), eraserWorker_.get(), viewMatrix_, selectWorker_.get(),
                             selectToolInfo_.get());
    disposer_.down(toolStroke_, contact, touch ? TRUE : FALSE, x, y, size, tick);
  } else if (phase == Phase::kMove) {
    disposer_.move(contact, x, y, size, tick);
  } else {
    disposer_.up(contact, x, y, size, tick);
  }
}

void DrawingViewRoad::touchDown(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kTouch, Phase::kDown, id, true, x, y, size, tick);
}
void DrawingViewRoad::touchMove(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kTouch, Phase::kMove, id, true, x, y, size, tick);
}
void DrawingViewRoad::touchUp(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kTouch, Phase::kUp, id, true, x, y, size, tick);
}

void DrawingViewRoad::penDown(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kPen, Phase::kDown, id, false, x, y, size, tick);
}
void DrawingViewRoad::penMove(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kPen, Phase::kMove, id, false, x, y, size, tick);
}
void DrawingViewRoad::penUp(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kPen, Phase::kUp, id, false, x, y, size, tick);
}

void DrawingViewRoad::routerDown(uint32_t id, bool touch, float x, float y, float size, uint32_t tick) {
  forward(Target::kRouter, Phase::kDown, id, touch, x, y, size, tick);
}
void DrawingViewRoad::routerMove(uint32_t id, float x, float y, float size, uint32_t tick) {
  // The touch flag is read only on a down, so the false given here and in routerUp has no effect.
  forward(Target::kRouter, Phase::kMove, id, false, x, y, size, tick);
}
void DrawingViewRoad::routerUp(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kRouter, Phase::kUp, id, false, x, y, size, tick);
}

void DrawingViewRoad::strokeDown(uint32_t id, float x, float y, float size, uint32_t tick) {
  // Target::kMouse selects the separate side contact and the direct path to the live stroke.
  forward(Target::kMouse, Phase::kDown, id, false, x, y, size, tick);
}
void DrawingViewRoad::strokeMove(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kMouse, Phase::kMove, id, false, x, y, size, tick);
}
void DrawingViewRoad::strokeUp(uint32_t id, float x, float y, float size, uint32_t tick) {
  forward(Target::kMouse, Phase::kUp, id, false, x, y, size, tick);
}

void DrawingViewRoad::hideCursor() {
  // SetCursor hides the pointer at once; the null cursor_ keeps the next WM_SETCURSOR from
  // bringing it back.
  SetCursor(nullptr);
  cursor_ = nullptr;
}

void DrawingViewRoad::showCursor() {
  if (!cursor_) cursor_ = penCursor();
  SetCursor(cursor_);
}

}  // namespace view
}  // namespace main
