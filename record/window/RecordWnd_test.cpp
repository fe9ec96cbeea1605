// The record window and the recorder mode under Wine with fake writers and a host that
// records every call: the writer choice, the host's record commands, the reports, the
// notices, and the saved-notice's bytes through the real launcher host.
#include "record/window/RecordWnd.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/MemoryProfileStore.h"
#include "launchers/common/LauncherHost.h"
#include "launchers/host/StateLayout.h"
#include "launchers/host/StateMemory.h"
#include "platform/TraceTestSupport.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"
#include "record/window/RecordPaths.h"
#include "record/window/xRecorder.h"

namespace quillora::record {
namespace {

// Drives the record window and the recorder mode with fakes that turn starts, stops and host calls
// into lines of text, then compares those lines, in order, with the expected ones. The fixture's
// factories hand out writers that log into one shared Script, which also decides whether a start
// succeeds. The host keeps its own log and can post commands back to the window that registers
// with it. Tests that compare step by step clear both logs between steps. Destroying a window
// leaves a quit on the thread's queue, so a test must run or drain the queue before the next
// message loop starts.
const std::string kPid = std::to_string(GetCurrentProcessId());

std::string utf8(const std::wstring& text) { return CString(text.c_str()).toUtf8(); }
// State words use the top bits, so the host log shows them as signed numbers: 0xC0000003 becomes
// -1073741821.
std::string word(uint32_t value) { return std::to_string(static_cast<int32_t>(value)); }
std::string hwndText(HWND window) { return "h" + std::to_string(reinterpret_cast<INT_PTR>(window)); }
// Reads the language pack loaded at the moment of the call, so the same key gives another text
// after a language change.
std::string english(const wchar_t* key) { return platform_windows::GetText(L"Record", key).toUtf8(); }

// What the fake writers were asked, and what they answer.
struct Script {
  // What StartHW and StartSW return. The two are separate so that a row can let one fail and the
  // other succeed.
  HRESULT hardware = S_OK;
  HRESULT software = S_OK;
  BOOL aviStarts = TRUE;
  std::vector<std::string> calls;
};

// A writer's state as a real one keeps it; 3 seconds recorded.
class FakeState {
 public:
  void start() { word_ = kStateRecording; }
  void pause() { word_ |= kStatePaused; }
  void resume() { word_ &= ~kStatePaused; }
  void stop() { word_ = 0; }
  // The low bits carry the seconds: recording gives 0x40000003 and paused gives 0xC0000003. A
  // stopped writer answers plain 0, without the 3, because the seconds are added only while a
  // state bit is set.
  uint32_t word() const { return word_ ? word_ | 3 : 0; }

 private:
  uint32_t word_ = 0;
};

std::string rectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class FakeScreenWriter : public ScreenRecordWriter {
 public:
  // Keeps a reference, so the Script must outlive the writer. The destructor still logs into it.
  explicit FakeScreenWriter(Script& script) : script_(script) {}
  // Makes the moment of destruction visible in the call list, so tests can tell a writer dropped
  // inside create() from one that lives as long as its window.
  ~FakeScreenWriter() override { script_.calls.push_back("deleted"); }
  HRESULT StartHW(int w, int h, const wchar_t* path, const RECT& r) override {
    return start("StartHW", w, h, path, r, script_.hardware);
  }
  HRESULT StartSW(int w, int h, const wchar_t* path, const RECT& r) override {
    return start("StartSW", w, h, path, r, script_.software);
  }
  // Logs before it changes the state and has no guard of its own: a second pause would show up as
  // a second line. This lets a test prove that the window filters repeated commands.
  void pause() override { note("pause"), state_.pause(); }
  void resume() override { note("resume"), state_.resume(); }
  void Stop() override { note("Stop"), state_.stop(); }
  uint32_t stateWord() override { return state_.word(); }

 private:
  HRESULT start(const char* road, int w, int h, const wchar_t* path, const RECT& r, HRESULT result) {
    // Logs failed starts too, for example "StartHW 640x360 C:\rec\a.mp4 0,0,640,360": output size,
    // path, then the four edges of the source rectangle.
    note(std::string(road) + " " + std::to_string(w) + "x" + std::to_string(h) + " " + utf8(path) + " " + rectText(r));
    // A failed start leaves the state word at 0, which is what the window then has to report.
    if (SUCCEEDED(result)) state_.start();
    return result;
  }
  void note(const std::string& call) { script_.calls.push_back(call); }
  Script& script_;
  FakeState state_;
};

class FakeAviWriter : public AviRecordWriter {
 public:
  FakeAviWriter(Script& script, int audio) : script_(script) {
    // The audio choice reaches this writer through the factory and not through start(), so it is
    // logged at construction, ahead of the start line.
    script_.calls.push_back("avi audio " + std::to_string(audio));
  }
  ~FakeAviWriter() override { script_.calls.push_back("deleted"); }
  BOOL start(const wchar_t* path, int left, int top, int width, int height, const wchar_t* codec, SIZE out) override {
    script_.calls.push_back("start " + utf8(path) + " " + std::to_string(left) + "," + std::to_string(top) + " " +
                            std::to_string(width) + "x" + std::to_string(height) + " " + utf8(codec) + " " +
                            std::to_string(out.cx) + "x" + std::to_string(out.cy));
    if (script_.aviStarts) state_.start();
    return script_.aviStarts;
  }
  // Follows the same switch as start(), so the two answers cannot contradict each other.
  HRESULT lastResult() const override { return script_.aviStarts ? S_OK : E_FAIL; }
  void pause() override { script_.calls.push_back("pause"), state_.pause(); }
  void resume() override { script_.calls.push_back("resume"), state_.resume(); }
  void stop() override { script_.calls.push_back("stop"), state_.stop(); }
  uint32_t stateWord() override { return state_.word(); }

