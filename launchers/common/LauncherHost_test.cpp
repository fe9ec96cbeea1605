// The launchers' host object over a state memory of the test's own name, with a window
// that plays the board's main and advice windows.
#include "launchers/common/LauncherHost.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "classlib/CString.h"
#include "platform/TraceTestSupport.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/host/HostCodes.h"

namespace launcher {
namespace {

using host::state::kRecorder;

// The last message boardProc took, with a running count. Tests compare the count to show that a
// refused call sent nothing more.
struct Received {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  ULONG_PTR kind = 0;
  std::vector<uint8_t> bytes;
  int count = 0;
};
// Global because a window procedure has no access to the fixture. The window belongs to the test's
// thread, so a sent message has run through boardProc by the time the call returns, with no
// message loop.
Received received;

LRESULT CALLBACK boardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    // The bytes are copied because the sender's buffer is only good while WM_COPYDATA is being
    // handled. The new count is worked out from the old value before the assignment replaces it.
    received = {message, wParam, 0, data->dwData, std::vector<uint8_t>(bytes, bytes + data->cbData), received.count + 1};
    return 1;
  }
  if (message == kInstantModeMessage) {
    received = {message, wParam, lParam, 0, {}, received.count + 1};
    return 1;
  }
  // Recorder events are not caught above: they are posted, not sent, and the tests take them from
  // the queue with PeekMessageW.
  return DefWindowProcW(window, message, wParam, lParam);
}

// Builds the expected bytes by hand, lowest byte first: 4000 is 0x0FA0 and becomes A0 0F 00 00.
std::vector<uint8_t> le32(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> bytes;
  for (uint32_t word : words) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
  }
  return bytes;
}

// Two bytes for each unit, low byte first, then a two-byte terminator: "hi" gives 68 00 69 00 00
// 00.
void appendText(std::vector<uint8_t>& bytes, const std::wstring& text) {
  for (wchar_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  bytes.insert(bytes.end(), {0, 0});
}

// Two sides meet in one named memory: memory_ plays the host that makes and fills it, and the
// LauncherHost in each test opens it by the same name. board_ stands for the board's main or
// advice window once a test stores its handle there.
class LauncherHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's memory.
    name_ = L"LauncherHostTest::state::" + std::to_wstring(GetCurrentProcessId());
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = boardProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"LauncherHostTestBoard";
    // From the second test in the same process on, the class is already registered and this call
    // fails; the window is then made from the first registration, so the result is not checked.
    RegisterClassW(&windowClass);
    board_ = CreateWindowExW(0, L"LauncherHostTestBoard", L"board", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
    // Cleared after the window is made, so every test starts counting from 0.
    received = {};
  }
  void TearDown() override { DestroyWindow(board_); }

  // The host's memory, made by the test as the host program would.
  void makeMemory() {
    // Insists on new memory, so that no values left by another user of the name slip into a test.
    // A failure here ends only this helper, not the test that called it.
    ASSERT_EQ(memory_.createOrOpen(name_.c_str()), host::StateMemory::Opened::kCreated);
    memory_.write32(host::state::kVersion, host::kHostVersion);
    memory_.write32(host::state::kReferenceAddress, 0x401234);
  }
  // Fills the recorder record as the host would, the owner's process id first. The edges lie side
  // by side as 16-bit values, so one copy writes all four.
  void ownRecord(int32_t process, int16_t left, int16_t top, int16_t right, int16_t bottom, const wchar_t* path) {
    memory_.write32(kRecorder, static_cast<uint32_t>(process));
    const int16_t edges[4] = {left, top, right, bottom};
    std::memcpy(memory_.data() + kRecorder + host::state::kRecorderLeft, edges, sizeof edges);
    memory_.writeText(kRecorder + host::state::kRecorderPath, host::state::kRecorderPathUnits, path);
  }

  std::wstring name_;
  HWND board_ = nullptr;
  host::StateMemory memory_;
};

