/*
 * Shows one page of a note and turns input into page turns, inserts, deletions and stored
 * pictures. road_ gets each window message first and asks back through its Owner methods:
 * placePage says where the page goes, composeScreen paints the window back to front, and the side
 * methods offer contacts to the buttons. buttons_ works through the PageButtonHost methods and
 * holds the slide that composeScreen advances. Edits share one order: release live strokes, take
 * an editable page and document from archive_, commit the page, then the document that lists it,
 * then turn to it.
 */
#include "main/view/CPageEdit.h"

#include <algorithm>
#include <cwchar>

#include "classlib/CProfile.h"
#include "main/view/MainWndServices.h"
#include "main/view/SensorInstantMode.h"
#include "platform/Log.h"
#include "platform/canvas/Canvas.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/QuilloraResourceBitmap.h"
#include "platform/view/ToolsInfo.h"
#include "platform/document/ViewStyleColor.h"
#include "platform_windows/text/LanguageText.h"
#include "main/view/ViewHotkeys.h"

namespace main {
namespace view {

using quillora::Bytes;
using quillora::Ptr;
using quillora::bitmap::wBitmap32;
using quillora::document::QuilloraDocument;
using quillora::document::QuilloraPage;

namespace {
constexpr float kTopMarginFactor = 0.004f;

// One axis of the fit: a page of length w placed at *a0 inside the band [start, start +
// avail): centred when smaller, else no gap at either end.
void clampAxis(int32_t start, int32_t avail, int32_t* a0, int32_t* a1) {
  // The length w is kept in every branch; only the position moves. With start 40 and avail 1200, a
  // page at 240..1440 has a gap on the left and goes to 40..1240.
  const int32_t w = *a1 - *a0;
  if (w < avail) {
    *a0 = start + (avail - w) / 2;
    *a1 = *a0 + w;
  } else if (*a0 > start) {
    *a0 = start;
    *a1 = start + w;
  } else if (*a1 < start + avail) {
    *a1 = start + avail;
    *a0 = *a1 - w;
  }
}
}  // namespace

// The side column's width is the client height times sideFactor_. A barScale of 0.05 gives 0.032,
// so a height of 800 has columns of 25 pixels.
CPageEdit::CPageEdit(float barScale, const platform_windows::TouchEntryPoints& entryPoints)
    : barScale_(barScale),
      sideFactor_(static_cast<float>(static_cast<double>(barScale) * 0.64)),
      road_(this, AfxGetProfile().GetProfileInt(L"PalmSize", L"Use", 0) != 0 ? TRUE : FALSE, entryPoints) {}

CPageEdit::~CPageEdit() {
  // Done here, while road_ and the other members still exist, because WM_DESTROY runs through
  // WindowProc and uses them. In the base destructor this class's WindowProc could no longer be
  // reached.
  if (GetSafeHwnd()) DestroyWindow();
}

bool CPageEdit::fitPage(int32_t w, int32_t h, float sideFactor, float barScale, float extLeft, float extTop,
                        float extRight, float extBottom, float pageW, float pageH, PageFit* fit) {
  const float extW = extRight - extLeft, extH = extBottom - extTop;
  // An extent without width has no scale: nothing to show rather than a division by zero.
  // One without height (a new note's) is fitted by its width.
  if (!(extW > 0.0f) || !(extH >= 0.0f) || w <= 0 || h <= 0) return false;
  // For 1280 x 800 with sideFactor 0.05 and barScale 0.076: side 40, availW 1200, topMargin 3 and
  // availH 736. Fractions are cut, not rounded.
  const int32_t side = static_cast<int32_t>(static_cast<float>(h) * sideFactor);
  const int32_t availW = w - 2 * side;
  const int32_t topMargin = static_cast<int32_t>(static_cast<float>(h) * kTopMarginFactor);
  const int32_t availH = static_cast<int32_t>(static_cast<float>(h) * (1.0f - kTopMarginFactor - barScale));
  if (availW <= 0 || availH <= 0) return false;
  int32_t x0, y0, x1, y1;
  // The extent's shape against the band's picks the limiting axis. An extent of 210 x 297 (1.41)
  // is taller than a band of 1200 x 736 (0.61), so the height sets the scale; 600 x 100 (0.17) is
  // fitted by its width.
  if (extH / extW > static_cast<float>(availH) / static_cast<float>(availW)) {
    const float s = static_cast<float>(availH) / extH;
    y0 = topMargin + static_cast<int32_t>(-extTop * s);
    y1 = y0 + static_cast<int32_t>(s * pageH);
    // Across the other axis the middle of the extent, not of the page, is put at the middle of the
    // client. clampAxis may still move it.
    x0 = static_cast<int32_t>(static_cast<float>(w) * 0.5f - s * (extLeft + extRight) * 0.5f);
    x1 = x0 + static_cast<int32_t>(s * pageW);
  } else {
    const float s = static_cast<float>(availW) / extW;
    x0 = side + static_cast<int32_t>(-extLeft * s);
    x1 = x0 + static_cast<int32_t>(s * pageW);
    y0 = static_cast<int32_t>(static_cast<float>(h) * 0.5f - s * (extTop + extBottom) * 0.5f);
    y1 = y0 + static_cast<int32_t>(s * pageH);
  }
  // The scale came from the extent, but the page itself is what gets clamped, and it can be larger
  // or smaller. In the 600 x 100 case y starts as 300..500; being shorter than 736 it is centred
  // again in the band, to 271..471.
  clampAxis(side, availW, &x0, &x1);
  clampAxis(topMargin, availH, &y0, &y1);
  *fit = PageFit{x0, y0, x1, y1};
  return true;
}

BOOL CPageEdit::create(Ptr<quillora::document::QuilloraArchive> archive, Ptr<quillora::dataspace::EditIO> channel,
                       CWnd* parent) {
  if (!archive || !channel) {
    quillora::logError(QX_HERE, "QX", "CPageEdit::create - no channel to the note store");
    return FALSE;
  }
  // Both must be set before CreateEx: WM_CREATE arrives inside that call, and WindowProc passes
  // them on to road_ there.
  archive_ = std::move(archive);
  channel_ = std::move(channel);
  RECT area = {0, 0, 0, 0};
  if (parent && parent->GetSafeHwnd()) parent->GetClientRect(&area);
  const CString className = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                                static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  return CreateEx(0, className, L"", WS_CHILD | WS_VISIBLE, area, parent, 0);
}

LRESULT CPageEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // What road_ takes ends here, so the cases below see only messages it has declined.
  if (road_.handleMessage(message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_CREATE:
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      // The style colour gets full alpha, since composeScreen blends ink over it as an opaque
      // ground. Until a page is there the paper is white.
      pageColour_ = archive_ && archive_->page() ? (quillora::document::getViewStyleColor() | 0xFF000000u) : 0xFFFFFFFFu;
      road_.onCreate(GetSafeHwnd(), archive_, channel_);
      return 0;
    case WM_DESTROY:
      CWnd::WindowProc(message, wParam, lParam);
      // Cleared before road_ shuts down, so inputBar and bar answer null to whatever asks during
      // onDestroy.
      bar_ = nullptr;
      road_.onDestroy();
      return 0;
    case WM_COMMAND:
      // A menu command has a zero high word. An accelerator's message has 1 there and a control's
      // its notification code; non-zero ones go to the base class.
      if (HIWORD(wParam) == 0 && handleCommand(LOWORD(wParam))) return 0;
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// TRUE means the id belongs to this view, not that a page moved: a turn already under way ignores
// another, and that outcome is not reported here.
BOOL CPageEdit::handleCommand(UINT id) {
  switch (id) {
    case kPageUpCommand:
      buttons_.onPageUp(GetTickCount());
      return TRUE;
    case kPageDownCommand:
      buttons_.onPageDown(GetTickCount());
      return TRUE;
    case kAddRightPageCommand:
      buttons_.onAddRightPage(GetTickCount());
      return TRUE;
    default:
      return FALSE;
  }
}

void CPageEdit::setControlBar(quillora::view::controlbar::ControlBar* bar) {
  // The bar is not owned. It has to outlive its use here, until WM_DESTROY or the next call
  // replaces the pointer.
  bar_ = bar;
  road_.setListenerBar(bar);
}

void CPageEdit::updateViewStyle() {
  road_.relayout();
}

// ---- Layout and composition ----

DrawingViewRoad::Owner::Fit CPageEdit::placePage(int32_t clientW, int32_t clientH, float pageW, float pageH,
                                                 PagePlace* place) {
  if (!archive_) return Fit::kEmpty;
  // Read again at each placement, so a changed paper colour takes effect with the next relayout,
  // even when the result is kEmpty.
  pageColour_ = archive_->page() ? (quillora::document::getViewStyleColor() | 0xFF000000u) : 0xFFFFFFFFu;
  quillora::RectF ext;
  archive_->getDocumentExtent(ext);
  PageFit fit;
  if (ext.isEmpty() || !fitPage(clientW, clientH, sideFactor_, barScale_, ext.left, ext.top, ext.right, ext.bottom,
                                pageW, pageH, &fit)) {
    return Fit::kEmpty;
  }
  // The place holds the whole fitted box and then its visible part. A box of -20..1300 in a client
  // 1280 wide gives a visible left of 0 and a width of 1280.
  const int32_t cl = std::max(fit.x0, 0), ct = std::max(fit.y0, 0);
  *place = PagePlace{fit.x0, fit.y0, fit.x1, fit.y1, cl, ct, std::min(fit.x1, clientW) - cl,
                     std::min(fit.y1, clientH) - ct};
  return Fit::kPlaced;
}

bool CPageEdit::composeScreen(wBitmap32* screen, wBitmap32* pageLayer, int32_t* offset, bool* again) {
  // One tick serves the slide, the flying box and the buttons, so all of them show the same moment
  // of the animation.
  const uint32_t now = GetTickCount();
  const PagePlaceView place = road_.pagePlace();
  bool running = false;
  *offset = buttons_.slide().advanceSlide(now, &running);
  // again is only ever raised here, never cleared: the caller sets its starting value, and either
  // animation can ask for another frame.
  if (running) *again = true;
  const int32_t w = screen->width(), h = screen->height();
  screen->FillRect(0, 0, w, h, kDeskColour);
  // Integer division: a screen 1920 wide has a shadow depth of 2, one narrower than 700 has 0.
  const int32_t depth = w / 700;
  const int32_t x = place.left + *offset, y = place.top;
  drawShadow(screen, x, y, place.width, place.height, depth);
  PageBox box;
  // While a turn is animated, a second page box moves over the desk. If a leaving picture is kept,
  // that picture fills the page's place below and the current layer is shown in this box, cut to
  // the box's size.
  if (buttons_.slide().advanceFly(now, &box)) {
    *again = true;
    drawShadow(screen, box.left, box.top, box.right - box.left, box.bottom - box.top, depth);
    screen->FillRect(box.left, box.top, box.right - box.left, box.bottom - box.top, pageColour_);
    if (buttons_.slide().leaving() && pageLayer) {
      wBitmap32::drawOverOpaque(pageLayer, screen, box.left, box.top,
                                std::min(pageLayer->width(), box.right - box.left),
                                std::min(pageLayer->height(), box.bottom - box.top), 0, 0);
    }
  }
  // The button size follows the screen's height, so it is set before each drawing.
  buttons_.updateSideButtonResource(static_cast<int32_t>(static_cast<float>(h) * sideFactor_));
  buttons_.draw(screen, depth, now);
  // The frame: dark on the right and bottom, light on the left and top.
  screen->FillRect(x + place.width, y, 1, place.height, 0xFF555555u);
  // The frame lies one pixel outside the page. Starting at x + 1, this row also covers the bottom
  // right corner, which the right column leaves out.
  screen->FillRect(x + 1, y + place.height, place.width, 1, 0xFF555555u);
  screen->FillRect(x - 1, y, 1, place.height, 0xFFAAAAAAu);
  screen->FillRect(x, y - 1, place.width, 1, 0xFFAAAAAAu);
  drawPageNumber(screen, static_cast<int32_t>((1.0f - barScale_) * static_cast<float>(h)),
                 static_cast<int32_t>(sideFactor_ * static_cast<float>(h)));
  wBitmap32* shown = buttons_.slide().leaving() ? buttons_.slide().leaving().get() : pageLayer;
  // Painted after the buttons and the number, so the page covers them where they overlap. Without
  // a layer to show, plain paper remains.
  screen->FillRect(x, y, place.width, place.height, pageColour_);
  // The screen is opaque colours and what was drawn over them: the clear rows of the
  // layer are not composited.
  if (shown) wBitmap32::drawOverOpaque(shown, screen, x, y, shown->width(), shown->height(), 0, 0);
  return true;
}

void CPageEdit::drawShadow(wBitmap32* target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t depth) {
  shadow_.draw(target, x, y, w, h, depth);
}

void CPageEdit::drawPageNumber(wBitmap32* screen, int32_t y, int32_t size) {
  if (size <= 0) return;
  // Read from the board's distance: digits of about half the side column's width, the
  // page over the count with a bar between, the count's cell ending half a side above
  // the bar, both centred on the column.
  const int32_t font = std::max<int32_t>(size * 7 / 10, 12);
  const int32_t gap = font / 4;
  quillora::Canvas canvas(screen, &fonts_);
  canvas.setOrigin(0, y - size / 2 - 2 * font - 2 * gap);
  canvas.setFont(static_cast<float>(font), 600);
  auto text = [](int32_t n) {
    // Sixteen characters hold any 32-bit number with its sign and terminator.
    wchar_t buffer[16];
    swprintf(buffer, 16, L"%d", n);
    return quillora::os::Utf16String(buffer, buffer + wcslen(buffer));
  };
  // Without a document pageIndex is -1 and pageCount 0, so the column reads 0 over 0.
  const quillora::os::Utf16String count = text(pageCount()), current = text(pageIndex() + 1);
  quillora::TextExtent total = {0, 0}, now = {0, 0};
  if (!canvas.getTextExtent(count.c_str(), &total) || !canvas.getTextExtent(current.c_str(), &now)) return;
  const int32_t wide = std::max(total.cx, now.cx);
  // A number wider than the column pushes the middle to the right instead of running off the left
  // edge: a width of 50 in a column of 40 gives a middle of 27, and the text starts at 2.
  const float middle = static_cast<float>(std::max(size, wide + 4)) / 2;
  const BOOL rtl = rightToLeft() ? TRUE : FALSE;
  canvas.drawText(current.c_str(), middle - static_cast<float>(now.cx) / 2, static_cast<float>(font), 0xFF000000u,
                  rtl);
  canvas.drawRect(middle - static_cast<float>(wide) / 2 - 1, static_cast<float>(font + gap),
                  middle + static_cast<float>(wide) / 2 + 1, static_cast<float>(font + gap + std::max(1, font / 12)),
                  0xFF000000u);
  canvas.drawText(count.c_str(), middle - static_cast<float>(total.cx) / 2, static_cast<float>(2 * font + 2 * gap),
                  0xFF000000u, rtl);
}

void CPageEdit::pageComplete(quillora::view::controlbar::ControlBar* bar) {
  if (initial_.picture) {
    // Taken first: placing it brings a page of its own.
    InitialPicture initial = std::move(initial_);
    // Emptied before placePicture, because a new page can bring pageComplete again, which would
    // otherwise place the same picture twice.
    initial_ = InitialPicture();
    const int32_t w = initial.picture->width(), h = initial.picture->height();
    // Mapping two opposite corners gives both size and centre: 100 pixels that span 25 page units
    // make a scale of 0.25, centred on the corners' midpoint.
    const quillora::PointF p0 = windowToPage(static_cast<float>(initial.x), static_cast<float>(initial.y));
    const quillora::PointF p1 = windowToPage(static_cast<float>(initial.x + w), static_cast<float>(initial.y + h));
    if (w > 0 && h > 0) {
      placePicture(initial.picture, initial.kind == 1 ? 1 : 0, (p1.x - p0.x) / static_cast<float>(w),
                   (p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f);
    }
  }
  // An insert hands the bar the header itself: a second hand-over for the same page
  // would write the same tools record again.
  if (insertGaveHeader_) {
    // Good for one arrival only; the next page to complete hands its header over as usual.
    insertGaveHeader_ = false;
    return;
  }
  // A copy: the archive's blob stays whole for its next reader.
  Bytes header = cachedToolsBlob();
  // When no header can be cut from the blob, the bar keeps the tool it has.
  if (quillora::view::ToolsInfo::truncateToHeader(header)) bar->applyToolsInfo(header);
}

// ---- Side buttons ----

bool CPageEdit::sideDown(float x, float y, uint32_t tick) {
  // One contact holds a button at a time. A second one is refused, which leaves it free to draw.
  if (activeButton_) return false;
  activeButton_ = buttons_.hitTestButtons(x, y, tick);
  return activeButton_ != nullptr;
}

void CPageEdit::sideMove(float x, float y, uint32_t tick) {
  if (activeButton_) activeButton_->move(x, y, tick);
}

void CPageEdit::sideUp(float x, float y, uint32_t tick) {
  PageTouchable* button = activeButton_;
  // Let go before up runs, since up can turn or insert a page and a new contact must then find no
  // button held.
  activeButton_ = nullptr;
  if (button) button->up(x, y, tick);
}

// ---- PageButtonHost ----

PageButtonHost::Geometry CPageEdit::geometry() {
  const PagePlaceView place = road_.pagePlace();
  // The screen layer's size goes first, as that is what the buttons are drawn into. Before it
  // exists the client area stands in, and without a window all is zero.
  wBitmap32* screen = road_.screenLayer();
  RECT client = {0, 0, 0, 0};
  if (GetSafeHwnd()) GetClientRect(&client);
  return Geometry{screen ? screen->width() : client.right, screen ? screen->height() : client.bottom, place.left,
                  place.top, place.width, place.height, pageColour_};
}

int32_t CPageEdit::pageIndex() {
  if (!archive_) return -1;
  const QuilloraDocument* document =
      archive_->document() ? archive_->document().get() : nullptr;
  return document ? archive_->getPageIndex() : -1;
}

int32_t CPageEdit::pageCount() {
  if (!archive_) return 0;
  Ptr<QuilloraDocument> document = archive_->getEditDocument(false);
  return document ? document->pageCount() : 0;
}

void CPageEdit::gotoPage(int32_t index) {
  // A stroke still in its release delay must be stored on the page it was drawn on, so this comes
  // before the archive moves.
  road_.releaseStrokes();
  // An ordinary turn needs the header from pageComplete, so a mark left by an earlier insert must
  // not suppress it.
  insertGaveHeader_ = false;
  if (archive_) archive_->gotoPage(index);
}

BOOL CPageEdit::insertBlankPage(BOOL after) {
  if (!archive_) return FALSE;
  road_.releaseStrokes();
  Ptr<QuilloraPage> page = archive_->getEditPage(true);
  Ptr<QuilloraDocument> document = archive_->getEditDocument(false);
  if (!page || !document) return FALSE;
  // From index 1, after gives 2 and before gives 1: the new page then takes the current place and
  // the old one moves up.
  const int32_t at = document->getPageIndex() + (after ? 1 : 0);
  if (at < 0 || at > document->pageCount()) return FALSE;
  // Committed ahead of the document, so that no stored document lists a page whose commit was
  // refused.
  if (!archive_->commitPage(page)) return FALSE;
  document->insertPage(page->id(), at);
  // Set before the document is committed, so the stored version already points at the new page.
  document->setPageIndex(at);
  if (!archive_->commitDocument(document, false)) return FALSE;
  // Before the turn: a page already at hand completes inside gotoPage.
  insertGaveHeader_ = bar_ != nullptr;
  archive_->gotoPage(at);
  if (bar_) bar_->onDocumentChanged(1);
  return TRUE;
}

Bytes CPageEdit::cachedToolsBlob() {
  if (archive_) {
    // Returned by value: callers may cut their copy while the archive's list stays whole. Without
    // an archive or a list the result is empty.
    if (Ptr<Bytes> tools = archive_->getToolRef()) return *tools;
  }
  return Bytes();
}

// The reading order is a header value of the pack: no section holds it.
bool CPageEdit::rightToLeft() { return platform_windows::isRightToLeftLanguage(); }

// ---- Pictures ----

quillora::PointF CPageEdit::windowToPage(float x, float y) const {
  // The view matrix maps the page into its layer, which lies at the page's place in the
  // window.
  const PagePlaceView place = road_.pagePlace();
  quillora::Matrix23 inverse;
  // With a page at (100, 20) and a matrix of 2 pixels per unit, window point (300, 120) becomes
  // (200, 100) in the layer and (100, 50) on the page.
  return road_.viewMatrix().invert(inverse).map(x - static_cast<float>(place.left), y - static_cast<float>(place.top));
}

BOOL CPageEdit::placePicture(Ptr<wBitmap32> picture, int32_t where, float scale, float cx, float cy) {
  return storePicture(picture, 1, where, scale, cx, cy);
}

BOOL CPageEdit::addBackgroundPage(Ptr<wBitmap32> picture) {
  if (!archive_ || !picture) return FALSE;
  Ptr<QuilloraPage> shown = archive_->page();
  if (!shown) return FALSE;
  const float pageW = shown->width(), pageH = shown->height();
  const float scale = fitPictureScale(pageW, pageH, picture->width(), picture->height());
  // Written as a negation so that a NaN scale is refused along with zero.
  if (!(scale > 0)) return FALSE;
  // A centre at half the scaled height puts the top edge at 0. A 200 x 100 picture on a 297 x 210
  // page has scale 1.485, is 148.5 high and is centred at 74.25.
  if (!storePicture(picture, 7, 1, scale, pageW * 0.5f, static_cast<float>(picture->height()) * scale * 0.5f)) {
    return FALSE;
  }
  road_.relayout();
  return TRUE;
}

float CPageEdit::fitPictureScale(float pageW, float pageH, int32_t picW, int32_t picH) {
  // An empty picture has no scale (it used to divide by zero).
  if (picW <= 0 || picH <= 0) return 0.0f;
  RECT client = {0, 0, 0, 0};
  if (GetSafeHwnd()) GetClientRect(&client);
  // Only an exact match with the client's longer-side measure counts, and a square picture is
  // compared by height. CPageEditWindow answers false here, so its pictures are always fitted to
  // the page.
  if (picturesAtPixelSize() &&
      ((picW > picH && picW == client.right) || (picW <= picH && picH == client.bottom))) {
    const quillora::PointF p0 = windowToPage(0.0f, 0.0f);
    const quillora::PointF p1 = windowToPage(static_cast<float>(picW), static_cast<float>(picH));
    const float scale = (p1.y - p0.y) / static_cast<float>(picH);
    if (scale > 0) return scale;
  }
  return std::min(pageW / static_cast<float>(picW), pageH / static_cast<float>(picH));
}

BOOL CPageEdit::storePicture(const Ptr<wBitmap32>& picture, uint8_t flags, int32_t where, float scale, float cx,
                             float cy) {
  // Runs before the checks, so live strokes are released even when the picture is then refused.
  road_.releaseStrokes();
  if (!archive_ || !archive_->page() || !picture || picture->width() <= 0 || picture->height() <= 0 ||
      !(scale > 0)) {
    return FALSE;
  }
  Ptr<QuilloraPage> page = archive_->getEditPage(where != 0);
  Ptr<QuilloraDocument> document = archive_->getEditDocument(false);
  if (!page || !document) return FALSE;
  // The place is checked before anything is sent: a refusal stores nothing.
  const int32_t i = document->getPageIndex(), count = document->pageCount();
  // With the current index at 2, where 1 gives 3, where -1 gives 2 (just before the current page)
  // and where 0 stays at 2. A place equal to count is an append, which suits an insert but not a
  // replacement.
  const int32_t at = where > 0 ? i + where : where < 0 ? i + where + 1 : i;
  if (at < 0 || at > count || (where == 0 && at >= count)) return FALSE;
  Ptr<quillora::document::QuilloraResourceBitmap> resource = quillora::document::QuilloraResourceBitmap::create(*picture);
  if (!resource) return FALSE;
  // The picture has its id before the object that names it is made.
  if (!archive_->addResource(resource)) return FALSE;
  Ptr<quillora::document::QuilloraBitmapObject> object =
      quillora::document::QuilloraBitmapObject::create(resource, flags, scale, 0.0f, cx, cy);
  if (!object || !archive_->addObject(object)) return FALSE;
  // Appended after the objects already on the page.
  page->insert(page->count(), object);
  if (!archive_->commitPage(page)) return FALSE;
  if (where == 0) {
    // The document's entry is pointed at the edited page; the count and the position stay as they
    // were.
    document->replacePage(at, page->id());
  } else {
    document->insertPage(page->id(), at);
    document->setPageIndex(at);
  }
  if (!archive_->commitDocument(document, true)) return FALSE;
  // Only a new page needs a turn; a picture on the current page just needs the recompose below.
  if (where != 0) archive_->gotoPage(at);
  road_.requestRecompose();
  if (bar_) bar_->onDocumentChanged(1);
  return TRUE;
}

// ---- Actions ----

int32_t CPageEdit::doAction(int32_t code) {
  switch (code) {
    case 40: {
      Ptr<QuilloraDocument> document = archive_ ? archive_->getEditDocument(false) : nullptr;
      // The last page is never deleted: 0 tells the caller the action was not taken.
      if (!document || document->pageCount() <= 1) return 0;
      deletePage();
      return 1;
    }
    case 111:
      road_.clearPage();
      return 1;
    default:
      return road_.selectionOperation(code);
  }
}

// Relies on doAction having checked that there is a document with more than one page.
void CPageEdit::deletePage() {
  road_.releaseStrokes();
  Ptr<QuilloraDocument> document = archive_->getEditDocument(false);
  const int32_t i = document->getPageIndex();
  if (i != archive_->getStoredPageIndex()) {
    // The turn to this page becomes a version first, so that undo finds it.
    archive_->commitDocument(document, false);
    // Fetched again after the commit, so the removal is made on an editable document that follows
    // the version just stored.
    document = archive_->getEditDocument(false);
    if (!document) return;
  }
  document->removePage(i);
  // The page before takes over: deleting index 3 shows 2. Deleting index 0 stays at 0, where the
  // former second page now is.
  const int32_t to = std::max(i - 1, 0);
  document->setPageIndex(to);
  archive_->commitDocument(document, false);
  archive_->gotoPage(to);
  road_.requestRecompose();
  CString text = platform_windows::GetText(L"Note", L"NT_DELPAGE");
  // Without a language pack the key comes back.
  if (text.IsEmpty() || text == CString(L"NT_DELPAGE")) text = L"The page #$NUM$ was deleted.";
  CString number;
  // i is still the index from before the removal, and users count from 1: index 1 is reported as
  // page 2.
  number.Format(L"%d", i + 1);
  text.Replace(L"$NUM$", number);
  if (MainWndServices* wnd = mainWnd()) wnd->showNotice(text, 1);
}

void CPageEdit::installHotkeys() {
  installKeyTable();
  enterSensorInstantMode(mainWnd());
}

void CPageEdit::installKeyTable() { installViewHotkeys(pageHotkeys(AfxGetProfile()), AfxGetProfile(), "PE"); }

}  // namespace view
}  // namespace main