 private:
  Script& script_;
  FakeState state_;
};

// The test host, which also answers recorder code 2 with the recording's arguments and,
// once the window reports itself, posts it the commands of a script.
class RecorderHost : public host::TestHost {
 public:
  // A va_list cannot be handed on to another variadic function, so each branch reads its arguments
  // with their exact types and calls the base again with them. The base call is what puts the line
  // into the log.
  int32_t recorder(int32_t code, ...) override {
    va_list args;
    va_start(args, code);
    int32_t result = 0;
    if (code == host::kRecorderArguments) {
      // The order is fixed by the caller: the process id, four pointers for left, top, right and
      // bottom, then the pointer for the path. Every pointer is read even when nothing is given
      // out, since skipping one would shift those after it.
      const int32_t id = va_arg(args, int32_t);
      for (int i = 0; i < 4; ++i) {
        int32_t* edge = va_arg(args, int32_t*);
        if (giveArguments && edge) *edge = edges[i];
      }
      CString* out = va_arg(args, CString*);
      if (giveArguments && out) *out = CString(path.c_str());
      TestHost::recorder(code, id);
      result = giveArguments ? 1 : 0;
    } else if (code == host::kRecorderSetState || code == host::kRecorderControl) {
      const int32_t id = va_arg(args, int32_t);
      const int32_t value = va_arg(args, int32_t);
      result = TestHost::recorder(code, id, value);
    } else {
      result = TestHost::recorder(code, va_arg(args, int32_t));
    }
    va_end(args);
    return result;
  }
  void setRecorderWindow(HWND window) override {
    TestHost::setRecorderWindow(window);
    // The mode withdraws its window with null at the end, and there is nothing to post to then.
    if (!window) return;
    // Posted and not sent, so the commands wait in the queue until a message loop takes them, in
    // the order of the list.
    for (const auto& [message, wParam] : commands) PostMessageW(window, message, wParam, 0);
  }

  bool giveArguments = true;
  // Left, top, right, bottom: 650 - 10 by 380 - 20 gives a 640 x 360 recording.
  int32_t edges[4] = {10, 20, 650, 380};
  std::wstring path = L"C:\\rec\\a.mp4";
  std::vector<std::pair<UINT, WPARAM>> commands;
};

// Removes what a destroyed window left on this thread's queue, the quit included.
void drainQueue() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The quit is taken off the queue but not dispatched. Left there, it would end the next test's
    // runUntilQuit() before that test's window had handled its messages.
    if (message.message != WM_QUIT) DispatchMessageW(&message);
  }
}

// Runs the thread's messages until the window posts its quit.
void runUntilQuit() {
  // GetMessageW returns 0 for the quit and -1 for an error, so the loop condition ends on both.
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
}

class RecordWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loaded language is shared by the whole process, and one test switches it to German.
    // Loading English again here keeps the tests independent of their order.
    platform_windows::setLanguageModule(nullptr);
    platform_windows::LoadLanguage(L"EN_US");
    parts_.host = &host_;
    parts_.profile = &profile_;
    // The factories capture the fixture and log into its one script_, so assigning a new Script to
    // that member also reaches writers made later. The screen fake drops the audio and quality
    // arguments.
    parts_.writers.screen = [this](HWND, int, int) { return std::make_unique<FakeScreenWriter>(script_); };
    parts_.writers.avi = [this](HWND, int audio) { return std::make_unique<FakeAviWriter>(script_, audio); };
  }
  void TearDown() override { drainQueue(); }

  std::string recordingWindowShown(HWND window) { return "setRecorderWindow " + hwndText(window); }
  std::string report(uint32_t value) { return "recorder 5 " + kPid + " " + word(value); }
  // Kind and time are the parts that vary between notices: a failed start uses kind 2 with 0 ms,
  // the saved notice kind 1 with 7000 ms.
  std::string box(const std::string& text, int kind, int ms) {
    return "box 1 0 \"" + text + "\" " + std::to_string(kind) + " " + std::to_string(ms) + " 0";
  }

  // The order of these members matters: the profile takes the store's address, and destruction
  // runs in reverse, so the store outlives it.
  MemoryProfileStore store_;
  CProfile profile_{&store_};
  RecorderHost host_;
  Script script_;
  RecordWindowParts parts_;
  testsupport::TraceLines traces_;
};

