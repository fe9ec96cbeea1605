// The modal frame of a dialog template (the PDF reader's small dialogs): a window of the
// template's own style, size and caption, without its controls, under the drawn caption
// of QuilloraGUIWin; the controls come from the content, a CChildDialog made from the
// same template and placed in contentRect(). The frame owns the content. Its font is the
// template's at 14 pixels for 96 DPI, scaled with the DPI.
//
// Use: CQuilloraDialog frame(new DReaderAbout); frame.DoModal(); then read the content.
// A template that is missing or not a DIALOGEX is refused: DoModal returns -1 (traced)
// and shows nothing. UI thread only.
#pragma once

#include <memory>

#include "classlib/wnd/CDialog.h"
#include "classlib/wnd/CFont.h"
#include "classlib/wnd/DialogTemplate.h"
#include "platform_windows/gui/CChildDialog.h"
#include "platform_windows/gui/QuilloraFrame.h"

namespace platform_windows {

class CQuilloraDialog : public QuilloraFrame<CDialog> {
  DECLARE_DYNAMIC(CQuilloraDialog)

 public:
  // Takes the content (may be null: the frame then refuses to open).
  explicit CQuilloraDialog(CChildDialog* content);
  ~CQuilloraDialog() override;

  // IDOK or IDCANCEL as the content ends it; -1 when a template was refused or the
  // frame or its content could not be made.
  INT_PTR DoModal() override;

  // Centred over the parent (the owner) when there is one, at the primary monitor's DPI
  // rescaled to that of the parent's monitor.
  void updateDpi() override;
  // A new font for the new DPI, the frame recomputed, the whole window repainted.
  void onDpiChanged(unsigned newDpiX, unsigned newDpiY, unsigned oldDpiX, unsigned oldDpiY) override;

  CChildDialog* getContent() const { return content.get(); }
  // The template of the frame: the content's with no items.
  const DialogTemplate& getFrameTemplate() const { return frameTemplate; }
  HFONT getDialogFont() const { return dialogFont; }

 protected:
  BOOL OnInitDialog() override;

  // The frame's, then the content made.
  int OnCreate(LPCREATESTRUCTW cs);
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* dc);
  void OnSize(UINT type, int cx, int cy);
  LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

  DialogTemplate frameTemplate;
  CFont dialogFont;
  std::unique_ptr<CChildDialog> content;  // owned

 private:
  // The dialog's font at lfHeight 14 for 96 DPI, scaled to dpi, sent to the dialog and
  // all its descendants.
  void applyFont(unsigned dpi);
};

}  // namespace platform_windows