TEST_F(LauncherHostTest, QueriesAnswerFromTheStateMemoryOnlyOnceAttached) {
  LauncherHost host(LauncherKind::kReader, L"C:\\nowhere\\", name_.c_str());
  EXPECT_EQ(host.attachStateMemory(), 0);  // the host has not made it yet
  makeMemory();
  // The memory exists by now, yet the answers are still 0: only attachStateMemory makes the
  // launcher look at it.
  for (int32_t code : {1, 4, 30}) EXPECT_EQ(host.query(code, 0), 0) << code;
  EXPECT_EQ(host.attachStateMemory(), 1);
  EXPECT_EQ(host.attachStateMemory(), 1);
  EXPECT_EQ(host.query(host::kQueryVersion), static_cast<INT_PTR>(host::kHostVersion));
  auto* view = reinterpret_cast<uint8_t*>(host.query(host::kQueryStateMemory));
  ASSERT_NE(view, nullptr);
  view[4] = 0x5A;  // the same memory as the host's
  EXPECT_EQ(memory_.data()[4], 0x5A);
  EXPECT_EQ(host.query(host::kQueryBaseAddress, 0), 0x401234);
  // This code has no case of its own in query, so it gets 0 even while attached.
  EXPECT_EQ(host.query(host::kQueryRefused), 0);
}

TEST_F(LauncherHostTest, TheReaderAnswersItsBrandingAndTheRecorderDoesNot) {
  // Quillora has two aliases to show that the first one counts, and the icon's path is absolute to
  // show that it is joined to the folder all the same.
  const std::string ini =
      "HOMEPAGE=https://brand.example/\nREADER_ICON_IMAGE=C:\\art\\r.png\n"
      "[Alias]\nQuillora=Brand\nQuillora=Ignored\nBoard=Tafel\n";
  const LauncherIni parsed = parseLauncherIni(reinterpret_cast<const uint8_t*>(ini.data()), ini.size());
  LauncherHost reader(LauncherKind::kReader, L"C:\\q\\", name_.c_str());
  reader.setBranding(parsed, L"C:\\q\\cfg");
  // The recorder gets the same branding as the reader, so its refusals below come from its kind
  // and not from missing values.
  LauncherHost recorder(LauncherKind::kRecorder, L"C:\\q\\", name_.c_str());
  recorder.setBranding(parsed, L"C:\\q\\cfg");

  CString text(L"kept");
  EXPECT_EQ(reader.query(host::kQueryHostString, host::kStringHomePage, &text), 1);
  EXPECT_EQ(text, L"https://brand.example/");
  EXPECT_EQ(reader.query(host::kQueryHostString, host::kStringProductImage, &text), 1);
  EXPECT_EQ(text, L"C:\\q\\cfg\\C:\\art\\r.png");  // always joined to the ini folder
  // The name stands alone and twice in a row, so each occurrence has to be replaced, not just the
  // first.
  text = L"Quillora Board: QuilloraQuillora";
  EXPECT_EQ(reader.query(host::kQueryHostString, host::kStringAlias, &text), 1);
  EXPECT_EQ(text, L"Brand Tafel: BrandBrand");
  text = L"kept";
  EXPECT_EQ(reader.query(host::kQueryHostString, 7, &text), 0);
  EXPECT_EQ(text, L"kept");
  EXPECT_EQ(recorder.query(host::kQueryHostString, host::kStringHomePage, &text), 0);
  EXPECT_EQ(text, L"kept");

  // Without a branding file: the default home page, no icon image.
  LauncherHost plain(LauncherKind::kReader, L"C:\\q\\", name_.c_str());
  EXPECT_EQ(plain.query(host::kQueryHostString, host::kStringHomePage, &text), 1);
  EXPECT_EQ(text, kDefaultHomePage);
  // A missing icon image still counts as answered: the result is 1 and the text is emptied.
  EXPECT_EQ(plain.query(host::kQueryHostString, host::kStringProductImage, &text), 1);
  EXPECT_EQ(text, L"");
}

