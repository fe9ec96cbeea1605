// The settings window under Wine, opened as a user opens it: through the real main
// window (the tray's Settings command), on the real registry of the test's prefix, with
// the pages' real templates and the language packs from the resources. The profile and
// the Run value are read back with Wine's own reg.exe as well as through the window.
// Pictures of each tab and of a right-to-left pack are saved in the working folder as
// settings_*.png for a person to look at.
#include "main/dialogs/settings/DQuilloraSetting.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "main/hooks/BoardHooks.h"
#include "main/mainwnd/CMainWnd.h"
#include "main/host/HostCalls.h"
#include "main/mainwnd/SettingsPopup.h"
#include "main/dialogs/settings/DSettingCast.h"
#include "main/dialogs/settings/DSettingGeneral.h"
#include "main/dialogs/settings/DSettingHotkey.h"
#include "main/dialogs/settings/SettingFont.h"
#include "main/dialogs/settings/SettingsIds.h"
#include "main/setting/KeyNames.h"
#include "main/setting/PageLayout.h"
#include "main/setting/SettingsTabs.h"
#include "main/screens/ScreenTestSupport.h"
#include "os/AwaitTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"

namespace main::setting {
namespace {

using screens::testsupport::FakeMonitors;

constexpr wchar_t kProfileKey[] = L"HKCU\\Software\\Varnoke\\Quillora3";
constexpr wchar_t kRunKey[] = L"HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// A group the main window never needs here.
class NoGroup : public view::CViewGroup {
 public:
  BOOL create(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return FALSE; }
};

CString itemText(HWND list, int index) {
  wchar_t text[256] = L"";
  if (::SendMessageW(list, CB_GETLBTEXTLEN, index, 0) >= 255) return CString();
  ::SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return CString(text);
}

void pumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// What Wine's reg.exe says of a query: its exit code (0 found, 1 not) and its output.
struct RegAnswer {
  DWORD code = static_cast<DWORD>(-1);
  std::string output;
};

RegAnswer wineReg(const std::wstring& arguments) {
  RegAnswer answer;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return answer;
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {sizeof startup};
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  PROCESS_INFORMATION process = {};
  std::wstring command = L"reg.exe " + arguments;
  const BOOL started =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (started) {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) answer.output.append(buffer, got);
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &answer.code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(readEnd);
  return answer;
}

RegAnswer queryProfile(const std::wstring& section, const std::wstring& value) {
  return wineReg(L"query \"" + std::wstring(kProfileKey) + L"\\" + section + L"\" /v \"" + value + L"\"");
}

// The profile's values this file writes, and the Run value, gone.
void clearValues() {
  for (const wchar_t* section : {L"General", L"PalmSize", L"QuickLauncher", L"Hotkeys"}) {
    RegDeleteKeyW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Varnoke\\Quillora3\\") + section).c_str());
  }
  HKEY run = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_SET_VALUE, &run) ==
      ERROR_SUCCESS) {
    RegDeleteValueW(run, L"Quillora3");
    RegCloseKey(run);
  }
}

