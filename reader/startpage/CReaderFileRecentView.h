// The reader's start page: the bookmarked files as square tiles with a picture of their
// first page, and below them the recent files as rows with a star, the name and the
// folder. A click opens the file; a tile's or row's cross removes it from its list; a
// row's star bookmarks the file. Wheel and finger scroll it. Everything is drawn with
// GDI+ into a back buffer copied onto the window in one go. UI thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/CString.h"
#include "classlib/wnd/CView.h"
#include "reader/model/ReaderMruStore.h"
#include "reader/startpage/CoverSource.h"
#include "reader/startpage/StartPageLayout.h"
#include "reader/startpage/StartPagePointer.h"

namespace Gdiplus {
class Bitmap;
class Graphics;
class Font;
}  // namespace Gdiplus

namespace reader {

class CReaderFileRecentView : public CView {
 public:
  struct Parts {
    model::ReaderMruStore* store = nullptr;               // not owned
    startpage::CoverSource* covers = nullptr;             // not owned; null: no pictures
    std::function<void(const std::wstring&)> openFile;    // opens a file in the reader
  };

  CReaderFileRecentView();
  ~CReaderFileRecentView() override;

  void setParts(const Parts& parts) { parts_ = parts; }
  BOOL CreateView(CWnd* parent, UINT id, const RECT& rect);

  // The display scale (of the frame's DPI); lays out again.
  void setScale(float x, float y);
  // Reads both lists from the store again (bookmarks first, for the rows' stars).
  void reload();
  void updateTexts();

  const CString& bookmarksTitle() const { return bookmarksTitle_; }
  const startpage::StartPageLayout& layout() const { return layout_; }
  const startpage::StartPagePointer& entries() const { return pointer_; }
  int32_t scrollOffset() const { return scrollOffset_; }
  int32_t lineHeight() const { return lineHeight_; }
  // The back buffer as a GDI bitmap (for pictures of the page); null before the first size.
  HBITMAP copyBackBuffer() const;

 protected:
  void OnDraw(CDC* dc) override;

  int OnCreate(LPCREATESTRUCTW cs);
  void OnDestroy();
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnShowWindow(BOOL show, UINT status);
  BOOL OnMouseWheel(UINT keys, short delta, CPoint screenPoint);
  void OnMouseMove(UINT keys, CPoint point);
  void OnMouseLeave();
  void OnLButtonDown(UINT keys, CPoint point);
  void OnLButtonUp(UINT keys, CPoint point);
  LRESULT OnTouch(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  struct TileCover {
    int32_t width = 0, height = 0;  // the picture area it was made for
    bool refused = false;
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
  };

  void reloadBookmarks();
  void reloadRecents();
  void layoutItems();
  void placeEntries();
  void invalidate(const startpage::Box& box);
  void drawSectionTitle(Gdiplus::Graphics& g, const CString& title, const startpage::Box& box);
  void drawBookmarkTile(Gdiplus::Graphics& g, size_t i);
  void drawRecentRow(Gdiplus::Graphics& g, const startpage::Entry& row);
  void drawScrollIndicator(Gdiplus::Graphics& g);
  void drawCross(Gdiplus::Graphics& g, float x, float y, float side, const startpage::Entry& entry);
  void onBookmarkClick(int32_t index, int32_t part);
  void onRecentClick(int32_t index, int32_t part);
  void openOrWarn(const CString& path);
  void scrollTo(int32_t offset);

  Parts parts_;
  CString bookmarksTitle_, recentsTitle_;
  float scaleX_ = 1.0f, scaleY_ = 1.0f;
  int32_t lineHeight_ = 13;
  LOGFONTW font_{};
  std::unique_ptr<Gdiplus::Bitmap> backBuffer_;
  startpage::StartPageLayout layout_;
  startpage::StartPagePointer pointer_;
  std::vector<TileCover> covers_;  // one per bookmark
  startpage::TouchDrag touch_;
  int32_t scrollOffset_ = 0;
  bool trackingLeave_ = false;
  bool touchRegistered_ = false;
};

}  // namespace reader
