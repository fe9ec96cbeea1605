// The Properties page inside the real settings window under Wine, fed by a recording
// host: the versions, the home page (only web links reach the shell), the patch notice
// and its links, the update state word as the check time or the progress bar, the status
// timer, Update Now, and the logo from the host's picture or the built-in one. Pictures:
// settings_properties_*.png.
#include "main/dialogs/settings/DSettingProperties.h"

#include <gtest/gtest.h>

// PROPID for GDI+, which the lean windows.h leaves out.
#include <objidl.h>
#include <gdiplus.h>

#include <ctime>
#include <string>
#include <vector>

#include "main/dialogs/settings/HostBranding.h"
#include "main/dialogs/settings/SettingsPageTestSupport.h"
#include "main/setting/SettingsTabs.h"
#include "main/update/UpdateHostSeams.h"

namespace main::setting {
namespace {

using platform_windows::CVkBitmap;
using platform_windows::testsupport::pixelAt;
using platform_windows::testsupport::rgbOf;
using testsupport::SettingsPageTest;

// The process id in the name keeps two runs on one machine from overwriting each other's pictures.
// GetTempPathW ends its result with a backslash, so the name can follow directly.
std::wstring tempPath(const wchar_t* name) {
  wchar_t folder[MAX_PATH] = L"";
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + L"properties_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
}

// A square PNG of one opaque colour (0xAARRGGBB).
bool writePng(const std::wstring& path, int side, Gdiplus::ARGB colour) {
  Gdiplus::Bitmap picture(side, side, PixelFormat32bppARGB);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) picture.SetPixel(x, y, Gdiplus::Color(colour));
  }
  // The encoder list needs more bytes than count structures, because the strings its pointers
  // refer to lie behind them in the same block. So the buffer is sized in bytes from size, and it
  // must outlive every use of codecs.
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  for (UINT i = 0; i < count; ++i) {
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) return picture.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
  }
  // Reached when no PNG encoder is registered, which is also the case while GDI+ is not running,
  // since count then stays 0.
  return false;
}

// Drives the page through the settings window that SettingsPageTest opens, using window messages
// as a user's clicks would. page() looks the page up on each call, so a reference kept from it
// does not outlast the next open() or window.reset().
class PropertiesPageTest : public SettingsPageTest {
 protected:
  DSettingProperties& page() { return *static_cast<DSettingProperties*>(window->page(kPropertiesPage)); }
  CString text(int id) { return page().GetDlgItemText(id); }
  // IsWindowVisible also asks the parents, so this is true only while the settings window and the
  // page themselves are shown.
  bool visible(int id) { return ::IsWindowVisible(page().GetDlgItem(id)) != FALSE; }
  // A click on the first word of the notice's link.
  void clickNoticeLink() {
    // Plain text pieces have an empty href. The first piece that has one is clicked at the middle
    // of its rectangle, in the notice's own client coordinates.
    for (const CNoticeLink::Piece& piece : page().notice().pieces()) {
      if (piece.href.IsEmpty()) continue;
      page().notice().SendMessage(WM_LBUTTONUP, 0,
                                  MAKELPARAM((piece.rect.left + piece.rect.right) / 2, (piece.rect.top + piece.rect.bottom) / 2));
      return;
    }
    // This records a failure but does not stop the test, so the caller's checks still run and fail
    // in their turn.
    ADD_FAILURE() << "the notice has no link";
  }
};

