/*
 * Runs a tool button that, while active, shows a row of editing cells and can open a menu above
 * the band. A press goes to an open menu first, then to the row, then to the base button; an entry
 * that applies sends its action code through the bar. What applies depends on flags cached from
 * the listener in onChanged, and the menu copies them when it is built. The row's drawing and hit
 * testing use the same unit widths and flag tests, so the two must change together. draw() also
 * drops the menu once it has faded out.
 */
#include "platform/view/controlbar/SelectToolButton.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/stroke/tools/select/StrokeSelect.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

constexpr const char* kCategory = "QX";
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kGrey = 0x888888;
constexpr DWORD kDark = 0x333333;

constexpr const char* kSection = "SelectTool";
// The labels of the row: select all, deselect all, cut, copy, paste.
const char* const kLabels[5] = {"Select All", "Deselect All", "Cut", "Copy", "Paste"};
// The menu's keys and English texts: delete, the lock title and rows, the order title
// and rows.
const char* const kMenuKeys[8] = {"Delete",     "Title]Lock", "Full Lock",      "Erase Lock",
                                  "Unlock",     "Title]Change the Order", "Bring to Front", "Bring to Back"};
// Shares its index with kMenuKeys and texts_, and the menu's measuring and drawing rely on it: 0
// delete, 1 lock title, 2 to 4 lock rows, 5 order title, 6 and 7 order rows.
const char* const kMenuTexts[8] = {"Delete",           "Lock",           "Full Lock",    "Erase Lock", "Unlock",
                                   "Change the Order", "Bring to Front", "Bring to Back"};

// The clamp keeps an out-of-range alpha from wrapping in the top byte; kWhite at alpha 204 gives
// 0xCCFFFFFF.
DWORD withAlpha(DWORD colour, int32_t alpha) {
  return static_cast<DWORD>(std::clamp(alpha, 0, 255)) << 24 | (colour & 0xFFFFFF);
}

// Null when the bar has no pictures or a side is not positive, so the drawing code tests each
// picture before using it.
Ptr<bitmap::wBitmap32> render(ControlBar* bar, int32_t id, int32_t width, int32_t height) {
  BarPictures* pictures = bar->pictures();
  if (!pictures || width <= 0 || height <= 0) return nullptr;
  return pictures->render(id, width, height);
}

}  // namespace

// The array is indexed at run time, which before C++17 requires this definition outside the class.
constexpr int32_t SelectToolButton::kButtonPictures[];

SelectToolButton::SelectToolButton(ControlBar* bar, int32_t index) : ToolButton(bar, index) {
  for (int i = 0; i < 5; ++i) labels_[i] = barText(bar, kSection, kLabels[i], kLabels[i]);
}

SelectToolButton::~SelectToolButton() = default;

// Divides the panel into 16 units: 5 for select or deselect all, 3 each for cut, copy and paste,
// and the last 2 for the menu button. optionsDown and drawOptions repeat these boundaries as
// multiples of unit_.
void SelectToolButton::layoutPictures(float panelLeft, float panelWidth, int32_t size) {
  renderPictures(kIdlePicture, kActivePicture, size);
  const float s = static_cast<float>(size);
  unit_ = panelWidth * 0.0625f;
  margin_ = unit_ / 9 / 1.5f;
  top_ = margin_ + s / 5;
  bottom_ = s - s / 12 - margin_;
  const float f = unit_;
  // Each cell: its icon, square, above its label, so that no label covers an icon.
  cellHeight_ = static_cast<int32_t>((bottom_ + f / 10) - (top_ - f / 6));
  labelHeight_ = std::max<int32_t>(2 * size / 9, 1);
  // With a panel 210 wide and size 60, unit_ is 13.125, cellHeight_ 44 and labelHeight_ 13, which
  // leaves icons 29 square. The lower bound of 1 keeps a tiny bar from asking for an empty
  // picture.
  const int32_t side = std::max<int32_t>(cellHeight_ - labelHeight_ - 2, 1);
  for (int i = 0; i < 5; ++i) pictures_[i] = render(bar(), kButtonPictures[i], side, side);
}

void SelectToolButton::send(int32_t code) { bar()->action(code); }

