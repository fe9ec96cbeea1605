#include "main/dialogs/settings/DSettingPage.h"

#include "platform_windows/text/LanguageText.h"

namespace main::setting {

IMPLEMENT_DYNAMIC(DSettingPage, CDialog)

namespace {

bool isOwnerDrawnButton(HWND control) {
  wchar_t name[16] = L"";
  ::GetClassNameW(control, name, 16);
  return _wcsicmp(name, L"Button") == 0 && (::GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
}

}  // namespace

BEGIN_MESSAGE_MAP(DSettingPage, CDialog)
  ON_WM_SETFONT()
END_MESSAGE_MAP()

DSettingPage::DSettingPage(UINT templateId, int32_t kind, SettingsOwner* owner)
    : CDialog(templateId), owner_(owner), templateId_(templateId), kind_(kind) {}

BOOL DSettingPage::createPage(CWnd* parent) { return Create(templateId_, parent); }

BOOL DSettingPage::OnInitDialog() {
  CDialog::OnInitDialog();
  RECT client = {};
  GetClientRect(&client);
  height_ = client.bottom - client.top;
  return TRUE;
}

void DSettingPage::OnSetFont(HFONT font, BOOL) {
  if (!GetSafeHwnd()) return;
  if (font) lineHeight_ = blankHeight(GetSafeHwnd(), font);
  RECT client = {};
  GetClientRect(&client);
  // Until the dialog is initialised the template's height stands (OnInitDialog).
  const int32_t laid = layOut(lineHeight_, client.right - client.left);
  if (laid > 0) height_ = laid;
}

int32_t DSettingPage::layOut(int32_t, int32_t) { return 0; }

void DSettingPage::applyReadingOrder(bool mirror) {
  rightToLeft_ = platform_windows::isRightToLeftLanguage();
  // Mirrored: the page and its controls laid out right to left; else only their texts
  // read right to left, the places kept.
  const DWORD bit = mirror ? WS_EX_LAYOUTRTL : WS_EX_RTLREADING;
  if (mirror) ModifyStyleEx(rightToLeft_ ? 0 : bit, rightToLeft_ ? bit : 0);
  for (HWND child = ::GetWindow(GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    // A link draws its text into a bitmap first, which a mirrored button would flip: it
    // stands at its mirrored place through the page and keeps its own layout.
    if (mirror && isOwnerDrawnButton(child)) continue;
    const LONG_PTR style = ::GetWindowLongPtrW(child, GWL_EXSTYLE);
    ::SetWindowLongPtrW(child, GWL_EXSTYLE, rightToLeft_ ? (style | bit) : (style & ~static_cast<LONG_PTR>(bit)));
    ::InvalidateRect(child, nullptr, TRUE);
  }
  Invalidate();
}

void DSettingPage::placeControl(int id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (HWND control = GetDlgItem(id)) ::MoveWindow(control, left, top, right - left, bottom - top, TRUE);
}

int32_t blankHeight(HWND window, HFONT font) {
  HDC dc = ::GetDC(window);
  if (!dc) return 13;
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size = {};
  GetTextExtentPoint32W(dc, L" ", 1, &size);
  SelectObject(dc, old);
  ::ReleaseDC(window, dc);
  return size.cy > 0 ? size.cy : 13;
}

}  // namespace main::setting
