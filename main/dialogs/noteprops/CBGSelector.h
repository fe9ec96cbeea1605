// The grid of the note background pictures: up to 12 files of the background folder as
// thumbnails, with a delete badge each, a red frame round the selected one and, while
// fewer than 12 are listed, an add cell that copies a chosen picture into the folder.
// The thumbnails are drawn 500 ms after a reload or a deletion (timer 201), into an
// off-screen picture that each paint frames and puts on the window. A file that is no
// picture, or whose header claims a picture beyond the limits, leaves its cell white:
// nothing is decoded before its header passed. UI thread; GDI+ must be running.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "classlib/wnd/CButton.h"
#include "main/dialogs/noteprops/NotePropertiesOwner.h"

namespace Gdiplus {
class Bitmap;
}

namespace main {
namespace noteinfor {

class CBGSelector : public CButton {
  DECLARE_DYNAMIC(CBGSelector)

 public:
  static constexpr UINT_PTR kDrawTimer = 201;
  static constexpr UINT kDrawDelayMs = 500;

  // owner: for the notices, not owned.
  explicit CBGSelector(NotePropertiesOwner* owner);
  ~CBGSelector() override;

  // The folder's pictures again (the folder made when missing); the thumbnails follow.
  void reload();
  // The selected picture's path, empty without one.
  CString selectedFile() const;
  // The file dialog, then the chosen picture copied in (or a notice why not).
  void addFile();

  const std::vector<CString>& entries() const { return entries_; }
  int32_t selection() const { return selected_; }
  const CString& folder() const { return folder_; }
  // Called after a reload changed the number of entries (the page lays itself out again).
  void setEntriesChanged(std::function<void()> changed) { entriesChanged_ = std::move(changed); }
  // Draws the thumbnails now, as the timer would (tests).
  void drawThumbnails();

  void DrawItem(LPDRAWITEMSTRUCT) override {}

 protected:
  void OnSize(UINT type, int cx, int cy);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT, CPoint) {}
  void OnLButtonDblClk(UINT flags, CPoint point) { OnLButtonDown(flags, point); }
  void OnTimer(UINT_PTR id);
  void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  struct PictureDeleter {
    void operator()(Gdiplus::Bitmap* picture) const;
  };
  void startDrawTimer();
  int32_t width() const;
  void notice(const CString& text);

  NotePropertiesOwner* owner_;  // not owned
  CString folder_;
  std::vector<CString> entries_;
  int32_t selected_ = -1;
  std::unique_ptr<Gdiplus::Bitmap, PictureDeleter> picture_;
  UINT_PTR timer_ = 0;
  std::function<void()> entriesChanged_;
};

}  // namespace noteinfor
}  // namespace main
