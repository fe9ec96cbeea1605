/*
 * Runs a menu bar in an ordinary child window, with its own painting, hit testing and menu loops.
 * A click on an item that has a popup, or the VK_MENU key that moveTo() posts, leads to
 * openItem(), which tracks the popup or, for a plain command, runs runCommandLoop(). filter()
 * looks at the messages of either loop first, and changes item by ending the loop and posting a
 * key that opens the neighbour. hotItem_, trackDepth_ and the hook variables at file scope carry
 * the state between these steps, so each loop's end has to restore them.
 */
#include "reader/bars/CReaderMenuBar.h"

#include <dwmapi.h>
// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <algorithm>

#include <cstdio>

#include "classlib/wnd/CCmdUI.h"
#include "classlib/wnd/CFrameWnd.h"
#include "classlib/wnd/CPaintDC.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/bars/PageColor.h"

namespace reader {

namespace {

// Mouse messages the system makes from pen and touch input carry this in their extra
// information; the page view takes the touch itself.
constexpr ULONG_PTR kPenSignatureMask = 0xFFFFFF80;
// Compared after masking, so the low seven bits are free while bit 7 must be clear: 0xFF515703
// matches, 0xFF515783 does not.
constexpr ULONG_PTR kPenSignature = 0xFF515700;

constexpr UINT kRotateImage = 1089;  // rotation 0; 1090..1092 for 1..3
constexpr int kMaxItemText = 80;

// Popup items read back with id 0 on some systems; they get ids of their own from here
// so that each has a record of its own (0 is the separators').
constexpr UINT kFirstPopupId = 0xF000;

// Pairs a command id with the id of its PNG resource. loadMenu() searches the table from the
// start, and a command without an entry gets no picture.
struct IconOf {
  UINT command;
  UINT picture;
};
constexpr IconOf kIcons[] = {
    {32815, 1074}, {32816, 1075}, {32817, 1084}, {32821, 1069}, {32822, 1070}, {32823, 1071}, {32824, 1072},
    {32826, 1073}, {32827, 1078}, {32828, 1080}, {32829, 1081}, {32830, 1082}, {32831, 1083}, {32807, 1060},
    {32806, 1062}, {32811, 1087}, {32812, 1088}, {32810, 1061}, {32808, 1063}, {32809, 1064}, {32813, 1067},
    {32814, 1076}, {32837, 1085}, {32838, 1086}, {32876, 1145}, {32801, 1065}, {32802, 1068}, {32805, 1066},
};

// One hook for the whole process. It is also installed during the frame's own Alt loop, when
// trackedMenu is null, so a set hook does not imply an open popup.
HHOOK menuHook = nullptr;
CReaderMenuBar* menuHookBar = nullptr;
HMENU trackedMenu = nullptr;

// Clears all three variables together, so that no later message reaches a bar or a menu that is no
// longer in use. Harmless when no hook is installed.
void removeMenuHook() {
  if (menuHook) UnhookWindowsHookEx(menuHook);
  menuHook = nullptr;
  menuHookBar = nullptr;
  trackedMenu = nullptr;
}

// Searches the menu and then, recursively, its highlighted submenus. The depth limit ends the
// search after nine levels, counting the top one as 0.
bool pointOverMenu(HMENU menu, POINT screen, int depth = 0) {
  if (!menu || depth > 8) return false;
  if (MenuItemFromPoint(nullptr, menu, screen) >= 0) return true;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      // Only a submenu that is open has a window to be over.
      if ((GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_HILITE) &&
          pointOverMenu(sub, screen, depth + 1))
        return true;
    }
  }
  return false;
}

BOOL dwmFrameBounds(HWND window, RECT* bounds) {
  using Get = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
  // Looked up once, on the first call, and kept; the library is not released because the pointer
  // stays in use. A missing library or export leaves it null, and the function then returns FALSE.
  static const Get get = [] {
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    return dwm ? reinterpret_cast<Get>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute"))) : nullptr;
  }();
  return get && get(window, DWMWA_EXTENDED_FRAME_BOUNDS, bounds, sizeof *bounds) == S_OK;
}