// Opens the page once per case and compares the version, library version and home page texts, then
// clicks the home page link and looks at what reached the shell.
TEST_F(PropertiesPageTest, VersionsAndTheHomePageOnlyAWebLinkReachesTheShell) {
  struct Case {
    const char* name;
    uint32_t version;
    std::wstring home;
    std::wstring shown;
    bool opened;
  };
  // The prefix is 17 characters long, so the whole link has exactly 4096, and the case checks that
  // neither the label nor the opened link is cut at that length.
  const std::wstring longLink = L"http://x.example/" + std::wstring(4096 - 17, L'a');
  const Case cases[] = {
      {"http", 0x0C050103, L"http://x.example/a", L"x.example/a", true},
      {"https", 0x0C050103, L"https://x.example/a", L"https://x.example/a", true},
      {"no scheme", 0x0C050103, L"x.example/a", L"x.example/a", false},
      {"a program", 0, L"C:\\Windows\\notepad.exe", L"C:\\Windows\\notepad.exe", false},
      {"a file link", 0, L"file:///C:/Windows/notepad.exe", L"file:///C:/Windows/notepad.exe", false},
      {"http inside", 0, L"see http://x.example", L"see http://x.example", false},
      {"empty", 0, L"", L"", false},
      {"4096 characters", 0, longLink, longLink.substr(7), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The version and the home page are not among the things the timer asks for again, so the
    // answers must be in place before open() makes the page.
    host.answerQuery(host::kQueryVersion, c.version);
    host.strings[host::kStringHomePage] = CString(c.home.c_str());
    opened.clear();
    open(kPropertiesPage);
    ASSERT_EQ(window->currentKind(), kPropertiesPage);
    // The first number is a fixed 3 and the rest comes from the host's word: 0x0C is 12, 0x05 is 5
    // and 0x0103 is 259. A word of 0 therefore reads 3.0.0.0.
    EXPECT_EQ(text(IDC_PR_VERSION), CString(c.version ? L"3.12.5.259" : L"3.0.0.0"));
    EXPECT_EQ(text(IDC_PR_UPDATED), CString(L"3.12.5.4363"));
    EXPECT_EQ(text(IDC_PR_HOMEPAGE), CString(c.shown.c_str()));
    // SendMessage returns after the click handler has run, so opened can be checked at once.
    page().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PR_HOMEPAGE, BN_CLICKED),
                       reinterpret_cast<LPARAM>(page().GetDlgItem(IDC_PR_HOMEPAGE)));
    if (c.opened) {
      EXPECT_EQ(opened, std::vector<CString>{CString(c.home.c_str())}) << "opened whole";
    } else {
      EXPECT_TRUE(opened.empty());
    }
  }
  // The texts other parts ask for.
  host.strings[host::kStringLatestVersion] = CString(L"https://x.example/latest");
  host.strings[host::kStringProductImage] = CString(L"C:\\logo.png");
  EXPECT_EQ(getLatestVersionLink(), CString(L"https://x.example/latest"));
  EXPECT_EQ(getProductImagePath(), CString(L"C:\\logo.png"));
  EXPECT_EQ(host.count("query 41 1 \"\""), 1) << "asked on an empty text";
}

// Follows the notice from hidden to shown by changing only the host's patch file name, then clicks
// its links one after the other.
TEST_F(PropertiesPageTest, APatchNewerThanTheLibraryShowsTheNoticeFromTheTimer) {
  // 4363 is the library's own build number, so this patch is not newer. 4364 below is the smallest
  // number that is.
  host.patchFile = CString(L"Quillora.4363.zip");
  open(kPropertiesPage);
  EXPECT_EQ(page().statusTimer(), DSettingProperties::kStatusTimer);
  EXPECT_FALSE(visible(IDC_PR_NOTICE)) << "the installed build";

  // The timer reads the host again: no message from the update service is needed.
  host.patchFile = CString(L"Quillora.4364.zip");
  // WM_TIMER arrives only while messages are pumped, so the test has to run the message loop until
  // the tick has shown the notice.
  ASSERT_TRUE(testsupport::pumpUntil([&] { return visible(IDC_PR_NOTICE); }));
  EXPECT_EQ(page().notice().markup().toUtf8(),
            "An update has been downloaded. <a href=\"cmd:restart\">Click here</a> to restart Quillora3 and apply it.");
  savePicture(L"settings_properties_notice.png");

  // Opening the page and the timer ticks have left calls in the record. Clearing it makes the
  // count below belong to the click alone.
  host.clearCalls();
  clickNoticeLink();
  EXPECT_EQ(host.count("query 17 1"), 1) << "restart to apply the patch";

  // The other links a notice may carry.
  struct Case {
    const wchar_t* href;
    const char* call;  // null: none
    bool opened;
  };
  const Case cases[] = {
      {L"cmd:upgrade", "query 18", false},
      {L"https://x.example/notes", nullptr, true},
      {L"file:///C:/Windows/notepad.exe", nullptr, false},
      {L"C:\\Windows\\notepad.exe", nullptr, false},
      {L"cmd:format", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.href).toUtf8());
    // The markup is put in by hand to try links the page does not write itself. No messages are
    // pumped before the click, so no queued timer tick can refresh the notice in between.
    page().notice().setMarkup(CString(L"Go <a href=\"") + CString(c.href) + CString(L"\">there</a> now"));
    host.clearCalls();
    opened.clear();
    clickNoticeLink();
    std::vector<std::string> calls;
    for (const std::string& call : host.calls()) {
      // A match at position 0 makes rfind a starts-with test. Only the three command queries are
      // kept, so other questions to the host do not disturb the comparison.
      if (call.rfind("query 17", 0) == 0 || call.rfind("query 18", 0) == 0 || call.rfind("query 19", 0) == 0) {
        calls.push_back(call);
      }
    }
    EXPECT_EQ(calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    EXPECT_EQ(opened, c.opened ? std::vector<CString>{CString(c.href)} : std::vector<CString>{});
  }
  // A click beside the link does nothing.
  host.clearCalls();
  // The point (1, 1) lies in the plain text at the start of the notice, outside the link's pieces.
  page().notice().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  EXPECT_EQ(host.count("query 17 1"), 0);

  // Names without the expected prefix are number 0: no notice.
  for (const wchar_t* name : {L"patch-9999.zip", L"Quillora_9999.zip", L""}) {
    host.patchFile = CString(name);
    page().refreshStatus();
    EXPECT_FALSE(visible(IDC_PR_NOTICE)) << CString(name).toUtf8();
  }
}

