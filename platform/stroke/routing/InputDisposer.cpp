/*
 * Routes each contact, by its id, to one of three strokes: the tool stroke passed in with down, or
 * the eraser and select strokes held here. prepareStrokes fills the two held slots and has to run
 * before down, since a contact whose stroke is absent is recorded but reaches nothing. down picks
 * the stroke from the mode, move may redirect a contact that proves to be a palm, and up and
 * cancel remove it. The tool stroke is let go with the last contact. A released eraser stroke
 * comes back through onStrokeReleased, which empties its slot for the next prepareStrokes.
 */
#include "platform/stroke/routing/InputDisposer.h"

#include <algorithm>
#include <utility>

#include "platform/Log.h"
#include "platform/stroke/tools/eraser/StrokeEraser.h"

namespace quillora {
namespace stroke {
namespace {

constexpr const char* kCategory = "InputDisposer";

// Where the mode sends touch contacts; kNowhere for a mode that ignores them.
int32_t primaryOf(uint8_t mode) {
  // The high digit names the primary stroke and the low digit the palm's target: 2 the eraser, 3
  // the select stroke, otherwise nothing. So 0x12 draws and erases with the palm, and 0x10 draws
  // and drops the palm. Equal digits, as in 0x22, leave nothing to test for.
  switch (mode) {
    case 0x10:
    case 0x11:
    case 0x12:
    case 0x13:
      return InputDisposer::kToolStroke;
    case 0x20:
    case 0x22:
    case 0x23:
      return InputDisposer::kEraserStroke;
    case 0x30:
    case 0x32:
    case 0x33:
      return InputDisposer::kSelectStroke;
    default:
      return InputDisposer::kNowhere;
  }
}

// Whether the mode tests its contacts for palms: a palm target other than the primary one.
bool testsPalms(uint8_t mode) { return primaryOf(mode) != InputDisposer::kNowhere && (mode >> 4) != (mode & 0x0F); }

}  // namespace

InputDisposer::InputDisposer(BOOL palmUse) : palmUse_(palmUse) {}

// Only drops the references. Finishing, committing and freeing the held strokes is the work of
// releaseStrokes, which the owner calls first.
InputDisposer::~InputDisposer() {
  selectStroke_ = nullptr;
  eraserStroke_ = nullptr;
  toolStroke_ = nullptr;
}

// Contacts already down keep the stroke recorded for them; the new mode decides for later downs
// and for the palm test in move.
void InputDisposer::setMode(uint8_t mode) {
  mode_ = mode;
  logInfo(QX_HERE, kCategory, "mode=%x", static_cast<unsigned>(mode));
}

// The range test is written as a negation so that NaN is refused too. A refused size leaves the
// old one in force.
void InputDisposer::setPalmSize(float size) {
  // A negative size would take every touch for a palm at its first move.
  if (!(size >= 0.0f && size <= kMaxPalmSize)) return;
  palmSize_ = size;
  logInfo(QX_HERE, kCategory, "palmsize=%f", static_cast<double>(size));
}

// Fills only empty slots, so it can be called before every touch. A missing worker or tool is
// logged and leaves that slot empty, without stopping the other.
void InputDisposer::prepareStrokes(ToolInfo* eraserInfo, StrokeWorker* eraserWorker, const Matrix23& pageToView,
                                   StrokeWorker* selectWorker, ToolInfo* selectInfo) {
  if (!eraserStroke_) {
    auto* eraser = dynamic_cast<StrokeEraser::EraserToolInfo*>(eraserInfo);
    if (!eraserWorker) {
      logError(QX_HERE, "QX", "not yet EraserWorker");
    } else if (!eraser) {
      logError(QX_HERE, "QX", "not yet toolEraser");
    } else {
      eraserStroke_ = eraser->createPalmStroke(eraserWorker, pageToView);
    }
  }
  if (!selectStroke_) {
    if (!selectWorker) {
      logError(QX_HERE, "QX", "not yet SelectWorker");
    } else if (!selectInfo) {
      logError(QX_HERE, "QX", "not yet toolSelect");
    } else {
      selectStroke_ = selectInfo->createStroke(selectWorker, nullptr, pageToView);
    }
  }
}

Stroke* InputDisposer::strokeOf(int32_t state) const {
  switch (state) {
    case kToolStroke:
      return toolStroke_.get();
    case kEraserStroke:
      return eraserStroke_.get();
    case kSelectStroke:
      return selectStroke_.get();
    default:
      return nullptr;
  }
}

// Ids are cut to their low 8 bits, so 5 and 0x105 are the same contact. An unknown id gives the
// same answer as an ignored contact.
int32_t InputDisposer::stateOf(uint32_t id) const {
  const auto it = contacts_.find(static_cast<uint8_t>(id));
  return it == contacts_.end() ? kNowhere : it->second.state;
}

// The tool passed here replaces the one held for all contacts. With a null tool nothing is
// recorded, and moves and ups are dropped until a later down brings one.
void InputDisposer::down(Ptr<Stroke> tool, uint32_t id, BOOL touch, float x, float y, float size, uint32_t tick) {
  toolStroke_ = std::move(tool);
  if (!toolStroke_) return;
  InputInfo info{tick, 0, kToolStroke, 0.0f, false, 0.0f, 0.0f};
  // Other contacts, or all of them when palm use is off, stay untracked: they go to the tool
  // stroke whatever the mode.
  if (palmUse_ && touch) {
    info.tracked = 1;
    info.state = primaryOf(mode_);
  }
  contacts_[static_cast<uint8_t>(id)] = info;
  if (info.state == kToolStroke) {
    toolStroke_->down(id, x, y, -1.0f, tick);
  } else if (Stroke* own = strokeOf(info.state)) {
    own->down(id, x, y, size, tick);
  }
}

void InputDisposer::move(uint32_t id, float x, float y, float size, uint32_t tick) {
  if (!toolStroke_) return;
  const auto it = contacts_.find(static_cast<uint8_t>(id));
  if (it == contacts_.end()) return;
  InputInfo& info = it->second;
  // Per contact: a move of one finger must not hide another's move to the same spot.
  if (info.moved && x == info.lastX && y == info.lastY) return;
  // The flag is needed because lastX and lastY start at 0: without it a first move to (0, 0) would
  // pass for a repeat.
  info.moved = true;
  info.lastX = x;
  info.lastY = y;
  if (!info.tracked) {
    toolStroke_->move(id, x, y, -1.0f, tick);
    return;
  }
  Stroke* own = strokeOf(info.state);
  // Only a contact still with its primary stroke, and only shortly after its down, can become a
  // palm. Once redirected its state differs from the primary, so it is not tested again.
  if (testsPalms(mode_) && info.state == primaryOf(mode_) && own && tick - info.downTick < kPalmWindowMs) {
    const float measured = std::max(info.size, size);
    if (measured > palmSize_) {
      // The old stroke gives the contact up before the new one gets a down at the present
      // position, so the id is not live in both.
      own->cancel(id, tick);
      const uint8_t palmTarget = mode_ & 0x0F;
      if (palmTarget == 2 && eraserStroke_) {
        info.state = kEraserStroke;
        eraserStroke_->down(id, x, y, measured, tick);
      } else if (palmTarget == 3 && selectStroke_) {
        info.state = kSelectStroke;
        selectStroke_->down(id, x, y, measured, tick);
      } else {
        // The entry stays in contacts_, so the palm's later moves and its up are still recognised
        // and swallowed. This also happens when the target stroke was not prepared.
        info.state = kNowhere;
      }
      return;
    }
  }
  if (info.state == kToolStroke) {
    toolStroke_->move(id, x, y, -1.0f, tick);
  } else if (own) {
    own->move(id, x, y, size, tick);
  }
}

void InputDisposer::up(uint32_t id, float x, float y, float size, uint32_t tick) {
  if (!toolStroke_) return;
  const auto it = contacts_.find(static_cast<uint8_t>(id));
  if (it == contacts_.end()) return;
  // Copied out first, because erasing the entry invalidates the iterator.
  const int32_t state = it->second.state;
  contacts_.erase(it);
  if (state == kToolStroke) {
    toolStroke_->up(id, x, y, -1.0f, tick);
  } else if (Stroke* own = strokeOf(state)) {
    own->up(id, x, y, size, tick);
  }
  if (contacts_.empty()) toolStroke_ = nullptr;
}

void InputDisposer::cancel(uint32_t id, uint32_t tick) {
  if (!toolStroke_) return;
  const auto it = contacts_.find(static_cast<uint8_t>(id));
  if (it == contacts_.end()) return;
  const int32_t state = it->second.state;
  contacts_.erase(it);
  if (Stroke* own = strokeOf(state)) own->cancel(id, tick);
  // The other contacts' moves and ups still need the tool stroke, or it would never be
  // released and committed with them.
  if (contacts_.empty()) toolStroke_ = nullptr;
}

void InputDisposer::onStrokeReleased(Stroke* released, Stroke* tool) {
  if (!eraserStroke_ || released != eraserStroke_.get()) return;
  // The local reference keeps the eraser stroke alive through the handover, while the emptied slot
  // lets prepareStrokes make a new one.
  const Ptr<Stroke> eraser = std::move(eraserStroke_);
  eraserStroke_ = nullptr;
  if (!tool) return;
  if (auto* palm = dynamic_cast<StrokeEraser*>(eraser.get())) palm->handOverPath(tool);
  // The live pen under the palm is finished now, so that its object is stored with what
  // the palm erased taken out.
  if (StrokeWorker* worker = tool->worker()) {
    // This has to follow handOverPath, or the pen's object would be finished without the erased
    // path.
    if (!tool->isFreed()) worker->ReleaseStroke(TRUE);
  }
}

// Each held stroke is finished on its worker, then committed, then freed, and that order matters.
// Without commitTo the strokes are freed uncommitted. The tool stroke is merely let go, as its
// owner frees it.
void InputDisposer::releaseStrokes(StrokeWorker* eraserWorker, StrokeWorker* selectWorker,
                                   document::QuilloraArchive* commitTo) {
  if (eraserStroke_) {
    if (eraserWorker) eraserWorker->ReleaseStroke(TRUE);
    // A freed stroke's queued report commits nothing: what the palm erased is kept now.
    if (commitTo) eraserStroke_->commit(commitTo);
    eraserStroke_->free();
    eraserStroke_ = nullptr;
  }
  if (selectStroke_) {
    if (selectWorker) selectWorker->ReleaseStroke(TRUE);
    if (commitTo) selectStroke_->commit(commitTo);
    selectStroke_->free();
    selectStroke_ = nullptr;
  }
  // Contacts still down are forgotten, so their later moves and ups reach nothing.
  contacts_.clear();
  toolStroke_ = nullptr;
}

BOOL InputDisposer::isPalmErasing() const {
  // The primary of 0x12 is the tool stroke, so a contact that came down in this mode can be with
  // the eraser only through move's palm test.
  if (mode_ != 0x12) return FALSE;
  for (const auto& entry : contacts_) {
    if (entry.second.state == kEraserStroke) return TRUE;
  }
  return FALSE;
}

}  // namespace stroke
}  // namespace quillora
