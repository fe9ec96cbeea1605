#include "platform_windows/gui/CxControl.h"

#include "platform_windows/gui/CQuilloraWindow.h"

namespace platform_windows {

CxControl::CxControl() = default;

CxControl::~CxControl() = default;

void CxControl::draw(CDC*, int left, int top, int right, int bottom) { rect = RECT{left, top, right, bottom}; }

void CxControl::onMouseMove(UINT, int, int) {}
void CxControl::onLButtonDown(UINT, int, int) {}
void CxControl::onLButtonUp(UINT, int, int) {}
void CxControl::onMouseWheel(UINT, short, int, int) {}
void CxControl::onAnimationStep() {}

int CxControl::attach(CQuilloraWindow* newOwner, int newId) {
  owner = newOwner;
  id = newId;
  if (owner) owner->controls.push_back(this);
  return 1;
}

void CxControl::setText(const wchar_t* newText) {
  text = newText ? newText : L"";
  invalidate();
}

void CxControl::setRightToLeft(BOOL on) {
  rtl = on ? TRUE : FALSE;
  invalidate();
}

HWND CxControl::ownerWindow() const { return owner ? owner->GetSafeHwnd() : nullptr; }

void CxControl::invalidate() {
  if (const HWND window = ownerWindow()) ::InvalidateRect(window, &rect, FALSE);
}

uint32_t CxControl::now() const { return owner ? owner->environment().now() : GetTickCount(); }

}  // namespace platform_windows