TEST_F(LauncherHostTest, TheIconIsTheProgramsOwnResource) {
  LauncherHost host(LauncherKind::kRecorder, L"C:\\q\\", name_.c_str());
  HICON icon = nullptr;
  // The icon comes from the running program, which is the test program here, so that too must
  // carry the icon resource.
  EXPECT_EQ(host.query(host::kQueryAppIcon, 0, &icon), 1);
  ASSERT_NE(icon, nullptr);
  // What the reader's and recorder's windows show: the icon on white, as drawn.
  BITMAPINFO info{};
  // The negative height puts the top row first. The 40 pixels leave a margin of 4 on each side of
  // the 32-pixel icon drawn below.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -40, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 40, 40};
  // The icon's transparent parts show the ground, so it needs a fixed colour before the picture
  // can be compared.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(dc, 4, 4, icon, 32, 32, 0, nullptr, DI_NORMAL);
  // The bitmap has to leave the device context before its pixels are read elsewhere and before
  // DeleteObject can free it.
  SelectObject(dc, old);
  EXPECT_TRUE(platform_windows::testsupport::looksLikeReference(bitmap, "launcher_icon.png"));
  DeleteObject(bitmap);
  DeleteDC(dc);
  HICON other = nullptr;
  EXPECT_EQ(host.query(host::kQueryAppIcon, 1, &other), 0);
  EXPECT_EQ(other, nullptr);
}

TEST_F(LauncherHostTest, ACrashTextIsStoredCutTo319Units) {
  LauncherHost host(LauncherKind::kReader, L"C:\\nowhere\\", name_.c_str());
  EXPECT_EQ(host.query(host::kQueryCrashText, L"not attached"), 0);
  makeMemory();
  ASSERT_EQ(host.attachStateMemory(), 1);
  // 319 units and the terminator are 320 units of 2 bytes, so the field ends 640 bytes in. The
  // 0x77 bytes there would change if the 400-unit text ran over.
  std::memset(memory_.data() + host::state::kCrashText + 640, 0x77, 8);  // the field's neighbour
  const std::wstring longText(400, L'x');
  EXPECT_EQ(host.query(host::kQueryCrashText, longText.c_str()), 0);  // no reporter in C:\nowhere
  // The text is in the memory although the query returned 0, because it is stored before the
  // reporter is started.
  EXPECT_EQ(std::wstring(memory_.text(host::state::kCrashText)), std::wstring(319, L'x'));
  EXPECT_EQ(memory_.data()[host::state::kCrashText + 640], 0x77);
}

TEST_F(LauncherHostTest, TheInstantModeNoticeGoesToTheBoardFromTheReaderOnly) {
  LauncherHost reader(LauncherKind::kReader, L"C:\\q\\", name_.c_str());
  LauncherHost recorder(LauncherKind::kRecorder, L"C:\\q\\", name_.c_str());
  EXPECT_EQ(reader.notify(3, 1), 0);  // not attached: nothing
  makeMemory();
  ASSERT_EQ(reader.attachStateMemory(), 1);
  ASSERT_EQ(recorder.attachStateMemory(), 1);
  EXPECT_EQ(reader.notify(3, 1), 0);  // no board window: nothing
  EXPECT_EQ(received.count, 0);
  memory_.setWindow(host::state::kMainWindow, board_);
  EXPECT_EQ(reader.notify(3, 7), 0);
  EXPECT_EQ(received.count, 1);
  // Plain numbers instead of the header's constants, so a changed constant fails here: the board
  // on the other side relies on these values.
  EXPECT_EQ(received.message, static_cast<UINT>(WM_USER + 500));
  EXPECT_EQ(received.wParam, 34666u);
  EXPECT_EQ(received.lParam, 7);
  EXPECT_EQ(recorder.notify(3, 7), 0);
  EXPECT_EQ(reader.notify(4, 7), 0);
  // Still 1: neither the recorder's notice nor the reader's code 4 was sent.
  EXPECT_EQ(received.count, 1);
}

