// The note properties window as the board opens it: the real main window over the bar of
// its real page view, on a memory store and the prefix's registry and documents folder.
// A colour chosen repaints the page view; Apply reaches the host and closes the window,
// which leaves the bar's slot.
#include "main/mainwnd/NotePropertiesHost.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "classlib/CProfile.h"
#include "classlib/MemoryProfileStore.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "main/board/BoardMainWindows.h"
#include "main/dialogs/noteprops/BackgroundGrid.h"
#include "main/dialogs/noteprops/CNoteInfor.h"
#include "main/dialogs/noteprops/NoteInfoIds.h"
#include "main/host/HostCalls.h"
#include "main/hooks/BoardHooks.h"
#include "main/mainwnd/CMainWnd.h"
#include "main/view/CMainViewGroup.h"
#include "main/view/ViewTestSupport.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform/stroke/Pens.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace {

// Runs what is queued now and does not wait; a message that arrives later needs another call.
void pumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The fixture empties this folder before and after the test, so the grid lists just the picture
// the test puts there. CSIDL_FLAG_CREATE makes the documents folder when it is missing.
std::wstring backgrounds() {
  wchar_t documents[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, documents);
  return std::wstring(documents) + L"\\Quillora3\\QuilloraBackground";
}

// The constructor sets up process-wide state (prompts, host, language, hooks) that the window
// relies on; the destructor takes the window, the hooks and the host away in the opposite order.
class NotePropertiesBoardTest : public ::testing::Test {
 protected:
  NotePropertiesBoardTest() : profile(&store) {
    app.SetPrompts(&prompts);
    setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    setUpHooks(GetModuleHandleW(nullptr));
    // The process id keeps the workspaces of two runs apart.
    folder = std::filesystem::temp_directory_path() / ("note_props_" + std::to_string(GetCurrentProcessId()));
    std::error_code ignored;
    std::filesystem::remove_all(backgrounds(), ignored);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Quillora");
  }
  ~NotePropertiesBoardTest() override {
    // The window goes first, while the hooks, the host and the members it holds by address still
    // stand.
    window.reset();
    MSG msg;
    // A WM_QUIT left in the thread's queue would end a later test's message loop; this takes it
    // out if there is one.
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    tearDownHooks();
    setHost(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove_all(backgrounds(), ignored);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Quillora");
  }

  // The board with its real groups, switched to the page view on the first screen.
  view::CMainViewGroup* openPageView() {
    CMainWnd::Parts p;
    p.profile = &profile;
    p.user = &user.user;
    p.workspace = CString((folder / "Quillora3").wstring().c_str());
    // The lambda keeps this, so the window must not outlive the fixture.
    p.makeGroup = [this](int32_t type) { return makeBoardViewGroup(type, &user.user); };
    p.monitors = nullptr;
    p.adviceWindow = [] { return HWND(nullptr); };
    p.resources = GetModuleHandleW(nullptr);
    window.reset(new CMainWnd(p));
    if (!window->createBoard()) return nullptr;
    pumpPending();
    // SendMessage returns once the command is handled; what the command posted runs in the pump
    // below, before the group is asked for.
    window->SendMessage(WM_COMMAND, 32776);
    pumpPending();
    // Null too when the first screen holds another kind of group, which the test's first assertion
    // catches.
    return dynamic_cast<view::CMainViewGroup*>(window->screen(0).group);
  }

  CWinApp app{L"Note properties board test"};
  testsupport::ScriptedPrompts prompts;
  host::TestHost host;
  platform_windows::GdiplusSession gdiplus;
  quillora::document::ZlibPngCodec codec;
  // Declared after codec, whose address it takes, and so destroyed before it.
  quillora::document::ScopedPngCodec useCodec{&codec};
  view::testsupport::MemoryUserInfo user;
  MemoryProfileStore store;
  CProfile profile;
  std::filesystem::path folder;
  std::unique_ptr<CMainWnd> window;
};

TEST_F(NotePropertiesBoardTest, TheMainWindowOpensItOverThePageViewsBar) {
  quillora::stroke::installPens();
  view::CMainViewGroup* group = openPageView();
  ASSERT_NE(group, nullptr);
  view::CMainControlBar* bar = group->mainControlBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(group->pageEdit(), nullptr);

  // The bar is both the place of the window and its owner window.
  window->openNoteProperties(bar, bar);
  auto* properties = dynamic_cast<noteinfor::CNoteInfor*>(bar->windowOnBarSlot().get());
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(::GetWindow(properties->GetSafeHwnd(), GW_OWNER), bar->GetSafeHwnd()) << "owned by the bar's window";
  // The slot is filled, so this call returns at once and makes no second window.
  window->openNoteProperties(bar, bar);
  EXPECT_EQ(bar->windowOnBarSlot().get(), properties) << "one window over a bar";

  // The colour reaches the page view through the main window's view groups.
  AfxGetProfile().WriteProfileInt(L"Quillora", L"ViewStyle", 0x12FFFFFF);
  // RGB(0, 0, 255) is 0x00FF0000 as a COLORREF. The top byte of ViewStyle, 0x12, has to survive
  // the choice, so 0x12FFFFFF becomes 0x12FF0000.
  prompts.answerColor(RGB(0, 0, 255));
  CWnd& page = properties->generalPage();
  // The control's id and BN_CLICKED packed as a button click sends them; SendMessage waits for the
  // handler, so the profile can be read right after.
  page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NOTE_COLOR, BN_CLICKED), reinterpret_cast<LPARAM>(page.GetDlgItem(IDC_NOTE_COLOR)));
  EXPECT_EQ(AfxGetProfile().GetProfileInt(L"Quillora", L"ViewStyle", 0), 0x12FF0000u);
  const view::PagePlaceView place = group->pageEdit()->road().pagePlace();
  // Leaves the pixel read at 10, 10 well inside the page.
  ASSERT_GT(place.width, 20);
  platform_windows::CVkBitmap shot;
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  // The repaint may come with later messages, so the screen is captured anew until the pixel is
  // blue or the helper gives up. rgbAt has red in the high byte: blue is 0x0000FF here, not
  // 0xFF0000 as in a COLORREF.
  EXPECT_TRUE(view::testsupport::pumpUntil([&] {
    return view::testsupport::captureScreen({0, 0, width, height}, shot) &&
           view::testsupport::rgbAt(shot, place.left + 10, place.top + 10) == 0x0000FFu;
  })) << "the page view repainted in blue";

  // A picture applied: the host's notify 21, and the window leaves the bar.
  std::filesystem::create_directories(backgrounds());
  { std::ofstream(std::filesystem::path(backgrounds()) / "board.png") << "x"; }
  // The file is in place before the tab is shown. Its content is a single letter and no PNG, yet
  // the grid must list it.
  properties->showTab(1);
  noteinfor::CBGSelector& grid = properties->backgroundPage().grid();
  ASSERT_EQ(grid.entries().size(), 1u);
  RECT client = {};
  grid.GetClientRect(&client);
  // The cell's place follows from the grid's client width; the click lands 5 pixels from its left
  // edge and 5 above its bottom.
  const noteinfor::GridRect cell = noteinfor::BackgroundGrid(client.right).cell(0);
  grid.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 5, cell.top + cell.height - 5));
  // Drops the calls recorded while the board was made and the colour chosen, so that the
  // comparison below sees those of Apply alone.
  host.clearCalls();
  CWnd& backgroundPage = properties->backgroundPage();
  backgroundPage.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_NOTE_APPLY, BN_CLICKED),
                             reinterpret_cast<LPARAM>(backgroundPage.GetDlgItem(IDC_NOTE_APPLY)));
  // The window's end may still be queued, so the queue is run before the slot is read.
  pumpPending();
  // The whole list is compared: a second notify would fail the test as well.
  EXPECT_EQ(host.calls(), std::vector<std::string>{"notify 21"});
  EXPECT_EQ(bar->windowOnBarSlot().get(), nullptr);
  EXPECT_TRUE(::IsWindowVisible(group->pageEdit()->GetSafeHwnd())) << "the page view stays";
}

}  // namespace
}  // namespace main
