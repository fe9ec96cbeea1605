// The reader through the real library, as its launcher calls it: mode 35431334 of
// Quillora3 with a recording host. The reader runs on the test's thread; a helper thread
// plays the user on its windows (the library's message boxes are the system's).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/TestHost.h"

namespace {

using Quillora3Function = int32_t (*)(SharedInterface* host, int32_t mode, ...);

struct Found {
  const wchar_t* className;
  HWND hwnd = nullptr;
};

BOOL CALLBACK findVisible(HWND hwnd, LPARAM param) {
  auto* found = reinterpret_cast<Found*>(param);
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  if (std::wstring(name) != found->className || !IsWindowVisible(hwnd)) return TRUE;
  found->hwnd = hwnd;
  return FALSE;
}

// A visible window of the class on the thread, waiting up to limitMs.
HWND waitFor(DWORD thread, const wchar_t* className, DWORD limitMs) {
  for (DWORD waited = 0; waited < limitMs; waited += 20) {
    Found found{className};
    EnumThreadWindows(thread, findVisible, reinterpret_cast<LPARAM>(&found));
    if (found.hwnd) return found.hwnd;
    Sleep(20);
  }
  return nullptr;
}

// Posts the message until the window is gone (a post that came before its loop ran may
// be lost), for at most limitMs.
void postUntilGone(HWND hwnd, UINT message, WPARAM wParam, DWORD limitMs) {
  for (DWORD waited = 0; IsWindow(hwnd) && waited < limitMs; waited += 1000) {
    PostMessageW(hwnd, message, wParam, 0);
    for (int i = 0; i < 50 && IsWindow(hwnd); ++i) Sleep(20);
  }
}

std::wstring textOf(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, 256);
  return text;
}

class ReaderModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first-start question about the default PDF viewer was answered before.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Reader", 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t answered[] = L"1";
    RegSetValueExW(key, L"FirstRun", 0, REG_SZ, reinterpret_cast<const BYTE*>(answered), sizeof answered);
    RegCloseKey(key);
    library_ = LoadLibraryW(L"Quillora.dll");
    ASSERT_NE(library_, nullptr) << GetLastError();
    entry_ = reinterpret_cast<Quillora3Function>(reinterpret_cast<void*>(GetProcAddress(library_, "Quillora3")));
    ASSERT_NE(entry_, nullptr);
    host_.answerQuery(host::kQueryVersion, 0x0C000000);
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
  }

  // Runs the reader with the command line while act(thread) plays the user.
  int32_t run(const std::wstring& commandLine, const std::function<void(DWORD)>& act) {
    const DWORD thread = GetCurrentThreadId();
    std::thread user([&] { act(thread); });
    const int32_t result = entry_(&host_, host::kModeReader, commandLine.c_str());
    user.join();
    return result;
  }
  int count(const std::string& call) const {
    const std::vector<std::string> calls = host_.calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

  HMODULE library_ = nullptr;
  Quillora3Function entry_ = nullptr;
  host::TestHost host_;
};

TEST_F(ReaderModeTest, AnEmptyCommandLineOpensTheReaderUntilTheUserClosesIt) {
  std::wstring title;
  const int32_t result = run(L"", [&](DWORD thread) {
    const HWND frame = waitFor(thread, L"Quillora 3.0 : Reader", 120000);
    if (!frame) return;
    title = textOf(frame);
    postUntilGone(frame, WM_CLOSE, 0, 120000);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(title, L"Quillora3 Reader 3.12.5.4363");
  EXPECT_EQ(count("query 51"), 1) << "the icon";
  EXPECT_EQ(count("notify 3"), 2) << "at creation and at destruction";
}

// The user is told in the language pack's words, and no reader window stays.
TEST_F(ReaderModeTest, AMissingFileIsToldAndTheReaderEnds) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring missing =
      std::wstring(temp) + L"no such lesson " + std::to_wstring(GetCurrentProcessId()) + L".pdf";
  std::wstring said;
  const int32_t result = run(L"\"" + missing + L"\"", [&](DWORD thread) {
    const HWND box = waitFor(thread, L"#32770", 120000);
    if (!box) return;
    // Its text may come a moment after it shows.
    for (int i = 0; i < 100 && said.empty(); ++i) {
      said = textOf(GetDlgItem(box, 0xFFFF));
      if (said.empty()) Sleep(20);
    }
    postUntilGone(box, WM_COMMAND, IDOK, 120000);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(said, L"Can not open the file");
}

TEST_F(ReaderModeTest, ALoneQuoteEndsTheReaderWithoutAWindow) {
  std::atomic<bool> shown{false};
  EXPECT_EQ(run(L"\"", [&](DWORD thread) { shown = waitFor(thread, L"Quillora 3.0 : Reader", 1000) != nullptr; }), 1);
  EXPECT_FALSE(shown.load());
}

}  // namespace