TEST_F(LauncherHostTest, BoxRecordsAreByteExactAndOtherBoxesDoNothing) {
  quillora::testsupport::TraceLines traces;
  LauncherHost host(LauncherKind::kReader, L"C:\\q\\", name_.c_str());
  // The call returns 0 whether or not a box was sent, so the trace lines are what tells the two
  // failures apart: no memory, and no advice window.
  EXPECT_EQ(host.box(host::kBoxAdvice, 0u, L"hi", 2, 0, 0), 0);
  EXPECT_TRUE(traces.has("RShared: _AdviceBox mem == NULL"));
  makeMemory();
  ASSERT_EQ(host.attachStateMemory(), 1);
  EXPECT_EQ(host.box(host::kBoxConfirm, L"sure?", 32854, 32857), 0);
  EXPECT_TRUE(traces.has("RShared: _ConfirmBox hwndAdvice == NULL"));
  memory_.setWindow(host::state::kAdviceWindow, board_);

  EXPECT_EQ(host.box(host::kBoxAdvice, 0x1234u, L"Saved", 2, 4000, 250), 0);
  ASSERT_EQ(received.count, 1);
  EXPECT_EQ(received.kind, 1u);
  std::vector<uint8_t> want = le32({2, 4000, 250, 0x1234});
  appendText(want, L"Saved");
  EXPECT_EQ(received.bytes, want);  // 18 + 2 x 5 bytes, each written
  EXPECT_EQ(received.bytes.size(), 28u);

  EXPECT_EQ(host.box(host::kBoxConfirm, L"sure?", 32854, 32857), 0);
  ASSERT_EQ(received.count, 2);
  EXPECT_EQ(received.kind, 2u);
  want = le32({32857, 0, 0, 32854});
  appendText(want, L"sure?");
  EXPECT_EQ(received.bytes, want);

  EXPECT_EQ(host.box(host::kBoxAdvice, 0u, nullptr, 1, 0, 0), 0);  // an absent text is sent empty
  // Four 32-bit fields make 16 bytes, and the lone terminator adds 2.
  EXPECT_EQ(received.bytes.size(), 18u);
  EXPECT_EQ(host.box(host::kBoxNotice, L"x", 1), 0);
  // Three records so far: the advice, the question and the advice without text. The notice box
  // added none.
  EXPECT_EQ(received.count, 3);
}

