// The host object on a state memory of the test's own name, with windows of the test:
// the advice window's records byte for byte, the fields the board's hand-overs write,
// the recorder record, the named values and the update messages.
#include "launchers/host/BoardHost.h"

#include <windows.h>

#include <sddl.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "classlib/CString.h"
#include "platform/TraceTestSupport.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/NoticeKeys.h"

namespace host {
namespace {

// The bytes are copied, since the memory behind a WM_COPYDATA message may be read only while the
// message is handled.
struct Received {
  ULONG_PTR kind;
  DWORD size;
  std::vector<uint8_t> bytes;
};
std::vector<Received> received;

// The window belongs to the test's thread, so a send calls this directly and the record is in the
// list when box returns, with no message loop. The 1 tells the sender that the record was taken.
LRESULT CALLBACK adviceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    received.push_back({data->dwData, data->cbData, std::vector<uint8_t>(bytes, bytes + data->cbData)});
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The process id keeps two runs at the same time, and a running board, from meeting in one named
// memory.
std::wstring uniqueName(const wchar_t* what) {
  return std::wstring(L"QuilloraHostTest::") + what + L"::" + std::to_wstring(GetCurrentProcessId());
}

// Each test gets new state memory, a hidden window that stands in for the advice, main, manager or
// recorder window as needed, and a host whose folder does not exist, so the programs it looks for
// there cannot start.
class BoardHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(memory_.createOrOpen(uniqueName(L"state").c_str()), StateMemory::Opened::kCreated);
    memory_.write32(state::kVersion, kHostVersion);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = adviceProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"BoardHostTestWindow";
    // From the second test on, this fails because the class is already registered; the result is
    // ignored, and the window is created from the first registration.
    RegisterClassW(&windowClass);
    advice_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"BoardHostTestWindow", L"AdviceManager", WS_POPUP, 0, 0, 1, 1,
                              nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(advice_, nullptr);
    received.clear();
  }
  void TearDown() override {
    DestroyWindow(advice_);
  }

  // The messages posted to this thread's windows since the last call.
  std::vector<std::vector<uintptr_t>> posted() {
    std::vector<std::vector<uintptr_t>> messages;
    MSG message;
    // Only this range is taken, which holds the host's messages from WM_USER + 500 up; others stay
    // in the queue.
    while (PeekMessageW(&message, nullptr, WM_USER, WM_USER + 1000, PM_REMOVE))
      messages.push_back({reinterpret_cast<uintptr_t>(message.hwnd), message.message, message.wParam,
                          static_cast<uintptr_t>(message.lParam)});
    return messages;
  }

  quillora::testsupport::TraceLines trace;
  // Declared before host_, which keeps a pointer to it, and so destroyed after it.
  StateMemory memory_;
  BoardHost host_{&memory_, L"C:\\no such folder\\Quillora.exe"};
  HWND advice_ = nullptr;
};

std::vector<uint8_t> bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

TEST_F(BoardHostTest, BoxesReachTheAdviceWindowByteForByte) {
  host_.setAdviceWindow(advice_);
  EXPECT_EQ(memory_.window(state::kAdviceWindow), advice_);
  // Duration -1 and delay 500 must arrive as FF FF FF FF and F4 01 00 00: 500 is 0x01F4, low byte
  // first. The size is 18 + 2 x 2 = 22.
  host_.box(kBoxAdvice, static_cast<uint32_t>(kNoticeUpgrade), L"Hi", 2, -1, 500);
  host_.box(kBoxAdvice, static_cast<uint32_t>(kNoticeNone), static_cast<const wchar_t*>(nullptr), 1, 0, 0);
  // The yes value 32779 (0x800B) goes to the fourth field and the close value 0xFFFF to the first,
  // the reverse of the argument order.
  host_.box(kBoxConfirm, L"Sure?", 32779, 0xFFFF);
  host_.box(kBoxNotice, L"\u00e9", 57665);
  // An unknown type sends nothing, so five calls leave four records.
  host_.box(7, L"unknown type", 1);
  const std::vector<Received> expected = {
      {1, 22, bytes({2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xF4, 1, 0, 0, 2, 0, 0, 0, 'H', 0, 'i', 0, 0, 0})},
      {1, 18, bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {2, 28, bytes({0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0B, 0x80, 0, 0, 'S', 0, 'u', 0, 'r', 0, 'e', 0,
                     '?', 0, 0, 0})},
      {3, 20, bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x41, 0xE1, 0, 0, 0xE9, 0, 0, 0})},
  };
  ASSERT_EQ(received.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(received[i].kind, expected[i].kind) << i;
    // Exactly the record: no bytes past the terminator that nobody wrote.
    EXPECT_EQ(received[i].size, expected[i].size) << i;
    EXPECT_EQ(received[i].bytes, expected[i].bytes) << i;
  }
}