void writeRaw(const wchar_t* section, const wchar_t* value, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Varnoke\\Quillora3\\") + section).c_str(), 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, value, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

void writeText(const wchar_t* section, const wchar_t* value, const std::wstring& text) {
  writeRaw(section, value, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

void writeNumber(const wchar_t* section, const wchar_t* value, DWORD number) {
  writeRaw(section, value, REG_DWORD, &number, sizeof number);
}

class SettingsWindowTest : public ::testing::Test {
 protected:
  SettingsWindowTest() {
    setHost(&host);
    app.SetPrompts(&prompts);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    setUpHooks(GetModuleHandleW(nullptr));
    monitors.add(L"\\\\.\\DISPLAY1", {0, 0, 1280, 800}, 96);
    clearValues();
  }
  ~SettingsWindowTest() override {
    board.reset();
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    tearDownHooks();
    setHost(nullptr);
    clearValues();
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
  }

  CMainWnd& start() {
    CMainWnd::Parts p;
    p.profile = &AfxGetProfile();
    p.user = nullptr;
    p.workspace = CString((std::wstring(_wgetenv(L"TEMP") ? _wgetenv(L"TEMP") : L"C:\\") + L"\\settings_test_" +
                           std::to_wstring(GetCurrentProcessId()))
                              .c_str());
    p.makeGroup = [](int32_t) -> view::CViewGroup* { return new NoGroup; };
    p.monitors = &monitors;
    p.adviceWindow = [] { return HWND(nullptr); };
    p.resources = GetModuleHandleW(nullptr);
    p.openSensor = [this] {
      ++sensorOpenings;
      return sensorPresent;
    };
    p.sensorIsOpen = [this] { return sensorOpenNow; };
    board.reset(new CMainWnd(p));
    EXPECT_TRUE(board->createBoard()) << "no window: is DISPLAY set?";
    pumpPending();
    return *board;
  }

  // The settings as the tray opens them.
  DQuilloraSetting* openFromTray() {
    board->SendMessage(WM_COMMAND, 32773);
    pumpPending();
    CommonDlg* popup = board->currentPopup();
    if (!popup || popup->kind() != 1) return nullptr;
    return &static_cast<SettingsPopup*>(popup)->window();
  }

  // A tab chosen as a click on it chooses it: TCM_SETCURSEL, then TCN_SELCHANGE.
  static void chooseTab(DQuilloraSetting& window, int tab) {
    window.tabs().SetCurSel(tab);
    NMHDR header = {window.tabs().GetSafeHwnd(), IDC_SETTING_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    window.SendMessage(WM_NOTIFY, IDC_SETTING_TABS, reinterpret_cast<LPARAM>(&header));
  }

  static void click(CWnd& page, int id) {
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(page.GetDlgItem(id)));
  }

  static bool ticked(CWnd& page, int id) { return ::IsDlgButtonChecked(page.GetSafeHwnd(), id) == BST_CHECKED; }

  // The display area of the tab control, in pixels high.
  static int displayHeight(DQuilloraSetting& window) {
    RECT r = {};
    window.tabs().GetWindowRect(&r);
    window.ScreenToClient(&r);
    window.tabs().AdjustRect(FALSE, &r);
    return r.bottom - r.top;
  }

  // The window as the screen shows it, saved as name in the working folder.
  void savePicture(DQuilloraSetting& window, const wchar_t* name) {
    ::RedrawWindow(window.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    pumpPending();
    Sleep(100);
    pumpPending();
    RECT area = {};
    window.GetWindowRect(&area);
    platform_windows::CVkBitmap shot;
    ASSERT_TRUE(platform_windows::testsupport::captureScreen(area, shot));
    EXPECT_TRUE(platform_windows::testsupport::savePng(shot, name)) << CString(name).toUtf8();
  }

  CWinApp app{L"Settings test"};
  testsupport::ScriptedPrompts prompts;
  host::TestHost host;
  FakeMonitors monitors;
  platform_windows::GdiplusSession gdiplus;
  platform_windows::testsupport::TestEnvironment env;  // outlives the windows it is given to
  bool sensorPresent = true;  // what opening the sensor would give
  bool sensorOpenNow = false;
  int sensorOpenings = 0;
  std::unique_ptr<CMainWnd> board;
};

TEST_F(SettingsWindowTest, TheTrayOpensAToolWindowFittedToEachPage) {
  CMainWnd& main = start();
  host.clearCalls();
  const int openings = sensorOpenings;
  DQuilloraSetting* window = openFromTray();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(sensorOpenings, openings) << "the window never opens the sensor";
  // The boxes asked for (the Properties page asks the host for its texts as well).
  std::vector<std::string> boxes;
  for (const std::string& call : host.calls()) {
    if (call.rfind("box ", 0) == 0) boxes.push_back(call);
  }
  EXPECT_EQ(boxes, std::vector<std::string>{"box 1 0 null 4 0 0"}) << "the camera box is asked to close";
  EXPECT_TRUE(window->GetExStyle() & WS_EX_TOOLWINDOW);
  wchar_t title[64] = L"";
  ::GetWindowTextW(window->GetSafeHwnd(), title, 64);
  EXPECT_STREQ(title, L"Settings");
  RECT r = {};
  window->GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, DQuilloraSetting::kWidth);
  EXPECT_EQ(r.left, (1280 - DQuilloraSetting::kWidth) / 2) << "centred on the cursor's monitor";

  // Seven tabs without the sensor, each caption the pack's text with a blank each side.
  const std::vector<CString> captions = {L" General ", L" Quick Launcher ", L" Hotkeys ", L" Record ",
                                         L" Camera ",  L" Remote ",         L" Properties "};
  ASSERT_EQ(window->tabs().GetItemCount(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(window->tabs().GetItemText(i), captions[i]) << i;

  // Each tab shows its page alone, and the window is the tab strip and that page.
  const wchar_t* names[] = {L"settings_general.png", L"settings_quick_launcher.png", L"settings_hotkeys.png",
                            L"settings_record.png",  L"settings_camera.png",         L"settings_remote.png",
                            L"settings_properties.png"};
  for (int tab = 0; tab < 7; ++tab) {
    chooseTab(*window, tab);
    const int32_t kind = window->pageKinds()[static_cast<size_t>(tab)];
    SCOPED_TRACE(kind);
    EXPECT_EQ(window->currentKind(), kind);
    for (const int32_t other : window->pageKinds()) {
      EXPECT_EQ(window->page(other)->IsWindowVisible() != FALSE, other == kind) << "page " << other;
    }
    EXPECT_EQ(displayHeight(*window), window->page(kind)->height());
    savePicture(*window, names[tab]);
  }
  // The General page's height is its rows' (b from the window's font), not the template's.
  DSettingPage& general = *window->page(0);
  const GeneralPageLayout rows = generalPageLayout(general.lineHeight(), 400);
  EXPECT_EQ(general.height(), rows.height);

  // selectPage: 5 and, without the sensor, 7 change nothing; 8 shows Properties.
  window->selectPage(2);
  window->selectPage(5);
  EXPECT_EQ(window->currentKind(), 2);
  window->selectPage(7);
  EXPECT_EQ(window->currentKind(), 2);
  window->selectPage(8);
  EXPECT_EQ(window->currentKind(), 8);
  EXPECT_EQ(window->tabs().GetCurSel(), 6);

  // Strip and selected tab: the strip in three quarters of the button face, the
  // selected tab on the face itself.
  chooseTab(*window, 0);
  pumpPending();
  RECT strip = {};
  window->tabs().GetWindowRect(&strip);
  platform_windows::CVkBitmap shot;
  ASSERT_TRUE(platform_windows::testsupport::captureScreen(strip, shot));
  const uint32_t face = platform_windows::testsupport::rgbOf(GetSysColor(COLOR_BTNFACE));
  // The tabs stand 2 pixels inside the control: the strip shows above and beside them.
  for (const POINT& at : {POINT{0, 0}, POINT{1, 10}, POINT{shot.width() - 1, 10}, POINT{200, 0}}) {
    EXPECT_EQ(platform_windows::testsupport::pixelAt(shot, at.x, at.y), tabStripColour(face)) << at.x << "," << at.y;
  }
  RECT first = {};
  window->tabs().GetItemRect(0, &first);
  EXPECT_EQ(platform_windows::testsupport::pixelAt(shot, first.left + 4, (first.top + first.bottom) / 2 - 4), face);

  // After the monitor's DPI becomes 144 the window is again the strip and its page.
  window->setEnvironment(&env);
  env.dpi = 144;
  window->checkMonitorDpi();
  pumpPending();
  window->GetWindowRect(&r);
  EXPECT_EQ(window->dpiX(), 144u);
  EXPECT_NEAR(r.right - r.left, DQuilloraSetting::kWidth * 3 / 2, 2);
  EXPECT_EQ(displayHeight(*window), window->page(0)->height());
  EXPECT_GT(window->page(0)->height(), rows.height) << "b grew with the font";
  savePicture(*window, L"settings_general_144dpi.png");

  // The tray asks again: the open window stays the one popup.
  const uint32_t serial = main.currentPopup()->serial();
  EXPECT_EQ(openFromTray(), window);
  EXPECT_EQ(main.currentPopup()->serial(), serial);

  // Its close button ends it; the main window forgets it.
  window->SendMessage(WM_CLOSE);
  pumpPending();
  EXPECT_EQ(main.currentPopup(), nullptr);
}

TEST_F(SettingsWindowTest, TheSensorPageIsThereOnlyWithTheSensorOpenAndAsksTheMainWindow) {
  CMainWnd& main = start();
  sensorOpenNow = true;
  const int openings = sensorOpenings;
  DQuilloraSetting* window = openFromTray();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(sensorOpenings, openings);
  ASSERT_EQ(window->tabs().GetItemCount(), 8);
  EXPECT_EQ(window->tabs().GetItemText(6), CString(L" Touch Sensor "));
  EXPECT_EQ(window->tabs().GetItemText(7), CString(L" Properties "));
  window->selectPage(7);
  ASSERT_EQ(window->currentKind(), 7);
  DSettingPage& page = *window->page(7);
  EXPECT_EQ(displayHeight(*window), page.height());
  EXPECT_EQ(page.GetDlgItemText(IDC_CALIBRATE), CString(L"Start Calibration"));
  savePicture(*window, L"settings_touch_sensor.png");
  const HWND settings = window->GetSafeHwnd(), mainHwnd = main.GetSafeHwnd();

  // Diagnostics asks the main window for the report whether or not the sensor is open.
  for (const bool open : {true, false}) {
    sensorOpenNow = open;
    click(page, IDC_DIAGNOSTICS);
    MSG posted = {};
    ASSERT_TRUE(PeekMessageW(&posted, mainHwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) << open;
    EXPECT_EQ(posted.wParam, 32853u);
  }
  // Calibration with the sensor closed meanwhile: nothing.
  sensorOpenNow = false;
  click(page, IDC_CALIBRATE);
  MSG posted = {};
  EXPECT_FALSE(PeekMessageW(&posted, nullptr, 0, 0, PM_NOREMOVE | PM_QS_POSTMESSAGE));
  // With it open: the settings window is closed first, then the calibration asked for.
  sensorOpenNow = true;
  click(page, IDC_CALIBRATE);
  ASSERT_TRUE(PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE | PM_QS_POSTMESSAGE));
  EXPECT_EQ(posted.hwnd, settings);
  EXPECT_EQ(posted.message, static_cast<UINT>(WM_CLOSE));
  DispatchMessageW(&posted);
  EXPECT_EQ(main.currentPopup(), nullptr) << "the settings are gone before the calibration opens";
  ASSERT_TRUE(PeekMessageW(&posted, mainHwnd, WM_COMMAND, WM_COMMAND, PM_REMOVE));
  EXPECT_EQ(posted.wParam, 32875u);
}

TEST_F(SettingsWindowTest, TheHostsPageOpensTheWindowOnThatPage) {
  CMainWnd& main = start();
  main.SendMessage(CMainWnd::kHostCommandMessage, 32608, 8);
  pumpPending();
  ASSERT_NE(main.currentPopup(), nullptr);
  DQuilloraSetting& window = static_cast<SettingsPopup*>(main.currentPopup())->window();
  EXPECT_EQ(window.currentKind(), 8);
  main.SendMessage(CMainWnd::kHostCommandMessage, 32608, 5);
  EXPECT_EQ(window.currentKind(), 8) << "kind 5 names no page";
  // The popup rule with the real window: a sensor report open is replaced by it.
  struct ReportPopup : CommonDlg {
    explicit ReportPopup(bool& gone) : CommonDlg(91), gone_(gone) {}
    ~ReportPopup() override { gone_ = true; }
    void moveToScreen(const RECT*) override {}
    void updateTexts() override {}
    bool& gone_;
  };
  window.SendMessage(WM_CLOSE);
  pumpPending();
  bool reportGone = false;
  main.openPopup(91, RECT{0, 0, 10, 10}, [&] { return new ReportPopup(reportGone); });
  main.SendMessage(CMainWnd::kHostCommandMessage, 32608, 3);
  EXPECT_TRUE(reportGone);
  ASSERT_NE(main.currentPopup(), nullptr);
  EXPECT_EQ(main.currentPopup()->kind(), 1);
  EXPECT_EQ(static_cast<SettingsPopup*>(main.currentPopup())->window().currentKind(), 3);
}

TEST_F(SettingsWindowTest, ABarsSettingsActionCentresItOnItsRectangleOrTheFullScreenArea) {
  CMainWnd& main = start();
  const RECT given = {100, 50, 900, 650};
  const RECT full = {0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN)};
  for (const RECT* screen : {&given, static_cast<const RECT*>(nullptr)}) {
    const RECT& area = screen ? given : full;
    main.showSettingDialog(screen);
    ASSERT_NE(main.currentPopup(), nullptr);
    DQuilloraSetting& window = static_cast<SettingsPopup*>(main.currentPopup())->window();
    RECT r = {};
    window.GetWindowRect(&r);
    // Centred at its first size; fitting the page then moves only the bottom edge.
    EXPECT_EQ(r.left, area.left + (area.right - area.left - DQuilloraSetting::kWidth) / 2) << (screen ? "given" : "none");
    EXPECT_EQ(r.top, area.top + (area.bottom - area.top - DQuilloraSetting::kHeight) / 2) << (screen ? "given" : "none");
    EXPECT_EQ(window.currentKind(), 0);
    window.SendMessage(WM_CLOSE);
    pumpPending();
    EXPECT_EQ(main.currentPopup(), nullptr);
  }
}

TEST_F(SettingsWindowTest, TheLanguageListOfTwoPacksWritesTheChosenCode) {
  HMODULE twoPacks = LoadLibraryW(L"main_settings_two_packs.dll");
  ASSERT_NE(twoPacks, nullptr);
  platform_windows::setLanguageModule(twoPacks);
  ASSERT_TRUE(platform_windows::LoadLanguage(L"EN_US"));
  CMainWnd& main = start();
  (void)main;
  struct Case {
    const char* name;
    std::function<void()> store;
    int selected;
  };
  const std::wstring longCode(100000, L'K');
  const Case cases[] = {
      {"nothing stored: the automatic entry", [] {}, 0},
      {"KO_KR", [] { writeText(L"General", L"Language", L"KO_KR"); }, 2},
      {"a code of no pack", [] { writeText(L"General", L"Language", L"FR_FR"); }, -1},
      {"case counts", [] { writeText(L"General", L"Language", L"ko_kr"); }, -1},
      {"a DWORD reads as the default", [] { writeNumber(L"General", L"Language", 7); }, 0},
      {"100,000 characters", [&] { writeText(L"General", L"Language", longCode); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clearValues();
    c.store();
    DQuilloraSetting* window = openFromTray();
    ASSERT_NE(window, nullptr);
    auto& general = static_cast<DSettingGeneral&>(*window->page(0));
    const HWND list = general.GetDlgItem(IDC_LANGUAGE_LIST);
    ASSERT_EQ(::SendMessageW(list, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(itemText(list, 0), CString(L" [Automatic] - English(United States)"));
    EXPECT_EQ(itemText(list, 1), CString(L" English - English(United States)"));
    EXPECT_EQ(itemText(list, 2), CString(L" Korean - \xD55C\xAD6D\xC5B4(\xB300\xD55C\xBBFC\xAD6D)"));
    EXPECT_EQ(::SendMessageW(list, CB_GETCURSEL, 0, 0), c.selected);
    window->SendMessage(WM_CLOSE);
    pumpPending();
  }

  // Choosing Korean writes its code; the automatic entry writes "" and tells the host.
  clearValues();
  DQuilloraSetting* window = openFromTray();
  ASSERT_NE(window, nullptr);
  auto& general = static_cast<DSettingGeneral&>(*window->page(0));
  const HWND list = general.GetDlgItem(IDC_LANGUAGE_LIST);
  for (const auto& [index, code] : {std::pair{2, L"KO_KR"}, std::pair{0, L""}}) {
    host.clearCalls();
    ::SendMessageW(list, CB_SETCURSEL, index, 0);
    general.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LANGUAGE_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    EXPECT_EQ(host.calls(), std::vector<std::string>{"query 31 1"}) << index;
    EXPECT_EQ(general.itemCode(index), CString(code));
    const RegAnswer stored = queryProfile(L"General", L"Language");
    EXPECT_EQ(stored.code, 0u) << stored.output;
    EXPECT_NE(stored.output.find(std::string("REG_SZ") + (*code ? "    KO_KR" : "")), std::string::npos)
        << stored.output;
  }
  EXPECT_EQ(AfxGetProfile().GetProfileString(CString(L"General"), CString(L"Language"), CString(L"none")), CString());
  // The list in Korean: the translated names, in the same order here.
  // The board loads the stored language when the host says it changed.
  writeText(L"General", L"Language", L"KO_KR");
  main.SendMessage(CMainWnd::kHostCommandMessage, 34365, 1);
  // The stored code selects its entry, named in the pack's own words.
  EXPECT_EQ(general.GetDlgItemText(IDC_LANGUAGE_LIST),
            CString(L" \xD55C\xAD6D\xC5B4 - \xD55C\xAD6D\xC5B4(\xB300\xD55C\xBBFC\xAD6D)"));
  EXPECT_EQ(itemText(general.GetDlgItem(IDC_LANGUAGE_LIST), 0), CString(L" [\xC790\xB3D9] - English(United States)"));
  savePicture(*window, L"settings_general_korean.png");
  window->SendMessage(WM_CLOSE);
  pumpPending();
  platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
}

TEST_F(SettingsWindowTest, TheGeneralPagesBoxesWriteAtOnce) {
  CMainWnd& main = start();
  writeNumber(L"PalmSize", L"Use", 2);
  DQuilloraSetting* window = openFromTray();
  ASSERT_NE(window, nullptr);
  auto& general = static_cast<DSettingGeneral&>(*window->page(0));
  quillora::testsupport::TraceLines trace;

  // Touch size stored as 2: ticked; one click writes 0, the next 1.
  EXPECT_TRUE(ticked(general, IDC_TOUCH_SIZE));
  for (const auto& [tick, shown] : {std::pair{false, "0x0"}, std::pair{true, "0x1"}}) {
    click(general, IDC_TOUCH_SIZE);
    EXPECT_EQ(ticked(general, IDC_TOUCH_SIZE), tick);
    EXPECT_NE(queryProfile(L"PalmSize", L"Use").output.find(std::string("REG_DWORD    ") + shown), std::string::npos);
  }
  // The crop tool's Base64: off by default, toggled.
  EXPECT_FALSE(ticked(general, IDC_CROP_BASE64));
  click(general, IDC_CROP_BASE64);
  EXPECT_TRUE(ticked(general, IDC_CROP_BASE64));
  EXPECT_NE(queryProfile(L"General", L"CropBase64").output.find("REG_DWORD    0x1"), std::string::npos);
  click(general, IDC_CROP_BASE64);
  EXPECT_EQ(AfxGetProfile().GetProfileInt(CString(L"General"), CString(L"CropBase64"), 9), 0u);
  savePicture(*window, L"settings_general_ticked.png");

  // Run at start-up: the quoted path of this program, deleted on untick; an untick with
  // the value gone changes nothing and says nothing.
  wchar_t self[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  ::CheckDlgButton(general.GetSafeHwnd(), IDC_RUN_ON_STARTUP, BST_CHECKED);
  click(general, IDC_RUN_ON_STARTUP);
  RegAnswer run = wineReg(L"query \"" + std::wstring(kRunKey) + L"\" /v Quillora3");
  EXPECT_EQ(run.code, 0u);
  EXPECT_NE(run.output.find("\"" + CString(self).toUtf8() + "\""), std::string::npos) << run.output;
  ::CheckDlgButton(general.GetSafeHwnd(), IDC_RUN_ON_STARTUP, BST_UNCHECKED);
  click(general, IDC_RUN_ON_STARTUP);
  EXPECT_NE(wineReg(L"query \"" + std::wstring(kRunKey) + L"\" /v Quillora3").code, 0u) << "deleted";
  click(general, IDC_RUN_ON_STARTUP);
  EXPECT_NE(wineReg(L"query \"" + std::wstring(kRunKey) + L"\" /v Quillora3").code, 0u);
  // A value another program left is shown as ticked at the next refresh.
  wineReg(L"add \"" + std::wstring(kRunKey) + L"\" /v Quillora3 /t REG_SZ /d elsewhere /f");
  general.refresh();
  EXPECT_TRUE(ticked(general, IDC_RUN_ON_STARTUP));

  // A Run key that cannot be opened: the box keeps its state, at a click and a refresh.
  general.openRunKey = [](HKEY*) -> LSTATUS { return ERROR_ACCESS_DENIED; };
  host.clearCalls();
  ::CheckDlgButton(general.GetSafeHwnd(), IDC_RUN_ON_STARTUP, BST_UNCHECKED);  // the click's own toggle
  click(general, IDC_RUN_ON_STARTUP);
  EXPECT_TRUE(ticked(general, IDC_RUN_ON_STARTUP));
  general.refresh();
  EXPECT_TRUE(ticked(general, IDC_RUN_ON_STARTUP));
  EXPECT_EQ(wineReg(L"query \"" + std::wstring(kRunKey) + L"\" /v Quillora3").code, 0u) << "the value stays";
  EXPECT_TRUE(host.calls().empty()) << "no notice";

  // Values of the wrong type read as their defaults.
  writeText(L"PalmSize", L"Use", L"1");
  writeText(L"General", L"CropBase64", L"1");
  general.refresh();
  EXPECT_FALSE(ticked(general, IDC_TOUCH_SIZE));
  EXPECT_FALSE(ticked(general, IDC_CROP_BASE64));

  // Exit: Cancel leaves the board running, OK posts WM_CLOSE to the main window.
  const HWND mainHwnd = main.GetSafeHwnd();
  prompts.answerBox(IDCANCEL);
  click(general, IDC_EXIT_LINK);
  MSG posted = {};
  EXPECT_FALSE(PeekMessageW(&posted, mainHwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  prompts.answerBox(IDOK);
  click(general, IDC_EXIT_LINK);
  EXPECT_TRUE(PeekMessageW(&posted, mainHwnd, WM_CLOSE, WM_CLOSE, PM_REMOVE));
  ASSERT_EQ(prompts.boxes().size(), 2u);
  EXPECT_EQ(prompts.boxes()[0].text, L"Do you want to EXIT from Quillora3?");
  EXPECT_EQ(prompts.boxes()[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
  EXPECT_EQ(prompts.boxes()[0].owner, general.GetSafeHwnd());
}

TEST_F(SettingsWindowTest, ARightToLeftPackMirrorsTheWindowUntilALeftToRightOne) {
  CMainWnd& main = start();
  DQuilloraSetting* window = openFromTray();
  ASSERT_NE(window, nullptr);
  struct Case {
    const wchar_t* pack;
    bool mirrored;
    const wchar_t* picture;
  };
  // KO_KR has no "RightToLeftReadingOrder": left to right.
  const Case cases[] = {{L"AR_AE", true, L"settings_rtl.png"}, {L"EN_US", false, nullptr}, {L"KO_KR", false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.pack).toUtf8());
    writeText(L"General", L"Language", c.pack);
    main.SendMessage(CMainWnd::kHostCommandMessage, 34365, 1);
    EXPECT_EQ(window->rightToLeft(), c.mirrored);
    EXPECT_EQ((window->GetExStyle() & WS_EX_LAYOUTRTL) != 0, c.mirrored);
    EXPECT_EQ((window->tabs().GetExStyle() & WS_EX_LAYOUTRTL) != 0, c.mirrored);
    EXPECT_EQ((window->page(0)->GetExStyle() & WS_EX_LAYOUTRTL) != 0, c.mirrored);
    EXPECT_EQ(displayHeight(*window), window->page(0)->height());
    if (c.picture) savePicture(*window, c.picture);
  }
}

TEST(SettingHelpers, FontsAndMonitorsAsTheReaderAndTheCastClientAskForThem) {
  CFont font;
  ASSERT_TRUE(createFont(&font, L"Tahoma", FW_BOLD, 900, -20));
  LOGFONTW made = {};
  ASSERT_TRUE(font.GetLogFont(&made));
  EXPECT_EQ(made.lfHeight, -20);
  EXPECT_EQ(made.lfEscapement, 900);
  EXPECT_EQ(made.lfOrientation, 0);
  EXPECT_EQ(made.lfWeight, FW_BOLD);
  EXPECT_EQ(made.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(made.lfQuality, PROOF_QUALITY);
  EXPECT_STREQ(made.lfFaceName, L"Tahoma");
  EXPECT_FALSE(createFont(nullptr, L"Tahoma", FW_BOLD, 0, 10));

  DSettingCast::CMonitors::List list;
  ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, &DSettingCast::CMonitors::MonitorEnumProc,
                                  reinterpret_cast<LPARAM>(&list)));
  ASSERT_EQ(list.GetSize(), GetSystemMetrics(SM_CMONITORS));
  int primaries = 0;
  for (int i = 0; i < list.GetSize(); ++i) {
    primaries += list[i].primary;
    EXPECT_TRUE(IsRectEmpty(&list[i].drawing));
  }
  EXPECT_EQ(primaries, 1);
  EXPECT_EQ(list[0].rect.right - list[0].rect.left, GetSystemMetrics(SM_CXSCREEN));
}

// The number a profile value holds as reg.exe shows it ("0x1b"), empty when absent.
std::string regNumber(const wchar_t* section, const wchar_t* value) {
  const RegAnswer answer = queryProfile(section, value);
  const size_t at = answer.output.find("REG_DWORD    ");
  if (answer.code != 0 || at == std::string::npos) return std::string();
  const size_t start = at + 13;
  size_t end = start;
  while (end < answer.output.size() && !isspace(static_cast<unsigned char>(answer.output[end]))) ++end;
  return answer.output.substr(start, end - start);
}

bool enabled(CWnd& page, int id) { return ::IsWindowEnabled(::GetDlgItem(page.GetSafeHwnd(), id)) != FALSE; }
bool shown(CWnd& page, int id) { return (::GetWindowLongW(::GetDlgItem(page.GetSafeHwnd(), id), GWL_STYLE) & WS_VISIBLE) != 0; }

std::wstring boxText(CWnd& page, int id) {
  wchar_t text[64] = L"";
  ::GetDlgItemTextW(page.GetSafeHwnd(), id, text, 64);
  return text;
}

TEST_F(SettingsWindowTest, TheQuickLauncherPageShowsItsBitsAndWritesEachClick) {
  CMainWnd& main = start();
  // Mode 2 is hiding without minimizing; 0x101B keeps its key code beside the button bit.
  writeNumber(L"QuickLauncher", L"Mode", 2);
  writeNumber(L"QuickLauncher", L"VKeyExit", 0x101B);
  writeNumber(L"QuickLauncher", L"VKeyPage", 0x0021);
  writeNumber(L"QuickLauncher", L"SplitAnnote", 5);
  DQuilloraSetting* window = openFromTray();
  ASSERT_NE(window, nullptr);
  chooseTab(*window, 1);
  DSettingPage& page = *window->page(1);
  ASSERT_EQ(window->currentKind(), 1);
  EXPECT_EQ(displayHeight(*window), page.height());
  EXPECT_EQ(page.height(), quickLauncherPageLayout(page.lineHeight(), 400).height);

  const struct {
    int id;
    bool ticked;
    const wchar_t* text;
  } shownBoxes[] = {
      {IDC_QL_USE, true, L"Use Quick Launcher"},  // the board turned the bars on as it started
      {IDC_QL_AUTOHIDE, false, L"Minimize Quick Launcher automatically"},
      {IDC_QL_AUTOHIDE2, true, L"Hide Quick Launcher automatically"},
      {IDC_QL_ESC, true, L"Use 'ESC' Virtual-key"},
      {IDC_QL_MOVEPAGE, false, L"Use Page-turning Virtual-key"},  // no bit 12
      {IDC_QL_WINDOW_MODE, false, L"Use Note Window Mode"},
      {IDC_QL_SPLIT_NOTE, true, L"Use Split Note"},
      {IDC_QL_REMOTE_SETTINGS, false, L"Use Remote Settings Shortcut"},
  };
  for (const auto& box : shownBoxes) {
    EXPECT_EQ(ticked(page, box.id), box.ticked) << box.id;
    EXPECT_EQ(boxText(page, box.id), box.text) << box.id;
  }
  EXPECT_FALSE(enabled(page, IDC_QL_AUTOHIDE2)) << "hiding needs minimizing";
  savePicture(*window, L"settings_quick_launcher_mode2.png");

  // With the bars on, each click writes its bits (the others kept) and the bars are made
  // again with the new buttons.
  ASSERT_TRUE(main.leftLauncher().GetSafeHwnd());
  const struct {
    int id;
    const wchar_t* key;
    const char* stored;
    bool ticked;
  } clicks[] = {
      {IDC_QL_ESC, L"VKeyExit", "0x1b", false},
      {IDC_QL_MOVEPAGE, L"VKeyPage", "0x1021", true},
      {IDC_QL_WINDOW_MODE, L"VKeyWindowMode", "0x1000", true},
      {IDC_QL_SPLIT_NOTE, L"SplitAnnote", "0x0", false},  // 5 is on: its negation is 0
      {IDC_QL_REMOTE_SETTINGS, L"RemoteSettings", "0x1", true},
      {IDC_QL_AUTOHIDE, L"Mode", "0x3", true},
      {IDC_QL_AUTOHIDE2, L"Mode", "0x1", false},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.id);
    main.leftLauncher().DestroyWindow();  // gone: only a rebuild makes it again
    click(page, c.id);
    EXPECT_EQ(regNumber(L"QuickLauncher", c.key), c.stored);
    EXPECT_EQ(ticked(page, c.id), c.ticked);
    EXPECT_TRUE(main.leftLauncher().GetSafeHwnd()) << "the bars are made again";
    EXPECT_TRUE(main.rightLauncher().GetSafeHwnd());
  }
  EXPECT_TRUE(enabled(page, IDC_QL_AUTOHIDE2)) << "minimizing is on now";
  // Window mode, page keys and remote settings are now buttons of the rebuilt bar.
  EXPECT_EQ(main.rightLauncher().bar().buttonFlags() & (2 | 4 | 16), 2 | 4 | 16);

  // Use off destroys the bars; clicks then write but make no bar.
  click(page, IDC_QL_USE);
  EXPECT_FALSE(ticked(page, IDC_QL_USE));
  EXPECT_EQ(regNumber(L"QuickLauncher", L"Use"), "0x0");
  EXPECT_FALSE(main.leftLauncher().GetSafeHwnd());
  EXPECT_FALSE(main.rightLauncher().GetSafeHwnd());
  click(page, IDC_QL_AUTOHIDE);
  EXPECT_EQ(regNumber(L"QuickLauncher", L"Mode"), "0x0");
  EXPECT_FALSE(enabled(page, IDC_QL_AUTOHIDE2));
  click(page, IDC_QL_ESC);
  EXPECT_EQ(regNumber(L"QuickLauncher", L"VKeyExit"), "0x101b");
  EXPECT_FALSE(main.leftLauncher().GetSafeHwnd()) << "no bar while the launcher is off";
  EXPECT_FALSE(main.rightLauncher().GetSafeHwnd());
  // And on again: both bars.
  click(page, IDC_QL_USE);
  EXPECT_EQ(regNumber(L"QuickLauncher", L"Use"), "0x1");
  EXPECT_TRUE(main.leftLauncher().GetSafeHwnd());
  EXPECT_TRUE(main.rightLauncher().GetSafeHwnd());
}

class HotkeysPageTest : public SettingsWindowTest {
 protected:
  DSettingHotkey& open() {
    start();
    window = openFromTray();
    EXPECT_NE(window, nullptr);
    chooseTab(*window, 2);
    EXPECT_EQ(window->currentKind(), 2);
    return static_cast<DSettingHotkey&>(*window->page(2));
  }

  // The box's edit line, where the keys arrive while it has the focus.
  static HWND editOf(DSettingHotkey& page, int id) {
    HWND box = ::GetDlgItem(page.GetSafeHwnd(), id);
    HWND edit = ::FindWindowExW(box, nullptr, L"Edit", nullptr);
    return edit ? edit : box;
  }

  // Keys posted to the focus and taken from the queue by the thread's own loop step: the
  // page's PreTranslateMessage first, then translation and dispatch.
  void press(std::initializer_list<std::pair<UINT, UINT>> keys) {
    for (const auto& [message, vk] : keys) ::PostMessageW(::GetFocus(), message, vk, 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) continue;
      if (AfxGetThread()->PreTranslateMessage(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  static void chooseName(DSettingHotkey& page, int id, const wchar_t* name) {
    HWND box = ::GetDlgItem(page.GetSafeHwnd(), id);
    ::SendMessageW(box, CB_SETCURSEL, ::SendMessageW(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(name)), 0);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
  }

  DQuilloraSetting* window = nullptr;
};

TEST_F(HotkeysPageTest, TheDefaultPageListsTheKeysAndHidesReset) {
  DSettingHotkey& page = open();
  EXPECT_EQ(displayHeight(*window), page.height());
  EXPECT_EQ(page.height(), hotkeysPageLayout(page.lineHeight(), 400).height);
  EXPECT_TRUE(ticked(page, IDC_HK_USE));
  int32_t count = 0;
  const KeyName* names = listedKeyNames(&count);
  for (int id : {IDC_HK_INST_NAME, IDC_HK_NOTE_NAME}) {
    HWND box = ::GetDlgItem(page.GetSafeHwnd(), id);
    ASSERT_EQ(::SendMessageW(box, CB_GETCOUNT, 0, 0), count);
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(itemText(box, i), CString(names[i].name)) << i;
    EXPECT_EQ(boxText(page, id), L"ESC");
  }
  for (int id : {IDC_HK_INST_RESET, IDC_HK_NOTE_RESET}) EXPECT_FALSE(shown(page, id));
  EXPECT_EQ(boxText(page, IDC_HK_USE), L"Use Hotkeys");
  EXPECT_EQ(boxText(page, IDC_HK_INST_LABEL), L"* Exit from Instant-annotation Mode");
  EXPECT_EQ(boxText(page, IDC_HK_NOTE_LABEL), L"* Close Note");
  EXPECT_EQ(boxText(page, IDC_HK_NOTE_SHIFT), L"Shift") << "the template's own text";
  EXPECT_EQ(regNumber(L"Hotkeys", L"InstMode_Exit"), "") << "showing writes nothing";
  savePicture(*window, L"settings_hotkeys_default.png");
}

TEST_F(HotkeysPageTest, KeysPressedInANameBoxAreCapturedAndSaved) {
  DSettingHotkey& page = open();
  quillora::testsupport::TraceLines trace;
  heldModifiers = 0;
  ::SetFocus(editOf(page, IDC_HK_INST_NAME));
  pumpPending();
  ASSERT_EQ(page.focusedNameBox(), IDC_HK_INST_NAME);

  // Ctrl and Shift held tick their boxes; F5 takes them.
  press({{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_SHIFT}});
  EXPECT_TRUE(ticked(page, IDC_HK_INST_CTRL));
  EXPECT_TRUE(ticked(page, IDC_HK_INST_SHIFT));
  EXPECT_EQ(regNumber(L"Hotkeys", L"InstMode_Exit"), "") << "modifiers alone save nothing";
  press({{WM_KEYDOWN, VK_F5}});
  EXPECT_EQ(regNumber(L"Hotkeys", L"InstMode_Exit"), "0x30074");
  EXPECT_EQ(boxText(page, IDC_HK_INST_NAME), L"F5");
  EXPECT_TRUE(shown(page, IDC_HK_INST_RESET));
  EXPECT_EQ(heldModifiers, 0u);
  EXPECT_GE(trace.count("Inst: 30074"), 1);
  savePicture(*window, L"settings_hotkeys_captured.png");
  // Releasing them after the key changes nothing: the word was cleared with the key.
  press({{WM_KEYUP, VK_F5}, {WM_KEYUP, VK_SHIFT}, {WM_KEYUP, VK_CONTROL}});
  EXPECT_TRUE(ticked(page, IDC_HK_INST_CTRL));
  EXPECT_EQ(regNumber(L"Hotkeys", L"InstMode_Exit"), "0x30074");

  // A plain letter: the boxes follow the empty word.
  press({{WM_KEYDOWN, 'A'}});
  EXPECT_EQ(regNumber(L"Hotkeys", L"InstMode_Exit"), "0x41");
  EXPECT_EQ(boxText(page, IDC_HK_INST_NAME), L"A");
  EXPECT_FALSE(ticked(page, IDC_HK_INST_CTRL));
  // A punctuation key the list does not offer is still shown by its name.
  press({{WM_KEYDOWN, 0xBA}});
  EXPECT_EQ(boxText(page, IDC_HK_INST_NAME), L";");
  EXPECT_EQ(regNumber(L"Hotkeys", L"InstMode_Exit"), "0xba");

  // Shift held and released with no key: unticked again and the row saved as it shows.
  press({{WM_KEYDOWN, VK_SHIFT}});
  EXPECT_TRUE(ticked(page, IDC_HK_INST_SHIFT));
  press({{WM_KEYUP, VK_SHIFT}});
  EXPECT_FALSE(ticked(page, IDC_HK_INST_SHIFT));
  EXPECT_EQ(regNumber(L"Hotkeys", L"InstMode_Exit"), "0xba");

  // A system key (Alt held) is the dialog's: nothing captured.
  press({{WM_SYSKEYDOWN, 'B'}});
  EXPECT_EQ(boxText(page, IDC_HK_INST_NAME), L";");
  EXPECT_EQ(regNumber(L"Hotkeys", L"InstMode_Exit"), "0xba");
  // Row 2 untouched throughout.
  EXPECT_EQ(regNumber(L"Hotkeys", L"Note_Exit"), "");

  // Keys while no name box has the focus are not taken.
  ::SetFocus(::GetDlgItem(page.GetSafeHwnd(), IDC_HK_NOTE_CTRL));
  pumpPending();
  EXPECT_EQ(page.focusedNameBox(), 0);
  press({{WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'Q'}});
  EXPECT_EQ(heldModifiers, 0u);
  EXPECT_EQ(boxText(page, IDC_HK_NOTE_NAME), L"ESC");
  EXPECT_EQ(regNumber(L"Hotkeys", L"Note_Exit"), "");
  heldModifiers = 0;
}

TEST_F(HotkeysPageTest, NoneResetAndModifierClicksSaveTheRow) {
  // Bits above the four modifiers tick nothing and stay until the row is changed.
  writeNumber(L"Hotkeys", L"Note_Exit", 0xF2001B);
  DSettingHotkey& page = open();
  EXPECT_TRUE(ticked(page, IDC_HK_NOTE_SHIFT));
  for (int id : {IDC_HK_NOTE_CTRL, IDC_HK_NOTE_ALT, IDC_HK_NOTE_WIN}) EXPECT_FALSE(ticked(page, id)) << id;
  EXPECT_EQ(boxText(page, IDC_HK_NOTE_NAME), L"ESC");
  EXPECT_TRUE(shown(page, IDC_HK_NOTE_RESET));
  EXPECT_EQ(regNumber(L"Hotkeys", L"Note_Exit"), "0xf2001b");

  // A modifier click saves the row from what it shows.
  click(page, IDC_HK_NOTE_WIN);  // the auto box ticks itself before it tells the page
  ::CheckDlgButton(page.GetSafeHwnd(), IDC_HK_NOTE_WIN, BST_CHECKED);
  click(page, IDC_HK_NOTE_WIN);
  EXPECT_EQ(regNumber(L"Hotkeys", L"Note_Exit"), "0xa001b");

  // "None" is no hot key whatever the boxes show; Reset stays.
  chooseName(page, IDC_HK_NOTE_NAME, L"None");
  EXPECT_EQ(regNumber(L"Hotkeys", L"Note_Exit"), "0x0");
  EXPECT_TRUE(shown(page, IDC_HK_NOTE_RESET));
  chooseName(page, IDC_HK_NOTE_NAME, L"Numpad +");
  EXPECT_EQ(regNumber(L"Hotkeys", L"Note_Exit"), "0xa006b");

  // Reset: ESC alone, the button gone, the focus on the Use box.
  ::SetFocus(editOf(page, IDC_HK_NOTE_NAME));
  pumpPending();
  click(page, IDC_HK_NOTE_RESET);
  EXPECT_EQ(regNumber(L"Hotkeys", L"Note_Exit"), "0x1b");
  EXPECT_FALSE(shown(page, IDC_HK_NOTE_RESET));
  EXPECT_EQ(boxText(page, IDC_HK_NOTE_NAME), L"ESC");
  for (int id : {IDC_HK_NOTE_CTRL, IDC_HK_NOTE_SHIFT, IDC_HK_NOTE_ALT, IDC_HK_NOTE_WIN}) EXPECT_FALSE(ticked(page, id));
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(page.GetSafeHwnd(), IDC_HK_USE));
  EXPECT_EQ(page.focusedNameBox(), 0);
  EXPECT_EQ(regNumber(L"Hotkeys", L"InstMode_Exit"), "") << "the other row is not written";
}

TEST_F(HotkeysPageTest, UseHotkeysTellsTheBoardAndDisablesTheRows) {
  writeNumber(L"Hotkeys", L"InstMode_Exit", 0x10041);
  DSettingHotkey& page = open();
  const HWND boardHwnd = board->GetSafeHwnd();
  const int rowControls[] = {IDC_HK_INST_LABEL, IDC_HK_INST_CTRL, IDC_HK_INST_ALT,  IDC_HK_INST_SHIFT,
                             IDC_HK_INST_WIN,   IDC_HK_INST_NAME, IDC_HK_INST_RESET, IDC_HK_NOTE_LABEL,
                             IDC_HK_NOTE_CTRL,  IDC_HK_NOTE_ALT,  IDC_HK_NOTE_SHIFT, IDC_HK_NOTE_WIN,
                             IDC_HK_NOTE_NAME,  IDC_HK_NOTE_RESET};
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    pumpPending();
    click(page, IDC_HK_USE);
    EXPECT_EQ(ticked(page, IDC_HK_USE), on);
    EXPECT_EQ(regNumber(L"Hotkeys", L"Use"), on ? "0x1" : "0x0");
    MSG posted = {};
    EXPECT_TRUE(PeekMessageW(&posted, boardHwnd, WM_COMMAND, WM_COMMAND, PM_NOREMOVE));
    EXPECT_EQ(posted.wParam, 32772u) << "the board applies the setting";
    for (int id : rowControls) EXPECT_EQ(enabled(page, id), on) << id;
    // Reset keeps its visibility: shown for row 1 (not the default), hidden for row 2.
    EXPECT_TRUE(shown(page, IDC_HK_INST_RESET));
    EXPECT_FALSE(shown(page, IDC_HK_NOTE_RESET));
    if (!on) savePicture(*window, L"settings_hotkeys_off.png");
  }
  // Shown again later, the page reads the setting back.
  click(page, IDC_HK_USE);
  chooseTab(*window, 0);
  chooseTab(*window, 2);
  EXPECT_FALSE(ticked(page, IDC_HK_USE));
  EXPECT_FALSE(enabled(page, IDC_HK_INST_NAME));
  EXPECT_EQ(boxText(page, IDC_HK_INST_NAME), L"A");
  EXPECT_TRUE(ticked(page, IDC_HK_INST_CTRL));
  pumpPending();
}

}  // namespace
}  // namespace main::setting