// Takes every press inside the panel, even on a cell that does not apply now, so a greyed cell
// swallows the press instead of passing it to the base button. Negative y lies above the band and
// is left alone.
bool SelectToolButton::optionsDown(float x, float y, int32_t outside, uint32_t now) {
  const float l = panel().left;
  if (!isActive() || outside != 0 || x < l || x > panel().right || y < 0) return false;
  const float f = unit_;
  const bool editable = has(kSelected) && !has(kFullLock);
  if (x < l + 5 * f) {
    send(has(kSelected) ? kDeselectAll : kSelectAll);
  } else if (x < l + 8 * f) {
    if (editable) send(kCut);
  } else if (x < l + 11 * f) {
    if (editable) send(kCopy);
  } else if (x < l + 14 * f) {
    // Paste needs no selection, only something to paste and no full lock.
    if (has(kPastable) && !has(kFullLock)) send(kPaste);
  } else {
    bar()->invalidate(0);
    // An open menu has already had this press through down() and begun to fade out, so pressing
    // the button again closes it; a new one can be made only after draw() has dropped the old.
    if (!menu_) {
      menu_ = std::make_unique<ExtraButtons>(bar(), static_cast<int32_t>(panel().right - 3 * margin_), flags_,
                                             size(), now);
    }
  }
  return true;
}

// The menu must come first: any press starts its fade-out, and one outside its boxes returns false
// and still reaches the row or the button.
bool SelectToolButton::down(float x, float y, int32_t outside, int32_t taken, uint32_t now) {
  if (menu_ && menu_->down(x, y, outside, taken, now)) return true;
  if (optionsDown(x, y, outside, now)) return true;
  return ToolButton::down(x, y, outside, taken, now);
}

void SelectToolButton::move(float x, float y, uint32_t now) {
  if (menu_) {
    menu_->move(x, y, now);
  } else {
    ToolButton::move(x, y, now);
  }
}

bool SelectToolButton::up(float x, float y, uint32_t now) {
  if (menu_) return menu_->up(x, y, now);
  return ToolButton::up(x, y, now);
}

bool SelectToolButton::drawOptions(Canvas& canvas, uint32_t now) {
  bool animating = false;
  const int32_t a = advancePanelAlpha(now, &animating);
  if (a <= 0) return animating;
  const float f = unit_;
  const float l = panel().left;
  const float s = static_cast<float>(size());
  // The row is drawn at 80 percent of the panel's alpha, and cells that do not apply at a third of
  // that: a = 255 gives 204 and 68.
  const int32_t soft = a * 204 / 255;
  const int32_t faint = (a / 3) * 204 / 255;
  const bool editable = has(kSelected) && !has(kFullLock);
  struct Cell {
    int32_t picture;
    float x;
    bool enabled;
  };
  // The first cell shows picture 1 or 0 by the same flag that makes optionsDown send deselect or
  // select all. The picture number also picks the label and, below 2, the 5 unit width.
  const Cell cells[4] = {
      {has(kSelected) ? 1 : 0, l + margin_, true},
      {2, l + 5 * f + margin_, editable},
      {3, l + 8 * f + margin_, editable},
      {4, l + 11 * f + margin_, has(kPastable) && !has(kFullLock)},
  };
  const auto y = static_cast<int32_t>(std::trunc(top_ - f / 6));
  const BOOL rtl = barRightToLeft(bar()) ? TRUE : FALSE;
  for (const Cell& cell : cells) {
    const int32_t alpha = cell.enabled ? soft : faint;
    const float width = (cell.picture < 2 ? 5 : 3) * f - 2 * margin_;
    if (const bitmap::wBitmap32* picture = pictures_[cell.picture].get()) {
      const auto x = static_cast<int32_t>(cell.x + (width - static_cast<float>(picture->width())) / 2);
      if (cell.enabled) {
        canvas.drawBitmapAt(picture, x, y, alpha);
      } else {
        canvas.drawBitmapGray(picture, 0, 0,
                              RectF{static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(x + picture->width()), static_cast<float>(y + picture->height())},
                              alpha);
      }
    }
    // The label centred under the icon, smaller where a language's word is wider than its cell.
    const os::Utf16String& label = labels_[cell.picture];
    float height = static_cast<float>(labelHeight_);
    canvas.setFont(height, 700);
    TextExtent extent{0, 0};
    if (canvas.getTextExtent(label.c_str(), &extent) && static_cast<float>(extent.cx) > width && extent.cx > 0) {
      // Scales the font by the overflow: height 13 with a label 50 wide in a cell of 37.4 gives 9.
      // The label is then measured again, because the centring below needs its new width.
      height = std::max(1.0f, std::floor(height * width / static_cast<float>(extent.cx)));
      canvas.setFont(height, 700);
      canvas.getTextExtent(label.c_str(), &extent);
    }
    canvas.drawText(label.c_str(), cell.x + (width - static_cast<float>(extent.cx)) / 2,
                    static_cast<float>(y + cellHeight_), withAlpha(kWhite, alpha), rtl);
  }
  // The menu button: three bars, light edges left and top.
  const float t = top_ - f / 6;
  // Seven equal bands fit between t and the band's bottom, and the bars fill bands 1, 3 and 5.
  // With size 60 and t about 10.8, v is 7 and the bars start 7, 21 and 35 below t.
  const float v = std::trunc((s - t) / 7);
  const float x1 = l + 14 * f + 6 * margin_;
  const float x2 = panel().right - 6 * margin_;
  for (int i = 0; i < 3; ++i) {
    const float y0 = t + static_cast<float>(2 * i + 1) * v;
    canvas.drawRect(x1, y0, x2, y0 + v, withAlpha(0xAAAAAA, soft));
  }
  for (int i = 0; i < 3; ++i) {
    const float y0 = t + 1 + static_cast<float>(2 * i + 1) * v;
    canvas.drawRect(x1 + 1, y0, x2, y0 + v, withAlpha(0x777777, soft));
  }
  return animating;
}

