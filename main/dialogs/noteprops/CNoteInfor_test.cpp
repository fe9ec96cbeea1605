// The note properties window under Wine: its real pages from their templates, the real
// registry of the test's prefix and the real background folder in its documents, with
// the colour, file and question dialogs scripted and a small owner that keeps what the
// window asks of the board. Pictures of both tabs and of the grid are saved in the
// working folder as note_properties_*.png for a person to look at.
#include "main/dialogs/noteprops/CNoteInfor.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "main/dialogs/noteprops/BackgroundGrid.h"
#include "main/dialogs/noteprops/NoteInfoIds.h"
#include "platform/gui/WindowOnBarSlot.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/text/LanguageText.h"

namespace main {
namespace noteinfor {
namespace {

using platform_windows::CVkBitmap;
using Strings = std::vector<std::string>;

std::string utf8(const CString& text) { return text.toUtf8(); }

class RecordingOwner : public NotePropertiesOwner {
 public:
  void updateViewGroups() override { calls.push_back("updateViewGroups"); }
  void notifyHost(int32_t code, const wchar_t* text) override {
    calls.push_back("notify " + std::to_string(code) + (text ? " " + utf8(CString(text)) : std::string()));
  }
  void showAdvice(const CString& text, int32_t kind, int32_t duration) override {
    calls.push_back("advice " + std::to_string(kind) + " " + std::to_string(duration) + " " + utf8(text));
  }
  void openFolder(const CString& folder) override { calls.push_back("open " + utf8(folder)); }
  Strings calls;
};

void pumpPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

std::wstring documentsFolder() {
  wchar_t path[MAX_PATH] = L"";
  SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

std::wstring backgrounds() { return documentsFolder() + L"\\Quillora3\\QuilloraBackground"; }
std::wstring scratch() { return documentsFolder() + L"\\noteprops_test_scratch"; }

// The folder and everything in it gone (one level of subfolders).
void removeFolder(const std::wstring& folder) {
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        removeFolder(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

// A PNG of one colour (0xRRGGBB).
void writePicture(const std::wstring& path, int width, int height, uint32_t rgb) {
  CVkBitmap picture;
  ASSERT_EQ(picture.create(32, width, height), 1);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(picture.row(y));
    for (int x = 0; x < width; ++x) row[x] = rgb;
  }
  ASSERT_TRUE(platform_windows::testsupport::savePng(picture, path.c_str()));
}

void writeBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// A BMP header of a 20000 x 20000 picture at 24 bits, with a few bytes of pixels: a
// decoder that trusted it would reserve about 1.2 GB.
std::string oversizedBmp() {
  std::string bmp = "BM";
  const auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.push_back(static_cast<char>(v >> (8 * i)));
  };
  put(54 + 64, 4), put(0, 4), put(54, 4), put(40, 4), put(20000, 4), put(20000, 4), put(1, 2), put(24, 2);
  put(0, 4), put(0, 4), put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
  bmp.append(64, '\x7f');
  return bmp;
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class NotePropertiesTest : public ::testing::Test {
 protected:
  NotePropertiesTest() {
    app.SetPrompts(&prompts);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    removeFolder(backgrounds());
    removeFolder(scratch());
    CreateDirectoryW(scratch().c_str(), nullptr);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Quillora");
  }
  ~NotePropertiesTest() override {
    if (CWnd* window = shown()) window->DestroyWindow();
    pumpPending();
    removeFolder(backgrounds());
    removeFolder(scratch());
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Quillora");
  }

  // Opened as the board opens it: made, then handed to the bar's slot.
  CNoteInfor* open() {
    auto* window = new CNoteInfor(&slot, &owner, &AfxGetProfile());
    if (!window->create(nullptr)) {
      delete window;
      return nullptr;
    }
    slot.set(window);
    pumpPending();
    return window;
  }
  CNoteInfor* shown() { return dynamic_cast<CNoteInfor*>(slot.get()); }

  // The tab chosen as a click chooses it: TCM_SETCURSEL, then TCN_SELCHANGE.
  static void chooseTab(CNoteInfor& window, int tab) {
    window.tabs().SetCurSel(tab);
    NMHDR header = {window.tabs().GetSafeHwnd(), IDC_NOTE_TABS, static_cast<UINT>(TCN_SELCHANGE)};
    window.SendMessage(WM_NOTIFY, IDC_NOTE_TABS, reinterpret_cast<LPARAM>(&header));
    pumpPending();
  }
  static void click(CWnd& page, int id) {
    page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(page.GetDlgItem(id)));
  }
  static int displayHeight(CNoteInfor& window) {
    RECT r = {};
    window.tabs().GetWindowRect(&r);
    window.ScreenToClient(&r);
    window.tabs().AdjustRect(FALSE, &r);
    return r.bottom - r.top;
  }
  static int gridWidth(CNoteInfor& window) {
    RECT r = {};
    window.backgroundPage().grid().GetClientRect(&r);
    return r.right - r.left;
  }
  // A press on the grid where the cell (or its badge) is.
  static void press(CNoteInfor& window, int32_t x, int32_t y) {
    window.backgroundPage().grid().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    window.backgroundPage().grid().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    pumpPending();
  }
  static void pressCell(CNoteInfor& window, int32_t index) {
    const GridRect c = BackgroundGrid(gridWidth(window)).cell(index);
    press(window, c.left + c.width / 3, c.top + c.height / 2);
  }
  static void pressBadge(CNoteInfor& window, int32_t index) {
    const GridRect b = BackgroundGrid(gridWidth(window)).badgeSquare(index);
    press(window, b.left + b.width / 2, b.top + b.height / 2);
  }
  static void pressAdd(CNoteInfor& window) {
    pressCell(window, static_cast<int32_t>(window.backgroundPage().grid().entries().size()));
  }

  // The screen's pixels of the window, after a full repaint; saved as name when given.
  static CVkBitmap* capture(CWnd& window, CVkBitmap& shot, const wchar_t* name = nullptr) {
    ::RedrawWindow(window.GetSafeHwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    pumpPending();
    Sleep(100);
    pumpPending();
    RECT area = {};
    window.GetWindowRect(&area);
    EXPECT_TRUE(platform_windows::testsupport::captureScreen(area, shot));
    if (name) {
      EXPECT_TRUE(platform_windows::testsupport::savePng(shot, name));
    }
    return &shot;
  }
  // The colour at the middle of a grid cell, on the screen (0xRRGGBB).
  static uint32_t cellColour(CNoteInfor& window, int32_t index) {
    CBGSelector& grid = window.backgroundPage().grid();
    grid.drawThumbnails();
    CVkBitmap shot;
    capture(grid, shot);
    const GridRect c = BackgroundGrid(gridWidth(window)).cell(index);
    return platform_windows::testsupport::pixelAt(shot, c.left + c.width / 2, c.top + c.height * 3 / 4) & 0xFFFFFF;
  }

  std::vector<std::string> fileNames() {
    std::vector<std::string> names;
    for (const CString& path : shown()->backgroundPage().grid().entries()) {
      names.push_back(utf8(path.Mid(path.ReverseFind(L'\\') + 1)));
    }
    return names;
  }

  CWinApp app{L"Note properties test"};
  testsupport::ScriptedPrompts prompts;
  platform_windows::GdiplusSession gdiplus;
  quillora::gui::WindowOnBarSlot slot;
  RecordingOwner owner;
};

TEST_F(NotePropertiesTest, OpensCentredWithTwoTabsFittedToEachPage) {
  CNoteInfor* window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(utf8(window->GetDlgItemText(0)), "");
  wchar_t title[64] = L"";
  ::GetWindowTextW(window->GetSafeHwnd(), title, 64);
  EXPECT_STREQ(title, L"Note Properties");
  RECT r = {};
  window->GetWindowRect(&r);
  EXPECT_EQ(r.right - r.left, CNoteInfor::kWidth);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY), &monitor);
  EXPECT_NEAR(r.left + r.right, monitor.rcWork.left + monitor.rcWork.right, 1) << "centred across the work area";
  EXPECT_EQ(GetForegroundWindow(), window->GetSafeHwnd());

  ASSERT_EQ(window->tabs().GetItemCount(), 2);
  EXPECT_EQ(utf8(window->tabs().GetItemText(0)), " Note ");
  EXPECT_EQ(utf8(window->tabs().GetItemText(1)), " Background ");
  EXPECT_EQ(window->tabs().GetCurSel(), 0);
  EXPECT_TRUE(window->generalPage().IsWindowVisible());
  EXPECT_FALSE(window->backgroundPage().IsWindowVisible());
  EXPECT_EQ(displayHeight(*window), window->generalPage().height());
  EXPECT_EQ(utf8(window->generalPage().GetDlgItemText(IDC_NOTE_COLOR_LABEL)), "Background color :");
  EXPECT_EQ(utf8(window->generalPage().GetDlgItemText(IDC_NOTE_RENDERING)), "Rendering");
  CVkBitmap shot;
  capture(*window, shot, L"note_properties_note.png");

  chooseTab(*window, 1);
  EXPECT_FALSE(window->generalPage().IsWindowVisible());
  EXPECT_TRUE(window->backgroundPage().IsWindowVisible());
  EXPECT_EQ(displayHeight(*window), window->backgroundPage().height());
  EXPECT_EQ(utf8(window->backgroundPage().GetDlgItemText(IDC_NOTE_APPLY)), "Apply");
  EXPECT_EQ(utf8(window->backgroundPage().GetDlgItemText(IDC_NOTE_GO_FOLDER)), "Go to the background folder");
  EXPECT_TRUE(exists(backgrounds())) << "the missing folder is made";
  // One row: the add cell alone.
  RECT grid = {};
  window->backgroundPage().grid().GetClientRect(&grid);
  EXPECT_EQ(grid.bottom, BackgroundGrid(grid.right).height(0));
  capture(*window, shot, L"note_properties_background_empty.png");

  // Its close leaves the bar's slot empty (the object deletes itself).
  window->SendMessage(WM_CLOSE);
  pumpPending();
  EXPECT_EQ(slot.get(), nullptr);
}

// A right-to-left pack mirrors the window, its tabs and both pages: Apply stands at the
// left end, the folder button at the right.
TEST_F(NotePropertiesTest, ARightToLeftPackMirrorsThePages) {
  ASSERT_TRUE(platform_windows::LoadLanguage(L"AR_AE"));
  CNoteInfor* window = open();
  ASSERT_NE(window, nullptr);
  chooseTab(*window, 1);
  for (CWnd* part : {static_cast<CWnd*>(window), static_cast<CWnd*>(&window->tabs()),
                     static_cast<CWnd*>(&window->generalPage()), static_cast<CWnd*>(&window->backgroundPage())}) {
    EXPECT_TRUE(part->GetExStyle() & WS_EX_LAYOUTRTL);
  }
  RECT apply = {}, folder = {};
  ::GetWindowRect(window->backgroundPage().GetDlgItem(IDC_NOTE_APPLY), &apply);
  ::GetWindowRect(window->backgroundPage().GetDlgItem(IDC_NOTE_GO_FOLDER), &folder);
  EXPECT_LT(apply.right, folder.left);
  EXPECT_EQ(displayHeight(*window), window->backgroundPage().height());
  CVkBitmap shot;
  capture(*window, shot, L"note_properties_rtl.png");
  window->SendMessage(WM_CLOSE);
  pumpPending();
  platform_windows::LoadLanguage(L"EN_US");
}

// The swatch shows the low 24 bits; a chosen colour keeps the stored top byte and the
// views repaint; a cancel writes nothing; a value of the wrong type reads as white.
TEST_F(NotePropertiesTest, TheColourKeepsTheStoredTopByte) {
  CProfile& profile = AfxGetProfile();
  profile.WriteProfileInt(L"Quillora", L"ViewStyle", 0x12FFFFFF);
  CNoteInfor* window = open();
  ASSERT_NE(window, nullptr);
  DNoteInfoGeneral& page = window->generalPage();
  EXPECT_EQ(page.swatch(), RGB(255, 255, 255));

  prompts.answerColor(RGB(255, 0, 0));
  click(page, IDC_NOTE_COLOR);
  EXPECT_EQ(prompts.colorRequests(), std::vector<HWND>{page.GetSafeHwnd()}) << "owned by the page";
  EXPECT_EQ(profile.GetProfileInt(L"Quillora", L"ViewStyle", 0), 0x120000FFu);
  EXPECT_EQ(owner.calls, Strings{"updateViewGroups"});
  EXPECT_EQ(page.swatch(), RGB(255, 0, 0));
  CVkBitmap shot;
  capture(*window, shot, L"note_properties_colour.png");
  RECT swatch = {};
  ::GetWindowRect(page.GetDlgItem(IDC_NOTE_COLOR), &swatch);
  RECT frame = {};
  window->GetWindowRect(&frame);
  EXPECT_EQ(platform_windows::testsupport::pixelAt(shot, (swatch.left + swatch.right) / 2 - frame.left,
                                                   (swatch.top + swatch.bottom) / 2 - frame.top) & 0xFFFFFF,
            0xFF0000u);

  owner.calls.clear();
  click(page, IDC_NOTE_COLOR);  // nothing queued: cancelled
  EXPECT_EQ(profile.GetProfileInt(L"Quillora", L"ViewStyle", 0), 0x120000FFu);
  EXPECT_TRUE(owner.calls.empty());

  // A text where a number belongs reads as white, and the choice writes a number.
  profile.WriteProfileString(L"Quillora", L"ViewStyle", L"0x00FF00");
  chooseTab(*window, 1);
  chooseTab(*window, 0);
  EXPECT_EQ(page.swatch(), RGB(255, 255, 255));
  prompts.answerColor(RGB(0, 128, 0));
  click(page, IDC_NOTE_COLOR);
  EXPECT_EQ(profile.GetProfileInt(L"Quillora", L"ViewStyle", 0), 0x00008000u);
}

// Three pictures, one selected: the red frame round it; Apply gives the host its path
// and closes the window.
TEST_F(NotePropertiesTest, ApplyHandsTheSelectedPictureToTheHost) {
  CreateDirectoryW((documentsFolder() + L"\\Quillora3").c_str(), nullptr);
  CreateDirectoryW(backgrounds().c_str(), nullptr);
  writePicture(backgrounds() + L"\\a_red.png", 297, 210, 0xE02020);
  writePicture(backgrounds() + L"\\b_green.png", 100, 200, 0x20C020);
  writePicture(backgrounds() + L"\\c_blue.png", 400, 100, 0x2020E0);
  CNoteInfor* window = open();
  ASSERT_NE(window, nullptr);
  chooseTab(*window, 1);
  EXPECT_EQ(fileNames(), (Strings{"a_red.png", "b_green.png", "c_blue.png"}));

  // Apply without a selection does nothing.
  click(window->backgroundPage(), IDC_NOTE_APPLY);
  pumpPending();
  EXPECT_TRUE(owner.calls.empty());
  ASSERT_EQ(shown(), window);

  pressCell(*window, 1);
  EXPECT_EQ(window->backgroundPage().grid().selection(), 1);
  EXPECT_EQ(cellColour(*window, 0), 0xE02020u);
  EXPECT_EQ(cellColour(*window, 1), 0x20C020u);
  CVkBitmap shot;
  capture(*window, shot, L"note_properties_background_selected.png");
  // The selected cell's frame is red, the others' white.
  const BackgroundGrid grid(gridWidth(*window));
  RECT gridRect = {}, frame = {};
  window->backgroundPage().grid().GetWindowRect(&gridRect);
  window->GetWindowRect(&frame);
  const auto frameColour = [&](int32_t index) {
    const GridRect c = grid.cell(index);
    return platform_windows::testsupport::pixelAt(shot, gridRect.left - frame.left + c.left + c.width / 2,
                                                  gridRect.top - frame.top + c.top - 2) & 0xFFFFFF;
  };
  EXPECT_EQ(frameColour(1), 0xFF0000u);
  EXPECT_EQ(frameColour(0), 0xFFFFFFu);

  click(window->backgroundPage(), IDC_NOTE_APPLY);
  pumpPending();
  EXPECT_EQ(owner.calls, Strings{"notify 21 " + utf8(CString((backgrounds() + L"\\b_green.png").c_str()))});
  EXPECT_EQ(slot.get(), nullptr) << "closed";
}

TEST_F(NotePropertiesTest, TheFolderButtonShowsTheFolderAndCloses) {
  CNoteInfor* window = open();
  ASSERT_NE(window, nullptr);
  chooseTab(*window, 1);
  click(window->backgroundPage(), IDC_NOTE_GO_FOLDER);
  pumpPending();
  EXPECT_EQ(owner.calls, (Strings{"open " + utf8(CString(backgrounds().c_str())), "notify 4"}));
  EXPECT_EQ(slot.get(), nullptr);
}

// What the folder may hold besides pictures: none of it is decoded or listed wrongly, and
// the cells of files that are no pictures stay white.
TEST_F(NotePropertiesTest, FilesThatAreNoPicturesLeaveTheirCellsWhite) {
  CreateDirectoryW((documentsFolder() + L"\\Quillora3").c_str(), nullptr);
  CreateDirectoryW(backgrounds().c_str(), nullptr);
  writeBytes(backgrounds() + L"\\a_huge.bmp", oversizedBmp());
  writeBytes(backgrounds() + L"\\b_empty.png", "");
  writeBytes(backgrounds() + L"\\c_notes.txt", "not a picture");
  writePicture(backgrounds() + L"\\d_\u00e9t\u00e9_\u9ed2\u677f.png", 200, 100, 0x3060A0);
  CreateDirectoryW((backgrounds() + L"\\e_folder").c_str(), nullptr);
  CNoteInfor* window = open();
  ASSERT_NE(window, nullptr);
  chooseTab(*window, 1);
  EXPECT_EQ(fileNames(), (Strings{"a_huge.bmp", "b_empty.png", "c_notes.txt", "d_\xc3\xa9t\xc3\xa9_\xe9\xbb\x92\xe6\x9d\xbf.png"}))
      << "the subfolder is not listed";
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(cellColour(*window, i), 0xFFFFFFu) << i;
  EXPECT_EQ(cellColour(*window, 3), 0x3060A0u) << "the non-ASCII name is read";
  CVkBitmap shot;
  capture(*window, shot, L"note_properties_background_odd_files.png");
}

// Twelve pictures fill four rows without an add cell; a thirteenth file is not listed.
TEST_F(NotePropertiesTest, TwelvePicturesLeaveNoAddCell) {
  CreateDirectoryW((documentsFolder() + L"\\Quillora3").c_str(), nullptr);
  CreateDirectoryW(backgrounds().c_str(), nullptr);
  for (int i = 0; i < 13; ++i) {
    wchar_t name[32];
    swprintf(name, 32, L"\\p%02d.png", i);
    writePicture(backgrounds() + name, 30, 20, 0x808000 + i);
  }
  CNoteInfor* window = open();
  ASSERT_NE(window, nullptr);
  chooseTab(*window, 1);
  const std::vector<CString>& entries = window->backgroundPage().grid().entries();
  ASSERT_EQ(entries.size(), 12u);
  EXPECT_EQ(utf8(entries.back().Mid(entries.back().ReverseFind(L'\\') + 1)), "p11.png");
  RECT grid = {};
  window->backgroundPage().grid().GetClientRect(&grid);
  EXPECT_EQ(grid.bottom, BackgroundGrid(grid.right).height(12));
  EXPECT_EQ(BackgroundGrid::rows(12), 4);
  EXPECT_EQ(displayHeight(*window), window->backgroundPage().height()) << "the window grew with the rows";
  // Below the last row nothing is hit, and no file dialog opens.
  press(*window, 30, grid.bottom - 3);
  EXPECT_TRUE(prompts.fileRequests().empty());
  window->backgroundPage().grid().drawThumbnails();
  CVkBitmap shot;
  capture(*window, shot, L"note_properties_background_full.png");
}

// The add cell copies the chosen picture in under its name; what it cannot add it says.
TEST_F(NotePropertiesTest, TheAddCellCopiesOrSaysWhyNot) {
  writePicture(scratch() + L"\\board.png", 60, 40, 0xC08040);
  writePicture(scratch() + L"\\locked.png", 60, 40, 0x4080C0);
  CNoteInfor* window = open();
  ASSERT_NE(window, nullptr);
  chooseTab(*window, 1);
  const int pageHeight = window->backgroundPage().height();

  prompts.answerFile(scratch() + L"\\board.png");
  pressAdd(*window);
  ASSERT_EQ(prompts.fileRequests().size(), 1u);
  const auto request = prompts.fileRequests()[0];
  static const wchar_t kFilter[] = L"JPEG Files (*.jpg)\0*.jpg\0PNG Files (*.png)\0*.png\0Bitmap Files (*.bmp)\0*.bmp\0";
  EXPECT_EQ(request.filter, std::wstring(kFilter, sizeof kFilter / sizeof(wchar_t) - 1));
  EXPECT_EQ(request.owner, window->backgroundPage().grid().GetSafeHwnd());
  EXPECT_TRUE(exists(backgrounds() + L"\\board.png"));
  EXPECT_TRUE(exists(scratch() + L"\\board.png")) << "copied, not moved";
  EXPECT_EQ(fileNames(), Strings{"board.png"});
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_EQ(window->backgroundPage().height(), pageHeight) << "one picture and the add cell share a row";

  const std::string exist = "advice 2 4000 There is a file with the same name. Please check.";
  struct Case {
    const char* what;
    std::wstring chosen;
    std::string notice;
  };
  // The same name again, listed; a file of that name that appeared since the listing;
  // a file that is gone; a source another program holds shut.
  writePicture(backgrounds() + L"\\unlisted.png", 10, 10, 0);
  writePicture(scratch() + L"\\unlisted.png", 10, 10, 0xFFFFFF);
  HANDLE held = CreateFileW((scratch() + L"\\locked.png").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const Case cases[] = {
      {"listed", scratch() + L"\\board.png", exist},
      {"unlisted", scratch() + L"\\unlisted.png", exist},
      {"missing", scratch() + L"\\gone.png", "advice 2 4000 The selected file does not exist."},
      {"copy fails", scratch() + L"\\locked.png",
       "advice 2 4000 The picture could not be copied into the background folder."},
  };
  for (const Case& c : cases) {
    owner.calls.clear();
    prompts.answerFile(c.chosen);
    pressAdd(*window);
    EXPECT_EQ(owner.calls, Strings{c.notice}) << c.what;
  }
  CloseHandle(held);
  EXPECT_FALSE(exists(backgrounds() + L"\\locked.png"));
  EXPECT_EQ(fileNames(), Strings{"board.png"}) << "nothing listed anew without a copy";

  // A cancelled dialog adds nothing and says nothing.
  owner.calls.clear();
  pressAdd(*window);
  EXPECT_TRUE(owner.calls.empty());
}

// A badge asks first: OK deletes the file, Cancel keeps it and leaves nothing selected.
TEST_F(NotePropertiesTest, TheBadgeDeletesAfterTheQuestion) {
  CreateDirectoryW((documentsFolder() + L"\\Quillora3").c_str(), nullptr);
  CreateDirectoryW(backgrounds().c_str(), nullptr);
  writePicture(backgrounds() + L"\\one.png", 30, 20, 0x102030);
  writePicture(backgrounds() + L"\\two.png", 30, 20, 0x405060);
  CNoteInfor* window = open();
  ASSERT_NE(window, nullptr);
  chooseTab(*window, 1);
  CBGSelector& grid = window->backgroundPage().grid();

  pressCell(*window, 1);
  ASSERT_EQ(grid.selection(), 1);
  pressBadge(*window, 1);  // nothing queued: Cancel
  ASSERT_EQ(prompts.boxes().size(), 1u);
  EXPECT_EQ(prompts.boxes()[0].owner, grid.GetSafeHwnd());
  EXPECT_EQ(prompts.boxes()[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
  EXPECT_EQ(prompts.boxes()[0].text, L"Delete this background picture?");
  EXPECT_EQ(grid.selection(), -1);
  EXPECT_TRUE(exists(backgrounds() + L"\\two.png"));
  EXPECT_EQ(grid.entries().size(), 2u);

  // A file another program holds is not deleted and stays listed.
  HANDLE held = CreateFileW((backgrounds() + L"\\one.png").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  prompts.answerBox(IDOK);
  pressBadge(*window, 0);
  CloseHandle(held);
  EXPECT_TRUE(exists(backgrounds() + L"\\one.png"));
  EXPECT_EQ(fileNames(), (Strings{"one.png", "two.png"}));

  prompts.answerBox(IDOK);
  pressBadge(*window, 0);
  EXPECT_FALSE(exists(backgrounds() + L"\\one.png"));
  EXPECT_EQ(fileNames(), Strings{"two.png"});
  EXPECT_EQ(grid.selection(), -1);
  EXPECT_TRUE(prompts.fileRequests().empty()) << "the click ends with the deletion";
}

}  // namespace
}  // namespace noteinfor
}  // namespace main
