// A swatch of the colour picker: a black-framed static that paints itself, its colour
// inside a 3-pixel margin and, when selected, a dark 3-pixel border. UI thread only.
#pragma once

#include "classlib/wnd/CStatic.h"

namespace reader {

class CStaticEx : public CStatic {
 public:
  static constexpr COLORREF kSelectionColour = RGB(0x1E, 0x1E, 0x1E);
  static constexpr int kMargin = 3;

  int selected = 0;
  COLORREF colour = RGB(240, 240, 240);

  // Unselects: TRUE.
  virtual BOOL deselect();
  // A new colour, repainted.
  void setColour(COLORREF c);

 protected:
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);

  DECLARE_MESSAGE_MAP()
};

}  // namespace reader