bool SelectToolButton::draw(Canvas& canvas, uint32_t now) {
  bool animating = drawPicture(canvas, now, false, 0, 0);
  // drawOptions stands before the || so that it runs even while the picture is animating. The menu
  // comes last, over the row, and a false from its draw is what frees it.
  animating = drawOptions(canvas, now) || animating;
  if (menu_ && !menu_->draw(canvas, now)) menu_.reset();
  return animating || menu_ != nullptr;
}

// Without a listener the flags become 0, which leaves only select all and the menu button working.
// A menu already open keeps its own copy.
void SelectToolButton::onChanged(int32_t) {
  if (!isActive()) return;
  ControlBar::Listener* listener = bar()->barListener();
  flags_ = listener ? listener->query(4) : 0;
  bar()->invalidate(0);
}

// Only checks that the entry matches this button; nothing is written to item.
bool SelectToolButton::toItem(int32_t index, ToolsInfo::ToolItem* item) {
  if (index != this->index() || !item) return false;
  if (!dynamic_cast<ToolsInfo::SelectItem*>(item)) {
    logError(QX_HERE, kCategory, "toItem: entry %d is kind %d, not the select tool", static_cast<int>(index),
             static_cast<int>(item->kind));
    return false;
  }
  return true;
}

void SelectToolButton::applyTool(uint32_t now, int32_t quiet) {
  activate(now);
  const Bytes id = stroke::StrokeSelect::toolBytes();
  if (quiet != 0) {
    bar()->selectTool(id, Bytes(), index());
  } else {
    bar()->updateTool(id, Bytes(), index(), 0, 0);
  }
}

