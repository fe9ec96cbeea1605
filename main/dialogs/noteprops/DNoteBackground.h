// The Background page of the note properties: the grid of background pictures, Apply
// (the selected picture to the note, through the host) and the button that opens the
// background folder. Apply and the folder button close the window. UI thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "classlib/wnd/CDialog.h"
#include "main/dialogs/noteprops/CBGSelector.h"
#include "main/dialogs/noteprops/NotePropertiesOwner.h"

namespace main {
namespace noteinfor {

class DNoteBackground : public CDialog {
  DECLARE_DYNAMIC(DNoteBackground)

 public:
  // owner not owned; it outlives the page.
  explicit DNoteBackground(NotePropertiesOwner* owner);

  BOOL createPage(CWnd* parent);
  int32_t height() const { return height_; }
  void applyTexts();
  CBGSelector& grid() { return grid_; }
  // Called when the page's height changed after its grid gained or lost a row.
  void setHeightChanged(std::function<void()> changed) { heightChanged_ = std::move(changed); }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnSetFont(HFONT font, BOOL redraw);
  void OnApply();
  void OnGoToFolder();

  DECLARE_MESSAGE_MAP()

 private:
  void layOut();
  void closeWindow();

  NotePropertiesOwner* owner_;  // not owned
  CBGSelector grid_;
  HFONT font_ = nullptr;  // the last font set, not owned
  int32_t height_ = 0;
  bool rightToLeft_ = false;
  std::function<void()> heightChanged_;
};

}  // namespace noteinfor
}  // namespace main
