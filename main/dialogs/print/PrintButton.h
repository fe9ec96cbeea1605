// The print window's Print / Export As button: the window's icon above its caption.
#pragma once

#include "platform_windows/gui/CxPushButton.h"

namespace Gdiplus {
class Bitmap;
}

namespace main {
namespace dialogs {

class PrintButton : public platform_windows::CxPushButton {
 public:
  void setPicture(Gdiplus::Bitmap* picture) { picture_ = picture; }  // not owned
  void drawContent(HDC dc, float fade, int extra, BYTE alpha, COLORREF colour, RECT box) override;

 private:
  Gdiplus::Bitmap* picture_ = nullptr;
};

}  // namespace dialogs
}  // namespace main
