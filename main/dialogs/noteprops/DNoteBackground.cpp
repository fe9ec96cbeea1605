/*
 * Lays out and drives a page made of a picture grid and two buttons. The last font received gives
 * the layout its unit, and a change of the grid's entries runs the same layout again. A height
 * that differs afterwards is passed on through heightChanged_. Both button handlers talk to the
 * owner and then post a close to the window two levels up.
 */
#include "main/dialogs/noteprops/DNoteBackground.h"

#include "main/dialogs/noteprops/BackgroundFolder.h"
#include "main/dialogs/noteprops/BackgroundGrid.h"
#include "main/dialogs/noteprops/NoteInfoIds.h"
#include "main/dialogs/settings/DSettingPage.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace noteinfor {

IMPLEMENT_DYNAMIC(DNoteBackground, CDialog)

BEGIN_MESSAGE_MAP(DNoteBackground, CDialog)
  ON_WM_SETFONT()
  ON_BN_CLICKED(IDC_NOTE_APPLY, &DNoteBackground::OnApply)
  ON_BN_CLICKED(IDC_NOTE_GO_FOLDER, &DNoteBackground::OnGoToFolder)
END_MESSAGE_MAP()

DNoteBackground::DNoteBackground(NotePropertiesOwner* owner)
    : CDialog(IDD_NOTE_BACKGROUND), owner_(owner), grid_(owner) {}

BOOL DNoteBackground::createPage(CWnd* parent) { return Create(IDD_NOTE_BACKGROUND, parent); }

BOOL DNoteBackground::OnInitDialog() {
  CDialog::OnInitDialog();
  grid_.SubclassDlgItem(IDC_NOTE_GRID, this);
  // layOut overwrites height_, so the old value is read first. New entries that fit in the rows
  // already there leave the height alone and call nobody.
  grid_.setEntriesChanged([this] {
    const int32_t before = height_;
    layOut();
    if (height_ != before && heightChanged_) heightChanged_();
  });
  RECT client = {};
  GetClientRect(&client);
  // Starts from the client height the page was created with; the next layOut replaces it with the
  // height the content needs.
  height_ = client.bottom - client.top;
  applyTexts();
  return TRUE;
}

void DNoteBackground::applyTexts() {
  if (!m_hWnd) return;
  rightToLeft_ = platform_windows::isRightToLeftLanguage();
  // Mirrored, the page puts its buttons and grid at their mirrored places itself.
  ModifyStyleEx(rightToLeft_ ? 0 : WS_EX_LAYOUTRTL, rightToLeft_ ? WS_EX_LAYOUTRTL : 0);
  SetDlgItemText(IDC_NOTE_APPLY, platform_windows::GetText(L"NoteBackground", L"Apply").GetString());
  SetDlgItemText(IDC_NOTE_GO_FOLDER, platform_windows::GetText(L"NoteBackground", L"NTB_GO_FOLDER").GetString());
  Invalidate();
}

void DNoteBackground::OnSetFont(HFONT font, BOOL) {
  if (font) font_ = font;
  layOut();
}

void DNoteBackground::layOut() {
  // Without a window or a font there is no unit to measure by, and height_ keeps its earlier
  // value.
  if (!m_hWnd || !font_) return;
  const int32_t b = setting::blankHeight(m_hWnd, font_);
  RECT client = {};
  GetClientRect(&client);
  // Half a unit stays free at each side and one unit above. With b = 16 and a client 400 wide,
  // left is 8 and width 384.
  const int32_t left = client.left + b / 2, top = client.top + b;
  const int32_t width = (client.right - client.left) - b;
  const BackgroundGrid grid(width);
  int32_t h = grid.height(static_cast<int32_t>(grid_.entries().size()));
  if (grid_.GetSafeHwnd()) grid_.MoveWindow(left, top, width, h);
  const int32_t right = left + width;
  ::MoveWindow(GetDlgItem(IDC_NOTE_APPLY), right - width / 8, top + h, width / 8, 2 * b, TRUE);
  ::MoveWindow(GetDlgItem(IDC_NOTE_GO_FOLDER), left, top + h, width / 2, 2 * b, TRUE);
  // One unit for the top margin and two for the button row: a grid 200 high with b = 16 puts the
  // buttons at 216 to 248, and the page is 248 high.
  h += 3 * b;
  height_ = h;
}

void DNoteBackground::closeWindow() {
  // The note properties window: the tab control's parent.
  HWND tabs = ::GetParent(m_hWnd);
  HWND frame = tabs ? ::GetParent(tabs) : nullptr;
  // Posted and not sent, so the button handler returns before the frame deals with the close.
  if (frame) ::PostMessageW(frame, WM_CLOSE, 0, 0);
}

void DNoteBackground::OnApply() {
  const CString path = grid_.selectedFile();
  // With nothing selected the window stays open and the host hears nothing.
  if (path.IsEmpty()) return;
  if (owner_) owner_->notifyHost(NotePropertiesOwner::kNotifyNoteBackground, path.GetString());
  closeWindow();
}

void DNoteBackground::OnGoToFolder() {
  const CString folder = grid_.folder().IsEmpty() ? backgroundFolder() : grid_.folder();
  if (owner_) owner_->openFolder(folder);
  // The close is only queued here, so the notify below still runs ahead of it.
  closeWindow();
  if (owner_) owner_->notifyHost(NotePropertiesOwner::kNotifyBackgroundFolder, nullptr);
}

}  // namespace noteinfor
}  // namespace main
