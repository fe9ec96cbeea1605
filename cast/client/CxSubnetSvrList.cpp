/*
 * Paints the discovered servers as a scrolling column and turns mouse input into a selection or a
 * scroll offset. draw() sets the row height and scroll range that the mouse handlers then work
 * with. Press, move and release form one gesture: the press takes the capture, a move beyond half
 * a row makes it a drag, and the release picks a row only when there was no drag. After an event
 * or a click, syncText() refreshes the control's text before the command is posted, so the
 * receiver finds the new value.
 */
#include "cast/client/CxSubnetSvrList.h"

#include <cstdlib>
#include <string>

#include "platform_windows/gui/CQuilloraWindow.h"

namespace cast {

namespace {

constexpr COLORREF kBack = RGB(255, 241, 204);
constexpr COLORREF kHighlight = RGB(136, 238, 255);
constexpr COLORREF kGrey = RGB(136, 136, 136);

}  // namespace

void CxSubnetSvrList::syncText() {
  const std::string t = servers_.selectedText();
  text = CString::fromUtf8(t);
}

void CxSubnetSvrList::clampScroll() {
  // The upper limit comes first and zero last, so the offset can never end up negative.
  if (scroll_ > maxScroll_) scroll_ = maxScroll_;
  if (scroll_ < 0) scroll_ = 0;
}

CString CxSubnetSvrList::selectedName() const {
  const std::u16string n = servers_.selectedName();
  return CString(quillora::os::Utf16String(n.begin(), n.end()));
}

void CxSubnetSvrList::apply(const quillora::cast::DiscoveryEvent& event, uint32_t tick,
                            quillora::net::NetworkAdapterSource& adapters) {
  // The result decides only about the command; the text and the picture are refreshed on every
  // event.
  const bool tell = servers_.apply(event, tick, adapters);
  syncText();
  if (tell) postCommand(0);
  invalidate();
}

void CxSubnetSvrList::dropHighlight() {
  servers_.setSelectionActive(false);
  invalidate();
}

void CxSubnetSvrList::draw(CDC* dc, int left, int top, int right, int bottom) {
  rect = RECT{left, top, right, bottom};
  Offscreen picture(dc->GetSafeHdc(), rect);
  if (!picture.ok()) return;
  const HDC p = picture.dc();
  const int W = picture.width(), H = picture.height();
  const RECT all = {0, 0, W, H};
  SetBkMode(p, TRANSPARENT);
  {
    platform_windows::ScopedGdiObject<HBRUSH> back(CreateSolidBrush(kBack));
    FillRect(p, &all, back.get());
  }
  const LOGFONTW logFont = captionFont(fontScale);
  platform_windows::ScopedGdiObject<HFONT> font = createCaptionFont(fontScale, FW_SEMIBOLD);
  platform_windows::ScopedSelectObject selected(p, font.get());
  // lfHeight may be negative, hence the absolute value; a zero height falls back to 12, so that
  // the row height, a divisor in onLButtonUp(), is never zero.
  const int F = std::abs(logFont.lfHeight) > 0 ? std::abs(logFont.lfHeight) : 12;
  const int R = F * 4 / 3;
  rowHeight_ = R;
  const int count = static_cast<int>(servers_.entries().size());
  // Ten rows of 20 in a height of 150 can scroll by 50; a list that fits gives 0. The offset is
  // clamped here again because the list or the control may have shrunk since the last draw.
  maxScroll_ = count * R - H > 0 ? count * R - H : 0;
  clampScroll();
  const UINT reading = rtl ? DT_RTLREADING : 0;
  for (int t = 0; t < count; ++t) {
    const int y = t * R - scroll_;
    if (y + R < 0 || y > H) continue;
    const quillora::cast::DiscoveredServer& s = servers_.entries()[static_cast<size_t>(t)];
    const bool lit = servers_.selectionActive() && t == servers_.selection();
    if (lit) {
      platform_windows::ScopedGdiObject<HBRUSH> b(CreateSolidBrush(kHighlight));
      const RECT row = {0, y, W, y + R};
      FillRect(p, &row, b.get());
    }
    const std::wstring name(s.name.begin(), s.name.end());
    RECT box = {R / 2, y, W - R / 2, y + R};
    SetTextColor(p, RGB(0, 0, 0));
    DrawTextW(p, name.c_str(), -1, &box, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | reading);
    if (lit) {
      // DT_CALCRECT draws nothing and moves the right edge to the end of the name, which is where
      // the address can follow.
      RECT measured = box;
      DrawTextW(p, name.c_str(), -1, &measured, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
      const std::string address = quillora::cast::DiscoveredServers::addressText(s.address);
      const std::wstring a(address.begin(), address.end());
      RECT after = {measured.right + R / 4, y, W - R / 2, y + R};
      SetTextColor(p, kGrey);
      DrawTextW(p, a.c_str(), -1, &after, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
  }
  if (maxScroll_ > 0) {
    // The bar's length is the visible share of the track. With H = 150, F = 15 and maxScroll_ = 50
    // it is 140 * 150 / 200 = 105, and it starts between 5 and 40 as scroll_ goes from 0 to 50.
    const int length = (H - 2 * F / 3) * H / (H + maxScroll_);
    const int from = F / 3 + (H - 2 * F / 3 - length) * scroll_ / maxScroll_;
    platform_windows::ScopedGdiObject<HPEN> pen(CreatePen(PS_SOLID, F / 3 > 0 ? F / 3 : 1, kGrey));
    platform_windows::ScopedSelectObject selectedPen(p, pen.get());
    MoveToEx(p, W - F / 3, from, nullptr);
    LineTo(p, W - F / 3, from + length);
  }
  FrameRect(p, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  picture.commit();
  measuredWidth = W;
  measuredHeight = H;
}

void CxSubnetSvrList::onLButtonDown(UINT, int x, int y) {
  if (!owner) return;
  press_ = {x, y};
  dragging_ = false;
  owner->captureControl(this);
  SetCapture(ownerWindow());
}

void CxSubnetSvrList::onMouseMove(UINT, int x, int y) {
  if (!owner || owner->capturedControl() != this) return;
  const int R = rowHeight_ > 0 ? rowHeight_ : 16;
  // Small jitter still counts as a click: with rows of 20 the pointer must move more than 10
  // pixels. Once set, the flag stays until the release.
  if (!dragging_ && (std::abs(x - press_.x) > R / 2 || std::abs(y - press_.y) > R / 2)) dragging_ = true;
  if (dragging_) {
    scroll_ = press_.y - y;
    clampScroll();
    invalidate();
  }
}

void CxSubnetSvrList::onLButtonUp(UINT, int, int y) {
  if (!owner) return;
  // The capture is given back before the drag test, so both outcomes free it.
  if (owner->capturedControl() == this) {
    owner->releaseControl(this);
    ReleaseCapture();
  }
  if (dragging_) {
    dragging_ = false;
    return;
  }
  const int R = rowHeight_ > 0 ? rowHeight_ : 16;
  // Division rounds toward zero, so without the test a slightly negative position would pick row
  // 0. For y = 35, an offset of 50 and rows of 20 the row is 85 / 20 = 4.
  const int row = y + scroll_ >= 0 ? (y + scroll_) / R : -1;
  servers_.click(row);
  syncText();
  postCommand(0);
  invalidate();
}

void CxSubnetSvrList::onMouseWheel(UINT, short delta, int, int) {
  const int R = rowHeight_ > 0 ? rowHeight_ : 16;
  // One wheel notch is 120, so it moves one row, upward for a positive delta. Multiplying first
  // keeps finer steps: 30 with rows of 20 gives -5, not 0.
  scroll_ += delta * R / -120;
  clampScroll();
  invalidate();
}

}  // namespace cast
