/*
 * Draws one notice into a 32-bit bitmap and puts it on the screen as a layered window. The owner's
 * tick calls draw, which moves the popup towards its place, renders the picture when there is
 * none, advances the fade and sends the result with UpdateLayeredWindow; WM_PAINT plays no part.
 * render also leaves behind what a click needs, the link and the No rectangle, so onClick depends
 * on an earlier draw. The window can go while the object lives on, and window_ is null for that
 * time.
 */
#include "main/advice/CAdviceBox.h"

// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>
#include <propidl.h>
#include <shellapi.h>

#include <gdiplus.h>

#include <algorithm>
#include <vector>

#include "main/advice/CAdviceMainWnd.h"
#include "main/advice/NoticeText.h"
#include "main/advice/PopupGeometry.h"
#include "main/host/CodeModule.h"
#include "main/host/HostCalls.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/gdi/ScopedGdi.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/NoticeKeys.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

const wchar_t kAdviceBoxClass[] = L"Quillora 3.0 : AdviceBox";

namespace {

constexpr WPARAM kCloseAllGroupViews = 32778;

UINT iconOfKind(int32_t kind) {
  switch (kind) {
    case 1:
      return 1045;
    case 2:
      return 1044;
    case 3:
      return 1057;
    default:
      return 0;
  }
}

const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

void fill(HDC dc, RECT rect, int colour) { FillRect(dc, &rect, GetSysColorBrush(colour)); }

}  // namespace

CAdviceBox::CAdviceBox(CAdviceMainWnd& owner, uint32_t key, std::u16string text, int32_t kind, int32_t duration,
                       int32_t delay)
    : owner_(owner), key_(key), text_(std::move(text)), kind_(kind), fade_(owner.clock().now(), duration, delay) {
  // Kinds without an icon of their own give 0 and leave icon_ null, which render checks.
  if (const UINT icon = iconOfKind(kind)) icon_ = platform_windows::loadPngBitmap(icon, codeModule());
}

CAdviceBox::~CAdviceBox() { destroyWindow(); }

BOOL CAdviceBox::createOn(HWND parent) {
  // The owner window is given at creation, so a popup changes its parent by being made again; its
  // text and fade stay in the object.
  if (window_ && GetWindow(window_, GW_OWNER) == parent) return TRUE;
  destroyWindow();
  return createWindow(parent);
}

BOOL CAdviceBox::createWindow(HWND parent) {
  if (window_) return TRUE;
  WNDCLASSW windowClass = {};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = boxProc;
  windowClass.hInstance = codeModule();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kAdviceBoxClass;
  RegisterClassW(&windowClass);
  CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kAdviceBoxClass, L"",
                  WS_POPUP, 0, 0, 1, 1, parent, nullptr, codeModule(), this);
  // boxProc sets window_ during WM_NCCREATE and clears it in WM_NCDESTROY, so it also tells
  // whether the creation succeeded.
  if (!window_) {
    quillora::logError(QX_HERE, "Advice", "Creating AdviceBox fail");
    return FALSE;
  }
  // A notice comes unasked: whatever the user is typing into keeps the keyboard. Made
  // visible at creation, the box took the foreground under Wine despite WS_EX_NOACTIVATE.
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  // A new window has shown nothing yet: INT_MAX marks that it has no place, and the zero font
  // height makes the next draw discard the old picture and render it again.
  y_ = INT_MAX;
  right_ = INT_MAX;
  fontHeight_ = 0;
  return TRUE;
}

void CAdviceBox::destroyWindow() {
  if (window_) DestroyWindow(window_);
}

// Messages before WM_NCCREATE or after WM_NCDESTROY find no object and take the default path.
// Clearing window_ at the end also covers a window that Windows destroys together with its owner,
// so the old handle is not used again.
LRESULT CALLBACK CAdviceBox::boxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<CAdviceBox*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<CAdviceBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->onMessage(message, wParam, lParam);
}

LRESULT CAdviceBox::onMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      // A click must not activate the popup and take the keyboard from the user's window.
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
      onClick(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_DESTROY:
      y_ = INT_MAX;
      right_ = INT_MAX;
      break;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

// TRUE means that this popup took the advice and the caller needs no new box. With key 0 the
// answer is FALSE even for equal text: the old popup fades away and the caller adds a new one.
// Taking a text does not restart the fade, so the popup's time runs on.
BOOL CAdviceBox::setText(uint32_t key, const std::u16string& text) {
  if (key != 0) {
    if (key != key_) return FALSE;
    text_ = text;
    picture_.release();
    return TRUE;
  }
  if (text == text_) closeFast();
  return FALSE;
}

void CAdviceBox::closeFast(int32_t step) { fade_.close(owner_.clock().now(), step); }

// Takes the user's icon title font, sets its height and raises its weight to at least leastWeight:
// with 600, a 400 font becomes 600 and a 700 one stays. The caller owns the returned font.
HFONT CAdviceBox::makeFont(int height, LONG leastWeight) {
  LOGFONTW font = {};
  SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0);
  font.lfHeight = height;
  font.lfWidth = 0;
  font.lfWeight = std::max(font.lfWeight, leastWeight);
  return CreateFontIndirectW(&font);
}

