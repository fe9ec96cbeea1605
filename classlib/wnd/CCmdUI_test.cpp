// Command-UI updates under Wine: the items of a real popup menu are enabled, checked
// and renamed by the update handlers before it opens, and the idle processing lets a
// bar update its own buttons against the main window, disabling commands nobody handles.
#include "classlib/wnd/CCmdUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/wnd/CWinThread.h"
#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/WndTestSupport.h"
#include "testdata/wnd_test_ids.h"

namespace {

constexpr UINT_PTR kEndMenuTimer = 9;

// State of the menu item of an id: "enabled"/"disabled", "checked", "radio", text.
std::wstring itemState(HMENU menu, UINT id) {
  MENUITEMINFOW info = {sizeof info};
  wchar_t text[64] = L"";
  info.fMask = MIIM_STATE | MIIM_FTYPE | MIIM_STRING;
  info.dwTypeData = text;
  info.cch = 64;
  if (!GetMenuItemInfoW(menu, id, FALSE, &info)) return L"missing";
  std::wstring state = (info.fState & MFS_DISABLED) ? L"disabled" : L"enabled";
  if (info.fState & MFS_CHECKED) state += (info.fType & MFT_RADIOCHECK) ? L" radio" : L" checked";
  return state + L" " + text;
}

class MenuWindow : public CWnd {
 public:
  HMENU tracked = nullptr;  // not owned
  std::vector<std::wstring> seen;  // the popup's items while it was open
  bool canSave = false;
  bool toolbarShown = true;

 protected:
  void OnOpen() {}
  void OnUpdateSave(CCmdUI* ui) { ui->Enable(canSave); }
  void OnUpdateToolbar(CCmdUI* ui) {
    ui->SetCheck(toolbarShown ? 1 : 0);
    ui->SetText(toolbarShown ? L"Hide tool bar" : L"Show tool bar");
  }
  void OnUpdateView(CCmdUI* ui) { ui->SetRadio(ui->m_nID == ID_VIEW_GRID); }
  // The base updates the items; what it left is what the popup opens with.
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL systemMenu) {
    CWnd::OnInitMenuPopup(popup, index, systemMenu);
    if (popup->GetSafeHmenu() != tracked) return;
    for (UINT id : {ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_EXIT, ID_VIEW_TOOLBAR, ID_VIEW_GRID, ID_VIEW_RULER}) {
      seen.push_back(itemState(tracked, id));
    }
  }
  // Once the menu waits for the user (or at the latest on the timer), it is closed.
  LRESULT OnEnterIdle(WPARAM, LPARAM) {
    EndMenu();
    return 0;
  }
  void OnTimer(UINT_PTR id) {
    if (id == kEndMenuTimer) EndMenu();
  }

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MenuWindow, CWnd)
  ON_COMMAND(ID_FILE_OPEN, &MenuWindow::OnOpen)
  ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, &MenuWindow::OnUpdateSave)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, &MenuWindow::OnUpdateToolbar)
  ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_GRID, ID_VIEW_RULER, &MenuWindow::OnUpdateView)
  ON_WM_INITMENUPOPUP()
  ON_MESSAGE(WM_ENTERIDLE, &MenuWindow::OnEnterIdle)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(CCmdUIMenu, UpdateHandlersSetTheItemsBeforeThePopupOpens) {
  MenuWindow window;
  // The popup opens inside the window (popup menus are shown on top of everything).
  ASSERT_TRUE(window.Create(nullptr, L"Menus", WS_POPUP | WS_VISIBLE, testsupport::shownArea(300, 200), nullptr, 0));
  window.SetForegroundWindow();
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_MENU));
  // One popup holding the items of both submenus.
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  for (int sub = 0; sub < 2; ++sub) {
    CMenu part(menu.GetSubMenu(sub));
    for (int i = 0; i < part.GetMenuItemCount(); ++i) {
      wchar_t text[64] = L"";
      GetMenuStringW(part, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      const UINT id = part.GetMenuItemID(i);
      popup.AppendMenu(id ? MF_STRING : MF_SEPARATOR, id, text);
    }
  }
  window.tracked = popup;
  window.SetTimer(kEndMenuTimer, 300);
  const CRect shown = testsupport::shownArea(300, 200);
  popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, shown.left + 10, shown.top + 10, &window);
  window.KillTimer(kEndMenuTimer);
  const std::vector<std::wstring> expected = {
      L"enabled &Open",                  // a command handler, no update handler: left as it was
      L"disabled &Save",                 // its update handler disabled it
      L"enabled E&xit",                  // no handler at all: menus leave it alone
      L"enabled checked Hide tool bar",  // checked and renamed
      L"enabled radio &Grid",            // a range handler, one radio mark
      L"enabled &Ruler",
  };
  EXPECT_EQ(window.seen, expected);
}

