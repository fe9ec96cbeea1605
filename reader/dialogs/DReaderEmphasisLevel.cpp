/*
 * Lets the user choose a level with a slider. OnInitDialog shows the starting level and sets up
 * the slider; from then on OnHScroll keeps the number in step and hands the chosen position to the
 * callback. The level field itself is not updated here.
 */
#include "reader/dialogs/DReaderEmphasisLevel.h"

#include <commctrl.h>

#include "classlib/wnd/CDataExchange.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/dialogs/FrameCaption.h"
#include "reader/dialogs/ReaderDialogIds.h"

namespace reader {

namespace {
const int kLaidOut[] = {IDOK, IDC_EMPHASIS_SLIDER, IDC_READER_HINT, IDC_EMPHASIS_VALUE};
}

BEGIN_MESSAGE_MAP(DReaderEmphasisLevel, platform_windows::CChildDialog)
  ON_WM_HSCROLL()
  ON_WM_SIZE()
END_MESSAGE_MAP()

DReaderEmphasisLevel::DReaderEmphasisLevel(int level, std::function<void(int)> apply)
    : CChildDialog(IDD_READER_EMPHASIS), level(level), apply_(std::move(apply)) {}

void DReaderEmphasisLevel::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_EMPHASIS_SLIDER, slider_);
  DDX_Control(dx, IDOK, okButton_);
}

BOOL DReaderEmphasisLevel::OnInitDialog() {
  CChildDialog::OnInitDialog();
  setFrameCaption(m_hWnd, platform_windows::GetText(L"Reader", L"IDS_RD_EMPHASISLEVEL"));
  SetDlgItemText(IDC_READER_HINT, platform_windows::GetText(L"Reader", L"IDS_RD_SELECTEMPHASISLEVEL").GetString());
  showNumber(level);
  slider_.SetRange(kMinLevel, kMaxLevel, TRUE);
  slider_.SetPos(level);
  slider_.SendMessage(TBM_SETTIC, 0, 0);
  slider_.SetTicFreq(1);
  slider_.SetLineSize(1);
  slider_.SetPageSize(1);
  layout_.record(m_hWnd, kLaidOut, sizeof kLaidOut / sizeof kLaidOut[0]);
  return TRUE;
}

void DReaderEmphasisLevel::OnHScroll(UINT code, UINT, HWND bar) {
  // Other scroll bars' messages go straight to Default.
  if (bar == slider_.GetSafeHwnd()) {
    // Dragging changes only the number shown. The callback waits for TB_ENDTRACK, which also
    // follows keyboard moves and clicks on the track, so it runs once per finished move.
    if (code == TB_THUMBTRACK) {
      showNumber(slider_.GetPos());
    } else if (code == TB_ENDTRACK) {
      const int position = slider_.GetPos();
      showNumber(position);
      if (apply_) apply_(position);
    }
  }
  Default();
}

void DReaderEmphasisLevel::OnSize(UINT, int cx, int cy) { layout_.apply(m_hWnd, cx, cy); }

void DReaderEmphasisLevel::showNumber(int value) {
  // The longest int, -2147483648, takes 11 characters and a terminator.
  wchar_t text[16];
  wsprintfW(text, L"%d", value);
  SetDlgItemText(IDC_EMPHASIS_VALUE, text);
}

}  // namespace reader