int CAdviceBox::draw(uint32_t now, const AdviceLayout& layout) {
  ++draws_;
  if (!window_ || layout.fontHeight == 0) return 0;
  bool changed = moveTowards(y_, right_, layout.nextTop, layout.right);
  if (layout.fontHeight != fontHeight_) {
    picture_.release();
    fontHeight_ = layout.fontHeight;
  }
  // The place is followed even during the delay, but a waiting popup returns 0 and takes no room
  // in the stack.
  if (fade_.waiting(now)) return 0;
  if (!picture_.bits()) render(layout);
  const PopupFade::Step step = fade_.tick(now, 50);
  if (step == PopupFade::kGone) {
    quillora::logInfo(QX_HERE, "Advice", "DestroyAdviceBox");
    // removeBox deletes this object, so no member may be touched after it.
    owner_.removeBox(this);
    return 0;
  }
  changed = changed || step == PopupFade::kChanged;
  // right_ is the outer edge: with right_ 1920, a margin of 10 and a picture 300 wide, x is 1610.
  if (changed) showPicture(picture_, right_ - layout.margin - picture_.width(), y_, fade_.alpha(), false);
  return picture_.height();
}

void CAdviceBox::showPicture(const platform_windows::CVkBitmap& picture, int x, int y, int32_t alpha, bool perPixel) {
  if (!window_ || !picture.dc()) return;
  POINT place = {x, y};
  SIZE size = {picture.width(), picture.height()};
  POINT origin = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(std::clamp(alpha, 0, 255)),
                         static_cast<BYTE>(perPixel ? AC_SRC_ALPHA : 0)};
  UpdateLayeredWindow(window_, nullptr, &place, &size, picture.dc(), &origin, 0, &blend, ULW_ALPHA);
}

void CAdviceBox::makeOpaque(platform_windows::CVkBitmap& picture) {
  if (!picture.bits() || picture.bitsPerPixel() != 32) return;
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.row(y));
    for (int x = 0; x < picture.width(); ++x) row[x] |= 0xFF000000u;
  }
}

int CAdviceBox::widestLine(const std::vector<std::u16string>& lines, HFONT typeface) const {
  int widest = 0;
  const HDC windowDc = GetDC(window_);
  {
    // The inner block puts the old font back before the DC is released.
    platform_windows::ScopedSelectObject selected(windowDc, typeface);
    for (const std::u16string& line : lines) {
      SIZE extent = {};
      GetTextExtentPoint32W(windowDc, wide(line), static_cast<int>(line.size()), &extent);
      widest = std::max(widest, static_cast<int>(extent.cx));
    }
  }
  ReleaseDC(window_, windowDc);
  return widest;
}