bool isMouseButtonDown(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

}  // namespace

// Stands outside the unnamed namespaces because the class names it as a friend; inside one it
// would be a different function without access to filter(). Returning 1 keeps the message from the
// menu loop.
LRESULT CALLBACK menuFilterHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_MENU && menuHookBar && menuHookBar->filter(reinterpret_cast<MSG*>(lParam), true)) return 1;
  return CallNextHookEx(menuHook, code, wParam, lParam);
}

namespace {

// Does nothing when a hook exists, so openItem() can call it while onMenuLoop() already has one in
// place. The hook covers the calling thread only.
void installMenuHook(CReaderMenuBar* bar) {
  if (menuHook) return;
  menuHookBar = bar;
  menuHook = SetWindowsHookExW(WH_MSGFILTER, menuFilterHook, nullptr, GetCurrentThreadId());
}

}  // namespace

HMENU CReaderMenuBar::trackedPopup() { return trackedMenu; }
bool CReaderMenuBar::hookInstalled() { return menuHook != nullptr; }

CReaderMenuBar::CReaderMenuBar() : menuRes_(std::make_unique<platform_windows::CwMenuResMap>()) {}

CReaderMenuBar::~CReaderMenuBar() {
  // The hook procedure calls through menuHookBar, so it must go before the object does. A hook
  // that belongs to another bar is left alone.
  if (menuHookBar == this) removeMenuHook();
  DestroyWindow();
}

// The order matters: the window first, then the menu and pictures, and last the scale, which lays
// out the frame from them. A scale of zero or less counts as 1.
BOOL CReaderMenuBar::create(CWnd* frame, float scale) {
  showFrame_ = 1;
  if (!CreateBar(WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CCS_NODIVIDER | CCS_NOPARENTALIGN |
                     CCS_NORESIZE | CCS_NOMOVEY,
                 frame, kBarId)) {
    return FALSE;
  }
  loadMenu();
  for (size_t i = 0; i < rotationImages_.size(); ++i) {
    rotationImages_[i] = platform_windows::loadPngBitmap(kRotateImage + static_cast<UINT>(i));
  }
  // The first scale always applies: the map's metrics come from it.
  scale_ = 0.0f;
  setScale(scale > 0 ? scale : 1.0f);
  return TRUE;
}

bool CReaderMenuBar::loadMenu() {
  menu_.DestroyMenu();
  if (!menu_.LoadMenu(kMenuResource)) return false;
  // Give popup items ids of their own, deepest first.
  UINT nextId = kFirstPopupId;
  // Numbers a popup's children before the popup itself. If the first popup holds one nested popup,
  // the nested one gets 0xF000 and its parent 0xF001. Counting restarts with each load, so the
  // same menu gets the same ids again.
  const std::function<void(HMENU)> number = [&](HMENU menu) {
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
      MENUITEMINFOW info = {sizeof info};
      info.fMask = MIIM_ID | MIIM_SUBMENU;
      if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) || !info.hSubMenu) continue;
      number(info.hSubMenu);
      info.fMask = MIIM_ID;
      info.wID = nextId++;
      SetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    }
  };
  number(menu_);
  return menuRes_->prepareMenu(menu_, [](UINT id, const CString& text) -> std::unique_ptr<Gdiplus::Bitmap> {
    // Recognised by its text, because the id of a popup item is only a running number from above.
    // The picture for rotation 0 is a placeholder that drawPopupItem() swaps while drawing.
    if (text == CString(L"Rotate view")) return platform_windows::loadPngBitmap(kRotateImage);
    for (const IconOf& icon : kIcons) {
      if (icon.command == id) return platform_windows::loadPngBitmap(icon.picture);
    }
    return nullptr;
  }) != FALSE;
}

