/*
 * Shows one profile colour as a filled button and lets the user replace it. refresh reads the
 * profile into the swatch; OnPickColor goes the other way, from the dialog to the swatch, the
 * profile and then the owner. OnInitDialog sets the texts but does not read the profile, so the
 * swatch stays white until refresh has run. OnSetFont places the controls and works out the page
 * height from the font.
 */
#include "main/dialogs/noteprops/DNoteInfoGeneral.h"

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/UserPrompts.h"
#include "main/dialogs/noteprops/NoteInfoIds.h"
#include "main/dialogs/settings/DSettingPage.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace noteinfor {

IMPLEMENT_DYNAMIC(DNoteInfoGeneral, CDialog)

BEGIN_MESSAGE_MAP(DNoteInfoGeneral, CDialog)
  ON_WM_SETFONT()
  ON_BN_CLICKED(IDC_NOTE_COLOR, &DNoteInfoGeneral::OnPickColor)
END_MESSAGE_MAP()

namespace {

constexpr wchar_t kSection[] = L"Quillora";
constexpr wchar_t kKey[] = L"ViewStyle";
constexpr uint32_t kWhite = 0xFFFFFF;

// A control that the page does not have is skipped.
void placeControl(CWnd& page, int id, int32_t left, int32_t top, int32_t width, int32_t height) {
  if (HWND control = page.GetDlgItem(id)) ::MoveWindow(control, left, top, width, height, TRUE);
}

}  // namespace

void DNoteInfoGeneral::CColorButton::DrawItem(LPDRAWITEMSTRUCT item) {
  // This brush belongs to the call and is deleted after the fill. The system colour brush used for
  // the edge belongs to Windows and must not be deleted.
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(item->hDC, &item->rcItem, brush);
  DeleteObject(brush);
  // A white page colour on the page's light face needs an edge to be seen as a button.
  FrameRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNSHADOW));
}

DNoteInfoGeneral::DNoteInfoGeneral(NotePropertiesOwner* owner, CProfile* profile)
    : CDialog(IDD_NOTE_GENERAL), owner_(owner), profile_(profile) {}

BOOL DNoteInfoGeneral::createPage(CWnd* parent) { return Create(IDD_NOTE_GENERAL, parent); }

BOOL DNoteInfoGeneral::OnInitDialog() {
  CDialog::OnInitDialog();
  swatch_.SubclassDlgItem(IDC_NOTE_COLOR, this);
  RECT client = {};
  GetClientRect(&client);
  height_ = client.bottom - client.top;
  applyTexts();
  return TRUE;
}

void DNoteInfoGeneral::applyTexts() {
  if (!m_hWnd) return;
  rightToLeft_ = platform_windows::isRightToLeftLanguage();
  ModifyStyleEx(rightToLeft_ ? 0 : WS_EX_LAYOUTRTL, rightToLeft_ ? WS_EX_LAYOUTRTL : 0);
  SetDlgItemText(IDC_NOTE_RENDERING, platform_windows::GetText(L"NoteSetting", L"Rendering").GetString());
  SetDlgItemText(IDC_NOTE_COLOR_LABEL, (platform_windows::GetText(L"NoteSetting", L"IDS_BACKGROUND_COLOR") + L" :").GetString());
  // The extended style belongs to each window, so turning the page does not turn these two
  // controls. Their style is read first so that its other bits survive.
  for (const int id : {IDC_NOTE_RENDERING, IDC_NOTE_COLOR_LABEL}) {
    if (HWND control = GetDlgItem(id)) {
      const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_EXSTYLE);
      ::SetWindowLongPtrW(control, GWL_EXSTYLE, rightToLeft_ ? (style | WS_EX_LAYOUTRTL) : (style & ~static_cast<LONG_PTR>(WS_EX_LAYOUTRTL)));
    }
  }
  Invalidate();
}

void DNoteInfoGeneral::refresh() {
  applyTexts();
  // A missing profile or value counts as white. The mask is needed because a COLORREF must have a
  // zero top byte: 0x80FFEECC in the profile gives the swatch 0x00FFEECC.
  const uint32_t stored = static_cast<uint32_t>(profile_ ? profile_->GetProfileInt(kSection, kKey, kWhite) : kWhite);
  swatch_.colour = static_cast<COLORREF>(stored & 0x00FFFFFFu);
  if (swatch_.GetSafeHwnd()) swatch_.Invalidate();
}

void DNoteInfoGeneral::OnSetFont(HFONT font, BOOL) {
  if (!m_hWnd || !font) return;
  const int32_t b = setting::blankHeight(m_hWnd, font);
  // With b = 16, v is 24: the first control is 64 high, and the label starts 24 below its top. The
  // button is 16 + 5 = 21 high and starts 5 - 2 = 3 higher than the label, which roughly centres
  // the two on each other. The page height is 48 + 48 = 96, one unit below the first control.
  const int32_t v = (3 * b) / 2;
  RECT client = {};
  GetClientRect(&client);
  const int32_t left = client.left + b / 2, top = client.top + b;
  const int32_t width = (client.right - client.left) - b;
  placeControl(*this, IDC_NOTE_RENDERING, left, top, width, b + 2 * v);
  const int32_t w2 = (width * 2) / 5;
  placeControl(*this, IDC_NOTE_COLOR_LABEL, left + b / 2, top + v, w2 - b / 2, b);
  placeControl(*this, IDC_NOTE_COLOR, left + w2 + b / 2, top + v - (b / 3 - b / 8), w2 - b / 2, b + b / 3);
  height_ = 3 * b + 2 * v;
}

void DNoteInfoGeneral::OnPickColor() {
  // Static, so the dialog's custom colours outlive the page and are shared by its instances until
  // the program ends.
  static COLORREF custom[16] = {};
  CHOOSECOLORW request = {};
  request.lStructSize = sizeof request;
  request.hwndOwner = m_hWnd;
  request.lpCustColors = custom;
  if (!AfxGetPrompts().colorDialog(request)) return;
  swatch_.colour = request.rgbResult & 0x00FFFFFFu;
  swatch_.Invalidate();
  if (profile_) {
    // The stored value is read again because the swatch no longer has its top byte. A stored
    // 0x12FFFFFF and a chosen 0x000000FF are written as 0x120000FF.
    const uint32_t stored = static_cast<uint32_t>(profile_->GetProfileInt(kSection, kKey, kWhite));
    profile_->WriteProfileInt(kSection, kKey, static_cast<int>(withColour(stored, request.rgbResult)));
  }
  // Comes after the write, so that a view reading the profile for its repaint finds the new
  // colour.
  if (owner_) owner_->updateViewGroups();
}

}  // namespace noteinfor
}  // namespace main