// Switches the update word between idle and busy values and checks which of the two views is
// shown, reading the bar's pixels from a picture of the window.
TEST_F(PropertiesPageTest, TheUpdateWordGivesTheCheckTimeOrTheProgressBar) {
  // The host answers in minutes, and the expected text shows no seconds, so the rounding does not
  // matter.
  const time_t checked = std::time(nullptr) - 3600;
  host.answerQuery(host::kQueryUpdateCheckTime, updateMinutes(checked));
  // 0x00FF is the largest word that still counts as idle. From 0x0100 on, the bar takes the place
  // of the time and the button.
  host.answerQuery(host::kQueryUpdateState, 0x00FF);
  host.answerQuery(host::kQueryVersion, 0x0C050103);
  host.strings[host::kStringHomePage] = CString(L"http://x.example/a");
  open(kPropertiesPage);
  struct tm local {};
  localtime_s(&local, &checked);
  char expected[64] = "";
  strftime(expected, sizeof expected, "%Y %b %d %H:%M", &local);
  EXPECT_EQ(text(IDC_PR_CHECK_TIME), CString::fromUtf8(expected));
  EXPECT_TRUE(visible(IDC_PR_CHECK_TIME));
  EXPECT_TRUE(visible(IDC_PR_UPDATE_NOW));
  savePicture(L"settings_properties_idle.png");

  host.clearCalls();
  page().SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PR_UPDATE_NOW, BN_CLICKED),
                     reinterpret_cast<LPARAM>(page().GetDlgItem(IDC_PR_UPDATE_NOW)));
  EXPECT_EQ(host.count("query 19"), 1) << "update now";

  struct Case {
    const char* name;
    INT_PTR word;
    bool filledAtQuarter;
  };
  // The high byte is the state and the low byte the percentage. 0x0232 is state 2 with 0x32, that
  // is 50 %. The other two carry 50 and 100 in the low byte under another state and must leave the
  // bar empty.
  const Case cases[] = {
      {"downloading, 50 %", 0x0232, true},
      {"another state", 0x0332, false},
      {"a word above 0x03FF", 0x0464, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.answerQuery(host::kQueryUpdateState, c.word);
    // Sending the tick directly runs the refresh at once, without waiting for the 500 ms period.
    page().SendMessage(WM_TIMER, DSettingProperties::kStatusTimer);
    EXPECT_FALSE(visible(IDC_PR_CHECK_TIME));
    EXPECT_FALSE(visible(IDC_PR_UPDATE_NOW));
    CVkBitmap shot;
    savePicture(c.word == 0x0232 ? L"settings_properties_download.png" : L"settings_properties_bar_other.png", &shot);
    // The page paints the bar where the check time stood. That control is hidden now but keeps its
    // rectangle, so it still tells where to look.
    const RECT bar = inWindow(page().GetDlgItem(IDC_PR_CHECK_TIME));
    const int middle = (bar.top + bar.bottom) / 2;
    // One frame pixel on each side is taken off. With inner at 200, a 50 % fill ends about 101
    // pixels from bar.left; the probes at 51, 99 and 103 lie well inside it, just inside it and
    // just beyond it, leaving two pixels for rounding.
    const int inner = bar.right - bar.left - 2;
    EXPECT_EQ(pixelAt(shot, bar.left, middle), rgbOf(DSettingProperties::kBarFrame));
    EXPECT_EQ(pixelAt(shot, (bar.left + bar.right) / 2, bar.top), rgbOf(DSettingProperties::kBarFrame));
    EXPECT_EQ(pixelAt(shot, bar.right - 1, middle), rgbOf(DSettingProperties::kBarFrame));
    EXPECT_EQ(pixelAt(shot, bar.left + 1 + inner / 4, middle),
              rgbOf(c.filledAtQuarter ? DSettingProperties::kBarFill : DSettingProperties::kBarInside));
    EXPECT_EQ(pixelAt(shot, bar.left + 1 + inner / 2 - 2, middle),
              rgbOf(c.filledAtQuarter ? DSettingProperties::kBarFill : DSettingProperties::kBarInside));
    EXPECT_EQ(pixelAt(shot, bar.left + 1 + inner / 2 + 2, middle), rgbOf(DSettingProperties::kBarInside));
  }

  // Back below 0x0100: the time and the button again.
  host.answerQuery(host::kQueryUpdateState, 0x00FF);
  page().SendMessage(WM_TIMER, DSettingProperties::kStatusTimer);
  EXPECT_TRUE(visible(IDC_PR_CHECK_TIME));
  EXPECT_TRUE(visible(IDC_PR_UPDATE_NOW));
  // No check yet: no time rather than one in 1970.
  host.answerQuery(host::kQueryUpdateCheckTime, 0);
  page().SendMessage(WM_TIMER, DSettingProperties::kStatusTimer);
  EXPECT_EQ(text(IDC_PR_CHECK_TIME), CString());
}