void CReaderMenuBar::setScale(float scale) {
  if (scale == scale_) return;
  if (trackDepth_ > 0) {
    // The open popup is one of the menu's: it is rebuilt when the popup has closed.
    pendingScale_ = scale;
    return;
  }
  pendingScale_ = 0.0f;
  // A scale of 0 comes from create(), which has just loaded the menu, so only later changes load
  // it again.
  if (scale_ != 0.0f) loadMenu();
  scale_ = scale;
  menuRes_->setScale(scale, scale);
  if (CFrameWnd* target = frame()) {
    // The bar's height depends on scale_, so the frame has to lay out again. The freshly loaded
    // menu also has no check marks or grey states from the frame yet, which the next call fetches.
    target->RecalcLayout(TRUE);
    OnUpdateCmdUI(target, FALSE);
  }
  if (m_hWnd) Invalidate(TRUE);
}

CFrameWnd* CReaderMenuBar::frame() const { return m_hWnd ? GetParentFrame() : nullptr; }

ReaderViewState CReaderMenuBar::view() const { return viewState_ ? viewState_() : ReaderViewState(); }

// Without the frame's title and border, the bar is visible only while an item is hot. Otherwise,
// with a menu height of 20, a dialog frame of 3 and scale 1.5, it is (20 + 6) * 1.5 = 39 pixels
// high.
CSize CReaderMenuBar::CalcFixedLayout(BOOL, BOOL) {
  if (hotItem_ < 0 && showFrame_ == 0) return CSize(32767, 0);
  const int height = GetSystemMetrics(SM_CYMENU) + 2 * GetSystemMetrics(SM_CXDLGFRAME);
  return CSize(32767, static_cast<int>(static_cast<float>(height) * scale_));
}

void CReaderMenuBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  if (!target || !menu_.GetSafeHmenu()) return;
  int mask = 0;
  int bit = 1;
  const int count = menu_.GetMenuItemCount();
  for (int i = 0; i < count; ++i) {
    const UINT id = menu_.GetMenuItemID(i);
    // Separators read back as 0 and items that open a popup as -1; neither is a command to update.
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    CCmdUI state;
    state.m_nID = id;
    state.m_nIndex = static_cast<UINT>(i);
    state.m_pMenu = menu_;
    state.DoUpdate(target, disableIfNoHandler);
    if (menu_.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) mask |= bit;
    // Bits count the plain commands, not the positions: with plain commands at positions 0 and 3,
    // the second one has bit 2. The mask serves only to repaint when a check mark has changed.
    bit <<= 1;
  }
  if (mask != checkedMask_) {
    checkedMask_ = mask;
    Invalidate(TRUE);
  }
}

BOOL CReaderMenuBar::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (id != kTitleBorderMenuCommand) return FALSE;
  if (code == CN_COMMAND) {
    // With handlerInfo set, the caller only asks whether a handler exists, so the command is
    // claimed but not run.
    if (!handlerInfo) toggleFrame();
    return TRUE;
  }
  if (code == CN_UPDATE_COMMAND_UI) {
    if (auto* ui = static_cast<CCmdUI*>(extra)) ui->SetCheck(showFrame_ ? 1 : 0);
    return TRUE;
  }
  return FALSE;
}

// The popups are tracked with this bar as their owner, so their WM_COMMAND arrives here and not at
// the frame. An lParam of 0 marks a menu command; a control's notification has its window there.
BOOL CReaderMenuBar::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The popups' commands: the frame offers them to every window (this bar included).
  if (lParam == 0) {
    if (CFrameWnd* target = frame()) target->SendMessage(WM_COMMAND, wParam, 0);
    return TRUE;
  }
  return CControlBar::OnCommand(wParam, lParam);
}

BOOL CReaderMenuBar::visibleFrameBounds(HWND window, RECT* bounds) const {
  return (frameBounds_ ? frameBounds_ : dwmFrameBounds)(window, bounds);
}