// Records what the update asked instead of showing it.
class RecordingCmdUI : public CCmdUI {
 public:
  std::vector<std::wstring>* log;
  void Enable(BOOL on) override {
    log->push_back(std::to_wstring(m_nID) + (on ? L" enabled" : L" disabled"));
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { log->push_back(std::to_wstring(m_nID) + L" check " + std::to_wstring(check)); }
};

// A bar whose buttons follow the main window's commands at idle time.
class Bar : public CWnd {
 public:
  std::vector<std::wstring> log;
  int updates = 0;

 protected:
  LRESULT OnIdleUpdate(WPARAM disableIfNoHandler, LPARAM) {
    CWnd* target = AfxGetMainWnd();
    for (UINT id : {ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_EXIT, ID_VIEW_TOOLBAR, ID_VIEW_GRID}) {
      RecordingCmdUI ui;
      ui.log = &log;
      ui.m_nID = id;
      ui.DoUpdate(target, static_cast<BOOL>(disableIfNoHandler));
    }
    if (++updates == 1) PostQuitMessage(3);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Bar, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &Bar::OnIdleUpdate)
END_MESSAGE_MAP()

// A pane that only has a say about the grid, and passes it on.
class Pane : public CWnd {
 protected:
  void OnUpdateGrid(CCmdUI* ui) { ui->ContinueRouting(); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Pane, CWnd)
  ON_UPDATE_COMMAND_UI(ID_VIEW_GRID, &Pane::OnUpdateGrid)
END_MESSAGE_MAP()

class MainWindow : public MenuWindow {
 public:
  Pane pane;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    return pane.OnCmdMsg(id, code, extra, info) || MenuWindow::OnCmdMsg(id, code, extra, info);
  }
};

TEST(CCmdUIIdle, IdleProcessingUpdatesBarsAgainstTheMainWindow) {
  CWinThread thread;
  MainWindow main;
  ASSERT_TRUE(main.Create(nullptr, L"Main", WS_POPUP | WS_VISIBLE, testsupport::shownArea(300, 200), nullptr, 0));
  ASSERT_TRUE(main.pane.Create(nullptr, L"", WS_CHILD, CRect(0, 0, 10, 10), &main, 1));
  Bar bar;
  ASSERT_TRUE(bar.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 20), &main, 2));
  thread.m_pMainWnd = &main;
  main.canSave = true;
  EXPECT_EQ(thread.Run(), 3);
  const std::vector<std::wstring> expected = {
      std::to_wstring(ID_FILE_OPEN) + L" enabled",      // a command handler
      std::to_wstring(ID_FILE_SAVE) + L" enabled",      // its update handler
      std::to_wstring(ID_FILE_EXIT) + L" disabled",     // no handler anywhere
      std::to_wstring(ID_VIEW_TOOLBAR) + L" check 1",   // checked by its update handler ...
      std::to_wstring(ID_VIEW_TOOLBAR) + L" disabled",  // ... which has no command behind it
      std::to_wstring(ID_VIEW_GRID) + L" check 1",      // the pane passed it on to the window
      std::to_wstring(ID_VIEW_GRID) + L" disabled",
  };
  EXPECT_EQ(bar.log, expected);
  main.DestroyWindow();
}

}  // namespace
