// A button of the backup and restore window: a picture at the button's full height and
// the caption after it. The picture and caption are centred as one block measured with
// the wider of the two captions of the pair (the second caption is the other button's,
// measured and never drawn), so both buttons put their pictures in one column.
#pragma once

#include <windows.h>

#include <memory>

#include "classlib/CString.h"
#include "platform_windows/gui/CxPushButton.h"

namespace Gdiplus {
class Bitmap;
}

namespace main {
namespace dialogs {

class DatabaseButton : public platform_windows::CxPushButton {
 public:
  explicit DatabaseButton(UINT pictureId);
  ~DatabaseButton() override;

  void setSecondCaption(const CString& caption) { second_ = caption; }
  bool hasPicture() const { return picture_ != nullptr; }

  void drawContent(HDC dc, float fade, int extra, BYTE alpha, COLORREF colour, RECT box) override;

 private:
  struct PictureDeleter {
    void operator()(Gdiplus::Bitmap* picture) const;
  };
  std::unique_ptr<Gdiplus::Bitmap, PictureDeleter> picture_;
  CString second_;
};

}  // namespace dialogs
}  // namespace main