void CReaderMenuBar::toggleFrame() {
  CFrameWnd* target = frame();
  if (!target) return;
  // Flipped before the window is touched, so that code reading showFrame() during SWP_FRAMECHANGED
  // gets the new state.
  showFrame_ = showFrame_ ? 0 : 1;
  const HWND window = target->GetSafeHwnd();
  constexpr UINT kFlags = SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE;
  if (showFrame_) {
    ::SetWindowPos(window, nullptr, 0, 0, 0, 0, kFlags | SWP_NOMOVE | SWP_NOSIZE);
    RECT r;
    ::GetWindowRect(window, &r);
    // The border must be back before it can be measured, hence the earlier call that neither moves
    // nor sizes. Take a window from 100 to 900 whose visible part is 107 to 893: left becomes 200
    // - 107 = 93 and the width 1600 + 107 - 893 = 814, so the visible part fills 100 to 900. With
    // unknown bounds e equals r, and the sums give back the old rectangle.
    RECT e = r;
    if (!visibleFrameBounds(window, &e)) e = r;
    // Each edge moves out by the width of the invisible border around the visible one.
    ::SetWindowPos(window, nullptr, 2 * r.left - e.left, 2 * r.top - e.top, 2 * (r.right - r.left) + e.left - e.right,
                   2 * (r.bottom - r.top) + e.top - e.bottom, kFlags);
  } else {
    // Measured while the border is still there; the window then shrinks to its visible part, 93 to
    // 907 going back to 100 to 900 in the example above.
    RECT e;
    if (!visibleFrameBounds(window, &e)) ::GetWindowRect(window, &e);
    ::SetWindowPos(window, nullptr, e.left, e.top, e.right - e.left, e.bottom - e.top, kFlags);
  }
  target->RecalcLayout(TRUE);
}

UINT CReaderMenuBar::itemCommand(int index) const { return menu_.GetMenuItemID(index); }

// Posts, so the command runs after the current handler has returned and not inside it. Without a
// frame it is dropped.
void CReaderMenuBar::postCommand(UINT id) {
  if (CFrameWnd* target = frame()) target->PostMessage(WM_COMMAND, id, 0);
}

// Lays the frame out again because a hot item gives a hidden bar its height. Code that assigns
// hotItem_ directly only repaints and leaves the layout as it is.
void CReaderMenuBar::setHotItem(int index) {
  hotItem_ = index;
  if (CFrameWnd* target = frame()) target->RecalcLayout(TRUE);
  Invalidate(TRUE);
}

void CReaderMenuBar::onMenuLoop(BOOL entering) {
  if (entering) {
    // An item that is already hot stays so; otherwise the first one is highlighted.
    if (hotItem_ < 0) setHotItem(0);
    inSubmenu_ = selectedHasSubmenu_ = 0;
    if (!menuHook) {
      installMenuHook(this);
      trackedMenu = nullptr;
    }
    Invalidate(FALSE);
  } else {
    setHotItem(-1);
    removeMenuHook();
  }
}

// EndMenu ends a popup's loop. The posted button press is what ends runCommandLoop(), which has no
// menu to close.
void CReaderMenuBar::closeMenus() {
  if (trackDepth_ > 0) {
    if (trackedMenu) EndMenu();
    PostMessage(WM_RBUTTONDOWN, 0, 0);
  }
}

// Rebuilds the widths from the left in menu order. The TRUE passed to the map marks an item of the
// bar; popup items are measured with FALSE.
void CReaderMenuBar::measureItems(HDC dc) {
  itemWidths_.clear();
  const int count = menu_.GetMenuItemCount();
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_ID;
    GetMenuItemInfoW(menu_, static_cast<UINT>(i), TRUE, &info);
    menuRes_->getRes(info.wID);
    MEASUREITEMSTRUCT measure = {ODT_MENU, 0, info.wID, 0, 0, reinterpret_cast<ULONG_PTR>(menuRes_.get())};
    menuRes_->measureItem(&measure, this, TRUE);
    itemWidths_.push_back(static_cast<int>(measure.itemWidth));
  }
  (void)dc;
}

