/*
 * Creates a pane as a visible, bordered child window with an empty rectangle.
 */
#include "reader/frame/CReaderPane.h"

#include "classlib/wnd/CRect.h"

namespace reader {

BOOL CReaderPane::CreatePane(CWnd* parent, UINT id) {
  return Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(0, 0, 0, 0), parent, id);
}

}  // namespace reader
