/*
 * Passes a content dialog's caption on to its parent window; without a parent, nothing happens.
 */
#include "reader/dialogs/FrameCaption.h"

namespace reader {

void setFrameCaption(HWND content, const CString& caption) {
  const HWND frame = GetParent(content);
  if (!frame) return;
  SetWindowTextW(frame, caption.GetString());
  RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
}

}  // namespace reader
