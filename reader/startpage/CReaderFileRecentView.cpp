/*
 * A child window that shows bookmarked files as tiles and recent files as rows, and opens, adds or
 * removes them on a click. The reload methods copy the store's lists into pointer_, layoutItems
 * computes layout_ and gives each entry its box, and both drawing and hit testing then work from
 * those boxes. Mouse handlers pass a point to pointer_ and invalidate the box it reports as
 * changed. Any change of size, scale, lists or scroll offset must therefore go through
 * layoutItems. Painting goes to a back buffer first. GDI+ must be running before the window is
 * created, since OnCreate already measures a font.
 */
#include "reader/startpage/CReaderFileRecentView.h"

// gdiplus.h needs the property ids that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <cmath>

#include "classlib/wnd/CFrameWnd.h"
#include "classlib/wnd/CRect.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/UserPrompts.h"
#include "platform_windows/input/TouchEntryPoints.h"
#include "platform_windows/text/LanguageText.h"

namespace reader {

using startpage::Box;
using startpage::Entry;

namespace {

constexpr Gdiplus::ARGB kHoverFill = 0xFFE6E6E6;
constexpr Gdiplus::ARGB kPressedOutline = 0xFFC8C8C8;
constexpr Gdiplus::ARGB kCoverFrame = 0xFFDADADA;
constexpr Gdiplus::ARGB kTitleColour = 0xFF217346;
constexpr Gdiplus::ARGB kFolderColour = 0xFF454545;

Gdiplus::Color colour(Gdiplus::ARGB argb) { return Gdiplus::Color(argb); }

Gdiplus::RectF rectOf(const Box& box) {
  return Gdiplus::RectF(static_cast<float>(box.left), static_cast<float>(box.top), static_cast<float>(box.width()),
                        static_cast<float>(box.height()));
}

// The text after the last "\", and the part up to and including it.
std::wstring fileName(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}
std::wstring folderOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

// The window font's family, or a sans-serif one when the system cannot give it.
struct FontFace {
  // GDI+ reports an unknown family name only through the status. The generic family is a shared
  // object of GDI+, so a clone is kept that the pointer may delete.
  explicit FontFace(const LOGFONTW& font) : family(font.lfFaceName) {
    if (family.GetLastStatus() != Gdiplus::Ok) fallback.reset(Gdiplus::FontFamily::GenericSansSerif()->Clone());
  }
  const Gdiplus::FontFamily& get() const { return fallback ? *fallback : family; }
  Gdiplus::FontFamily family;
  std::unique_ptr<Gdiplus::FontFamily> fallback;
};

constexpr double kPi = 3.14159265358979323846;

// A five-pointed star in the square (x, y, side).
void starPoints(float x, float y, float side, Gdiplus::PointF points[10]) {
  // The top point reaches the full radius but the two lowest points only about 0.81 of it. Moving
  // the centre down by 4% evens this out: for side 100 the star spans from 4 to about 94.
  const float cx = x + side / 2, cy = y + side / 2 + side * 0.04f, outer = side / 2, inner = outer * 0.42f;
  for (int i = 0; i < 10; ++i) {
    // Starts straight up, as y grows downward, and turns 36 degrees a step; even points lie on the
    // outer radius, odd ones on the inner.
    const double angle = -kPi / 2 + i * kPi / 5;
    const float r = i % 2 ? inner : outer;
    points[i] = Gdiplus::PointF(cx + static_cast<float>(r * std::cos(angle)), cy + static_cast<float>(r * std::sin(angle)));
  }
}

void drawStar(Gdiplus::Graphics& g, float x, float y, float side, bool on) {
  Gdiplus::PointF points[10];
  if (on) {
    // A filled star on a dark round badge.
    Gdiplus::SolidBrush badge(Gdiplus::Color(0xFF3C3C3C));
    g.FillEllipse(&badge, x, y, side, side);
    // An inset of 18% on each side leaves 64% of the badge for the star.
    starPoints(x + side * 0.18f, y + side * 0.18f, side * 0.64f, points);
    Gdiplus::SolidBrush gold(Gdiplus::Color(0xFFFFC83D));
    g.FillPolygon(&gold, points, 10);
  } else {
    starPoints(x, y, side, points);
    // The outline grows with the star, 2 pixels at side 28, but never gets thinner than 1.
    Gdiplus::Pen outline(Gdiplus::Color(0xFF8A8A8A), std::max(1.0f, side / 14));
    g.DrawPolygon(&outline, points, 10);
  }
}

}  // namespace

BEGIN_MESSAGE_MAP(CReaderFileRecentView, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_SHOWWINDOW()
  ON_WM_MOUSEWHEEL()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_TOUCH, &CReaderFileRecentView::OnTouch)
END_MESSAGE_MAP()

CReaderFileRecentView::CReaderFileRecentView() = default;
CReaderFileRecentView::~CReaderFileRecentView() = default;

BOOL CReaderFileRecentView::CreateView(CWnd* parent, UINT id, const RECT& rect) {
  return Create(nullptr, L"", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

int CReaderFileRecentView::OnCreate(LPCREATESTRUCTW) {
  // The result is kept so that OnDestroy unregisters only a window that was registered.
  touchRegistered_ = platform_windows::touchEntryPoints().registerTouchWindow(m_hWnd, 0) != FALSE;
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font_, &font_);
  // A negative height means the size of the characters without the internal leading. Zero would
  // give fonts of no size.
  if (font_.lfHeight == 0) font_.lfHeight = -11;
  const FontFace face(font_);
  const Gdiplus::FontFamily& family = face.get();
  const float size = static_cast<float>(std::abs(font_.lfHeight));
  const float em = family.GetEmHeight(Gdiplus::FontStyleRegular);
  // Turns the line spacing from design units into pixels, rounded: spacing 2560, em 2048 and size
  // 11 give 13.75, so 14. Without an em height the former value stays.
  if (em > 0) lineHeight_ = static_cast<int32_t>(family.GetLineSpacing(Gdiplus::FontStyleRegular) * size / em + 0.5f);
  updateTexts();
  return 0;
}

void CReaderFileRecentView::OnDestroy() {
  // Must happen while the window handle is still valid.
  if (touchRegistered_) platform_windows::touchEntryPoints().unregisterTouchWindow(m_hWnd);
  touchRegistered_ = false;
  CView::OnDestroy();
}

// Can be called again to fetch the titles anew. No new layout is needed, because the layout input
// holds no text.
void CReaderFileRecentView::updateTexts() {
  bookmarksTitle_ = platform_windows::GetText(L"ReaderMenuFile", L"Bookmarks");
  recentsTitle_ = platform_windows::GetText(L"ReaderMenuFile", L"Recents");
  invalidate(layout_.bookmarksTitle);
  invalidate(layout_.recentsTitle);
}

void CReaderFileRecentView::setScale(float x, float y) {
  // A zero or negative factor counts as 1. The method may be called before the window exists: the
  // layout then returns at once and nothing is invalidated.
  scaleX_ = x > 0 ? x : 1.0f;
  scaleY_ = y > 0 ? y : 1.0f;
  layoutItems();
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CReaderFileRecentView::OnSize(UINT, int cx, int cy) {
  Default();
  // A minimised window reports a size of zero; the buffer and the layout are left as they are.
  if (cx <= 0 || cy <= 0) return;
  if (!backBuffer_ || static_cast<int>(backBuffer_->GetWidth()) != cx || static_cast<int>(backBuffer_->GetHeight()) != cy) {
    backBuffer_ = std::make_unique<Gdiplus::Bitmap>(cx, cy, PixelFormat32bppPARGB);
    // A bitmap that could not be made is dropped, so that a null test is enough for the other
    // methods.
    if (backBuffer_->GetLastStatus() != Gdiplus::Ok) backBuffer_.reset();
  }
  layoutItems();
}

// Claims the background as erased: OnDraw covers it from the buffer, and erasing first would
// flicker.
BOOL CReaderFileRecentView::OnEraseBkgnd(CDC*) { return TRUE; }

void CReaderFileRecentView::OnShowWindow(BOOL show, UINT) {
  Default();
  // Picks up what changed in the store while the view was hidden.
  if (show) reload();
}

void CReaderFileRecentView::reload() {
  // Bookmarks come first, because reloadRecents compares each path with them to set the star.
  reloadBookmarks();
  reloadRecents();
}

void CReaderFileRecentView::reloadBookmarks() {
  // The old index could point to another entry, or past the end, once the list is rebuilt.
  pointer_.hoverBookmark = -1;
  pointer_.bookmarks.clear();
  // Covers are kept by position, and positions shift when a bookmark is added or removed, so all
  // are dropped and requested again when drawn.
  covers_.clear();
  if (parts_.store) {
    const int32_t count = parts_.store->getReaderShortcutCount();
    for (int32_t j = 0; j < count; ++j) {
      Entry entry;
      entry.index = j;
      entry.path = parts_.store->getReaderShortcutPath(j).toWide();
      pointer_.bookmarks.push_back(entry);
    }
  }
  // covers_ must stay as long as the bookmark list, since drawBookmarkTile uses the same index for
  // both.
  covers_.resize(pointer_.bookmarks.size());
  layoutItems();
  invalidate(layout_.content);
}

void CReaderFileRecentView::reloadRecents() {
  pointer_.hoverRecent = -1;
  pointer_.rows.clear();
  if (parts_.store) {
    const int32_t count = parts_.store->getReaderRecentCount();
    for (int32_t j = 0; j < count; ++j) {
      Entry entry;
      entry.index = j;
      const CString path = parts_.store->getReaderRecentPath(j);
      entry.path = path.toWide();
      for (const Entry& bookmark : pointer_.bookmarks) {
        // Paths are matched without regard to case.
        if (CString(bookmark.path.c_str()).CompareNoCase(path) == 0) entry.bookmarked = true;
      }
      pointer_.rows.push_back(entry);
    }
  }
  layoutItems();
  invalidate(layout_.content);
}

// Gathers the window, monitor and system measures for the layout. Without a window or a client
// area it returns and the former layout stays in force.
void CReaderFileRecentView::layoutItems() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (client.Width() <= 0 || client.Height() <= 0) return;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
  startpage::LayoutInput in;
  in.clientWidth = client.Width();
  in.clientHeight = client.Height();
  in.workWidth = monitor.rcWork.right - monitor.rcWork.left;
  in.workHeight = monitor.rcWork.bottom - monitor.rcWork.top;
  in.frameHeight = 2 * GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CXPADDEDBORDER);
  in.menuHeight = GetSystemMetrics(SM_CYMENUSIZE);
  in.scrollBarWidth = GetSystemMetrics(SM_CXVSCROLL);
  in.lineHeight = lineHeight_;
  in.scaleX = scaleX_;
  in.scaleY = scaleY_;
  in.bookmarks = static_cast<int32_t>(pointer_.bookmarks.size());
  in.recents = static_cast<int32_t>(pointer_.rows.size());
  in.scrollOffset = scrollOffset_;
  layout_ = startpage::layoutStartPage(in);
  // The offset the boxes were placed with is taken over, so later scrolling starts from what is on
  // the screen.
  scrollOffset_ = layout_.scrollOffset;
  placeEntries();
}

void CReaderFileRecentView::placeEntries() {
  // Not laid out (too narrow): nothing is under the pointer.
  for (size_t i = 0; i < pointer_.bookmarks.size(); ++i) {
    // The layout may hold fewer boxes than there are entries; the others must lose their old box.
    pointer_.bookmarks[i].rect = i < layout_.tiles.size() ? layout_.tiles[i] : Box{};
  }
  for (size_t j = 0; j < pointer_.rows.size(); ++j) {
    pointer_.rows[j].rect = j < layout_.rows.size() ? layout_.rows[j] : Box{};
  }
}

void CReaderFileRecentView::invalidate(const Box& box) {
  // Callers pass on whatever box they are given; an empty one means that nothing has to be
  // redrawn.
  if (!m_hWnd || box.empty()) return;
  const RECT rect = {box.left, box.top, box.right, box.bottom};
  ::InvalidateRect(m_hWnd, &rect, FALSE);
}

HBITMAP CReaderFileRecentView::copyBackBuffer() const {
  if (!backBuffer_) return nullptr;
  HBITMAP bitmap = nullptr;
  // Creates a new GDI bitmap that the caller owns and must delete; it stays null if the conversion
  // fails.
  backBuffer_->GetHBITMAP(Gdiplus::Color(0xFFFFFFFF), &bitmap);
  return bitmap;
}

// Draws the complete page into the buffer and then copies it to the screen in one step. The inner
// block ends the drawing on the buffer before the buffer itself is used as a picture.
void CReaderFileRecentView::OnDraw(CDC* dc) {
  if (!backBuffer_) return;
  {
    Gdiplus::Graphics g(backBuffer_.get());
    g.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
    g.Clear(Gdiplus::Color(0xFFFFFFFF));
    if (layout_.laidOut) {
      // What scrolls under the top and bottom margins is cut there.
      g.SetClip(rectOf(layout_.content));
      drawSectionTitle(g, bookmarksTitle_, layout_.bookmarksTitle);
      CRect client;
      GetClientRect(&client);
      for (size_t i = 0; i < pointer_.bookmarks.size(); ++i) {
        const Box& tile = pointer_.bookmarks[i].rect;
        // Drawing ends at the first tile that sticks out sideways, so the tiles after it are not
        // drawn either.
        if (tile.left < 0 || tile.right > client.right) break;
        // Tiles scrolled out of sight are passed over, which also means that their covers are not
        // requested until they come into view.
        if (tile.bottom < layout_.content.top || tile.top > layout_.content.bottom) continue;
        drawBookmarkTile(g, i);
      }
      drawSectionTitle(g, recentsTitle_, layout_.recentsTitle);
      for (const Entry& row : pointer_.rows) {
        if (row.rect.bottom < layout_.content.top || row.rect.top > layout_.content.bottom) continue;
        drawRecentRow(g, row);
      }
      g.ResetClip();
      // Drawn after the clip is lifted, so that the content box does not cut it.
      if (layout_.scrollBarShown) drawScrollIndicator(g);
    }
  }
  Gdiplus::Graphics screen(dc->GetSafeHdc());
  screen.DrawImage(backBuffer_.get(), 0, 0);
}

void CReaderFileRecentView::drawSectionTitle(Gdiplus::Graphics& g, const CString& title, const Box& box) {
  const FontFace face(font_);
  const Gdiplus::FontFamily& family = face.get();
  const float em = family.GetEmHeight(Gdiplus::FontStyleBold);
  const float cell = static_cast<float>(family.GetCellAscent(Gdiplus::FontStyleBold) +
                                        family.GetLineSpacing(Gdiplus::FontStyleBold));
  if (em <= 0 || cell <= 0) return;
  // Sized so that the ascent plus one line spacing fills the box: em 2000, ascent 1800 and spacing
  // 2400 give a 20 pixel font in a box 42 pixels high.
  Gdiplus::Font font(&family, em * box.height() / cell, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
  Gdiplus::SolidBrush brush(colour(kTitleColour));
  g.DrawString(title.GetString(), -1, &font, rectOf(box), &format, &brush);
}

void CReaderFileRecentView::drawCross(Gdiplus::Graphics& g, float x, float y, float side, const Entry& entry) {
  Gdiplus::ARGB colour = kHoverFill;
  // Three stages: faint when the pointer is elsewhere, grey when it is on the entry, red when it
  // is on the cross itself.
  if (entry.flags & startpage::kHovered) colour = (entry.flags & startpage::kOnCross) ? 0xFFFF0000 : 0xFF9A9A9A;
  Gdiplus::Pen pen(Gdiplus::Color(colour), 2.0f);
  pen.SetStartCap(Gdiplus::LineCapRound);
  pen.SetEndCap(Gdiplus::LineCapRound);
  // The strokes use the middle third of the square: for side 30 they run from 10 to 20.
  const float inset = side / 3;
  g.DrawLine(&pen, x + inset, y + inset, x + side - inset, y + side - inset);
  g.DrawLine(&pen, x + side - inset, y + inset, x + inset, y + side - inset);
}

void CReaderFileRecentView::drawBookmarkTile(Gdiplus::Graphics& g, size_t i) {
  const Entry& entry = pointer_.bookmarks[i];
  const Gdiplus::RectF r = rectOf(entry.rect);
  const Gdiplus::RectF inner(r.X + 1, r.Y + 1, r.Width - 2, r.Height - 2);
  const FontFace face(font_);
  Gdiplus::Font nameFont(&face.get(), scaleY_ * std::abs(font_.lfHeight), Gdiplus::FontStyleRegular,
                         Gdiplus::UnitPixel);
  const std::wstring name = fileName(entry.path);

  // At most three lines of the name under the picture.
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
  Gdiplus::RectF one, all;
  // Measuring a single character gives the height of one line.
  g.MeasureString(name.c_str(), name.empty() ? 0 : 1, &nameFont, r, &format, &one);
  g.MeasureString(name.c_str(), -1, &nameFont, r, &format, &all);
  // A short name takes only the height it needs and leaves more for the picture. With lines of
  // 15.2 the limit is 46, while a name of two lines keeps about 30.
  const float textHeight = std::min(std::floor(one.Height * 3 + 0.5f), all.Height);

  // The order matters: the fill goes under the outline, the text and the picture.
  if (entry.flags & startpage::kHovered) {
    Gdiplus::SolidBrush fill(colour(kHoverFill));
    g.FillRectangle(&fill, inner);
  }
  if (entry.flags & startpage::kPressed) {
    Gdiplus::Pen outline(colour(kPressedOutline), 1.0f);
    g.DrawRectangle(&outline, inner);
  }
  Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
  g.DrawString(name.c_str(), -1, &nameFont,
               Gdiplus::RectF(inner.X + 1, inner.Y + inner.Height - textHeight + 1, inner.Width - 2, textHeight - 2),
               &format, &black);

  // The picture: the page centred in the area above the name, in a thin frame.
  const int32_t areaWidth = static_cast<int32_t>(inner.Width) - 4;
  // The height of the name takes part here, so a change in it also changes the size of the cover.
  const int32_t areaHeight = static_cast<int32_t>(inner.Height - textHeight) - 4;
  TileCover& cover = covers_[i];
  // The size serves as the key of the cached cover; while it stays the same, a repaint does not
  // ask the cover source again.
  if (areaWidth > 2 && areaHeight > 2 && (cover.width != areaWidth || cover.height != areaHeight)) {
    cover = TileCover{};
    startpage::CoverPicture picture;
    // Two pixels less each way leave room for the frame of one pixel around the page.
    if (parts_.covers) picture = parts_.covers->cover(entry.path, areaWidth - 2, areaHeight - 2);
    if (picture.state == startpage::CoverPicture::State::kRefused) {
      // A refusal is remembered with its size, so the file is not tried again at each paint. An
      // answer that is neither refused nor drawn records no size, and the next paint asks again.
      cover.width = areaWidth;
      cover.height = areaHeight;
      cover.refused = true;
    } else if (picture.state == startpage::CoverPicture::State::kDrawn && picture.width > 0 && picture.height > 0) {
      auto bitmap = std::make_unique<Gdiplus::Bitmap>(areaWidth, areaHeight, PixelFormat32bppPARGB);
      // This bitmap uses the pixels in place without copying them, so picture has to outlive it.
      // The rows are four bytes a pixel without padding, and the fourth byte is ignored.
      Gdiplus::Bitmap page(picture.width, picture.height, picture.width * 4, PixelFormat32bppRGB,
                           reinterpret_cast<BYTE*>(picture.pixels.data()));
      Gdiplus::Graphics into(bitmap.get());
      // Transparent, so that the hover fill shows around the page.
      into.Clear(Gdiplus::Color(0));
      // A page 71 wide in an area of 100 starts at 14, with frame lines at 13 and 85. The widest
      // page, 98, has them at 0 and 99.
      const int32_t x = (areaWidth - picture.width) / 2, y = (areaHeight - picture.height) / 2;
      into.DrawImage(&page, x, y, picture.width, picture.height);
      Gdiplus::SolidBrush frame(colour(kCoverFrame));
      into.FillRectangle(&frame, x - 1, y - 1, picture.width + 2, 1);
      into.FillRectangle(&frame, x - 1, y + picture.height, picture.width + 2, 1);
      into.FillRectangle(&frame, x - 1, y, 1, picture.height);
      into.FillRectangle(&frame, x + picture.width, y, 1, picture.height);
      cover.width = areaWidth;
      cover.height = areaHeight;
      cover.bitmap = std::move(bitmap);
    }
  }
  if (cover.bitmap) {
    // The area is four pixels narrower than the inner box, hence the margin of two.
    g.DrawImage(cover.bitmap.get(), static_cast<int>(inner.X) + 2, static_cast<int>(inner.Y) + 2);
  } else if (cover.refused) {
    // A file that cannot be drawn: a crossed-out box.
    Gdiplus::Pen pen(Gdiplus::Color(0xFFB0B0B0), 1.0f);
    const Gdiplus::RectF box(inner.X + 2.5f, inner.Y + 2.5f, static_cast<float>(cover.width - 1),
                             static_cast<float>(cover.height - 1));
    g.DrawRectangle(&pen, box);
    g.DrawLine(&pen, box.X, box.Y, box.X + box.Width, box.Y + box.Height);
    g.DrawLine(&pen, box.X + box.Width, box.Y, box.X, box.Y + box.Height);
  }

  // The cross takes a fifth of the width in the top right corner. This size affects only the
  // drawing: the part that a click hits comes from pointer_, so the two have to be kept in step.
  const float side = inner.Width / 5;
  const float qx = inner.X + inner.Width - side, qy = inner.Y;
  // Covers the picture under the cross, which would otherwise be hard to see.
  if (entry.flags & startpage::kHovered) {
    Gdiplus::SolidBrush fill(colour(kHoverFill));
    g.FillRectangle(&fill, qx, qy, side, side);
  }
  drawCross(g, qx, qy, side, entry);
}

void CReaderFileRecentView::drawRecentRow(Gdiplus::Graphics& g, const Entry& row) {
  const Gdiplus::RectF r = rectOf(row.rect);
  const Gdiplus::RectF inner(r.X + 1, r.Y + 1, r.Width - 2, r.Height - 2);
  // The row is built from squares of its height: with h 36 and width 400 the star is 18 wide at 9,
  // the text runs from 36 for 328 pixels, and the cross fills the last 36.
  const float h = inner.Height;
  if (row.flags & startpage::kHovered) {
    Gdiplus::SolidBrush fill(colour(kHoverFill));
    g.FillRectangle(&fill, inner);
  }
  if (row.flags & startpage::kPressed) {
    Gdiplus::Pen outline(colour(kPressedOutline), 1.0f);
    g.DrawRectangle(&outline, inner);
  }
  // The star also lights up while the pointer is on it, as a preview of what a click does.
  const bool starOn = row.bookmarked || ((row.flags & startpage::kHovered) && (row.flags & startpage::kOnStar));
  drawStar(g, inner.X + h / 4, inner.Y + h / 4, h / 2, starOn);

  const FontFace face(font_);
  const Gdiplus::FontFamily& family = face.get();
  // The name gets the upper two thirds and the folder the rest: 24 and 12 pixels for a height of
  // 36.
  const float nameLine = std::floor(2 * h / 3);
  const float em = family.GetEmHeight(Gdiplus::FontStyleBold);
  const float cell = static_cast<float>(family.GetCellAscent(Gdiplus::FontStyleBold) +
                                        family.GetCellDescent(Gdiplus::FontStyleBold) +
                                        family.GetLineSpacing(Gdiplus::FontStyleBold));
  if (em > 0 && cell > 0) {
    // The lower limit keeps the font usable in a very low row.
    const float nameSize = std::max(4.0f, em * nameLine / cell);
    Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsLineLimit);
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisCharacter);
    const float textX = inner.X + h, textWidth = inner.Width - 2 * h;
    Gdiplus::Font nameFont(&family, nameSize, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush black(Gdiplus::Color(0xFF000000));
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const std::wstring name = fileName(row.path), folder = folderOf(row.path);
    g.DrawString(name.c_str(), -1, &nameFont, Gdiplus::RectF(textX, inner.Y, textWidth, nameLine), &format, &black);
    Gdiplus::Font folderFont(&family, std::max(3.0f, nameSize - 2), Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush grey(colour(kFolderColour));
    // The same format object serves both texts, so this change must come after the name is drawn.
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    g.DrawString(folder.c_str(), -1, &folderFont, Gdiplus::RectF(textX, inner.Y + nameLine, textWidth, h - nameLine),
                 &format, &grey);
  }
  drawCross(g, inner.X + inner.Width - h, inner.Y, h, row);
}

void CReaderFileRecentView::drawScrollIndicator(Gdiplus::Graphics& g) {
  Gdiplus::SolidBrush track(Gdiplus::Color(0xFFF0F0F0)), thumb(Gdiplus::Color(0xFFCDCDCD));
  // The thumb goes on top of the track, so the track is drawn first.
  g.FillRectangle(&track, rectOf(layout_.scrollTrack));
  g.FillRectangle(&thumb, rectOf(layout_.scrollThumb));
}

void CReaderFileRecentView::OnMouseMove(UINT, CPoint point) {
  invalidate(pointer_.move(point.x, point.y));
  if (!trackingLeave_) {
    // A leave request is used up by the one message it brings, so OnMouseLeave clears the flag and
    // the next move asks again. A failed request is also repeated at the next move.
    TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
}

void CReaderFileRecentView::OnMouseLeave() {
  trackingLeave_ = false;
  invalidate(pointer_.leave());
}

void CReaderFileRecentView::OnLButtonDown(UINT, CPoint point) { invalidate(pointer_.press(point.x, point.y)); }

void CReaderFileRecentView::OnLButtonUp(UINT, CPoint point) {
  // Windows also turns touches into mouse messages, so the end of a finger scroll arrives here as
  // a button release. It must not open or remove the entry under the finger.
  if (touch_.takeDragged()) {
    invalidate(pointer_.leave());
    return;
  }
  Box changed;
  const startpage::Click click = pointer_.release(point.x, point.y, &changed);
  // Done before the click is acted on, because that may rebuild the lists and their boxes.
  invalidate(changed);
  if (click.on == startpage::Click::On::kBookmark) onBookmarkClick(click.index, click.part);
  if (click.on == startpage::Click::On::kRecent) onRecentClick(click.index, click.part);
}

// The index goes straight to the store, so the shown list must have the store's order; that is why
// a removal is followed by a reload. A part that is neither the cross nor 0 does nothing.
void CReaderFileRecentView::onBookmarkClick(int32_t index, int32_t part) {
  if (!parts_.store) return;
  if (part == startpage::kOnCross) {
    parts_.store->removeReaderShortcut(index);
    reload();
  } else if (part == 0) {
    openOrWarn(parts_.store->getReaderShortcutPath(index));
  }
}

void CReaderFileRecentView::onRecentClick(int32_t index, int32_t part) {
  if (!parts_.store) return;
  if (part == startpage::kOnStar) {
    // The star only adds a bookmark. Both lists are read again after a success, since the stars of
    // the rows depend on the bookmarks.
    if (parts_.store->addReaderShortcut(parts_.store->getReaderRecentPath(index))) reload();
  } else if (part == startpage::kOnCross) {
    parts_.store->removeReaderRecent(index);
    reload();
  } else {
    openOrWarn(parts_.store->getReaderRecentPath(index));
    // The callback that opens the file may have destroyed this window, so the handle is tested
    // first. The bookmarks, and with them their cached covers, are left alone.
    if (m_hWnd) reloadRecents();
  }
}

void CReaderFileRecentView::openOrWarn(const CString& path) {
  // An empty path is treated like a missing file, and so is a folder.
  const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.GetString());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    if (parts_.openFile) parts_.openFile(path.toWide());
    return;
  }
  // The entry stays: the user can remove it with its cross.
  CWnd* frame = GetParentFrame();
  // The box belongs to the frame when there is one, otherwise to this view.
  AfxGetPrompts().messageBox(frame ? frame->GetSafeHwnd() : m_hWnd,
                             platform_windows::GetText(L"ReaderMenuFile", L"NotFoundFile").GetString(),
                             platform_windows::GetText(L"ReaderMenuFile", L"Error").GetString(), MB_ICONWARNING);
}

// Every scroll, by wheel or by touch, comes through here. Drawing and hit testing use the entries'
// boxes, so a new offset has no effect until the layout has run again.
void CReaderFileRecentView::scrollTo(int32_t offset) {
  if (offset == scrollOffset_) return;
  scrollOffset_ = offset;
  layoutItems();
  invalidate(layout_.content);
}

BOOL CReaderFileRecentView::OnMouseWheel(UINT, short delta, CPoint) {
  // Without a buffer or a layout there is nothing to scroll, and the message is reported as not
  // handled.
  if (!backBuffer_ || !layout_.laidOut) return FALSE;
  scrollTo(startpage::scrolledOffset(layout_, scrollOffset_, delta));
  return TRUE;
}

// Feeds the contacts of a touch message to touch_, which turns a movement into a scroll offset.
// Taps are not handled here; they arrive as mouse messages.
LRESULT CReaderFileRecentView::OnTouch(WPARAM wParam, LPARAM lParam) {
  const platform_windows::TouchEntryPoints& touch = platform_windows::touchEntryPoints();
  const HTOUCHINPUT handle = reinterpret_cast<HTOUCHINPUT>(lParam);
  TOUCHINPUT inputs[10] = {};
  // At most ten contacts are read, the size of the array.
  const UINT count = std::min<UINT>(LOWORD(wParam), 10);
  if (touch.getTouchInputInfo(handle, count, inputs, sizeof(TOUCHINPUT))) {
    for (UINT i = 0; i < count; ++i) {
      const TOUCHINPUT& input = inputs[i];
      if (!input.dwID) continue;
      // Touch positions are screen coordinates in hundredths of a pixel, so 12345 is pixel 123.
      // They are then converted to the client area, which the layout uses.
      POINT point = {input.x / 100, input.y / 100};
      ::ScreenToClient(m_hWnd, &point);
      if (input.dwFlags & TOUCHEVENTF_DOWN) {
        touch_.down(point.x, point.y);
      } else if (input.dwFlags & TOUCHEVENTF_UP) {
        touch_.up();
      } else if (input.dwFlags & TOUCHEVENTF_MOVE) {
        scrollTo(touch_.moveTo(point.x, point.y, lineHeight_, layout_, scrollOffset_));
      }
    }
  }
  // The handle is closed even when reading failed, because the message is not passed on to the
  // default handling that would otherwise close it.
  touch.closeTouchInputHandle(handle);
  return 0;
}

}  // namespace reader