TEST_F(RecordWndTest, WriterChoiceFollowsTheProfileAndTheStartResults) {
  const CString record(L"Record");
  struct Row {
    const char* name;
    // The top hex digit selects the rule. With the 640 x 360 rectangle, 0 keeps the size and
    // 0x10000000 gives 320 x 180. 0x20000000 | 180 takes the height and scales the width, 640 *
    // 180 / 360 = 320. 0x30000000 carries the width in bits 16 and up and the height in the low 16
    // bits.
    uint32_t resolution;
    const wchar_t* codec;
    int useHardware;  // -1: not in the profile
    HRESULT hardware, software;
    BOOL aviStarts;
    bool created;
    std::vector<std::string> calls;
    const wchar_t* notice;  // key, kind 2 unless RCD_NOHW
    // The value expected in the profile afterwards. It turns to 0 only in the rows where hardware
    // fails and software then starts; when both fail it stays 1, and a missing key stays missing
    // (-1).
    int useHardwareAfter;
  };
  // The part of the log line both roads share. The road's name goes in front, so a fallback must
  // repeat the same size, path and rectangle.
  const std::string mp4 = " 640x360 C:\\rec\\a.mp4 0,0,640,360";
  const Row rows[] = {
      {"hardware first by default", 0, L"", -1, S_OK, S_OK, TRUE, true, {"StartHW" + mp4}, nullptr, -1},
      {"hardware fails, software starts", 0, L"", 1, E_FAIL, S_OK, TRUE, true, {"StartHW" + mp4, "StartSW" + mp4},
       L"RCD_NOHW", 0},
      {"size mismatch on hardware, software starts", 0, L"", 1, RECORD_E_FORMAT, S_OK, TRUE, true,
       {"StartHW" + mp4, "StartSW" + mp4}, L"RCD_NOHW", 0},
      {"no audio on hardware: no software try", 0, L"", 1, RECORD_E_AUDIO_NOT_FOUND, S_OK, TRUE, false,
       {"StartHW" + mp4, "deleted"}, L"RCD_NOAUDIO", 1},
      {"hardware off", 0, L"", 0, S_OK, S_OK, TRUE, true, {"StartSW" + mp4}, nullptr, 0},
      {"both fail", 0, L"", 1, E_FAIL, E_NOTIMPL, TRUE, false, {"StartHW" + mp4, "StartSW" + mp4, "deleted"},
       L"RCD_INITFAIL", 1},
      {"software finds no audio", 0, L"", 0, S_OK, RECORD_E_AUDIO_NOT_FOUND, TRUE, false, {"StartSW" + mp4, "deleted"},
       L"RCD_NOAUDIO", 0},
      {"by height 180", 0x20000000u | 180, L"", 0, S_OK, S_OK, TRUE, true,
       {"StartSW 320x180 C:\\rec\\a.mp4 0,0,640,360"}, nullptr, 0},
      {"by height 0", 0x20000000u, L"", 1, S_OK, S_OK, TRUE, false, {}, L"RCD_INVALID_RESOLUTION", 1},
      {"by height above the rectangle", 0x20000000u | 361, L"", 1, S_OK, S_OK, TRUE, false, {},
       L"RCD_INVALID_RESOLUTION", 1},
      {"custom wider than the rectangle", 0x30000000u | 641u << 16 | 100, L"", 1, S_OK, S_OK, TRUE, false, {},
       L"RCD_INVALID_RESOLUTION", 1},
      {"custom below 16 x 16", 0x30000000u | 14u << 16 | 14, L"", 1, S_OK, S_OK, TRUE, false, {},
       L"RCD_INVALID_RESOLUTION", 1},
      {"external codec: AVI at .avi", 0x10000000u, L"Wine MS-RLE video codec", 1, S_OK, S_OK, TRUE, true,
       {"avi audio 2", "start C:\\rec\\a.avi 0,0 640x360 Wine MS-RLE video codec 320x180"}, nullptr, 1},
      {"external codec that does not start", 0, L"no such codec", 1, S_OK, S_OK, FALSE, false,
       {"avi audio 2", "start C:\\rec\\a.avi 0,0 640x360 no such codec 640x360", "deleted"}, L"RCD_INITFAIL", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The window itself may write UseHardwareCodec, so without this a fallback in one row would
    // steer the next.
    store_.deleteSection(record);
    profile_.WriteProfileInt(record, CString(L"Output_Resolution"), static_cast<int>(row.resolution));
    profile_.WriteProfileString(record, CString(L"ExternalCodec"), CString(row.codec));
    // Not 0, so that "avi audio 2" proves the value came from the profile.
    profile_.WriteProfileInt(record, CString(L"SelectedAudio"), 2);
    if (row.useHardware >= 0) profile_.WriteProfileInt(record, CString(L"UseHardwareCodec"), row.useHardware);
    script_ = Script{row.hardware, row.software, row.aviStarts, {}};
    host_.clearCalls();
    // Trace lines pile up over the rows, so each row compares the difference.
    const int started = traces_.count("Start OK");

    auto window = std::make_unique<CRecordWnd>(L"C:\\rec\\a.mp4", 0, 0, 640, 360, parts_);
    EXPECT_EQ(window->create(), row.created ? TRUE : FALSE);
    EXPECT_EQ(script_.calls, row.calls);
    std::vector<std::string> want;
    // The fallback notice comes before the window is reported, because the choice of writer is
    // settled first.
    if (row.notice && std::wstring(row.notice) == L"RCD_NOHW") want.push_back(box(english(row.notice), 2, 4000));
    if (row.created) {
      want.push_back(recordingWindowShown(window->hwnd()));
      want.push_back(report(kStateRecording | 3));
    } else {
      // Every row that is not created must name a notice, since the key is used here unchecked. No
      // recorder window is announced in this case, only the box and state 0.
      want.push_back(box(english(row.notice), 2, 0));
      want.push_back(report(0));
    }
    EXPECT_EQ(host_.calls(), want);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(static_cast<int>(profile_.GetProfileInt(record, CString(L"UseHardwareCodec"), -1)), row.useHardwareAfter);
    EXPECT_EQ(traces_.count("Start OK") - started, row.created ? 1 : 0);
    // Destroys the window before draining, because the destruction is what queues the quit. A row
    // left undrained would disturb the next one.
    window.reset();
    drainQueue();
  }
}

TEST_F(RecordWndTest, HostCommandsPauseResumeAndStopOnceAndTheSavedNoticeNamesTheFile) {
  // Starts on the software road at once, so no fallback notice mixes into the host's log.
  profile_.WriteProfileInt(CString(L"Record"), CString(L"UseHardwareCodec"), 0);
  CRecordWnd window(L"C:\\Users\\me\\Videos\\2026-12-17 06.00.mp4", 0, 0, 640, 360, parts_);
  ASSERT_TRUE(window.create());
  HWND hwnd = window.hwnd();
  host_.clearCalls();
  script_.calls.clear();
  struct Step {
    UINT message;
    WPARAM wParam;
    std::vector<std::string> writer;
    std::vector<std::string> host;
  };
  // Message 1526 carries the commands: 979 pauses, 25145 resumes, 2590 stops. Those that do not
  // fit the current state, and unknown values, must reach neither the writer nor the host. Message
  // 1725 with 2580 is passed on as recorder code 8.
  const Step steps[] = {
      {1526, 25145, {}, {}},  // resume while recording
      {1526, 979, {"pause"}, {report(0xC0000003)}},
      {1526, 979, {}, {}},  // pause while paused
      {1526, 25145, {"resume"}, {report(0x40000003)}},
      {1526, 12345, {}, {}},
      {1725, 2580, {}, {"recorder 8 " + kPid}},
      {1725, 2581, {}, {}},
      {1526, 2590, {"Stop"}, {report(0)}},
      {1526, 2590, {}, {}},  // stop twice: one stop, one close
      {1526, 979, {}, {}},   // pause while stopped
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.message) + "/" + std::to_string(step.wParam));
    // SendMessageW returns after the window has handled the message, so both logs are complete for
    // this step. The close that follows a stop is still queued at that point, which is why later
    // steps find the window alive.
    EXPECT_EQ(SendMessageW(hwnd, step.message, step.wParam, 0), 0);
    EXPECT_EQ(script_.calls, step.writer);
    EXPECT_EQ(host_.calls(), step.host);
    script_.calls.clear();
    host_.clearCalls();
  }
  EXPECT_TRUE(traces_.has("ReportState c0000003"));
  runUntilQuit();  // the one WM_CLOSE, then the quit of OnDestroy
  EXPECT_FALSE(IsWindow(hwnd));
  // Closing after a stop must not stop the writer a second time; it is only destroyed.
  EXPECT_EQ(script_.calls, std::vector<std::string>{"deleted"});
  // The link target is the folder while the visible text is the full path. This file name has a
  // space and a dot before its extension, and both must survive.
  const std::string notice =
      "The recording was ended and saved as\n<a href=\"explorer:C:\\Users\\me\\Videos\">"
      "C:\\Users\\me\\Videos\\2026-12-17 06.00.mp4</a>\n"
      "Do you want to open the folder where it is stored?";
  // State 0 is reported again on closing, before the box. Withdrawing the window with
  // setRecorderWindow is not part of this list: the mode does that, not the window.
  EXPECT_EQ(host_.calls(), (std::vector<std::string>{report(0), box(notice, 1, 7000)}));
  EXPECT_TRUE(traces_.has("OnDestroy"));
}