// Lays the boxes out upwards from the band's top edge at y = 0, so every top is negative. For
// button size 60 the rows are 45 high, the titles 30 and the font 17, giving deleteTop_ -45,
// lockTop_ -211 and orderTop_ -332. Members are initialised in the order the class declares them,
// so a height or top must stay declared before those computed from it.
SelectToolButton::ExtraButtons::ExtraButtons(ControlBar* bar, int32_t right, int32_t flags, int32_t buttonSize,
                                             uint32_t now)
    : right_(right),
      bar_(bar),
      flags_(flags),
      rowHeight_(3 * buttonSize / 4),
      fontHeight_(2 * buttonSize / 7),
      titleHeight_(2 * buttonSize / 4),
      textOffset_(rowHeight_ + (fontHeight_ - rowHeight_) * 3 / 5),
      deleteTop_(-rowHeight_),
      deleteRight_(right),
      lockTop_(deleteTop_ - 3 * rowHeight_ - 1 - titleHeight_),
      orderTop_(lockTop_ - 2 * rowHeight_ - 1 - titleHeight_) {
  for (int i = 0; i < 8; ++i) texts_[i] = barText(bar, kSection, kMenuKeys[i], kMenuTexts[i]);
  int32_t widths[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  if (CanvasFontFactory* fonts = bar->fonts()) {
    if (std::unique_ptr<CanvasFont> font = fonts->createFont(fontHeight_, 400, 0)) {
      for (int i = 0; i < 8; ++i) {
        // The added hyphens are measured but never drawn; they leave room after the text. A text
        // that cannot be measured keeps width 0.
        const os::Utf16String padded = texts_[i] + os::utf8ToUtf16("-----");
        TextExtent extent{0, 0};
        if (font->measure(padded.c_str(), static_cast<int32_t>(padded.size()), extent)) widths[i] = extent.cx;
      }
    }
  }
  // The delete box ends at right_ and fixes the left edge all three boxes share. The other two
  // grow rightwards from it, so a long lock or order text can carry them past right_.
  left_ = right_ - rowHeight_ - widths[0];
  lockRight_ = left_ + rowHeight_ + std::max({widths[1], widths[2], widths[3], widths[4]});
  orderRight_ = left_ + rowHeight_ + std::max({widths[5], widths[6], widths[7]});
  const int32_t h = rowHeight_;
  deleteIcon_ = render(bar, kDeletePicture, h, h);
  frontIcon_ = render(bar, kFrontPicture, h, h);
  backIcon_ = render(bar, kBackPicture, h, h);
  checkIcon_ = render(bar, kCheckPicture, h, h);
  fade_.restart(now, 255, kFadeInMs, 0);
}

void SelectToolButton::ExtraButtons::send(int32_t code) { bar_->action(code); }

// When several lock flags are set, the first test wins: full lock, then erase lock, then unlocked.
int32_t SelectToolButton::ExtraButtons::checkRow() const {
  if (has(kFullLock)) return 0;
  if (has(kEraseLock)) return 1;
  if (has(kUnlocked)) return 2;
  return -1;
}

// Tests the boxes from the band upwards. With size 60, y = -100 falls in the lock box, whose rows
// start at -181, -136 and -91, so it means erase lock. A title or an entry that does not apply
// sends nothing, yet the press still counts as inside.
bool SelectToolButton::ExtraButtons::down(float x, float y, int32_t, int32_t, uint32_t now) {
  bool inside = false;
  if (x > static_cast<float>(left_) && y < 0) {
    const float h = static_cast<float>(rowHeight_);
    if (y > static_cast<float>(deleteTop_)) {
      inside = x < static_cast<float>(deleteRight_);
      if (inside && editable()) send(kDelete);
    } else if (y > static_cast<float>(lockTop_)) {
      inside = x < static_cast<float>(lockRight_);
      const float rows = static_cast<float>(lockTop_ + titleHeight_);
      int32_t code = 0;
      if (y > rows + 2 * h) {
        code = kUnlock;
      } else if (y > rows + h) {
        code = kLockErase;
      } else if (y > rows) {
        code = kLockFull;
      }
      // Lock entries need only a selection, unlike delete and the order entries, so a fully locked
      // selection can still be unlocked.
      if (inside && code != 0 && has(kSelected)) send(code);
    } else if (y > static_cast<float>(orderTop_)) {
      inside = x < static_cast<float>(orderRight_);
      const float rows = static_cast<float>(orderTop_ + titleHeight_);
      int32_t code = 0;
      if (y > rows + h) {
        code = kToBack;
      } else if (y > rows) {
        code = kToFront;
      }
      if (inside && code != 0 && editable()) send(code);
    }
  }
  // Runs for presses inside and outside alike; the menu object lives on until draw() reports the
  // fade finished.
  fade_.restart(now, 0, kFadeOutMs);
  bar_->invalidate(0);
  return inside;
}

void SelectToolButton::ExtraButtons::drawText(Canvas& canvas, int32_t which, float x, float y, bool white,
                                              int32_t b) {
  canvas.drawText(texts_[which].c_str(), x, y, withAlpha(white ? kWhite : kGrey, b), barRightToLeft(bar_) ? TRUE : FALSE);
}

// A disabled icon is drawn grey at about half the menu's alpha, 128 when b is 255.
void SelectToolButton::ExtraButtons::drawIcon(Canvas& canvas, const bitmap::wBitmap32* icon, int32_t x, int32_t y,
                                              bool enabled, int32_t b) {
  if (!icon) return;
  if (enabled) {
    canvas.drawBitmapAt(icon, x, y, b);
  } else {
    canvas.drawBitmapGray(icon, 0, 0,
                          RectF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + icon->width()),
                                static_cast<float>(y + icon->height())},
                          b * 128 / 255);
  }
}

