/*
 * Keeps the crop choices packed in two bytes and lets presses change the first of them. Layout
 * fixes the cell geometry and renders one icon strip per group; drawing then picks a row of each
 * strip from the byte. A press on a cell opens an ExtraButtons list, whose rows call back into
 * chooseOption with code base plus row; that repacks the byte and hands the new tool id to the
 * bar. The profile's Base64 switch changes both the destination list and its strip, so
 * followBase64 brings byte and strips into line before a list opens or the tool is applied.
 */
#include "platform/view/controlbar/CropToolButton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "classlib/CProfile.h"
#include "platform/Log.h"
#include "platform/stroke/tools/crop/StrokeCrop.h"

namespace quillora {
namespace view {
namespace controlbar {
namespace {

constexpr const char* kCategory = "QX";

struct KeyText {
  const char* key;
  const char* text;
};
constexpr KeyText kTexts[] = {
    {"CRP_RECT", "Crop to Rectangle"},
    {"CRP_CURPAGE", "Paste to Current Page"},
    {"CRP_NEWPAGE", "Paste to New Page"},
    {"CRP_CLIPBRD", "Copy to Clipboard"},
    {"CRP_CB_B64", "Copy to Clipboard as Base64"},
    {"CRP_SAVFILE", "Save to File"},
    {"CRP_NOSNAP", "No Snapping"},
    {"CRP_SNP_AT", "Automatic Snap"},
    {"CRP_OPAQUE", "Original Background Color"},
    {"CRP_TRNSPR", "Transparent Background Color"},
};

// The width of text with "-----" appended in font, 0 when it cannot be measured.
int32_t paddedWidth(CanvasFont* font, const os::Utf16String& text) {
  if (!font) return 0;
  // The dashes are measured but not drawn: they leave free space after the longest text.
  const os::Utf16String padded = text + os::utf8ToUtf16("-----");
  TextExtent extent{0, 0};
  if (!font->measure(padded.c_str(), static_cast<int32_t>(padded.size()), extent)) return 0;
  return extent.cx;
}

}  // namespace

// chooseOption's range-for binds a reference to kCodeBase, which before C++17 needs this
// definition outside the class.
constexpr int32_t CropToolButton::kCodeBase[];
constexpr int32_t CropToolButton::kStripPicture[];

bool CropToolButton::base64Offered() { return AfxGetProfile().GetProfileInt(L"General", L"CropBase64", 0) != 0; }

std::vector<const char*> CropToolButton::keys(int32_t group) {
  switch (group) {
    case kArea:
      return {"CRP_RECT"};
    case kDestination:
      // Here the row number equals the stored value. In the shorter list below, row 3 stands for
      // value 4, which chooseOption and iconRow allow for.
      if (base64Offered()) return {"CRP_CURPAGE", "CRP_NEWPAGE", "CRP_CLIPBRD", "CRP_CB_B64", "CRP_SAVFILE"};
      return {"CRP_CURPAGE", "CRP_NEWPAGE", "CRP_CLIPBRD", "CRP_SAVFILE"};
    case kSnapping:
      return {"CRP_NOSNAP", "CRP_SNP_AT"};
    case kBackground:
      return {"CRP_OPAQUE", "CRP_TRNSPR"};
    default:
      return {};
  }
}

const char* CropToolButton::text(const char* key) {
  for (const KeyText& k : kTexts) {
    if (std::strcmp(k.key, key) == 0) return k.text;
  }
  // An unknown key serves as its own text, so the result is not null for a non-null key.
  return key;
}

CropToolButton::CropToolButton(ControlBar* bar, int32_t index, ToolsInfo::CropItem* item) : ToolButton(bar, index) {
  if (item) {
    first_ = item->state[0];
    second_ = item->state[1];
  }
  // Must follow the copying of the state, so that a stored Base64 destination is corrected at
  // once. No strips are rendered yet, because unit_ is still 0.
  followBase64();
}

bool CropToolButton::followBase64() {
  const bool offered = base64Offered();
  base64_ = offered;
  // Only bits 6 to 4 change: with Base64 off, 0x30 becomes 0x20 and the other choices stay.
  if (!offered && destination() == kBase64) first_ = static_cast<uint8_t>((first_ & ~0x70) | kClipboard << 4);
  if (offered != stripsBase64_ && unit_ > 0) renderStrips();
  return offered;
}

CropToolButton::~CropToolButton() = default;

void CropToolButton::refresh() { followBase64(); }

Bytes CropToolButton::toolId() const { return stroke::StrokeCrop::toolBytes(first_, second_); }

void CropToolButton::layoutPictures(float panelLeft, float panelWidth, int32_t size) {
  renderPictures(kIdlePicture, kActivePicture, size);
  const float s = static_cast<float>(size);
  // The panel is seven units wide: three free units, then one cell for each of the four groups. A
  // width of 140 gives units of 20.
  unit_ = panelWidth / 7;
  margin_ = unit_ / 9 / 1.5f;
  cellTop_ = margin_ + s / 5 - unit_ / 6;
  cellBottom_ = s - s / 12 - margin_ + unit_ / 10;
  renderStrips();
}

void CropToolButton::renderStrips() {
  BarPictures* pictures = bar()->pictures();
  const auto f = static_cast<int32_t>(unit_);
  stripsBase64_ = base64Offered();
  for (int32_t g = 0; g < kGroups; ++g) {
    // Cleared first, so a picture that fails to render leaves null: draw then skips the cell and
    // optionsDown opens no list for it.
    strips_[g] = nullptr;
    int32_t w = 0, h = 0;
    if (!pictures || f <= 0 || !pictures->pictureSize(kStripPicture[g], &w, &h) || w <= 0) continue;
    // Icons are square, so height over width gives their number, and the strip is rendered one
    // unit wide and n units tall.
    const int32_t n = h / w;
    Ptr<bitmap::wBitmap32> whole = pictures->render(kStripPicture[g], f, n * f);
    if (g != kDestination || stripsBase64_ || !whole || n < 5) {
      strips_[g] = whole;
      continue;
    }
    // Without Base64 its icon (the fourth) is left out: the fifth moves up.
    Ptr<bitmap::wBitmap32> shorter = bitmap::wBitmap32::create(f, (n - 1) * f);
    if (!shorter) continue;
    for (int32_t y = 0; y < (n - 1) * f; ++y) {
      // With f = 20, rows 0 to 59 are copied as they are and row 60 comes from row 80, which skips
      // the fourth icon.
      const int32_t from = y < 3 * f ? y : y + f;
      std::memcpy(shorter->row(y), whole->row(from), static_cast<size_t>(f) * 4);
    }
    strips_[g] = shorter;
  }
}

int32_t CropToolButton::iconRow(int32_t group, bool base64) const {
  switch (group) {
    case kArea:
      return first_ >> 7;
    case kDestination: {
      const int32_t d = destination();
      if (base64) return d;
      // In the strip without Base64, destination 4 sits in row 3 and 5 would be row 4, past the
      // end. Base64 itself shows the clipboard's icon.
      return d > kBase64 ? d - 1 : d == kBase64 ? kClipboard : d;
    }
    case kSnapping:
      return first_ & 1;
    case kBackground:
      return (first_ & 8) ? 1 : 0;
    default:
      return -1;
  }
}

bool CropToolButton::draw(Canvas& canvas, uint32_t now) {
  bool animating = drawPicture(canvas, now, false, 0, 0);
  const int32_t a = advancePanelAlpha(now, &animating);
  if (a > 0) {
    const float f = unit_;
    const auto icon = static_cast<int32_t>(f);
    for (int32_t g = 0; g < kGroups; ++g) {
      const bitmap::wBitmap32* strip = strips_[g].get();
      const int32_t row = iconRow(g, base64_);
      // A value past the strip (a destination of 5 to 7 from a stored list) has no icon.
      if (!strip || icon <= 0 || row < 0 || (row + 1) * icon > strip->height()) continue;
      const float x = panel().left + static_cast<float>(3 + g) * f;
      // The cell is taller than an icon: stop at the icon's last row, not in the next icon.
      const float bottom = std::min(cellBottom_, cellTop_ + static_cast<float>(icon));
      canvas.drawBitmap(strip, 0, row * icon, RectF{x, cellTop_, x + f, bottom}, a);
    }
  }
  // Drawn last, so the list lies over the cells. A faded list is released here and not in the
  // press handling, which runs inside the list's own methods.
  if (list_ && !list_->draw(canvas, now)) list_.reset();
  return animating || list_ != nullptr;
}

bool CropToolButton::down(float x, float y, int32_t outside, int32_t taken, uint32_t now) {
  // The list comes first because its rows lie above the band, at negative y, where optionsDown
  // takes nothing. A press off the rows starts the list's fade but returns false, so it can still
  // reach the cells or the base button.
  if (list_ && list_->down(x, y, outside, taken, now)) return true;
  if (optionsDown(x, y, outside, now)) return true;
  return ToolButton::down(x, y, outside, taken, now);
}

void CropToolButton::move(float x, float y, uint32_t now) {
  // While a list exists, even one fading out, moves and releases go to it and not to the base
  // button.
  if (list_) {
    list_->move(x, y, now);
  } else {
    ToolButton::move(x, y, now);
  }
}

bool CropToolButton::up(float x, float y, uint32_t now) {
  if (list_) return list_->up(x, y, now);
  return ToolButton::up(x, y, now);
}

bool CropToolButton::optionsDown(float x, float y, int32_t outside, uint32_t now) {
  const float l = panel().left;
  if (!isActive() || outside != 0 || x < l || x > panel().right || y < 0) return false;
  const float f = unit_;
  int32_t group = -1;
  for (int32_t g = 0; g < kGroups; ++g) {
    // The first group whose right edge lies beyond x wins, so the three free units to the left
    // also count as the area cell. With l = 60 and f = 20, x = 61 gives the area and x = 141 the
    // destination.
    if (x < l + static_cast<float>(4 + g) * f) {
      group = g;
      break;
    }
  }
  if (group < 0) return true;
  bar()->invalidate(0);
  // Runs before the strip and the keys are fetched, so that the list's icons and texts describe
  // the same set of destinations.
  followBase64();
  // A list that is still fading blocks a new one, and a missing strip must stop here because
  // ExtraButtons reads its width and height.
  if (list_ || !strips_[group]) return true;
  std::vector<os::Utf16String> texts;
  for (const char* key : keys(group)) texts.push_back(barText(bar(), "CropTool", key, text(key)));
  const auto left = static_cast<int32_t>(l + static_cast<float>(3 + group) * f);
  list_ = std::make_unique<ExtraButtons>(bar(), this, left, now, std::move(texts), kCodeBase[group], strips_[group]);
  return true;
}

void CropToolButton::chooseOption(int32_t code) {
  bar()->invalidate(0);
  int32_t base = 0;
  for (int32_t b : kCodeBase) {
    // The code ranges are 100 apart and do not overlap: 803 gives base 800 and row 3.
    if (code >= b && code < b + 100) base = b;
  }
  const int32_t r = code - base;
  switch (base) {
    case 900:
      first_ = static_cast<uint8_t>((first_ & 0x7F) | (r & 1) << 7);
      break;
    case 800: {
      // The short list's fourth row is "Save to File" (value 4).
      const int32_t value = !followBase64() && r >= kBase64 ? r + 1 : r;
      first_ = static_cast<uint8_t>((first_ & ~0x70) | (value & 7) << 4);
      break;
    }
    case 700:
      first_ = static_cast<uint8_t>((first_ & ~1) | (r & 1));
      break;
    case 600:
      first_ = static_cast<uint8_t>(r == 0 ? first_ & ~8 : first_ | 8);
      break;
    default:
      // A code outside the four ranges changes no option and sends no tool to the bar.
      return;
  }
  bar()->updateTool(toolId(), Bytes(), index(), first_, second_);
}

void CropToolButton::applyTool(uint32_t now, int32_t quiet) {
  activate(now);
  // Must come before toolId(), or a Base64 destination that is no longer offered would be sent to
  // the bar.
  followBase64();
  // A quiet apply passes only the tool id; the other also hands over the two option bytes.
  if (quiet != 0) {
    bar()->selectTool(toolId(), Bytes(), index());
  } else {
    bar()->updateTool(toolId(), Bytes(), index(), first_, second_);
  }
}

bool CropToolButton::toItem(int32_t index, ToolsInfo::ToolItem* item) {
  if (index != this->index() || !item) return false;
  // The index alone does not prove the entry's kind, so the cast checks it before the state is
  // written.
  if (!dynamic_cast<ToolsInfo::CropItem*>(item)) {
    logError(QX_HERE, kCategory, "toItem: entry %d is kind %d, not the crop tool", static_cast<int>(index),
             static_cast<int>(item->kind));
    return false;
  }
  item->state[0] = first_;
  item->state[1] = second_;
  return true;
}

// Members are initialised in the order the header declares them: icons_ and texts_ must precede
// rowHeight_ and top_, which are computed from them. With four texts and rows of 20, top_ is -80,
// and a button size of 40 gives a font height of 11 and a text offset of 15.
CropToolButton::ExtraButtons::ExtraButtons(ControlBar* bar, CropToolButton* owner, int32_t left, uint32_t now,
                                           std::vector<os::Utf16String> texts, int32_t codeBase,
                                           Ptr<bitmap::wBitmap32> strip)
    : icons_(std::move(strip)),
      texts_(std::move(texts)),
      bar_(bar),
      owner_(owner),
      codeBase_(codeBase),
      left_(left),
      rowHeight_(icons_->width()),
      fontHeight_(2 * owner->size() / 7),
      textOffset_(rowHeight_ + (fontHeight_ - rowHeight_) * 3 / 5),
      // One row per option: the one-bit strips hold an icon for a value the list does
      // not offer (the area's second), which must not be chosen.
      top_(-std::min(static_cast<int32_t>(texts_.size()), icons_->height() / std::max(rowHeight_, 1)) * rowHeight_),
      right_(left) {
  // Stays 0 without a font factory or a measurable text; the list is then only as wide as its
  // icons.
  int32_t widest = 0;
  if (CanvasFontFactory* fonts = bar->fonts()) {
    std::unique_ptr<CanvasFont> font = fonts->createFont(fontHeight_, 400, 0);
    for (const os::Utf16String& t : texts_) widest = std::max(widest, paddedWidth(font.get(), t));
  }
  right_ = left_ + rowHeight_ + widest;
  fade_.restart(now, 255, kFadeInMs, 0);
}

bool CropToolButton::ExtraButtons::down(float x, float y, int32_t, int32_t, uint32_t now) {
  bool onRow = false;
  if (static_cast<float>(left_) < x && x < static_cast<float>(right_) && static_cast<float>(top_) < y && y < 0) {
    const int32_t row = (static_cast<int32_t>(y) - top_) / rowHeight_;
    owner_->chooseOption(codeBase_ + row);
    onRow = true;
  }
  // The list only starts to fade here and must outlive this call, since owner_ holds it and its
  // members are still in use. The result tells the owner whether a row was hit.
  fade_.restart(now, 0, kFadeOutMs);
  bar_->invalidate(0);
  return onRow;
}

bool CropToolButton::ExtraButtons::draw(Canvas& canvas, uint32_t now) {
  int32_t a = 0;
  const bool fading = fade_.advance(now, &a);
  // Nothing else redraws the bar while the list fades: each frame asks for the next.
  if (fading) bar_->invalidate(0);
  // Its first frame shows nothing yet: only a list that has faded out is gone.
  if (a <= 0) return fading;
  // The fade value becomes the top byte of each colour, so background and texts fade together with
  // the icons.
  const auto alpha = static_cast<DWORD>(a) << 24;
  canvas.setFont(static_cast<float>(fontHeight_), 400);
  canvas.drawRect(static_cast<float>(left_), static_cast<float>(top_), static_cast<float>(right_), 0,
                  alpha | 0x333333);
  const BOOL rtl = barRightToLeft(bar_) ? TRUE : FALSE;
  for (size_t i = 0; i < texts_.size(); ++i) {
    canvas.drawText(texts_[i].c_str(), static_cast<float>(left_ + rowHeight_),
                    static_cast<float>(top_ + static_cast<int32_t>(i) * rowHeight_ + textOffset_), alpha | 0xFFFFFF,
                    rtl);
  }
  // The target ends at the band's edge, so a strip with more icons than the list has rows is cut:
  // the area list shows just its first icon.
  canvas.drawBitmap(icons_.get(), 0, 0,
                    RectF{static_cast<float>(left_), static_cast<float>(top_), static_cast<float>(left_ + rowHeight_), 0},
                    a);
  // Stays true for a fully shown list too, since false makes the owner release it.
  return true;
}

}  // namespace controlbar
}  // namespace view
}  // namespace quillora
