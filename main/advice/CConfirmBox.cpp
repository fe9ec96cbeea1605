/*
 * Runs one question as a dialog over a darkened still of the screen. Each draw call drops the
 * bitmaps that a new layout has made stale, advances the fade, captures the veil once it is due,
 * blends the dialog over it and shows the result. dialogPicture_ holds the dialog alone, veil_ the
 * darkened pixels alone and picture_ the two combined, so the blend can be redone at each alpha.
 * Rendering also sets the rectangles that onClick tests. Answers leave as posted messages: Yes
 * from the click, the close from the destructor.
 */
#include "main/advice/CConfirmBox.h"

// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "main/advice/CAdviceMainWnd.h"
#include "main/advice/NoticeText.h"
#include "main/host/CodeModule.h"
#include "os/TickCount.h"
#include "platform/Log.h"
#include "platform_windows/host/QuestionAnswer.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/gdi/ScopedGdi.h"
#include "platform_windows/text/AliasText.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

void fill(HDC dc, RECT rect, int colour) { FillRect(dc, &rect, GetSysColorBrush(colour)); }

}  // namespace

CConfirmBox::CConfirmBox(int32_t yesCommand, CAdviceMainWnd& owner, std::u16string text, int32_t closeCommand,
                         QuestionTag tag)
    : CAdviceBox(owner, static_cast<uint32_t>(yesCommand), std::move(text), 3, -1, kConfirmVeilDelay),
      closeCommand_(closeCommand),
      tag_(tag) {
  icon_ = platform_windows::loadPngBitmap(1046, codeModule());
}

CConfirmBox::~CConfirmBox() {
  dialogPicture_.release();
  // Runs after a Yes as well, so the main window then gets both messages, Yes first. For a
  // numbered question the command itself is not sent, yet its value still counts: 0 or
  // kNoCloseCommand keeps the box silent.
  if (closeCommand_ != 0 && closeCommand_ != kNoCloseCommand) postAnswer(false, closeCommand_);
}

void CConfirmBox::postAnswer(bool yes, int32_t command) const {
  const HWND main = owner_.mainWindow();
  if (!main) return;
  if (tag_.number != 0) {
    PostMessageW(main, yes ? host::kQuestionYes : host::kQuestionClosed, static_cast<WPARAM>(tag_.subject),
                 static_cast<LPARAM>(tag_.number));
  } else {
    PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(command), 0);
  }
}