// Returns false only when the alpha is down to 0 and no fade is running, which tells the owner to
// delete the menu. A fully open menu therefore keeps returning true.
bool SelectToolButton::ExtraButtons::draw(Canvas& canvas, uint32_t now) {
  int32_t b = 0;
  const bool fading = fade_.advance(now, &b);
  // Nothing else redraws the bar while the menu fades: each frame asks for the next.
  if (fading) bar_->invalidate(0);
  // Its first frame shows nothing yet: only a menu that has faded out is gone.
  if (b <= 0) return fading;
  const int32_t h = rowHeight_;
  const auto fx = [](int32_t v) { return static_cast<float>(v); };
  canvas.setFont(static_cast<float>(fontHeight_), 400);
  const DWORD grey = withAlpha(kGrey, b);
  // Delete row.
  canvas.drawRect(fx(left_), fx(deleteTop_), fx(deleteRight_), 0, withAlpha(kDark, b));
  canvas.drawRoundRect(fx(left_), fx(deleteTop_), fx(deleteRight_), 0, 0, grey, 1, nullptr);
  drawText(canvas, 0, fx(left_ + h), fx(deleteTop_ + textOffset_), editable(), b);
  drawIcon(canvas, deleteIcon_.get(), left_, deleteTop_, editable(), b);
  // A box with its title band and outline.
  const auto frame = [&](int32_t top, int32_t right, int32_t rows, int32_t title) {
    // Must match the heights used for the tops in the constructor: for size 60 the lock box runs
    // from -211 to -46, one pixel short of the delete row at -45.
    const int32_t bottom = top + titleHeight_ + rows * h;
    canvas.drawRect(fx(left_), fx(top), fx(right), fx(bottom), withAlpha(kDark, b));
    canvas.drawRect(fx(left_), fx(top), fx(right), fx(top + titleHeight_), grey);
    canvas.drawRoundRect(fx(left_), fx(top), fx(right), fx(bottom), 0, grey, 1, nullptr);
    const float ty = fx(top) + static_cast<float>(titleHeight_) * 5 / 6;
    const BOOL rtl = barRightToLeft(bar_) ? TRUE : FALSE;
    // Drawing the black title twice, one pixel apart, thickens its strokes.
    canvas.drawText(texts_[title].c_str(), fx(left_ + h / 2), ty, withAlpha(0, b), rtl);
    canvas.drawText(texts_[title].c_str(), fx(left_ + h / 2 + 1), ty, withAlpha(0, b), rtl);
  };
  frame(lockTop_, lockRight_, 3, 1);
  const int32_t lockRows = lockTop_ + titleHeight_;
  canvas.drawRoundRect(fx(left_), fx(lockRows + h), fx(lockRight_), fx(lockRows + 2 * h), 0, grey, 1, nullptr);
  drawText(canvas, 2, fx(left_ + h), fx(lockRows + textOffset_), has(kFullLock) || has(kFullLockWhite), b);
  drawText(canvas, 3, fx(left_ + h), fx(lockRows + h + textOffset_), has(kSelected), b);
  drawText(canvas, 4, fx(left_ + h), fx(lockRows + 2 * h + textOffset_), has(kSelected), b);
  const int32_t check = checkRow();
  // The mark uses the icon column at the left, which the lock rows otherwise leave empty.
  if (check >= 0 && checkIcon_) canvas.drawBitmapAt(checkIcon_.get(), left_, lockRows + check * h, b);
  frame(orderTop_, orderRight_, 2, 5);
  const int32_t orderRows = orderTop_ + titleHeight_;
  drawText(canvas, 6, fx(left_ + h), fx(orderRows + textOffset_), editable(), b);
  drawText(canvas, 7, fx(left_ + h), fx(orderRows + h + textOffset_), editable(), b);
  // Front sits on the upper row and back on the lower, as down() maps them to kToFront and
  // kToBack.
  drawIcon(canvas, frontIcon_.get(), left_, orderRows, editable(), b);
  drawIcon(canvas, backIcon_.get(), left_, orderRows + h, editable(), b);
  return true;
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
