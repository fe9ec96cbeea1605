// The Note page of the note properties: the page colour of the notes, the low 24 bits
// of the profile value Quillora\ViewStyle, shown in a swatch and chosen with the colour
// dialog. A choice keeps the value's top byte and makes the views repaint; a cancel
// writes nothing. UI thread only.
#pragma once

#include <cstdint>

#include "classlib/CProfile.h"
#include "classlib/wnd/CButton.h"
#include "classlib/wnd/CDialog.h"
#include "main/dialogs/noteprops/NotePropertiesOwner.h"

namespace main {
namespace noteinfor {

class DNoteInfoGeneral : public CDialog {
  DECLARE_DYNAMIC(DNoteInfoGeneral)

 public:
  // The swatch: one colour, filling the button.
  class CColorButton : public CButton {
   public:
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    COLORREF colour = RGB(255, 255, 255);
  };

  // owner and profile not owned; they outlive the page.
  DNoteInfoGeneral(NotePropertiesOwner* owner, CProfile* profile);

  // A hidden child of parent (the tab control).
  BOOL createPage(CWnd* parent);
  int32_t height() const { return height_; }
  // The texts again, and the swatch from the profile.
  void refresh();
  void applyTexts();
  COLORREF swatch() const { return swatch_.colour; }

  // The value the page writes: the chosen colour in the low 24 bits of the stored one.
  static uint32_t withColour(uint32_t stored, COLORREF chosen) {
    return (stored & 0xFF000000u) | (static_cast<uint32_t>(chosen) & 0x00FFFFFFu);
  }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  void OnSetFont(HFONT font, BOOL redraw);
  void OnPickColor();

  DECLARE_MESSAGE_MAP()

 private:
  NotePropertiesOwner* owner_;  // not owned
  CProfile* profile_;           // not owned
  CColorButton swatch_;
  int32_t height_ = 0;
  bool rightToLeft_ = false;
};

}  // namespace noteinfor
}  // namespace main