TEST_F(BoardHostTest, WithoutAnAdviceWindowABoxIsTracedAndNothingSent) {
  // The fixture's window exists but was not handed over with setAdviceWindow, so the state memory
  // holds no handle.
  host_.box(kBoxAdvice, 0u, L"lost", 1, 0, 0);
  host_.box(kBoxConfirm, L"lost", 1, 2);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(trace.has("RShared: _AdviceBox hwndAdvice == NULL"));
  EXPECT_TRUE(trace.has("RShared: _ConfirmBox hwndAdvice == NULL"));

  BoardHost withoutMemory(nullptr, L"");
  withoutMemory.box(kBoxNotice, L"lost", 1);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(trace.has("RShared: _NoticeBox mem == NULL"));
  EXPECT_EQ(withoutMemory.query(kQueryVersion), 0);
  EXPECT_EQ(withoutMemory.query(kQueryStateMemory), 0);
}

TEST_F(BoardHostTest, QueriesAnswerFromTheStateMemoryAndLeaveTextsBuiltIn) {
  memory_.write32(state::kReferenceAddress, 0x00401234);
  EXPECT_EQ(host_.query(kQueryVersion), 0x0C05110B);
  EXPECT_EQ(host_.query(kQueryStateMemory), reinterpret_cast<INT_PTR>(memory_.data()));
  EXPECT_EQ(host_.query(kQueryBaseAddress, 0), 0x00401234);
  CString text(L"keep me");
  // None of these sub-codes has an answer here: the query gives 0 and must leave the caller's
  // string alone, so that a caller can keep its own text.
  for (int32_t subCode : {0, 1, 4, 5, 6, 100}) {
    EXPECT_EQ(host_.query(kQueryHostString, subCode, &text), 0) << subCode;
    EXPECT_EQ(text, L"keep me") << subCode;
  }
  EXPECT_EQ(host_.notify(12), 0);
  EXPECT_EQ(host_.cast(6, 0, nullptr, nullptr), 0);
  EXPECT_EQ(host_.remote(12), 0);
  EXPECT_EQ(host_.recorder(kRecorderStart, 0, 0, 100, 100, L"C:\\a.mp4"), 0);
}

// An icon drawn over grey into a DIB section of its own size.
struct DrawnIcon {
  HBITMAP bitmap = nullptr;
  const uint32_t* pixels = nullptr;
  int size = 0;
  explicit DrawnIcon(HICON icon) : size(GetSystemMetrics(SM_CXICON)) {
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down, so at() can index y * size + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), size, -size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = static_cast<const uint32_t*>(bits);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    HBRUSH grey = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
    const RECT all = {0, 0, size, size};
    FillRect(dc, &all, grey);
    DeleteObject(grey);
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    // GDI may hold drawing calls back in a batch; they must be done before the pixels are read
    // straight from memory.
    GdiFlush();
    // A bitmap still selected into a device context cannot be deleted, so it is taken out here for
    // the destructor's sake.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  ~DrawnIcon() { DeleteObject(bitmap); }
  uint32_t at(int x, int y) const { return pixels[y * size + x] & 0xFFFFFF; }
};

