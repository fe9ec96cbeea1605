#include "platform_windows/gui/CWindowOnControlBar.h"

namespace platform_windows {

IMPLEMENT_DYNAMIC(CWindowOnControlBar, CQuilloraWindow)

BEGIN_MESSAGE_MAP(CWindowOnControlBar, CQuilloraWindow)
END_MESSAGE_MAP()

CWindowOnControlBar::CWindowOnControlBar(quillora::gui::WindowOnBarSlot* bar) : bar(bar) {}

CWindowOnControlBar::~CWindowOnControlBar() {
  if (bar) bar->release(this);
}

void CWindowOnControlBar::close() {
  if (m_hWnd) DestroyWindow();
}

void CWindowOnControlBar::PostNcDestroy() {
  // Only this window leaves the slot: a window the bar holds in its place stays open.
  if (bar) bar->release(this);
  delete this;
}

}  // namespace platform_windows
