// What the page buttons ask of their page view (full-screen or windowed): its screen
// bitmap's size and the page's place, the page position, the page pictures of a turn,
// the archive's page moves and inserts, and the view's drawing helpers. UI thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Bytes.h"
#include "platform/JObject.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/view/controlbar/ControlBar.h"

namespace main {
namespace view {

class PageButtonHost {
 public:
  struct Geometry {
    int32_t width, height;  // the screen bitmap
    int32_t pageLeft, pageTop, pageWidth, pageHeight;
    DWORD pageColour;
  };

  virtual Geometry geometry() = 0;
  // The current page's position and the page count (the edit copy's first); -1 and 0
  // without a document.
  virtual int32_t pageIndex() = 0;
  virtual int32_t pageCount() = 0;
  // Ends the tool stroke and the router's strokes: a press on a side button draws nothing.
  virtual void releaseStrokes() = 0;
  virtual void requestRecompose() = 0;
  virtual void drawShadow(quillora::bitmap::wBitmap32* target, int32_t x, int32_t y, int32_t w, int32_t h,
                          int32_t depth) = 0;
  // The turn starts: hands over the page picture (the leaving page) and makes new cleared
  // page and background pictures for the arriving one.
  virtual quillora::Ptr<quillora::bitmap::wBitmap32> takePagePicture() = 0;
  // A turn that could not happen: the leaving page becomes the page picture again.
  virtual void restorePagePicture(quillora::Ptr<quillora::bitmap::wBitmap32> page) = 0;
  virtual void gotoPage(int32_t index) = 0;
  // A new blank page before or after the current one, made current and stored; FALSE
  // (nothing changed) without a page or a document.
  virtual BOOL insertBlankPage(BOOL after) = 0;
  // The view's bar, null when it has none, and the tools blob the archive keeps.
  virtual quillora::view::controlbar::ControlBar* bar() = 0;
  virtual quillora::Bytes cachedToolsBlob() = 0;
  // The language pack reads right to left.
  virtual bool rightToLeft() = 0;

 protected:
  ~PageButtonHost() = default;
};

}  // namespace view
}  // namespace main