// The program's own icon, not the stock application icon: clear corners, the white
// board inside its dark frame.
TEST_F(BoardHostTest, QueryFiftyOneAnswersTheProgramsOwnIcon) {
  HICON icon = nullptr;
  ASSERT_EQ(host_.query(kQueryAppIcon, 0, &icon), 1);
  ASSERT_NE(icon, nullptr);
  const DrawnIcon drawn(icon);
  ASSERT_NE(drawn.pixels, nullptr);
  const int quarter = drawn.size / 4;
  // For a 32-pixel icon the three points are (0, 0), (8, 8) and (16, 1): the grey ground shows
  // through in the corner and above the frame, and the second point lies on the board.
  EXPECT_EQ(drawn.at(0, 0), 0x808080u);
  EXPECT_EQ(drawn.at(quarter, quarter), 0xF7F9FBu);
  EXPECT_EQ(drawn.at(drawn.size / 2, drawn.size / 20), 0x808080u);
  const DrawnIcon stock(LoadIconW(nullptr, MAKEINTRESOURCEW(32512)));
  EXPECT_NE(std::memcmp(drawn.pixels, stock.pixels, sizeof(uint32_t) * drawn.size * drawn.size), 0);
  EXPECT_TRUE(platform_windows::testsupport::looksLikeReference(drawn.bitmap, "host_icon.png"));

  HICON untouched = nullptr;
  EXPECT_EQ(host_.query(kQueryAppIcon, 1, &untouched), 0);
  EXPECT_EQ(untouched, nullptr);
}

LRESULT CALLBACK standInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

// The creator is a plain function that hands its window to the host, so the test learns the handle
// from here.
HWND lastCreated = nullptr;

// What the remote server's creator does: its window, on the calling thread.
HWND createRemoteStandIn() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = standInProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"BoardHostTestRemote";
  RegisterClassW(&windowClass);
  lastCreated = CreateWindowExW(WS_EX_TOOLWINDOW, L"BoardHostTestRemote", L"Quillora 3.0 : Remote", WS_POPUP, 0, 0,
                                1, 1, nullptr, nullptr, windowClass.hInstance, nullptr);
  return lastCreated;
}

// The board closes every remote-server window the host does not claim: the host claims the
// one it created through the remote mode's creator, while the mode runs, and no other.
TEST_F(BoardHostTest, TheHostClaimsOnlyTheRemoteWindowItCreated) {
  EXPECT_EQ(host_.remote(kRemoteOwnsWindow, advice_), 0);
  host_.setRemoteWindowCreator(createRemoteStandIn);
  // Read right after the hand-over, because the next creator call overwrites lastCreated.
  const HWND remote = lastCreated;
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(host_.remote(kRemoteOwnsWindow, remote), 1);
  EXPECT_EQ(host_.remote(kRemoteOwnsWindow, advice_), 0);
  EXPECT_EQ(host_.remote(kRemoteOwnsWindow, nullptr), 0);
  // A cast window is not a remote server's.
  host_.setCastWindowCreator(createRemoteStandIn, 1, 1, 0);
  const HWND cast = lastCreated;
  ASSERT_NE(cast, remote);
  // Same creator and same window class, yet not claimed: ownership follows the mode a window was
  // made for, not its class.
  EXPECT_EQ(host_.remote(kRemoteOwnsWindow, cast), 0);
  host_.setCastWindowCreator(nullptr, 1, 0, 0);
  EXPECT_FALSE(IsWindow(cast));
  host_.setRemoteWindowCreator(nullptr);
  EXPECT_FALSE(IsWindow(remote));
  EXPECT_EQ(host_.remote(kRemoteOwnsWindow, remote), 0);
}

TEST_F(BoardHostTest, UpdateQueriesPostToTheManagerWindow) {
  posted();
  EXPECT_EQ(host_.query(kQueryCheckUpdates), 0);  // no manager window yet
  host_.setMainWindows(advice_, advice_);
  EXPECT_EQ(memory_.window(state::kMainWindow), advice_);
  host_.query(kQueryStartUpgrade);
  host_.query(kQueryCheckUpdates);
  const auto window = reinterpret_cast<uintptr_t>(advice_);
  // WM_USER is 1024, so 1525 is kUpdateMessage; the upgrade request was made first and must come
  // first.
  EXPECT_EQ(posted(), (std::vector<std::vector<uintptr_t>>{{window, 1525, 70543, 0}, {window, 1525, 25145, 0}}));
  host_.setMainWindows(nullptr, nullptr);
  EXPECT_EQ(memory_.read32(state::kMainWindow), 0u);
  EXPECT_EQ(host_.query(kQueryCheckUpdates), 0);
  EXPECT_TRUE(posted().empty());

  host_.query(kQueryUpdateProgress, 2, 57);
  EXPECT_EQ(host_.query(kQueryUpdateState), 0x0239);
}

