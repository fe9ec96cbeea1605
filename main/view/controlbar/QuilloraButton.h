// The logo button at the left end of the document bars. A press cross-fades the outline
// logo into the coloured one; the release opens the main menu above the band (the note
// operations, reader, recording, camera, remote, export and print, backup and settings,
// close). The host may name its own picture files for both logos. UI thread of the bar.
#pragma once

#include <memory>

#include "classlib/wnd/CWnd.h"
#include "main/view/barmenu/MainMenuPopup.h"
#include "main/view/barmenu/MenuHost.h"
#include "platform/view/controlbar/PushButton.h"

namespace main {
namespace view {
namespace controlbar {

class BrandingPicture;

class QuilloraButton : public quillora::view::controlbar::PushButton {
 public:
  static constexpr int32_t kLogoPicture = 1015;
  static constexpr int32_t kColouredLogoPicture = 1040;

  // bar, ownerWindow: not owned. The host's branding files are read here.
  QuilloraButton(quillora::view::controlbar::ControlBar* bar, CWnd* ownerWindow);
  ~QuilloraButton() override;

  bool down(float x, float y, int32_t outside, int32_t taken, uint32_t now) override;
  void move(float x, float y, uint32_t now) override;
  bool up(float x, float y, uint32_t now) override;
  bool draw(quillora::Canvas& canvas, uint32_t now) override;
  void layout(float centreX, int32_t size) override;
  // The plain logo and the coloured one, cross-faded by the press ripple's alpha.
  void drawImage(quillora::Canvas& canvas, int32_t alpha, uint32_t now) override;

  // Removes the menu at once (no fade); the press state stays.
  void closePopup(uint32_t now);
  bool popupOpen() const { return popup_ != nullptr; }
  MainMenuPopup* popup() const { return popup_.get(); }
  CWnd* ownerWindow() const { return ownerWindow_; }
  // What the menu asks of the board (not owned; null: the rows that need it do nothing).
  void setMenuHost(MenuHost* host) { host_ = host; }
  const quillora::bitmap::wBitmap32* logoBitmap() const { return logo_.get(); }
  const quillora::bitmap::wBitmap32* plainBitmap() const;

 private:
  CWnd* ownerWindow_;  // not owned
  MenuHost* host_ = nullptr;  // not owned
  // The host's files; set when the host names one, empty when that could not be read.
  std::unique_ptr<BrandingPicture> plainFile_, colouredFile_;
  quillora::Ptr<quillora::bitmap::wBitmap32> plain_, logo_;
  std::unique_ptr<MainMenuPopup> popup_;
};

}  // namespace controlbar
}  // namespace view
}  // namespace main