void CAdviceBox::render(const AdviceLayout& layout) {
  std::u16string text = text_;
  // The link is taken out of a copy, so text_ keeps its markup for the comparison in setText and
  // for the next render.
  takeLink(text, link_);
  const std::vector<std::u16string> lines = splitLines(text);
  const int font = layout.fontHeight;
  platform_windows::ScopedGdiObject<HFONT> typeface(makeFont(font, 600));
  const int widest = widestLine(lines, typeface.get());
  const PopupSize size = noticeSize(layout, widest, static_cast<int32_t>(lines.size()), kind_);
  if (!picture_.create(32, size.width, size.height)) return;
  const HDC dc = picture_.dc();
  fill(dc, RECT{0, 0, size.width, size.height}, COLOR_WINDOWFRAME);
  fill(dc, RECT{1, 1, size.width - 1, size.height - 1}, COLOR_INFOBK);
  // Declared after typeface, so it is undone first: a font must not be deleted while a DC still
  // holds it.
  platform_windows::ScopedSelectObject selected(dc, typeface.get());
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  const bool rightToLeft = platform_windows::isRightToLeftLanguage();
  const int row = layout.lineGap + font;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int top = layout.spacing + static_cast<int>(i) * row;
    // A column one font height wide beside the text is left for the icon, and right-to-left
    // languages mirror it. With spacing 8, margin 6, font 16 and lineGap 4, the text starts at x
    // 30 and the second line has its top at 8 + 20 = 28.
    RECT place = rightToLeft ? RECT{layout.margin, top, size.width - layout.spacing - layout.margin - font, top + font}
                             : RECT{layout.spacing + layout.margin + font, top, size.width, top + font};
    DrawTextW(dc, wide(lines[i]), static_cast<int>(lines[i].size()), &place,
              rightToLeft ? DT_RIGHT | DT_RTLREADING : 0);
  }
  if (kind_ == 3) {
    RECT buttons = {1, layout.spacing + static_cast<int>(lines.size()) * row + 1, size.width - 1, size.height - 1};
    fill(dc, buttons, COLOR_MENU);
    buttons.top += layout.lineGap;
    if (rightToLeft) {
      buttons.right -= layout.lineGap + font;
      buttons.left += 1;
    } else {
      buttons.left += layout.lineGap + font;
      buttons.right -= 1;
    }
    // For a width of 200, lineGap 4 and font 16, the left-to-right row runs from 21 to 198: half
    // is 88, so the left button is 21 to 109 and the right one, 109 to 198, takes the odd pixel.
    const int half = (buttons.right - buttons.left) / 2;
    RECT left = {buttons.left, buttons.top, buttons.left + half, buttons.bottom};
    RECT right = {buttons.left + half, buttons.top, buttons.right, buttons.bottom};
    const RECT yes = rightToLeft ? right : left;
    // Kept for onClick. Yes needs no stored rectangle, as a click outside the No half counts as
    // acceptance.
    noHalf_ = rightToLeft ? left : right;
    fill(dc, RECT{noHalf_.left, noHalf_.top, noHalf_.right, noHalf_.top + 1}, COLOR_3DDKSHADOW);
    fill(dc, RECT{noHalf_.left, noHalf_.top, noHalf_.left + 1, noHalf_.bottom}, COLOR_3DDKSHADOW);
    fill(dc, RECT{noHalf_.right - 1, noHalf_.top, noHalf_.right, noHalf_.bottom}, COLOR_3DLIGHT);
    const CString yesLabel = platform_windows::GetText(L"CommonDlgButton", L"Yes");
    const CString noLabel = platform_windows::GetText(L"CommonDlgButton", L"No");
    RECT yesText = yes;
    RECT noText = noHalf_;
    DrawTextW(dc, yesLabel.GetString(), yesLabel.GetLength(), &yesText, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    DrawTextW(dc, noLabel.GetString(), noLabel.GetLength(), &noText, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
  if (icon_) {
    // The icon overhangs the first line by lineGap on each side: font 16 and lineGap 4 give a side
    // of 24 that starts 4 above the text.
    const int side = font + 2 * layout.lineGap;
    const int x = rightToLeft ? size.width - layout.lineGap - layout.margin - font : layout.margin - layout.lineGap;
    Gdiplus::Graphics graphics(dc);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    graphics.DrawImage(icon_.get(), x, layout.spacing - layout.lineGap, side, side);
  }
  // GDI may still be holding drawing back; makeOpaque works on the bits directly and must find it
  // finished.
  GdiFlush();
  makeOpaque(picture_);
}

void CAdviceBox::onClick(POINT point) {
  // This only starts the fade, so the object and its link_ are still there for the rest of the
  // method.
  closeFast();
  if (kind_ == 3 && PtInRect(&noHalf_, point)) {
    quillora::logInfo(QX_HERE, "Advice", "LDown by No");
    return;
  }
  if (link_.empty()) {
    if (key_ == host::kNoticeNewPatch) {
      if (SharedInterface* host = getHost()) host->query(host::kQueryApplyUpdate, 1);
    } else if (key_ == host::kNoticeUpgrade) {
      if (SharedInterface* host = getHost()) host->query(host::kQueryStartUpgrade);
    }
  } else {
    // The text may come from another process, so its link does not go to ShellExecuteW as it
    // stands: linkAction sorts it first, and a refused one is only logged.
    const LinkAction action = linkAction(link_);
    switch (action.kind) {
      case LinkAction::kOpenFolder:
        if (const HWND main = owner_.mainWindow()) PostMessageW(main, WM_COMMAND, kCloseAllGroupViews, 0);
        ShellExecuteW(nullptr, L"open", wide(action.target), nullptr, nullptr, SW_SHOW);
        break;
      case LinkAction::kOpen:
        ShellExecuteW(nullptr, L"open", wide(action.target), nullptr, nullptr, SW_SHOW);
        break;
      case LinkAction::kRefuse:
        quillora::logError(QX_HERE, "Advice", "link not opened: not a web link nor an export folder");
        break;
    }
  }
  quillora::logInfo(QX_HERE, "Advice", "LDown");
}

}  // namespace main