TEST_F(BoardHostTest, NamedValuesLiveInTheUsersRegistry) {
  // Works on the profile of the user who runs the test; the whole Host key is deleted at the end,
  // and with it any values that were there before.
  host_.query(kQuerySetNumber, L"UpdateCheckTime", 29000123);
  host_.query(kQuerySetNumber, L"RetryCount", 3);
  host_.query(kQuerySetText, L"PatchFile", L"patch-4363.exe");
  EXPECT_EQ(host_.query(kQueryUpdateCheckTime), 29000123);
  EXPECT_EQ(host_.query(kQueryRetryCount), 3);
  CString patch;
  host_.query(kQueryPatchFile, &patch);
  EXPECT_EQ(patch, L"patch-4363.exe");
  DWORD value = 0;
  DWORD size = sizeof value;
  // Read without the host, to pin down the key and the REG_DWORD type that the profile store uses.
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Host", L"RetryCount", RRF_RT_REG_DWORD,
                         nullptr, &value, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 3u);
  // A long patch path comes back whole.
  const std::wstring longPath = L"C:\\" + std::wstring(1500, L'p') + L".exe";
  // The path has 1507 units, far over MAX_PATH, so a fixed buffer of that size on the way would
  // cut it.
  host_.query(kQuerySetText, L"PatchFile", longPath.c_str());
  host_.query(kQueryPatchFile, &patch);
  EXPECT_EQ(patch, longPath.c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Host");
  EXPECT_EQ(host_.query(kQueryRetryCount), 0);
}

TEST_F(BoardHostTest, RecorderCodesServeOnlyTheRecordsOwner) {
  // No such process need exist: the codes used here compare ids with the record and do not open
  // the process.
  const int32_t owner = 4242;
  uint8_t* record = memory_.data() + state::kRecorder;
  memory_.write32(state::kRecorder + state::kRecorderProcess, owner);
  // The ends of the 16-bit range and -1, which come back wrong if an edge is widened without its
  // sign: -1 would read 65535.
  const int16_t edges[4] = {-1, 20, 32767, -32768};
  std::memcpy(record + state::kRecorderLeft, edges, sizeof edges);
  std::memcpy(record + state::kRecorderPath, L"C:\\r.mp4", 18);
  host_.setMainWindows(advice_, nullptr);
  posted();

  int32_t left = 7, top = 7, right = 7, bottom = 7;
  CString path(L"untouched");
  EXPECT_EQ(host_.recorder(kRecorderArguments, owner + 1, &left, &top, &right, &bottom, &path), 0);
  EXPECT_EQ(left, 7);
  EXPECT_EQ(path, L"untouched");
  EXPECT_EQ(host_.recorder(kRecorderArguments, owner, &left, &top, &right, &bottom, &path), 1);
  EXPECT_EQ(std::vector<int32_t>({left, top, right, bottom}), std::vector<int32_t>({-1, 20, 32767, -32768}));
  EXPECT_EQ(path, L"C:\\r.mp4");

  // A wrong id neither changes the state, still 0 below, nor posts an event to the board.
  host_.recorder(kRecorderSetState, owner + 1, 0x40000005);
  host_.recorder(kRecorderFailed, owner + 1);
  EXPECT_EQ(host_.recorder(kRecorderState, owner), 0);
  EXPECT_TRUE(posted().empty());

  host_.recorder(kRecorderSetState, owner, 0x40000005);
  EXPECT_EQ(host_.recorder(kRecorderState, owner), 0x40000005);
  EXPECT_EQ(host_.recorder(kRecorderState, owner + 1), 0);
  EXPECT_NE(memory_.read32(state::kRecorder + state::kRecorderTick), 0u);
  host_.recorder(kRecorderFailed, owner);
  const auto window = reinterpret_cast<uintptr_t>(advice_);
  // 1526 is WM_USER + 502, and the last value is the recorder's process id, so the board can tell
  // whose event it is.
  EXPECT_EQ(posted(), (std::vector<std::vector<uintptr_t>>{{window, 1526, 25153, static_cast<uintptr_t>(owner)},
                                                           {window, 1526, 25154, static_cast<uintptr_t>(owner)}}));
  // Starts as a non-null value to prove that null is written: this host started no recorder,
  // though the record names one.
  HANDLE process = INVALID_HANDLE_VALUE;
  EXPECT_EQ(host_.recorder(kRecorderProcess, owner, &process), 0);
  EXPECT_EQ(process, nullptr);
}