int CReaderMenuBar::itemAt(POINT point) {
  // A mouse message or a posted key can come before the first paint has filled the widths.
  if (itemWidths_.empty()) measureItems(nullptr);
  CRect client;
  GetClientRect(&client);
  if (point.y < client.top || point.y >= client.bottom) return -1;
  int x = client.left;
  for (size_t i = 0; i < itemWidths_.size(); ++i) {
    // The left edge belongs to the item and the right edge to its neighbour: with widths 40 and
    // 50, x = 39 is item 0, x = 40 is item 1 and x = 90 is none.
    if (point.x >= x && point.x < x + itemWidths_[i]) return static_cast<int>(i);
    x += itemWidths_[i];
  }
  return -1;
}

void CReaderMenuBar::paint() {
  CPaintDC dc(this);
  const HDC hdc = dc.GetSafeHdc();
  CRect client;
  GetClientRect(&client);
  ::FillRect(hdc, CRect(client.left, client.bottom - 1, client.right, client.bottom),
             GetSysColorBrush(COLOR_BTNSHADOW));
  measureItems(hdc);
  int x = client.left;
  for (size_t i = 0; i < itemWidths_.size(); ++i) {
    MENUITEMINFOW info = {sizeof info};
    info.fMask = MIIM_ID;
    GetMenuItemInfoW(menu_, static_cast<UINT>(i), TRUE, &info);
    // MF_POPUP has the bit of ODS_FOCUS, which stands for the hot item here.
    UINT state = menu_.GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (static_cast<int>(i) == hotItem_) state |= ODS_FOCUS;
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_MENU;
    draw.itemID = info.wID;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hwndItem = reinterpret_cast<HWND>(menu_.GetSafeHmenu());
    draw.hDC = hdc;
    // An item normally stops one pixel short, above the shadow line drawn earlier; a checked one
    // covers the line. MF_CHECKED and ODS_CHECKED are the same bit, so the menu's state can be
    // tested directly.
    draw.rcItem = RECT{x, client.top, x + itemWidths_[i], client.bottom - ((state & ODS_CHECKED) ? 0 : 1)};
    draw.itemData = reinterpret_cast<ULONG_PTR>(menuRes_.get());
    menuRes_->drawItem(&draw, TRUE);
    x += itemWidths_[i];
  }
}

void CReaderMenuBar::drawPopupItem(DRAWITEMSTRUCT* item) {
  platform_windows::CwMenuResMap* map = platform_windows::CwMenuResMap::fromItem(item);
  platform_windows::CwMenuRes* record = map->getRes(item->itemID);
  const ReaderViewState state = view();
  std::unique_ptr<Gdiplus::Bitmap>* rotation = nullptr;
  if (record->key == CString(L"Rotate view")) {
    // The picture of the current rotation is lent to the record for one drawing and swapped back
    // below. A return in between would leave the two pictures exchanged. The mask keeps the index
    // in 0..3, so 5 selects picture 1.
    rotation = &rotationImages_[static_cast<size_t>(state.rotation & 3)];
    std::swap(record->image, *rotation);
  }
  if (state.annotationMode && (item->itemID == kClockwiseCommand || item->itemID == kCounterclockwiseCommand)) {
    // Only this drawing is greyed; the state stored in the menu does not change.
    item->itemState |= ODS_DISABLED;
  }
  map->drawItem(item, FALSE);
  if (rotation) std::swap(record->image, *rotation);
  // Comes after the item itself, so that the value lies on top of it.
  drawItemValue(item, state);
}