// Tries one usable picture path and three unusable ones. Each must leave the page with a logo, and
// only the first with the host's.
TEST_F(PropertiesPageTest, TheLogoIsTheHostsPictureElseTheBuiltInOne) {
  const std::wstring red = tempPath(L"red.png");
  const std::wstring notAPicture = tempPath(L"text.png");
  ASSERT_TRUE(writePng(red, 48, 0xFFFF0000));
  {
    // The file has to exist and be readable but fail to decode. It is closed before the page
    // opens, so a sharing conflict cannot be the reason for the fallback.
    HANDLE file = CreateFileW(notAPicture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "not a picture", 13, &written, nullptr);
    CloseHandle(file);
  }
  struct Case {
    const char* name;
    std::wstring path;
    bool fromHost;
  };
  const Case cases[] = {
      {"the host's picture", red, true},
      {"no path", L"", false},
      {"a missing file", tempPath(L"missing.png"), false},
      {"not a picture", notAPicture, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The logo is loaded when the page is constructed, so the path must be set before open().
    host.strings[host::kStringProductImage] = CString(c.path.c_str());
    open(kPropertiesPage);
    EXPECT_TRUE(page().hasLogo());
    EXPECT_EQ(page().logoFromHost(), c.fromHost);
    if (!c.fromHost) continue;
    CVkBitmap shot;
    savePicture(L"settings_properties_host_logo.png", &shot);
    // The square at the right end of the logo area.
    const RECT area = inWindow(page().GetDlgItem(IDC_PR_LOGO));
    // The picture is square and drawn as high as the area, so its centre lies half the height in
    // from the right edge and half the height down.
    const int side = area.bottom - area.top;
    EXPECT_EQ(pixelAt(shot, area.right - side / 2, area.top + side / 2), 0xFF0000u);
    // The file is not held open: it can go.
    window.reset();
    // Deleting here means that no later case may use the red picture again.
    EXPECT_TRUE(DeleteFileW(red.c_str()));
  }
  window.reset();
  // The first case has normally deleted this file already. The call then fails, and its result is
  // ignored on purpose.
  DeleteFileW(red.c_str());
  DeleteFileW(notAPicture.c_str());
}

}  // namespace
}  // namespace main::setting
