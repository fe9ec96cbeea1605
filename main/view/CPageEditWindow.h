// The page view of windowed note pages: the full-screen page view living in a resizable
// frame. Every size of the frame re-fits the page; a minimised frame (0 x 0) changes
// nothing, and before the first page has arrived a resize makes no bitmaps, so nothing
// is painted.
//
// UI thread only. The view group creates it, destroys its window and deletes it.
#pragma once

#include "main/view/CPageEdit.h"

namespace main {
namespace view {

class CPageEditWindow : public CPageEdit {
 public:
  using CPageEdit::CPageEdit;

 protected:
  // In a frame of any size a picture is always fitted into the page.
  bool picturesAtPixelSize() const override { return false; }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace view
}  // namespace main