std::wstring ownProgram() {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return exe;
}

// An absent file reads as empty, which the waiting loop takes as not written yet. Sharing for
// writing lets it open while the other program still holds the file.
std::wstring readWide(const std::wstring& file) {
  HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return L"";
  wchar_t text[4096] = {};
  DWORD read = 0;
  ReadFile(h, text, sizeof text - sizeof text[0], &read, nullptr);
  CloseHandle(h);
  return std::wstring(text, read / sizeof(wchar_t));
}

// TerminateProcess can return before the process is gone, and a start made too early would find it
// running. The handle is not closed, as it belongs to the host.
void endRecorder(HANDLE process) {
  TerminateProcess(process, 9);
  WaitForSingleObject(process, 10000);
}

// This program copied as "QuilloraRecorder.exe" beside a host: it notes its command line
// and waits to be ended (main below).
TEST_F(BoardHostTest, RecorderStartStoresTheRecordAndRunsOneRecorderAtATime) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The spaces in the folder name make the quotes round the program in the command line matter.
  const std::wstring folder = std::wstring(temp) + L"board host recorder " + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring noted = folder + L"\\command line.txt";
  DeleteFileW(noted.c_str());
  ASSERT_TRUE(CopyFileW(ownProgram().c_str(), (folder + L"\\QuilloraRecorder.exe").c_str(), FALSE));
  BoardHost host(&memory_, (folder + L"\\Quillora.exe").c_str());

  // Edges that do not fit the record's 16 bits start nothing.
  EXPECT_EQ(host.recorder(kRecorderStart, 32000, 0, 1000, 10, L"x.mp4"), 0);
  // The top itself is one below -32768; in the start before it, 32000 + 1000 = 33000 is past
  // 32767.
  EXPECT_EQ(host.recorder(kRecorderStart, 0, -32769, 10, 10, L"x.mp4"), 0);

  const std::wstring path = L"C:\\v\\" + std::wstring(1100, L'p');  // cut to 1023 units
  const int32_t id = host.recorder(kRecorderStart, 10, -20, 640, 480, path.c_str());
  ASSERT_NE(id, 0);
  EXPECT_EQ(static_cast<int32_t>(memory_.read32(state::kRecorder + state::kRecorderProcess)), id);
  int16_t edges[4];
  std::memcpy(edges, memory_.data() + state::kRecorder + state::kRecorderLeft, sizeof edges);
  EXPECT_EQ(std::vector<int16_t>(edges, edges + 4), (std::vector<int16_t>{10, -20, 650, 460}));
  EXPECT_EQ(std::wstring(memory_.text(state::kRecorder + state::kRecorderPath)), path.substr(0, 1023));
  EXPECT_EQ(host.recorder(kRecorderStart, 0, 0, 64, 64, L"y.mp4"), 0);  // one at a time

  HANDLE process = nullptr;
  host.recorder(kRecorderProcess, id + 1, &process);
  EXPECT_EQ(process, nullptr);
  host.recorder(kRecorderProcess, id, &process);
  ASSERT_NE(process, nullptr);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // The recorder needs time to start and write, so this polls every 20 ms for about 10 s at most.
  for (int waited = 0; readWide(noted).empty() && waited < 10000; waited += 20) Sleep(20);
  // The command line holds the path whole, although the record's copy was cut.
  EXPECT_EQ(readWide(noted), L" /record 10,-20,650,460 \"" + path + L"\"");

  // Commands go to the window of the record, for its process only.
  memory_.setWindow(state::kRecorder + state::kRecorderWindow, advice_);
  posted();
  // 2, 1 and 0 are stop, pause and resume; 3 and -1 lie outside the table and post nothing.
  for (int32_t command : {2, 1, 0, 3, -1}) host.recorder(kRecorderControl, id, command);
  host.recorder(kRecorderControl, id + 1, 2);
  const auto window = reinterpret_cast<uintptr_t>(advice_);
  EXPECT_EQ(posted(), (std::vector<std::vector<uintptr_t>>{
                          {window, 1526, 2590, 0}, {window, 1526, 979, 0}, {window, 1526, 25145, 0}}));

  // Once it has ended, the next start runs a new one.
  endRecorder(process);
  const int32_t next = host.recorder(kRecorderStart, 0, 0, 64, 64, L"y.mp4");
  EXPECT_NE(next, 0);
  // The host still holds the first process's handle while the second starts, so the system cannot
  // reuse the id.
  EXPECT_NE(next, id);
  HANDLE nextProcess = nullptr;
  host.recorder(kRecorderProcess, next, &nextProcess);
  ASSERT_NE(nextProcess, nullptr);
  endRecorder(nextProcess);
}

