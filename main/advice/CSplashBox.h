// The start splash (a picture at the bottom right of the primary work area, uncovered
// stroke by stroke, that asks for the version notice shortly before it goes) and the
// user splash (a host's picture in the popup stack). Advice thread only.
#pragma once

#include <memory>

#include "classlib/CString.h"
#include "main/advice/CAdviceBox.h"
#include "main/advice/SplashReveal.h"
#include "platform/bitmap/wBitmap32.h"

namespace main {

// The host's pictures; empty when none.
CString getSplashPictureFile();
CString getUserSplashFile();

class CSplashBox : public CAdviceBox {
 public:
  explicit CSplashBox(CAdviceMainWnd& owner);
  ~CSplashBox() override;

  int draw(uint32_t now, const AdviceLayout& layout) override;
  BOOL setText(uint32_t, const std::u16string&) override { return FALSE; }
  void onClick(POINT point) override;

  bool hasCover() const { return static_cast<bool>(cover_); }
  bool askedForVersion() const { return askedForVersion_; }

 private:
  // Lays the cover over the picture into the layered bitmap.
  void compose();

  quillora::Ptr<quillora::bitmap::wBitmap32> base_;
  quillora::Ptr<quillora::bitmap::wBitmap32> cover_;  // null for a host's picture
  std::unique_ptr<SplashReveal> reveal_;
  bool askedForVersion_ = false;
};

class CUserSplashBox : public CAdviceBox {
 public:
  CUserSplashBox(CAdviceMainWnd& owner, const CString& pictureFile);

  int draw(uint32_t now, const AdviceLayout& layout) override;
  BOOL setText(uint32_t, const std::u16string&) override { return FALSE; }
};

}  // namespace main