BOOL CConfirmBox::createOn(HWND parent) {
  if (!parent) return TRUE;
  const HWND before = window_;
  if (!CAdviceBox::createOn(parent)) return FALSE;
  // A new window shows nothing yet, and the mode under it is new: veil it anew once the
  // mode has painted.
  if (window_ != before) {
    // No layout matches these values, so the next draw takes the area as moved and drops picture_,
    // which leads it to veilDue.
    target_ = AdviceRect{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    freshWindow_ = true;
  }
  return TRUE;
}

// Works in two phases across draw calls. The first hides a visible window, or notes a fresh one,
// and starts the wait; later calls answer false until it is over. Hidden at 1000, the box may
// capture from 1150 on: at 1149 the difference is -1, at 1150 it is 0. A window that neither shows
// nor is fresh may capture at once.
bool CConfirmBox::veilDue(uint32_t now) {
  if (!settling_) {
    RECT place = {};
    const bool shows = GetWindowRect(window_, &place) && place.right - place.left > 1 && IsWindowVisible(window_);
    if (!shows && !freshWindow_) return true;
    if (shows) {
      ShowWindow(window_, SW_HIDE);
      hidden_ = true;
    }
    freshWindow_ = false;
    settling_ = true;
    settledAt_ = now + kVeilSettle;
    return false;
  }
  // settledAt_ may have wrapped past the top of the 32-bit tick count; a plain now < settledAt_
  // would then end the wait at once.
  if (quillora::os::tickDifference(now, settledAt_) < 0) return false;
  settling_ = false;
  return true;
}

void CConfirmBox::makeVeil() {
  const int width = target_.right - target_.left, height = target_.bottom - target_.top;
  veil_.clear();
  if (!picture_.create(32, width, height)) return;
  const HDC screen = GetDC(nullptr);
  BitBlt(picture_.dc(), 0, 0, width, height, screen, target_.left, target_.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  // GDI batches its calls; the copy must have reached the bitmap before the loop reads it.
  GdiFlush();
  veil_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture_.row(y));
    for (int x = 0; x < width; ++x) {
      row[x] = veilPixel(row[x]);
      veil_[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = row[x];
    }
  }
}

int CConfirmBox::draw(uint32_t now, const AdviceLayout& layout) {
  ++draws_;
  if (!window_ || layout.fontHeight == 0) return 0;
  if (GetWindow(window_, GW_OWNER) && !layout.parent) return 0;
  bool changed = false;
  if (layout.top != target_.top || layout.right != target_.right) {
    target_ = AdviceRect{layout.left, layout.top, layout.right, layout.bottom};
    picture_.release();  // the overlay has the target's size
    changed = true;
  }
  if (layout.fontHeight != fontHeight_) {
    // picture_ still carries the dialog at its old size, and renderDialog overwrites only its own
    // rectangle, so a smaller dialog would leave the old one's edges around it.
    picture_.release();
    dialogPicture_.release();
    fontHeight_ = layout.fontHeight;
  }
  if (fade_.waiting(now)) return 0;
  const bool closing = fade_.closing(now);
  const PopupFade::Step step = fade_.tick(now, 32);
  if (step == PopupFade::kGone) {
    quillora::logInfo(QX_HERE, "Advice", "DestroyConfirmBox");
    owner_.removeBox(this);
    return 0;
  }
  changed = changed || step == PopupFade::kChanged;
  // Null bits mean that the veil is missing. The draw that released the picture may have returned
  // without showing anything, so changed is set again once the veil exists.
  if (!picture_.bits()) {
    if (!veilDue(now)) return 0;
    makeVeil();
    changed = true;
  }
  if (picture_.bits() && (fade_.alpha() < 255 || changed)) renderDialog(layout);
  // While opening, the window is opaque and only the dialog fades, inside the picture. While
  // closing, the dialog fades first: at alpha 200 the window still gets 255, and from 84 down it
  // follows, 84 giving 252 and 40 giving 120.
  const int32_t alpha = closing ? std::min(3 * fade_.alpha(), 255) : 255;
  if (changed) showPicture(picture_, target_.left, target_.top, alpha, true);
  if (hidden_) {
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    hidden_ = false;
  }
  return 0;
}

void CConfirmBox::renderDialog(const AdviceLayout& layout) {
  const int font = layout.fontHeight;
  const std::vector<std::u16string> lines = splitLines(text_);
  platform_windows::ScopedGdiObject<HFONT> typeface(makeFont(font, 400));
  const int widest = widestLine(lines, typeface.get());
  const ConfirmSize size = confirmSize(layout, widest, static_cast<int32_t>(lines.size()));
  if ((dialogPicture_.width() != size.width || dialogPicture_.height() != size.height) &&
      !dialogPicture_.create(32, size.width, size.height)) {
    return;  // the overlay stays dimmed until a later tick can make it
  }
  for (int y = 0; y < size.height; ++y) std::memset(dialogPicture_.row(y), 0x01, static_cast<size_t>(size.width) * 4);
  const HDC dc = dialogPicture_.dc();
  const bool fadingIn = !fade_.closing(owner_.clock().now()) && fade_.alpha() < 255;
  RECT painted = {0, 0, size.width, confirmPaintedBottom(size, fade_.alpha(), fadingIn)};
  fill(dc, painted, COLOR_WINDOWFRAME);
  InflateRect(&painted, -1, -1);
  // Declared after typeface and so destroyed before it: a font must leave the DC before it is
  // deleted.
  platform_windows::ScopedSelectObject selected(dc, typeface.get());
  SetBkMode(dc, TRANSPARENT);
  const bool rightToLeft = platform_windows::isRightToLeftLanguage();
  const UINT flags = DT_SINGLELINE | (rightToLeft ? DT_RIGHT | DT_RTLREADING : 0);
  const int margin = layout.margin;
  const int spacing = layout.spacing;

  fill(dc, RECT{painted.left, painted.top, painted.right, painted.top + size.caption}, COLOR_ACTIVECAPTION);
  CString caption = platform_windows::aliasText(L"Quillora3");
  if (caption.IsEmpty()) caption = CString(L"Quillora3");
  RECT captionText = {painted.left + margin, painted.top + spacing, painted.right - margin,
                      painted.top + size.caption + spacing};
  SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
  DrawTextW(dc, caption.GetString(), caption.GetLength(), &captionText, flags);

  const int messageTop = painted.top + size.caption;
  const int buttonTop = messageTop + size.message;
  if (painted.bottom > buttonTop) {
    fill(dc, RECT{painted.left, buttonTop, painted.right, painted.bottom}, COLOR_MENU);
    const RECT row = {painted.left + 2 * margin, painted.bottom - 3 * spacing - font, painted.right - 2 * margin,
                      painted.bottom - spacing};
    const int width = 6 * font;
    const RECT atRight = {row.right - width, row.top, row.right, row.bottom};
    const RECT atLeft = {row.left, row.top, row.left + width, row.bottom};
    if (closeCommand_ == kNoCloseCommand) {
      // An empty rectangle stays empty when shifted and holds no point, so the missing button is
      // neither drawn nor clickable.
      no_ = RECT{};
      yes_ = rightToLeft ? atLeft : atRight;
    } else if (rightToLeft) {
      no_ = atLeft;
      yes_ = RECT{atLeft.right + 2 * margin, row.top, atLeft.right + 2 * margin + width, row.bottom};
    } else {
      // No takes the outer edge and Yes stands beside it. With font 16, margin 8 and row.right
      // 400, No spans 304 to 400 and Yes 192 to 288.
      no_ = atRight;
      yes_ = RECT{atRight.left - 2 * margin - width, row.top, atRight.left - 2 * margin, row.bottom};
    }
    const UINT buttonFlags = (flags & ~static_cast<UINT>(DT_RIGHT)) | DT_CENTER | DT_VCENTER;
    drawButton(yes_, dc, platform_windows::GetText(L"CommonDlgButton", L"Yes"), buttonFlags);
    if (!IsRectEmpty(&no_)) drawButton(no_, dc, platform_windows::GetText(L"CommonDlgButton", L"No"), buttonFlags);
  } else {
    yes_ = RECT{};
    no_ = RECT{};
  }

  // Must follow the buttons: their row hangs from painted.bottom and can begin above buttonTop
  // while the strip is short. With font 16 and spacing 4 it starts 28 above painted.bottom; if
  // only 10 rows of the strip show, 18 rows of button lie in the message area and are covered
  // here.
  fill(dc, RECT{painted.left, messageTop, painted.right, buttonTop}, COLOR_INFOBK);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const int textLeft = rightToLeft ? painted.left : painted.left + 4 * margin + 2 * font;
  const int textRight = rightToLeft ? painted.right - 4 * margin - 2 * font : painted.right;
  const int rawHeight = static_cast<int>(lines.size()) * (layout.lineGap + font) - layout.lineGap;
  // Text shorter than two font heights is centred in that height, beside the icon. One line at
  // font 16 gives rawHeight 16 and moves down by (32 - 16) / 2 = 8; three lines with gap 4 give 56
  // and stay.
  int lineTop = messageTop + 2 * spacing + (rawHeight < 2 * font ? (2 * font - rawHeight) / 2 : 0);
  for (const std::u16string& line : lines) {
    RECT place = {textLeft, lineTop, textRight, lineTop + layout.lineGap + font};
    DrawTextW(dc, wide(line), static_cast<int>(line.size()), &place, flags);
    lineTop += layout.lineGap + font;
  }
  if (icon_) {
    const int side = 2 * (font + layout.lineGap);
    const int x = rightToLeft ? painted.right - 2 * (font + margin) : painted.left + 2 * margin;
    Gdiplus::Graphics graphics(dc);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.DrawImage(icon_.get(), x, messageTop + 2 * spacing, side, side);
  }
  GdiFlush();

  dialog_ = RECT{0, 0, size.width, size.height};
  if (picture_.width() < size.width || picture_.height() < size.height ||
      veil_.size() != static_cast<size_t>(picture_.width()) * static_cast<size_t>(picture_.height())) {
    return;
  }
  const int dx = (picture_.width() - size.width) / 2;
  const int dy = (picture_.height() - size.height) / 2;
  for (int y = 0; y < size.height; ++y) {
    const auto* from = reinterpret_cast<const uint32_t*>(dialogPicture_.row(y));
    // Blends over the untouched veil, not over picture_, which already holds the previous blend;
    // otherwise the dialog would build up from tick to tick.
    const uint32_t* under = &veil_[static_cast<size_t>(y + dy) * static_cast<size_t>(picture_.width()) + static_cast<size_t>(dx)];
    auto* to = reinterpret_cast<uint32_t*>(picture_.row(y + dy)) + dx;
    for (int x = 0; x < size.width; ++x) to[x] = composeConfirmPixel(from[x], under[x], fade_.alpha());
  }
  OffsetRect(&dialog_, dx, dy);
  OffsetRect(&yes_, dx, dy);
  OffsetRect(&no_, dx, dy);
}

void CConfirmBox::drawButton(RECT rect, HDC dc, const CString& label, UINT flags) {
  fill(dc, RECT{rect.left, rect.top, rect.right, rect.top + 1}, COLOR_3DLIGHT);
  fill(dc, RECT{rect.left, rect.top, rect.left + 1, rect.bottom}, COLOR_3DLIGHT);
  fill(dc, RECT{rect.right - 1, rect.top, rect.right, rect.bottom}, COLOR_3DDKSHADOW);
  fill(dc, RECT{rect.left, rect.bottom - 1, rect.right, rect.bottom}, COLOR_3DDKSHADOW);
  SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
  DrawTextW(dc, label.GetString(), label.GetLength(), &rect, flags);
}

// A nonzero key_ means unanswered. Clearing it with the first answer keeps a second click from
// posting Yes again; that click closes the box like one beside the dialog. No posts nothing here,
// since the destructor reports the close.
void CConfirmBox::onClick(POINT point) {
  const uint32_t now = owner_.clock().now();
  if (key_ != 0 && PtInRect(&dialog_, point)) {
    if (PtInRect(&yes_, point)) {
      postAnswer(true, static_cast<int32_t>(key_));
      fade_.close(now, 25);
      key_ = 0;
    } else if (PtInRect(&no_, point)) {
      fade_.close(now, 25);
      key_ = 0;
    }
    fade_.setStep(64);
  } else {
    fade_.close(now, 24);
  }
  quillora::logInfo(QX_HERE, "Advice", "LDown");
}

}  // namespace main
