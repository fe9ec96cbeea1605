// QuilloraReader.exe with the real library, copied into a folder of its own; the test
// plays the host that made the state memory. A list of files becomes a chain of reader
// processes, one window each; a fault in a reader ends it with -1 after its crash text
// reached the state memory (or, with the crash dump on, the reader's trace file).
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "launchers/host/ProcessTestSupport.h"
#include "launchers/host/StateLayout.h"
#include "launchers/host/StateMemory.h"

namespace {

using host::testsupport::placeBuilt;

// One letter page; no cross-reference table, which the engine rebuilds.
const char kPdf[] =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

struct Frames {
  std::wstring suffix;
  std::vector<std::pair<HWND, std::wstring>> found;
  static BOOL CALLBACK each(HWND hwnd, LPARAM param) {
    auto* frames = reinterpret_cast<Frames*>(param);
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    if (std::wstring(name) != L"Quillora 3.0 : Reader" || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    const std::wstring text = title;
    if (text.find(frames->suffix) != std::wstring::npos) frames->found.emplace_back(hwnd, text);
    return TRUE;
  }
};

HKEY profileKey(const wchar_t* section) {
  HKEY key = nullptr;
  const std::wstring path = std::wstring(L"Software\\Varnoke\\Quillora3\\") + section;
  RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  return key;
}

void setProfileText(const wchar_t* section, const wchar_t* name, const wchar_t* text) {
  if (HKEY key = profileKey(section)) {
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
}

// A number value, or none (null).
void setProfileNumber(const wchar_t* section, const wchar_t* name, const DWORD* value) {
  if (HKEY key = profileKey(section)) {
    if (value) {
      RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(value), sizeof *value);
    } else {
      RegDeleteValueW(key, name);
    }
    RegCloseKey(key);
  }
}

class ReaderProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = host::testsupport::makeScratchFolder(L"reader process");
    ASSERT_TRUE(placeBuilt(L"QuilloraReader.exe", folder_, L"QuilloraReader.exe"));
    ASSERT_TRUE(placeBuilt(L"Quillora.dll", folder_, L"Quillora.dll"));
    ASSERT_TRUE(placeBuilt(L"QuilloraPdf.dll", folder_, L"QuilloraPdf.dll"));
    ASSERT_EQ(state_.createOrOpen(), host::StateMemory::Opened::kCreated) << "another host holds the state memory";
    state_.write32(host::state::kVersion, host::kHostVersion);
    state_.writeText(host::state::kLibraryPath, host::state::kLibraryPathUnits, (folder_ + L"Quillora.dll").c_str());
    // The first-start question about the default PDF viewer was answered before.
    setProfileText(L"Reader", L"FirstRun", L"1");
    id_ = L" " + std::to_wstring(GetCurrentProcessId());
  }
  void TearDown() override { host::testsupport::removeScratchFolder(folder_); }

  std::wstring pdf(const std::wstring& name) {
    const std::wstring path = folder_ + name + id_ + L".pdf";
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file) {
      std::fwrite(kPdf, 1, sizeof kPdf - 1, file);
      std::fclose(file);
    }
    return path;
  }
  // The reader windows of this test (their titles end with its id), once count of them show.
  std::vector<std::pair<HWND, std::wstring>> frames(size_t count, DWORD limitMs = 60000) {
    Frames frames;
    frames.suffix = id_ + L" - Quillora3 Reader";
    for (DWORD waited = 0; waited < limitMs; waited += 50) {
      frames.found.clear();
      EnumWindows(&Frames::each, reinterpret_cast<LPARAM>(&frames));
      if (frames.found.size() >= count) break;
      Sleep(50);
    }
    return frames.found;
  }
  HANDLE start(const std::wstring& arguments) {
    return host::testsupport::startProgram(folder_ + L"QuilloraReader.exe", arguments, folder_.c_str());
  }

  std::wstring folder_;
  std::wstring id_;
  host::StateMemory state_;
};

TEST_F(ReaderProcessTest, ThreeQuotedPathsOpenThreeReaders) {
  const std::wstring a = pdf(L"a");
  const std::wstring b = pdf(L"b c");
  const std::wstring c = pdf(L"c");
  HANDLE first = start(L"\"" + a + L"\" \"" + b + L"\" \"" + c + L"\"");
  ASSERT_NE(first, nullptr);
  const auto shown = frames(3);
  std::vector<std::wstring> titles;
  std::vector<DWORD> processes;
  std::vector<HANDLE> handles;
  for (const auto& frame : shown) {
    titles.push_back(frame.second.substr(0, frame.second.find(L" - ")));
    DWORD process = 0;
    GetWindowThreadProcessId(frame.first, &process);
    processes.push_back(process);
    if (HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process)) handles.push_back(handle);
    PostMessageW(frame.first, WM_CLOSE, 0, 0);
  }
  // Every reader ends when its window closes.
  for (HANDLE handle : handles) {
    EXPECT_EQ(WaitForSingleObject(handle, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(handle);
  }
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"a" + id_, L"b c" + id_, L"c" + id_}));
  std::sort(processes.begin(), processes.end());
  EXPECT_EQ(std::unique(processes.begin(), processes.end()) - processes.begin(), 3) << "one process each";
  EXPECT_EQ(host::testsupport::awaitExit(first, 30000), 0);
}