void CReaderMenuBar::drawItemValue(const DRAWITEMSTRUCT* item, const ReaderViewState& state) {
  const UINT id = item->itemID;
  if (id != kFirstPageNumberCommand && id != kEmphasisCommand && id != kBackgroundCommand) return;
  const RECT& r = item->rcItem;
  // DrawRectangle covers one pixel more than the width it is given, so an icon width of 20 becomes
  // 19 and the outline stays within the icon column.
  const int width = menuRes_->iconWidth() - 1;
  const int height = r.bottom - r.top - 1;
  if (id == kBackgroundCommand) {
    uint32_t colour = state.backgroundColour;
    if (state.invertBrightness || state.invertColour) colour = invertPageColor(colour, state.invertColour);
    const int r8 = static_cast<int>((colour >> 16) & 0xFF);
    const int g8 = static_cast<int>((colour >> 8) & 0xFF);
    const int b8 = static_cast<int>(colour & 0xFF);
    // Picks an outline that stands out by moving the average brightness half the range, wrapping
    // round: 255 gives 127, 200 gives 72 and 0 gives 128.
    const auto grey = static_cast<BYTE>(((r8 + g8 + b8) / 3 - 128) & 0xFF);
    Gdiplus::Graphics graphics(item->hDC);
    Gdiplus::SolidBrush fill(Gdiplus::Color(255, static_cast<BYTE>(r8), static_cast<BYTE>(g8), static_cast<BYTE>(b8)));
    graphics.FillRectangle(&fill, static_cast<INT>(r.left), static_cast<INT>(r.top), width, height);
    Gdiplus::Pen frame(Gdiplus::Color(255, grey, grey, grey), 1.0f);
    graphics.DrawRectangle(&frame, static_cast<INT>(r.left), static_cast<INT>(r.top), width, height);
    return;
  }
  // Room for the longest 32-bit number, eleven characters with its sign, and the terminator.
  wchar_t text[16];
  swprintf(text, 16, L"%d", id == kFirstPageNumberCommand ? state.firstPageNumber : state.emphasisLevel);
  HFONT font = CreateFontW((r.bottom - r.top) / 2, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, nullptr);
  const HGDIOBJ old = SelectObject(item->hDC, font);
  const int mode = SetBkMode(item->hDC, TRANSPARENT);
  RECT box = {r.left, r.top, r.left + width, r.bottom - 1};
  DrawTextW(item->hDC, text, -1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  SetBkMode(item->hDC, mode);
  // The font has to be out of the device context before it can be deleted.
  SelectObject(item->hDC, old);
  DeleteObject(font);
}

void CReaderMenuBar::mouseMove(POINT point) {
  if ((GetMessageExtraInfo() & kPenSignatureMask) == kPenSignature) return;
  // The system can send a move although the pointer has stood still, for instance when a popup
  // closes beneath it. Without this test such a move would highlight the clicked item again. The
  // first real move clears the remembered point.
  if (point.x == lastDownX_ && point.y == lastDownY_) return;
  lastDownX_ = lastDownY_ = -1;
  const int item = itemAt(point);
  // Capture is held while the pointer is over an item, so that the bar also hears the move that
  // leaves it and can drop the highlight.
  const bool captured = ::GetCapture() == m_hWnd;
  if (captured) {
    if (item < 0) {
      ReleaseCapture();
      hotItem_ = -1;
      Invalidate(FALSE);
    } else if (item != hotItem_) {
      hotItem_ = item;
      Invalidate(FALSE);
    }
  } else if (item >= 0) {
    ::SetCapture(m_hWnd);
    hotItem_ = item;
    Invalidate(FALSE);
  }
}

void CReaderMenuBar::buttonDown(POINT point) {
  lastDownX_ = point.x;
  lastDownY_ = point.y;
  CRect client;
  GetClientRect(&client);
  const int item = client.PtInRect(point) ? itemAt(point) : -1;
  if (item < 0) {
    if (::GetCapture() == m_hWnd) ReleaseCapture();
    hotItem_ = -1;
    Invalidate(FALSE);
    return;
  }
  // Released before the popup opens or the command runs, so that the mouse is no longer tied to
  // the bar.
  if (::GetCapture() == m_hWnd) ReleaseCapture();
  if (menu_.GetSubMenu(item)) {
    openItem(item);
  } else {
    postCommand(itemCommand(item));
  }
}

void CReaderMenuBar::openItem(int index) {
  if (index < 0 || index >= menu_.GetMenuItemCount()) return;
  // Comes before the measuring below: a hidden bar gets its height here, and the anchor needs the
  // bottom edge.
  setHotItem(index);
  inSubmenu_ = selectedHasSubmenu_ = 0;
  const HMENU popup = menu_.GetSubMenu(index);
  if (popup) {
    postCommand(kShowDocumentCommand);
    if (itemWidths_.empty()) measureItems(nullptr);
    CRect client;
    GetClientRect(&client);
    POINT anchor = {client.left, client.bottom};
    // Includes the hot item's own width, because TPM_RIGHTALIGN puts the popup's right edge at the
    // anchor. With widths 40, 50 and 60, item 1 gives x = 90.
    for (int i = 0; i <= hotItem_ && i < static_cast<int>(itemWidths_.size()); ++i) anchor.x += itemWidths_[i];
    ClientToScreen(&anchor);
    // Raised for as long as the loop runs, so that setScale() waits and closeMenus() knows there
    // is something to end. It is a count because runCommandLoop() can dispatch a click that opens
    // another item inside it.
    ++trackDepth_;
    installMenuHook(this);
    trackedMenu = popup;
    if (CFrameWnd* target = frame()) {
      target->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, 0));
    }
    UINT flags = TPM_RIGHTALIGN;
    if (platform_windows::isRightToLeftLanguage()) flags |= TPM_LAYOUTRTL;
    ::TrackPopupMenu(popup, flags, anchor.x, anchor.y, 0, m_hWnd, nullptr);
    removeMenuHook();
    --trackDepth_;
  } else {
    ++trackDepth_;
    trackedMenu = nullptr;
    runCommandLoop();
    --trackDepth_;
  }
  setHotItem(-1);
  // Last, once this loop's depth is given back and its popup is closed, since the rebuild destroys
  // the menu. With an outer loop still running, setScale() defers again.
  if (pendingScale_ != 0.0f) setScale(pendingScale_);
}