TEST_F(RecordWndTest, ExitCommandClosesAndALanguageChangeReloadsThePack) {
  CRecordWnd window(L"C:\\a.mp4", 0, 0, 640, 360, parts_);
  ASSERT_TRUE(window.create());
  // Stored before the first message, so that English staying loaded after lParam 0 proves the
  // message was ignored and not that the profile was unchanged.
  profile_.WriteProfileString(CString(L"General"), CString(L"Language"), CString(L"DE_DE"));
  SendMessageW(window.hwnd(), 1524, 34365, 0);  // lParam 0: not a language change
  EXPECT_EQ(english(L"RCD_NAME"), "The screen recorder");
  SendMessageW(window.hwnd(), 1524, 34365, 1);
  EXPECT_EQ(english(L"RCD_NAME"), "Die Bildschirmaufnahme");
  // Posted so that the window is destroyed inside the loop below, which then ends on its quit.
  PostMessageW(window.hwnd(), WM_COMMAND, 57665, 0);
  runUntilQuit();
  EXPECT_EQ(window.hwnd(), nullptr);
  // Closing during a recording has to stop the writer before destroying it.
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"StartHW 640x360 C:\\a.mp4 0,0,640,360", "Stop", "deleted"}));
}

TEST_F(RecordWndTest, TheModeRunsOnTheHostsArgumentsUntilTheHostStopsIt) {
  RecorderParts parts;
  parts.window = parts_;
  host_.giveArguments = false;
  // The arguments look usable, yet the mode must not fall back on them when the host gives none:
  // it returns 0 before making a writer.
  EXPECT_EQ(xRecorder(0, 0, 640, 360, L"C:\\x.mp4", parts), 0);
  EXPECT_TRUE(traces_.has("Recorder: " + kPid + "] get args error"));
  EXPECT_TRUE(script_.calls.empty());

  host_.giveArguments = true;
  host_.clearCalls();
  // Pause, resume and stop, posted when the mode registers its window. Without the final stop the
  // call below would not return.
  host_.commands = {{1526, 979}, {1526, 25145}, {1526, 2590}};
  // The 1 x 1 rectangle and the path differ from the host's on purpose, so the StartHW line shows
  // which were used.
  EXPECT_EQ(xRecorder(0, 0, 1, 1, L"C:\\ignored.mp4", parts), 1);
  EXPECT_TRUE(traces_.has(kPid + "] start 10,20,650,380"));
  EXPECT_TRUE(traces_.has(kPid + "] end"));
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"StartHW 640x360 C:\\rec\\a.mp4 10,20,650,380", "pause", "resume",
                                                     "Stop", "deleted"}));
  const std::vector<std::string> calls = host_.calls();
  // Guards front() and back() below, which are undefined on an empty list.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "recorder 2 " + kPid);
  EXPECT_EQ(calls.back(), "setRecorderWindow 0");

  // A start that fails: the host hears state 0 and no window.
  host_.clearCalls();
  host_.commands.clear();
  // Right equals left, so the width is 0 and no recording can start. The commands are cleared
  // above because no window will take them.
  host_.edges[2] = host_.edges[0];  // empty rectangle
  EXPECT_EQ(xRecorder(0, 0, 1, 1, L"", parts), 0);
  EXPECT_TRUE(traces_.has("creating fail"));
  EXPECT_EQ(host_.calls().back(), "setRecorderWindow 0");
}