// The fault comes on a thread the test starts in the reader, at address 0.
TEST_F(ReaderProcessTest, AFaultEndsTheReaderWithMinusOneAfterItsCrashText) {
  HANDLE reader = start(L"\"" + pdf(L"fault") + L"\"");
  ASSERT_NE(reader, nullptr);
  const auto shown = frames(1);
  ASSERT_EQ(shown.size(), 1u);
  DWORD id = 0;
  GetWindowThreadProcessId(shown[0].first, &id);
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
  ASSERT_NE(process, nullptr);
  HANDLE thread = CreateRemoteThread(process, nullptr, 0, nullptr, nullptr, 0, nullptr);
  ASSERT_NE(thread, nullptr) << GetLastError();
  CloseHandle(thread);
  CloseHandle(process);
  const DWORD before = GetTickCount();
  EXPECT_EQ(host::testsupport::awaitExit(reader, 30000), -1);
  EXPECT_LT(GetTickCount() - before, 25000u) << "ended by itself, not by the test";
  const std::wstring text = state_.text(host::state::kCrashText);
  EXPECT_EQ(text.rfind(L"Quillora Reader - Exception code:c0000005 AfxWinMain:", 0), 0u);
  EXPECT_NE(text.find(L"\r\neax:"), std::wstring::npos);
}

// With the crash dump on and procdump in the program folder, the dump runs and the text
// heads "quillora reader.trace" in the documents folder; the host gets no text.
TEST_F(ReaderProcessTest, WithTheCrashDumpOnTheTextGoesToTheReadersTraceFile) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  ASSERT_TRUE(CopyFileW(self, (folder_ + L"procdump.exe").c_str(), FALSE));
  wchar_t documents[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents), S_OK);
  const std::wstring trace = std::wstring(documents) + L"\\quillora reader.trace";
  const std::wstring ran = std::wstring(documents) + L"\\procdump-ran.txt";
  DeleteFileW(trace.c_str());
  DeleteFileW(ran.c_str());
  const DWORD on = 1;
  setProfileNumber(L"General", L"CrashDump", &on);
  HANDLE reader = start(L"\"" + pdf(L"dump") + L"\"");
  ASSERT_NE(reader, nullptr);
  const auto shown = frames(1);
  DWORD id = 0;
  if (!shown.empty()) GetWindowThreadProcessId(shown[0].first, &id);
  HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, id);
  HANDLE thread = process ? CreateRemoteThread(process, nullptr, 0, nullptr, nullptr, 0, nullptr) : nullptr;
  const DWORD before = GetTickCount();
  const int exitCode = host::testsupport::awaitExit(reader, 30000);
  const DWORD took = GetTickCount() - before;
  setProfileNumber(L"General", L"CrashDump", nullptr);
  if (thread) CloseHandle(thread);
  if (process) CloseHandle(process);
  const std::string dump = host::testsupport::readText(trace);
  const std::string started = host::testsupport::readText(ran);
  DeleteFileW(trace.c_str());
  DeleteFileW(ran.c_str());
  DeleteFileW((folder_ + L"procdump.exe").c_str());
  ASSERT_NE(thread, nullptr);
  EXPECT_EQ(exitCode, -1);
  EXPECT_LT(took, 25000u) << "ended by itself, not by the test";
  EXPECT_NE(started.find("-mp QuilloraReader.exe"), std::string::npos) << started;
  const std::wstring head = L"Quillora Reader - Exception code:c0000005";
  ASSERT_GE(dump.size(), head.size() * 2);
  EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(dump.data()), head.size()), head);
  EXPECT_EQ(std::wstring(state_.text(host::state::kCrashText)), L"");
}

}  // namespace

int main(int argc, char** argv) {
  // Started as procdump.exe: says how, in its working folder (the documents folder).
  if (argc > 1 && std::strcmp(argv[1], "-mp") == 0) {
    if (FILE* file = std::fopen("procdump-ran.txt", "wb")) {
      const std::string line = CString(GetCommandLineW()).toUtf8();
      std::fwrite(line.data(), 1, line.size(), file);
      std::fclose(file);
    }
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
