// The drawing window of full-screen note pages: one page of the note, fitted between the
// side buttons and above the document bar over a grey desk with a drop shadow, drawn on
// through the drawing views' road and turned with the side buttons, Page Up/Down and the
// bar. Its strokes become objects of the page through the archive on the note store.
//
// UI thread only. The view group creates it, destroys its window and deletes it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <utility>

#include "classlib/wnd/CWnd.h"
#include "main/view/DrawingViewRoad.h"
#include "main/view/PageButtonHost.h"
#include "main/view/PageButtons.h"
#include "main/view/PageShadow.h"
#include "platform/JObject.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/dataspace/EditIO.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform_windows/gdi/GdiCanvasFonts.h"
#include "platform_windows/layered/GdiplusBarPictures.h"

namespace main {
namespace view {

class CPageEdit : public CWnd, private DrawingViewRoad::Owner, public PageButtonHost {
 public:
  static constexpr UINT kPageUpCommand = 32797;
  static constexpr UINT kPageDownCommand = 32799;
  static constexpr UINT kAddRightPageCommand = 32858;
  static constexpr uint32_t kDeskColour = 0xFFC0C0C0u;

  // The page's place in a client area of w x h for the document extent (left, top, right,
  // bottom) and a page of pageW x pageH. False when the extent has no width; one without
  // height (a new note's) is fitted by its width.
  struct PageFit {
    int32_t x0, y0, x1, y1;
  };
  static bool fitPage(int32_t w, int32_t h, float sideFactor, float barScale, float extLeft, float extTop,
                      float extRight, float extBottom, float pageW, float pageH, PageFit* fit);

  explicit CPageEdit(float barScale,
                     const platform_windows::TouchEntryPoints& entryPoints = platform_windows::touchEntryPoints());
  ~CPageEdit() override;

  // A visible child over the parent's client area, drawing into archive, whose channel
  // is channel. FALSE without either (nothing could be stored) or without a window.
  BOOL create(quillora::Ptr<quillora::document::QuilloraArchive> archive,
              quillora::Ptr<quillora::dataspace::EditIO> channel, CWnd* parent);

  // The group's relays from the document bar.
  void setControlBar(quillora::view::controlbar::ControlBar* bar);
  void setTool(const quillora::Bytes& toolId) { road_.setTool(toolId); }
  void setLineInfo(const quillora::Bytes& lineInfo) { road_.setLineInfo(lineInfo); }
  // 40 delete page (more than one page), 111 clear page, 200 to 210 the selection's
  // commands (with the select tool); non-zero when taken.
  int32_t doAction(int32_t code);
  // The selection popup's state bits.
  int32_t selectionFlags() { return road_.selectionFlags(); }
  // A hot-key command of the view: Page Up, Page Down, Add Right page. TRUE when taken.
  BOOL handleCommand(UINT id);

  // A picture handed over from the annotation view: its top-left (x, y) in client pixels;
  // kind 1 puts it on a new page after the current one, any other kind on the current
  // page. Placed at that place and size when the first page has arrived.
  struct InitialPicture {
    int32_t x = 0, y = 0, kind = 0;
    quillora::Ptr<quillora::bitmap::wBitmap32> picture;
  };
  // Before create.
  void setInitialPicture(InitialPicture initial) { initial_ = std::move(initial); }
  // Client pixels to page units.
  quillora::PointF windowToPage(float x, float y) const;
  // The picture at scale (page units per pixel) centred on (cx, cy): where 0 on the
  // current page, where > 0 on a new page that many after it, where < 0 before it. FALSE,
  // nothing stored, without a page, for an empty picture or a place outside the note.
  BOOL placePicture(quillora::Ptr<quillora::bitmap::wBitmap32> picture, int32_t where, float scale, float cx,
                    float cy);
  // A new page after the current one holding the picture as background, at the top centre.
  BOOL addBackgroundPage(quillora::Ptr<quillora::bitmap::wBitmap32> picture);
  // Page units per picture pixel: the screen's own pixel size for a picture as wide as a
  // landscape client (or as tall as a portrait one), else the largest that fits the page;
  // 0 for an empty picture.
  float fitPictureScale(float pageW, float pageH, int32_t picW, int32_t picH);
  // The cached page pictures are stale (the paper colour changed).
  void updateViewStyle();
  // The note pages' keys, and the touch sensor into instant mode.
  void installHotkeys();
  // The note pages' keys alone.
  void installKeyTable();