// What the advice window of the test received last.
std::vector<uint8_t> adviceBytes;
// These are globals because a window procedure is a plain function without access to the fixture.
ULONG_PTR adviceKind = 0;

LRESULT CALLBACK adviceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    adviceKind = data->dwData;
    const auto* start = static_cast<const uint8_t*>(data->lpData);
    // Copies the bytes, since the data of WM_COPYDATA is valid only while the message is being
    // handled.
    adviceBytes.assign(start, start + data->cbData);
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The saved-notice as the board's advice window receives it from the recorder launcher.
TEST_F(RecordWndTest, SavedNoticeReachesTheAdviceWindowThroughTheLauncherHost) {
  adviceBytes.clear();
  WNDCLASSW adviceClass{};
  adviceClass.lpfnWndProc = adviceProc;
  adviceClass.hInstance = GetModuleHandleW(nullptr);
  adviceClass.lpszClassName = L"RecordWndTestAdvice";
  RegisterClassW(&adviceClass);
  HWND advice = CreateWindowExW(0, adviceClass.lpszClassName, L"AdviceManager", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                adviceClass.hInstance, nullptr);
  ASSERT_NE(advice, nullptr);

  // The process id keeps test programs running side by side from opening the same memory. The
  // check for kCreated below confirms that nothing was there before.
  const std::wstring name = L"RecordWndTest::state::" + std::to_wstring(GetCurrentProcessId());
  host::StateMemory memory;
  ASSERT_EQ(memory.createOrOpen(name.c_str()), host::StateMemory::Opened::kCreated);
  memory.write32(host::state::kVersion, host::kHostVersion);
  memory.setWindow(host::state::kAdviceWindow, advice);
  memory.write32(host::state::kRecorder + host::state::kRecorderProcess, GetCurrentProcessId());
  // The state memory holds the edges as four 16-bit values in a row, so the array must keep this
  // type for the copy of 8 bytes to fit.
  const int16_t edges[4] = {0, 0, 320, 240};
  std::memcpy(memory.data() + host::state::kRecorder + host::state::kRecorderLeft, edges, sizeof edges);
  memory.writeText(host::state::kRecorder + host::state::kRecorderPath, host::state::kRecorderPathUnits, L"D:\\r.mp4");
  // Opens the same memory by name, so the recorder's arguments reach the mode through the real
  // host and not through a fake.
  launcher::LauncherHost launcherHost(launcher::LauncherKind::kRecorder, L"C:\\q\\", name.c_str());
  ASSERT_EQ(launcherHost.attachStateMemory(), 1);

  RecorderParts parts;
  parts.window = parts_;
  // Only the host is exchanged; the writers and the profile remain the fixture's.
  parts.window.host = &launcherHost;
  // The window is made inside the mode: the stop goes to it once it reports itself.
  struct Stopper {
    static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
      // Timer callbacks run when a message loop dispatches them, so a timer set before xRecorder()
      // ticks inside the mode's own loop. It fires once, because the id is killed on the first
      // tick.
      HWND recorder = FindWindowW(CRecordWnd::kClassName, L"Quillora Recorder");
      if (recorder) PostMessageW(recorder, 1526, 2590, 0);
      KillTimer(nullptr, id);
    }
  };
  SetTimer(nullptr, 0, 10, Stopper::tick);
  // The zeros and the empty path are placeholders for the caller's arguments; 320 x 240 and
  // D:\r.mp4 come from the state memory.
  EXPECT_EQ(xRecorder(0, 0, 0, 0, L"", parts), 1);
  EXPECT_EQ(adviceKind, 1u);
  std::vector<uint8_t> want;
  // The message opens with four 32-bit numbers, low byte first: 7000 is 0x1B58 and is sent as 58
  // 1B 00 00.
  for (uint32_t v : {1u, 7000u, 0u, 0u}) {
    for (int i = 0; i < 4; ++i) want.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  // Cutting D:\r.mp4 at its last backslash leaves the folder D: without a trailing separator.
  const std::wstring text = savedNoticeText(platform_windows::GetText(L"Record", L"RCD_FOLDER").GetString(), L"D:\\r.mp4");
  // The notice names the whole path of the file.
  EXPECT_NE(text.find(L"explorer:D:\">D:\\r.mp4</a>"), std::wstring::npos);
  for (wchar_t unit : text) {
    want.push_back(static_cast<uint8_t>(unit));
    want.push_back(static_cast<uint8_t>(unit >> 8));
  }
  // The text's terminating zero unit is part of the data sent, so two more bytes count.
  want.insert(want.end(), {0, 0});
  EXPECT_EQ(adviceBytes, want);
  // The launcher host took the window and gave its record back.
  EXPECT_EQ(memory.read32(host::state::kRecorder + host::state::kRecorderProcess), 0u);
  DestroyWindow(advice);
}

