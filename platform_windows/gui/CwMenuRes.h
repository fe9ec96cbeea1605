// One owner-drawn menu item's record: its icon, the language key of its text and an
// optional literal caption. Kept by a CwMenuResMap under the item's command id.
#pragma once

#include <memory>

#include "classlib/CString.h"

namespace Gdiplus {
class Bitmap;
}

namespace platform_windows {

class CwMenuRes {
 public:
  CwMenuRes();
  ~CwMenuRes();
  CwMenuRes(const CwMenuRes&) = delete;
  CwMenuRes& operator=(const CwMenuRes&) = delete;

  // The item's icon, drawn in the icon column of a popup item; null for none. Putting in
  // a new picture (reset) deletes the old one.
  std::unique_ptr<Gdiplus::Bitmap> image;  // owned
  // The language key of the item text: the menu item's own text, ampersands included.
  CString key;
  // When not empty, drawn in place of the language text (which is still what the item
  // is measured with).
  CString text;
};

}  // namespace platform_windows