TEST_F(LauncherHostTest, RecorderCodesTouchOnlyTheRecordOfTheirProcess) {
  LauncherHost recorder(LauncherKind::kRecorder, L"C:\\q\\", name_.c_str());
  // The 9s and "kept" are marks that must survive each refused call.
  int32_t edges[4] = {9, 9, 9, 9};
  CString path(L"kept");
  EXPECT_EQ(recorder.recorder(host::kRecorderArguments, 42, &edges[0], &edges[1], &edges[2], &edges[3], &path), 0);
  makeMemory();
  ASSERT_EQ(recorder.attachStateMemory(), 1);
  memory_.setWindow(host::state::kMainWindow, board_);
  // The edges include both ends of the 16-bit range and -1, which must come back as -1 and not as
  // 65535.
  ownRecord(42, -1, 32767, -32768, 600, L"C:\\v\\clip.mp4");

  EXPECT_EQ(recorder.recorder(host::kRecorderArguments, 43, &edges[0], &edges[1], &edges[2], &edges[3], &path), 0);
  EXPECT_EQ(edges[0], 9);
  EXPECT_EQ(path, L"kept");
  EXPECT_EQ(recorder.recorder(host::kRecorderArguments, 42, &edges[0], &edges[1], &edges[2], &edges[3], &path), 1);
  EXPECT_EQ(edges[0], -1);
  EXPECT_EQ(edges[1], 32767);
  EXPECT_EQ(edges[2], -32768);
  EXPECT_EQ(edges[3], 600);
  EXPECT_EQ(path, L"C:\\v\\clip.mp4");

  // A state for another process: nothing stored, nothing posted.
  EXPECT_EQ(recorder.recorder(host::kRecorderSetState, 43, 5), 0);
  EXPECT_EQ(memory_.read32(kRecorder + host::state::kRecorderState), 0u);
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, board_, WM_USER + 502, WM_USER + 502, PM_REMOVE));

  EXPECT_EQ(recorder.recorder(host::kRecorderSetState, 42, 5), 0);
  EXPECT_EQ(memory_.read32(kRecorder + host::state::kRecorderState), 5u);
  // The field was 0 in the new memory, so any other value shows that the tick was written along
  // with the state.
  EXPECT_NE(memory_.read32(kRecorder + host::state::kRecorderTick), 0u);
  // PM_REMOVE takes the event off the queue, so the next check can only find an event posted after
  // it.
  ASSERT_TRUE(PeekMessageW(&message, board_, WM_USER + 502, WM_USER + 502, PM_REMOVE));
  EXPECT_EQ(message.wParam, 25153u);
  EXPECT_EQ(message.lParam, 42);
  EXPECT_EQ(recorder.recorder(host::kRecorderFailed, 42), 0);
  ASSERT_TRUE(PeekMessageW(&message, board_, WM_USER + 502, WM_USER + 502, PM_REMOVE));
  EXPECT_EQ(message.wParam, 25154u);
  EXPECT_EQ(message.lParam, 42);
  EXPECT_EQ(recorder.recorder(host::kRecorderFailed, 43), 0);
  // The queue stays empty because process 43 does not own the record.
  EXPECT_FALSE(PeekMessageW(&message, board_, WM_USER + 502, WM_USER + 502, PM_REMOVE));

  // The reader answers none of them.
  LauncherHost reader(LauncherKind::kReader, L"C:\\q\\", name_.c_str());
  ASSERT_EQ(reader.attachStateMemory(), 1);
  EXPECT_EQ(reader.recorder(host::kRecorderArguments, 42, &edges[0], &edges[1], &edges[2], &edges[3], &path), 0);
}

TEST_F(LauncherHostTest, ANullRecorderWindowFreesTheOwnRecord) {
  LauncherHost recorder(LauncherKind::kRecorder, L"C:\\q\\", name_.c_str());
  makeMemory();
  ASSERT_EQ(recorder.attachStateMemory(), 1);
  const auto own = static_cast<int32_t>(GetCurrentProcessId());
  // Any id but this process's own will do: setRecorderWindow compares the record with the current
  // process, not with a number it is given.
  ownRecord(own + 1, 0, 0, 0, 0, L"x");
  recorder.setRecorderWindow(board_);  // not our record
  EXPECT_EQ(memory_.read32(kRecorder + host::state::kRecorderWindow), 0u);
  ownRecord(own, 1, 2, 3, 4, L"C:\\r.mp4");
  recorder.setRecorderWindow(board_);
  EXPECT_EQ(memory_.window(kRecorder + host::state::kRecorderWindow), board_);
  // Storing a window leaves the owner in place; only the null window below clears both fields.
  EXPECT_EQ(memory_.read32(kRecorder), static_cast<uint32_t>(own));
  recorder.setRecorderWindow(nullptr);
  EXPECT_EQ(memory_.read32(kRecorder + host::state::kRecorderWindow), 0u);
  EXPECT_EQ(memory_.read32(kRecorder), 0u);
  int32_t edges[4];
  CString path;
  // The id that owned the record a moment ago is refused now, since the freed record holds process
  // 0.
  EXPECT_EQ(recorder.recorder(host::kRecorderArguments, own, &edges[0], &edges[1], &edges[2], &edges[3], &path), 0);
}

}  // namespace
}  // namespace launcher