// No hook is installed for this loop; it calls filter() itself. Its caller, openItem(), clears the
// highlight afterwards.
void CReaderMenuBar::runCommandLoop() {
  // The plain command item stays hot until a click, a key or another item ends it.
  MSG msg;
  for (;;) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The quit belongs to the loop outside.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (got < 0) return;
    if (filter(&msg, false)) return;
    // Left on the first item goes nowhere: the item stays held.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_LEFT && hotItem_ == 0) continue;
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      // Return runs the held command. Any other key that gets here just ends the loop, and none of
      // them is dispatched.
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && hotItem_ >= 0) postCommand(itemCommand(hotItem_));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    // Tested after dispatching, so the window that was clicked still gets its click.
    if (isMouseButtonDown(msg.message)) return;
  }
}

// True means the message is used up: the hook then hides it from the menu, and runCommandLoop()
// returns.
bool CReaderMenuBar::filter(MSG* msg, bool throughHook) {
  // The casts to short keep negative coordinates, as left of or above the window: 0xFFF6 becomes
  // -10, not 65526.
  POINT point = {static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam))};
  if (throughHook && msg->hwnd != m_hWnd) {
    ::ClientToScreen(msg->hwnd, &point);
    ScreenToClient(&point);
  }
  switch (msg->message) {
    case WM_MENUSELECT:
      hotItem_ = -1;
      return true;
    case WM_LBUTTONDOWN:
      if (hotItem_ == 0 && itemAt(point) == 0) {
        postCommand(itemCommand(0));
        return true;
      }
      return false;
    case WM_MOUSEMOVE: {
      POINT screen = point;
      ClientToScreen(&screen);
      // An open popup can lie over the bar. The pointer then belongs to the popup, and the item
      // beneath must not open.
      if (trackedMenu && pointOverMenu(trackedMenu, screen)) return false;
      const int item = itemAt(point);
      if (item >= 0 && item != hotItem_) {
        moveTo(item);
        return true;
      }
      return false;
    }
    case WM_KEYDOWN:
      if (msg->wParam == VK_MENU) return true;
      if (msg->wParam == VK_LEFT && inSubmenu_) {
        // The menu closes the nested submenu; its selection goes back to the popup item
        // that opened it, which not every system reports with WM_MENUSELECT.
        inSubmenu_ = 0;
        return false;
      }
      if (msg->wParam == VK_LEFT && hotItem_ > 0) {
        moveTo(hotItem_ - 1);
        return true;
      }
      // On an item with a submenu, Right is left to the menu, which opens it. The count test stops
      // at the last item: with five items, index 4 goes no further.
      if (msg->wParam == VK_RIGHT && !selectedHasSubmenu_ && hotItem_ >= 0 && hotItem_ + 1 < menu_.GetMenuItemCount()) {
        moveTo(hotItem_ + 1);
        return true;
      }
      return false;
    default:
      return false;
  }
}

