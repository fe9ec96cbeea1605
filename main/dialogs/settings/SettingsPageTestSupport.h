// The settings window for the tests of one page: made as the main window makes it, on the
// real registry and the pages' real templates, with an owner that only answers, a host
// that records every call and gives each string query its own text, and the pages'
// system seams (addresses, shell) answered by the test. Test code only.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <commctrl.h>

#include <cstdarg>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/wnd/CWinApp.h"
#include "main/dialogs/settings/DQuilloraSetting.h"
#include "main/dialogs/settings/SettingsIds.h"
#include "main/host/HostCalls.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"

namespace main::setting::testsupport {

// TestHost with a text per string sub-code and a patch-file name of its own, and a look
// at the page while the host switches the remote server.
class PageHost : public host::TestHost {
 public:
  std::map<int32_t, CString> strings;  // query 41 by sub-code; others keep their default
  CString patchFile;                   // query 21
  std::function<void()> onRemote;

  INT_PTR query(int32_t code, ...) override {
    va_list args;
    va_start(args, code);
    INT_PTR result = 0;
    if (code == host::kQueryHostString) {
      const int32_t subCode = va_arg(args, int32_t);
      CString* text = va_arg(args, CString*);
      result = TestHost::query(code, subCode, text);
      const auto found = strings.find(subCode);
      if (found != strings.end() && text) {
        *text = found->second;
        result = 1;
      }
    } else if (code == host::kQueryPatchFile) {
      CString* text = va_arg(args, CString*);
      result = TestHost::query(code, text);
      if (text) *text = patchFile;
    } else if (code == host::kQueryApplyUpdate || code == host::kQueryLanguageChanged) {
      result = TestHost::query(code, va_arg(args, int32_t));
    } else {
      result = TestHost::query(code);
    }
    va_end(args);
    return result;
  }

  int32_t remote(int32_t code, ...) override {
    va_list args;
    va_start(args, code);
    const int32_t run = code == host::kRemoteRun ? va_arg(args, int32_t) : 0;
    va_end(args);
    if (onRemote) onRemote();
    return code == host::kRemoteRun ? TestHost::remote(code, run) : TestHost::remote(code);
  }

  // How many recorded calls are exactly call.
  int count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls()) n += c == call;
    return n;
  }
};

class QuietOwner : public SettingsOwner {
 public:
  HWND boardWindow() override { return nullptr; }
  bool sensorOpen() override { return false; }
  void announceLanguage() override {}
  void closeCameraBox() override {}
  void showQuickLaunchers(bool) override {}
  void recreateLaunchers() override {}
  void settingsWindowGone() override {}
};

// Every queued message, timers and paints too.
inline void pumpAll() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Pumps every message until done() or the limit.
inline bool pumpUntil(const std::function<bool()>& done, DWORD limitMs = 20000) {
  const DWORD start = GetTickCount();
  for (;;) {
    pumpAll();
    if (done()) return true;
    if (GetTickCount() - start > limitMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

inline void deleteValue(const wchar_t* section, const wchar_t* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Varnoke\\Quillora3\\") + section).c_str(), 0,
                    KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
    RegDeleteValueW(key, value);
    RegCloseKey(key);
  }
}

inline void writeNumber(const wchar_t* section, const wchar_t* value, DWORD number) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Varnoke\\Quillora3\\") + section).c_str(), 0,
                            nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
}

// The DWORD in the registry, read without our profile code; -1 when missing.
inline int64_t readNumber(const wchar_t* section, const wchar_t* value) {
  DWORD number = 0, size = sizeof number;
  if (RegGetValueW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Varnoke\\Quillora3\\") + section).c_str(), value,
                   RRF_RT_REG_DWORD, nullptr, &number, &size) != ERROR_SUCCESS) {
    return -1;
  }
  return number;
}

class SettingsPageTest : public ::testing::Test {
 protected:
  SettingsPageTest() {
    setHost(&host);
    platform_windows::setLanguageModule(GetModuleHandleW(nullptr));
    platform_windows::LoadLanguage(L"EN_US");
    seams.addresses = [this] { return addresses; };
    seams.openLink = [this](const CString& link) { opened.push_back(link); };
  }
  ~SettingsPageTest() override {
    window.reset();
    pumpAll();
    setHost(nullptr);
  }

  // The settings window at the page of that kind.
  DQuilloraSetting& open(int32_t kind) {
    window.reset();
    window = std::make_unique<DQuilloraSetting>(&owner, &AfxGetProfile(), seams);
    const RECT screen = {0, 0, 1280, 800};
    EXPECT_TRUE(window->create(&screen, nullptr)) << "no window: is DISPLAY set?";
    window->selectPage(kind);
    pumpAll();
    return *window;
  }

  // The window as the screen shows it, checked and saved as name in the working folder.
  void savePicture(const wchar_t* name, platform_windows::CVkBitmap* keep = nullptr) {
    ::RedrawWindow(window->GetSafeHwnd(), nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    pumpAll();
    Sleep(100);
    pumpAll();
    RECT area = {};
    window->GetWindowRect(&area);
    platform_windows::CVkBitmap shot;
    platform_windows::CVkBitmap& into = keep ? *keep : shot;
    ASSERT_TRUE(platform_windows::testsupport::captureScreen(area, into));
    EXPECT_TRUE(platform_windows::testsupport::savePng(into, name)) << CString(name).toUtf8();
  }

  // The control's rectangle in the window's picture.
  RECT inWindow(HWND control) const {
    RECT r = {}, frame = {};
    ::GetWindowRect(control, &r);
    window->GetWindowRect(&frame);
    OffsetRect(&r, -frame.left, -frame.top);
    return r;
  }

  CWinApp app{L"Settings page test"};
  PageHost host;
  QuietOwner owner;
  platform_windows::GdiplusSession gdiplus;
  std::vector<std::string> addresses;
  std::vector<CString> opened;
  PageSeams seams;
  std::unique_ptr<DQuilloraSetting> window;
};

}  // namespace main::setting::testsupport
