// What a user sees of the windowless controls: every control in each state (normal,
// hovered, pressed, disabled, right to left, checked), an open drop-down list and an
// open edit box, printed into one sheet saved as "windowless_controls.png" in the
// working folder for a person to look at. Runs alone: the popups close when another
// test's window takes the activation.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/CwLinkButton.h"
#include "platform_windows/gui/CxCheckButton.h"
#include "platform_windows/gui/CxComboEdit.h"
#include "platform_windows/gui/CxEdit.h"
#include "platform_windows/gui/CxLinkButton.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/gui/WindowPrint.h"

namespace platform_windows {
namespace {

constexpr char kPngName[] = "windowless_controls.png";

// A control put in a state by hand, as the mouse would.
template <class Control>
class Posed : public Control {
 public:
  void pose(bool hover, bool pressed) {
    this->hover = hover ? TRUE : FALSE;
    this->pressed = pressed ? TRUE : FALSE;
  }
};

enum Column { kNormal, kHover, kPressed, kDisabled, kRightToLeft, kColumns };

TEST(ControlsSheet, EveryControlInEachStateIsSavedAsPng) {
  GdiplusSession gdiplus;
  ASSERT_TRUE(gdiplus.ok());
  testsupport::TestEnvironment env;
  testsupport::ControlHost host;
  std::vector<std::unique_ptr<CxControl>> controls;
  constexpr int kLeft = 130, kTop = 60, kWidth = 150, kHeight = 26, kGap = 10;
  const auto cell = [&](int row, int column) {
    return CRect(kLeft + column * (kWidth + kGap), kTop + row * (kHeight + kGap),
                 kLeft + column * (kWidth + kGap) + kWidth, kTop + row * (kHeight + kGap) + kHeight);
  };
  const auto label = [&](const wchar_t* text, const CRect& at) {
    controls.push_back(std::make_unique<CxControl>());
    controls.back()->setText(text);
    host.place(*controls.back(), 0, at);
  };
  const wchar_t* headings[kColumns] = {L"normal", L"hover", L"pressed", L"disabled", L"right to left"};
  for (int column = 0; column < kColumns; ++column) {
    CRect at = cell(-1, column);
    at.top += 10;
    label(headings[column], at);
  }
  // One row per kind of button, one column per state.
  struct Row {
    const wchar_t* name;
    std::function<CxPushButton*(int column)> make;
  };
  const auto posed = [&](auto* control, int column, const wchar_t* text) -> CxPushButton* {
    control->setText(text);
    control->pose(column == kHover || column == kPressed, column == kPressed);
    if (column == kDisabled) control->enable(FALSE);
    if (column == kRightToLeft) control->setRightToLeft(TRUE);
    controls.emplace_back(control);
    return control;
  };
  const std::vector<Row> rows = {
      {L"CxPushButton", [&](int c) { return posed(new Posed<CxPushButton>, c, L"Print"); }},
      {L"CxCheckButton", [&](int c) { return posed(new Posed<CxCheckButton>, c, L"All pages"); }},
      {L"  checked",
       [&](int c) {
         auto* check = new Posed<CxCheckButton>;
         check->isChecked = TRUE;
         return posed(check, c, L"All pages");
       }},
      {L"CxLinkButton", [&](int c) { return posed(new Posed<CxLinkButton>, c, L"Printer properties"); }},
      {L"CxComboBox",
       [&](int c) {
         auto* combo = new Posed<CxComboBox>;
         combo->insertItem(L"A4", -1);
         combo->setCurSel(0);
         return posed(combo, c, L"A4");
       }},
      {L"CxComboEdit",
       [&](int c) {
         auto* combo = new Posed<CxComboEdit>;
         combo->insertItem(L"12", -1);
         combo->setCurSel(0);
         return posed(combo, c, L"12");
       }},
  };
  for (size_t r = 0; r < rows.size(); ++r) {
    label(rows[r].name,
          CRect(10, cell(static_cast<int>(r), 0).top + 4, kLeft - 5, cell(static_cast<int>(r), 0).bottom));
    for (int column = 0; column < kColumns; ++column) {
      host.place(*rows[r].make(column), 3000, cell(static_cast<int>(r), column));
    }
  }
  // The label and the text field have no pointer states: plain, faded half-way, right to
  // left; empty with a cue text, filled, right to left.
  const int labelRow = static_cast<int>(rows.size());
  label(L"CxControl", CRect(10, cell(labelRow, 0).top + 4, kLeft - 5, cell(labelRow, 0).bottom));
  label(L"Status line", cell(labelRow, kNormal));
  label(L"Fading out", cell(labelRow, kHover));
  CxControl* fading = controls.back().get();
  label(L"\x0627\x0644\x062D\x0627\x0644\x0629 Status", cell(labelRow, kRightToLeft));
  controls.back()->setRightToLeft(TRUE);
  const int editRow = labelRow + 1;
  label(L"CxEdit", CRect(10, cell(editRow, 0).top + 4, kLeft - 5, cell(editRow, 0).bottom));
  const wchar_t* editTexts[] = {L"", L"Board 3", L"Board 3"};
  const int editColumns[] = {kNormal, kHover, kRightToLeft};
  for (int i = 0; i < 3; ++i) {
    auto* field = new CxEdit;
    field->setCueText(L"Computer name");
    field->setText(editTexts[i]);
    field->setRightToLeft(editColumns[i] == kRightToLeft);
    controls.emplace_back(field);
    host.place(*field, 3100, cell(editRow, editColumns[i]));
  }
  // A combo whose list and a field whose edit box are shown open below the grid.
  const int openRow = editRow + 2;
  label(L"open popups", CRect(10, cell(openRow, 0).top + 4, kLeft - 5, cell(openRow, 0).bottom));
  CxComboBox openCombo;
  for (const wchar_t* item : {L"A4", L"A3", L"Letter", L"Legal"}) openCombo.insertItem(item, -1);
  openCombo.setCurSel(0);
  host.place(openCombo, 3003, cell(openRow, kNormal));
  CxEdit openField;
  openField.setText(L"Typing here");
  host.place(openField, 3101, cell(openRow, kPressed));

  host.setEnvironment(&env);
  const int width = kLeft + kColumns * (kWidth + kGap) + 10;
  const int height = cell(openRow + 4, 0).top;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"Windowless controls", WS_OVERLAPPEDWINDOW,
                            ::testsupport::shownArea(width, height), nullptr, 0))
      << "no window: is DISPLAY set?";
  // The real link button window, bound to a plain push button as a dialog's would be.
  CwLinkButton windowLink;
  const CRect linkAt = cell(labelRow, kPressed);
  HWND button = CreateWindowExW(0, L"BUTTON", L"CwLinkButton: home page", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                linkAt.left, linkAt.top, linkAt.Width() + kWidth + kGap, linkAt.Height(), host,
                                reinterpret_cast<HMENU>(2060), nullptr, nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(windowLink.SubclassWindow(button));
  windowLink.SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  windowLink.hover = TRUE;

  host.ShowWindow(SW_SHOWNOACTIVATE);
  host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The text fields as high as they measure, as their owners lay them out.
  for (const auto& control : controls) {
    if (const auto* field = dynamic_cast<const CxEdit*>(control.get())) {
      ASSERT_GT(field->measuredHeight, 0);
      host.move(*field, CRect(field->rect.left, field->rect.top, field->rect.right,
                              field->rect.top + field->measuredHeight));
    }
  }
  host.move(openField, CRect(openField.rect.left, openField.rect.top, openField.rect.right,
                             openField.rect.top + openField.measuredHeight));
  // The colour transitions run their 200 ms, then the label's fade half its 300.
  env.tick += 200;
  host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  fading->fadeTo(-20);
  env.tick += 150;
  host.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

  CVkBitmap shot;
  ASSERT_TRUE(testsupport::renderWindow(host, shot));
  CVkBitmap sheet;
  ASSERT_TRUE(sheet.create(32, shot.width(), shot.height() + 140));
  std::memset(sheet.bits(), 0xE0, static_cast<size_t>(sheet.stride()) * sheet.height());
  testsupport::paste(sheet, shot, 0, 0);
  const POINT origin = clientOriginInWindow(host);

  // The list, grown.
  host.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(openCombo.rect.left + 10, openCombo.rect.top + 10));
  host.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(openCombo.rect.left + 10, openCombo.rect.top + 10));
  const HWND list = openCombo.popupWindow();
  ASSERT_NE(list, nullptr);
  env.tick += 500;
  InvalidateRect(list, nullptr, FALSE);
  UpdateWindow(list);
  SendMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(5, 22 * 2 + 12));
  CRect listRect;
  GetWindowRect(list, &listRect);
  CVkBitmap listShot;
  ASSERT_TRUE(listShot.create(32, listRect.Width(), listRect.Height()));
  SendMessageW(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(listShot.dc()), PRF_CLIENT);
  testsupport::paste(sheet, listShot, origin.x + openCombo.rect.left, origin.y + openCombo.rect.bottom - 1);
  openCombo.closePopup();
  testsupport::dispatchPending();

  // The edit box over its field.
  openField.beginEdit();
  const HWND box = openField.editBoxWindow();
  ASSERT_NE(box, nullptr);
  CRect boxRect;
  GetWindowRect(box, &boxRect);
  CRect fieldOnScreen = openField.rect;
  MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&fieldOnScreen), 2);
  CVkBitmap boxShot;
  ASSERT_TRUE(boxShot.create(32, boxRect.Width(), boxRect.Height()));
  printChildren(box, boxShot.dc(), PRF_CLIENT | PRF_ERASEBKGND | PRF_NONCLIENT);
  testsupport::paste(sheet, boxShot, origin.x + openField.rect.left + (boxRect.left - fieldOnScreen.left),
                     origin.y + openField.rect.top + (boxRect.top - fieldOnScreen.top));
  PostMessageW(openField.editControl(), WM_KEYDOWN, VK_ESCAPE, 1);
  testsupport::dispatchUntil([&] { return openField.editBoxWindow() == nullptr; });

  EXPECT_TRUE(testsupport::looksLikeReference(sheet.bitmap(), kPngName));
}

}  // namespace
}  // namespace platform_windows