TEST(RecordPathsTest, OnlyAFinalMp4ExtensionBecomesAvi) {
  // The extension matches in either case and only at the very end. A .mp4 inside a folder name or
  // before another extension stays, and .avi is appended instead.
  const std::pair<const wchar_t*, const wchar_t*> rows[] = {
      {L"C:\\v\\a.mp4", L"C:\\v\\a.avi"},
      {L"C:\\v\\a.MP4", L"C:\\v\\a.avi"},
      {L"C:\\x.mp4s\\a.mp4", L"C:\\x.mp4s\\a.avi"},
      {L"C:\\x.mp4s\\a", L"C:\\x.mp4s\\a.avi"},
      {L"C:\\v\\a.mp4.tmp", L"C:\\v\\a.mp4.tmp.avi"},
      {L"C:\\v.mp4\\", L"C:\\v.mp4\\.avi"},
      {L"a.mp4", L"a.avi"},
      {L"", L".avi"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(aviPathFor(in), out) << utf8(in);
}

TEST(RecordPathsTest, SavedNoticeFillsPathFolderAndFileName) {
  const std::wstring pattern = L"[$FOLDER$] [$FILENAME$] [$FOLDER$] [$PATH$]";
  EXPECT_EQ(savedNoticeText(pattern, L"C:\\v\\a.mp4"), L"[C:\\v] [a.mp4] [C:\\v] [C:\\v\\a.mp4]");
  // Without a backslash the folder is empty and the whole path is the file name.
  EXPECT_EQ(savedNoticeText(pattern, L"a.mp4"), L"[] [a.mp4] [] [a.mp4]");
  // Text that was filled in is not searched again: a folder that is itself named $FILENAME$ must
  // come out unchanged.
  EXPECT_EQ(savedNoticeText(pattern, L"C:\\$FILENAME$\\b"),
            L"[C:\\$FILENAME$] [b] [C:\\$FILENAME$] [C:\\$FILENAME$\\b]");
}

}  // namespace
}  // namespace quillora::record