TEST_F(BoardHostTest, CrashTextIsKeptBoundedEvenWhenTheReporterCannotStart) {
  const std::wstring longText(400, L'x');
  // The answer is 0 because nothing could be started, yet the text was stored first. Of 400
  // characters 319 remain.
  EXPECT_EQ(host_.query(kQueryCrashText, longText.c_str()), 0);
  EXPECT_EQ(std::wstring(memory_.text(state::kCrashText)), std::wstring(319, L'x'));
}

// Another user's process could make the memory first, to steer this session's board.
TEST(StateMemoryTest, AMemoryOwnedByAnotherUserIsRefused) {
  const std::wstring name = uniqueName(L"foreign");
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // Owned by the Local Service account, readable and writable by everyone.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:LSD:(A;;GA;;;WD)", SDDL_REVISION_1,
                                                                   &descriptor, nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  HANDLE foreign = CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, state::kSize, name.c_str());
  LocalFree(descriptor);
  ASSERT_NE(foreign, nullptr) << GetLastError();
  ASSERT_FALSE(ownedByCurrentUser(foreign));

  {
    quillora::testsupport::TraceLines trace;
    StateMemory memory;
    EXPECT_EQ(memory.createOrOpen(name.c_str()), StateMemory::Opened::kForeign);
    EXPECT_EQ(memory.data(), nullptr);
    EXPECT_TRUE(trace.has("Host: state memory refused: its owner is not the current user"));
  }
  // A named mapping lasts until its last handle is closed. That the next call creates it anew also
  // shows that the refused object kept none.
  CloseHandle(foreign);

  StateMemory mine;
  ASSERT_EQ(mine.createOrOpen(name.c_str()), StateMemory::Opened::kCreated);
  // The first object still holds the mapping, so a second one of the same user opens it.
  StateMemory again;
  EXPECT_EQ(again.createOrOpen(name.c_str()), StateMemory::Opened::kExisting);
}

}  // namespace
}  // namespace host

// Started as the recorder by the test above: notes the command line after the program
// name beside itself, then waits to be ended.
int main(int argc, char** argv) {
  // Checked before Google Test starts: the copy must not run the tests, which would start further
  // copies.
  if (argc > 1 && std::strcmp(argv[1], "/record") == 0) {
    std::wstring line = GetCommandLineW();
    // Cuts off the program name, up to its closing quote or the first space, and keeps the space
    // after it, which the expected text begins with.
    const size_t end = line[0] == L'"' ? line.find(L'"', 1) + 1 : line.find(L' ');
    line = line.substr(end);
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring file(exe);
    file = file.substr(0, file.find_last_of(L'\\') + 1) + L"command line.txt";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(h, line.data(), static_cast<DWORD>(line.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(h);
    // Ends by itself after a minute if the test does not terminate it.
    Sleep(60000);
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
