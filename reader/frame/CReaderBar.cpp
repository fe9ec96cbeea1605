/*
 * Creates the docked bar and keeps its size at the unscaled thickness times the current scale.
 */
#include "reader/frame/CReaderBar.h"

namespace reader {

BOOL CReaderBar::CreateReaderBar(CWnd* parent, DWORD style, UINT id) {
  if (!CreateBar(style, parent, id)) return FALSE;
  setScale(scale_);
  return TRUE;
}

void CReaderBar::setScale(double scale) {
  scale_ = scale;
  SetBarSize(static_cast<int>(thickness_ * scale_));
}

}  // namespace reader
