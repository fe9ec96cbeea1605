// The frame's entries to the reader's dialogs and the emphasis level they change.
#include "platform_windows/gui/CQuilloraDialog.h"
#include "reader/dialogs/CReaderColorPicker.h"
#include "reader/dialogs/DReaderAbout.h"
#include "reader/dialogs/DReaderEmphasisLevel.h"
#include "reader/dialogs/DReaderFirstPageNumber.h"
#include "reader/frame/CReaderFrame.h"

namespace reader {

void CReaderFrame::showAboutDialog() {
  platform_windows::CQuilloraDialog dialog(new DReaderAbout(aboutFactsFromHost(parts_.host)));
  dialog.DoModal();
}

void CReaderFrame::showEmphasisLevelDialog() {
  // Read before the dialog exists, because its callback changes the frame's level on the way: from
  // 2, a move to 5 followed by Escape calls setEmphasisLevel(2) at the end.
  const int old = emphasisLevel();
  platform_windows::CQuilloraDialog dialog(new DReaderEmphasisLevel(old, [this](int level) { setEmphasisLevel(level); }));
  if (dialog.DoModal() != IDOK) setEmphasisLevel(old);
}

bool CReaderFrame::askFirstPageNumber(int current, int* chosen) {
  // Not deleted here: the dialog is given the content, and the plain pointer stays only so that
  // the value can be read after DoModal, while the dialog is still in scope. Without OK, *chosen
  // is left untouched.
  auto* content = new DReaderFirstPageNumber(current);
  platform_windows::CQuilloraDialog dialog(content);
  if (dialog.DoModal() != IDOK) return false;
  *chosen = content->value;
  return true;
}

bool CReaderFrame::askBackgroundColor(COLORREF* chosen) {
  auto* content = new CReaderColorPicker();
  platform_windows::CQuilloraDialog dialog(content);
  if (dialog.DoModal() != IDOK) return false;
  *chosen = content->currentColour;
  return true;
}

}  // namespace reader