void CReaderMenuBar::moveTo(int index) {
  hotItem_ = index;
  Invalidate(FALSE);
  // A menu loop running now (a popup, or the frame's own after Alt) ends; the posted key
  // opens the neighbour after it. A right-button press alone does not end every
  // system's popup loop.
  if (trackedMenu || (trackDepth_ == 0 && menuHook)) EndMenu();
  // Posted messages are read in order, so the press comes ahead of the key. The key carries the
  // item's index in its lParam, and WindowProc passes it to openItem().
  PostMessage(WM_RBUTTONDOWN, 0, 0);
  PostMessage(WM_KEYDOWN, VK_MENU, static_cast<LPARAM>(index));
}

LRESULT CReaderMenuBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND: {
      CRect client;
      GetClientRect(&client);
      ::FillRect(reinterpret_cast<HDC>(wParam), client, GetSysColorBrush(COLOR_MENU));
      // Tells the system that the background is done; paint() draws only the line and the items
      // over it.
      return 1;
    }
    case WM_MOUSEMOVE:
      mouseMove(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_LBUTTONDOWN:
      buttonDown(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_MENU) openItem(static_cast<int>(LOWORD(lParam)));
      return 0;
    case WM_MENUSELECT: {
      const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      const UINT flags = HIWORD(wParam);
      // Flags of 0xFFFF with no menu report that the menu has closed and select nothing, so both
      // values stay as they were.
      if (!(flags == 0xFFFF && lParam == 0)) {
        // lParam is the menu that holds the selection, so one other than the tracked popup is
        // nested. filter() reads both values to decide whether Left and Right belong to the menu
        // or to the bar.
        inSubmenu_ = reinterpret_cast<HMENU>(lParam) != trackedMenu ? 1 : 0;
        selectedHasSubmenu_ = (flags & MF_POPUP) ? 1 : 0;
      }
      return result;
    }
    case WM_INITMENUPOPUP:
      // The nested popups ("Rotate view") get their states from the frame too.
      if (CFrameWnd* target = frame()) return target->SendMessage(message, wParam, lParam);
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // An item without a map is not one of this menu's and goes on to the base class.
      if (platform_windows::CwMenuResMap* map = platform_windows::CwMenuResMap::fromItem(item)) {
        map->measureItem(item, this, FALSE);
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (platform_windows::CwMenuResMap::fromItem(item)) {
        drawPopupItem(item);
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return CControlBar::WindowProc(message, wParam, lParam);
}

}  // namespace reader