  DrawingViewRoad& road() { return road_; }
  PageButtons& buttons() { return buttons_; }
  quillora::document::QuilloraArchive* archive() const { return archive_.get(); }

  // PageButtonHost.
  Geometry geometry() override;
  int32_t pageIndex() override;
  int32_t pageCount() override;
  void releaseStrokes() override { road_.releaseStrokes(); }
  void requestRecompose() override { road_.requestRecompose(); }
  void drawShadow(quillora::bitmap::wBitmap32* target, int32_t x, int32_t y, int32_t w, int32_t h,
                  int32_t depth) override;
  quillora::Ptr<quillora::bitmap::wBitmap32> takePagePicture() override { return road_.takePageLayer(); }
  void restorePagePicture(quillora::Ptr<quillora::bitmap::wBitmap32> page) override {
    road_.restorePageLayer(std::move(page));
  }
  void gotoPage(int32_t index) override;
  BOOL insertBlankPage(BOOL after) override;
  quillora::view::controlbar::ControlBar* bar() override { return bar_; }
  quillora::Bytes cachedToolsBlob() override;
  bool rightToLeft() override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // DrawingViewRoad::Owner.
  quillora::view::controlbar::ControlBar* inputBar() override { return bar_; }
  quillora::bitmap::wBitmap32* background() override { return nullptr; }
  Fit placePage(int32_t clientW, int32_t clientH, float pageW, float pageH, PagePlace* place) override;
  bool composeScreen(quillora::bitmap::wBitmap32* screen, quillora::bitmap::wBitmap32* pageLayer, int32_t* offset,
                     bool* again) override;
  bool sideDown(float x, float y, uint32_t tick) override;
  void sideMove(float x, float y, uint32_t tick) override;
  void sideUp(float x, float y, uint32_t tick) override;
  uint32_t paperColour() override { return pageColour_ & 0xFFFFFFu; }
  // The bar re-selects its tool from a header cut from a copy of the archive's tool list.
  void pageComplete(quillora::view::controlbar::ControlBar* bar) override;

  // The page position over the page count in the bottom-left corner above the bar.
  // Whether a picture the size of the client is shown at its pixel size.
  virtual bool picturesAtPixelSize() const { return true; }
  // The new object, the page it lands on and the document's new position.
  BOOL storePicture(const quillora::Ptr<quillora::bitmap::wBitmap32>& picture, uint8_t flags, int32_t where, float scale,
                    float cx, float cy);

  void drawPageNumber(quillora::bitmap::wBitmap32* screen, int32_t y, int32_t size);
  void deletePage();

  float barScale_;
  float sideFactor_;
  uint32_t pageColour_ = 0xFFFFFFFFu;
  quillora::Ptr<quillora::document::QuilloraArchive> archive_;  // counted
  quillora::Ptr<quillora::dataspace::EditIO> channel_;          // counted
  quillora::view::controlbar::ControlBar* bar_ = nullptr;       // not owned
  // The resource module's: in the board the pictures are in its library, not the program.
  platform_windows::GdiplusBarPictures pictures_;
  PageButtons buttons_{this, &pictures_};
  PageTouchable* activeButton_ = nullptr;  // holds a contact
  InitialPicture initial_;
  platform_windows::GdiCanvasFonts fonts_;  // the page number's
  PageShadow shadow_;                       // its tile cached per blur radius
  bool insertGaveHeader_ = false;  // the page an insert turned to needs no header from its arrival
  DrawingViewRoad road_;  // last: its workers report to it until the view's window goes
};

}  // namespace view
}  // namespace main
