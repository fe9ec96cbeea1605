// The strip of page thumbnails at the bottom of the print window: draws the strip's
// model (ThumbnailStrip) off screen, feeds it the mouse and keeps each thumbnail's
// picture, built from the page's brief page. It never talks to the note store: its owner
// hands it the document and every brief page. UI thread of the owner.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "main/dialogs/print/ThumbnailStrip.h"
#include "platform/document/QuilloraBriefPage.h"
#include "platform/document/QuilloraDocument.h"
#include "platform_windows/gui/CxControl.h"

namespace main {
namespace dialogs {

class ThumbnailView : public platform_windows::CxControl {
 public:
  explicit ThumbnailView(ThumbnailStrip::Owner* owner) : strip_(owner), stripOwner_(owner) {}

  void setDocument(const quillora::document::QuilloraDocument& document);
  // The thumbnail of the brief page's page, over paper (the page colour, 0xRRGGBB).
  void setBriefPage(const quillora::document::QuilloraBriefPage& brief, uint32_t paper);

  void draw(CDC* dc, int left, int top, int right, int bottom) override;
  void onMouseMove(UINT flags, int x, int y) override;
  void onLButtonDown(UINT flags, int x, int y) override;
  void onLButtonUp(UINT flags, int x, int y) override;
  void onMouseWheel(UINT flags, short delta, int x, int y) override;

  ThumbnailStrip& strip() { return strip_; }
  const ThumbnailStrip& strip() const { return strip_; }
  // The picture of entry i, or null.
  const platform_windows::CVkBitmap* picture(int index) const;

 private:
  // The owner's 100u in pixels.
  int unit() const;

  ThumbnailStrip strip_;
  ThumbnailStrip::Owner* stripOwner_;  // not owned
  std::vector<std::unique_ptr<platform_windows::CVkBitmap>> pictures_;  // one per entry
  platform_windows::CVkBitmap canvas_;
};

}  // namespace dialogs
}  // namespace main
