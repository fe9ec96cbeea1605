// The remote server mode under Wine: the host calls, the presenter's approval, the
// replies' bytes, the files the board hands the phone and the phone's uploads. The host
// records; the phone is a bare TCP socket on loopback; the files are real temp files.
#include "remote/window/CRemoteSvrMainWnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "os/TcpSocket.h"
#include "platform/net/NetTestSupport.h"
#include "platform_windows/host/QuestionAnswer.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"
#include "remote/window/RemoteServerMode.h"

namespace remotesvr {
namespace {

namespace os = quillora::os;
using os::TcpSocket;
using Wait = TcpSocket::Wait;
using platform_windows::GetText;
using platform_windows::LoadLanguage;
// Limit in milliseconds for each blocking socket call. A passing test returns as soon as the
// socket is ready, so the limit shows only when something fails.
constexpr uint32_t kLong = 20000;

// Makes the window when asked, as the host does, and can close it straight away.
class WindowMakingHost : public host::TestHost {
 public:
  // The base class records the call first, so it stands in the list before whatever making the
  // window records. The creator runs inside the call, so the window exists when the call returns.
  // A null creator, with which the mode takes its own back at the end, makes nothing.
  void setRemoteWindowCreator(WindowCreator creator) override {
    TestHost::setRemoteWindowCreator(creator);
    if (creator && makesWindow) {
      made = creator();
      // Posted, not sent: the window goes only when the mode's message loop takes the message,
      // after the start is complete.
      if (made && closesAtOnce) PostMessageW(made, WM_CLOSE, 0, 0);
    }
  }
  bool makesWindow = true;
  bool closesAtOnce = false;
  HWND made = nullptr;
};

std::string text(const wchar_t* section, const wchar_t* key) { return GetText(section, key).toUtf8(); }
// The line TestHost records for an advice box, built from the loaded language, so LoadLanguage
// must have run before.
std::string advice(const wchar_t* key) { return "box 1 0 \"" + text(L"Remote", key) + "\" 1 0 0"; }

// The server's window belongs to the test's thread, so what the receive thread posts to it, such
// as kAskApproval, is handled only while the test pumps. PM_REMOVE has already taken a WM_QUIT off
// the queue when it ends the round, so a later pump works as usual.
void pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) return;
    DispatchMessageW(&m);
  }
}
// Pumps at least once before the first check, then every 10 ms for 1000 rounds, so it gives up
// after 10 s or a little more. The condition runs on the test's thread and may read the test's own
// variables without a lock.
template <typename Done>
bool pumpUntil(Done done) {
  for (int i = 0; i < 1000; ++i) {
    pump();
    if (done()) return true;
    Sleep(10);
  }
  return false;
}

// Both conversions go character by character, which holds for ASCII only. The temp folder's path
// must therefore be ASCII for the file helpers below.
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }
std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// GetTempPathW ends the path with a backslash, so callers append a name directly.
std::wstring tempFolder() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  return temp;
}

void writeFile(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(narrow(path), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
// A file that can't be opened reads as an empty string. An expected empty file therefore needs
// exists() as well.
std::string readFile(const std::wstring& path) {
  std::ifstream in(narrow(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// 131 is odd, so 256 bytes in a row hold each value once and then repeat; the seed shifts the
// series. With seed 1 it begins 1, 132, 7, as 2 * 131 + 1 = 263 and 263 & 255 = 7. Swapped
// neighbours or files show up in a compare.
std::string pattern(size_t size, uint8_t seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed) & 255);
  return bytes;
}

// One byte of kind, then the total length, lowest byte first, which counts these 5 header bytes
// too. frame(0x80, "secret") is 80 0B 00 00 00 and the six letters: 6 + 5 = 11.
std::string frame(uint8_t kind, const std::string& body) {
  const uint32_t total = static_cast<uint32_t>(body.size() + 5);
  std::string bytes(1, static_cast<char>(kind));
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((total >> (8 * i)) & 255);
  return bytes + body;
}

// A window on a thread of its own that records the progress records it is sent, as the
// board's transfer window would.
class ProgressWindow {
 public:
  // WM_COPYDATA is answered on the thread that owns the window, and the test's thread sits in a
  // blocking receive while a file goes out. A window of the test's thread could not answer then,
  // hence the extra thread. The constructor returns only once the window exists.
  ProgressWindow() {
    thread_ = std::thread([this] {
      WNDCLASSW c{};
      c.lpfnWndProc = &ProgressWindow::procedure;
      c.hInstance = GetModuleHandleW(nullptr);
      c.lpszClassName = L"RemoteTestProgress";
      // A second ProgressWindow in the same process finds the class registered already; this call
      // then fails and the earlier registration serves.
      RegisterClassW(&c);
      HWND w = CreateWindowW(L"RemoteTestProgress", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      // Set before the handle is handed out below, so the first record already finds its object.
      // Messages during CreateWindowW itself still find null and go to DefWindowProcW.
      SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      {
        std::lock_guard<std::mutex> lock(mutex_);
        window_ = w;
        threadId_ = GetCurrentThreadId();
      }
      ready_.notify_all();
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
      // A window can be destroyed only by the thread that made it, so the destructor ends the loop
      // and leaves this call to the thread.
      DestroyWindow(w);
    });
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [this] { return window_ != nullptr; });
  }
  ~ProgressWindow() {
    // Needs the thread's message queue, which exists since the thread made a window. The
    // constructor waited for window_, so threadId_, set under the same lock, can be read here
    // without it.
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }
  std::vector<int32_t> percents() {
    std::lock_guard<std::mutex> lock(mutex_);
    return percents_;
  }

 private:
  static LRESULT CALLBACK procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (message == WM_COPYDATA && self) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      // Only a record of kind 1 with exactly four bytes is a percent. Another WM_COPYDATA is
      // answered with 1 as well, but leaves no trace in the list.
      if (data->dwData == 1 && data->cbData == 4) {
        std::lock_guard<std::mutex> lock(self->mutex_);
        // lpData is valid only while the message is handled, so the number is copied, not the
        // pointer.
        self->percents_.push_back(*static_cast<const int32_t*>(data->lpData));
      }
      return 1;
    }
    return DefWindowProcW(w, message, wParam, lParam);
  }
  // Started in the constructor's body, when the members declared below are built. Started from an
  // initializer here, it could use the mutex before its construction.
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable ready_;
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
  std::vector<int32_t> percents_;
};

// Gives each test a recording host, a clock, a folder for outgoing files and a port of its own.
// Tests make the server as a local, so it is gone before the host and clock it points to.
class RemoteServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadLanguage(L"EN_US"));
    // The process number keeps test programs running side by side apart. Tests append file names
    // directly, so the closing backslash is needed.
    outgoing = tempFolder() + L"remote-test-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(outgoing.c_str(), nullptr);
    parts.host = &host;
    parts.clock = &clock;
    // Port 0 lets the system pick a free one; the tests ask server.port() for it.
    parts.listenOn = os::SocketAddress::loopback(0);
    parts.outgoingFolder = outgoing;
    // Reads the member at the time of the call, so a test can change the answer while its server
    // runs.
    parts.boardProcess = [this] { return boardProcess; };
  }
  void TearDown() override {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((outgoing + L"*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        // Fails for "." and ".." and for folders, which does no harm. RemoveDirectoryW below works
        // only on an empty folder, so a test that makes a subfolder has to remove it itself.
        DeleteFileW((outgoing + found.cFileName).c_str());
      } while (FindNextFileW(find, &found));
      FindClose(find);
    }
    RemoveDirectoryW(outgoing.c_str());
  }

  bool called(const std::string& line) {
    const std::vector<std::string> calls = host.calls();
    return std::find(calls.begin(), calls.end(), line) != calls.end();
  }
  bool waitForCall(const std::string& line) { return pumpUntil([&] { return called(line); }); }

  // The number of the question about the phone at 127.0.0.<host> once its box was asked
  // for; 0 when none came. A question already seen (before) does not count.
  uint32_t waitForQuestion(uint8_t host, uint32_t before = 0) {
    // The box's line carries both commands, then the address as a decimal number, then the
    // question's number. For host 2 the address is 0x7F000002, written 2130706434. The closing
    // space keeps the prefix from matching part of a longer address.
    const std::string prefix = "box 4 \"Allow the phone at 127.0.0." + std::to_string(host) +
                               " to control this board?\" 32880 32881 " + std::to_string(0x7F000000u | host) + " ";
    uint32_t question = 0;
    pumpUntil([&] {
      // The parameter hides the fixture's host, hence this->. Every matching line is looked at, so
      // the newest question wins if a phone was asked about twice.
      for (const std::string& call : this->host.calls()) {
        if (call.rfind(prefix, 0) != 0) continue;
        const uint32_t number = static_cast<uint32_t>(std::stoul(call.substr(prefix.size())));
        if (number != before) question = number;
      }
      return question != 0;
    });
    return question;
  }
  // The presenter's answer as the board relays its box's: the phone's address and the
  // question's number.
  static void answer(HWND server, uint8_t host, uint32_t question, bool allow) {
    // SendMessageW returns only after the window has handled the answer, so a test can go straight
    // on to what follows from it.
    SendMessageW(server, allow ? host::kQuestionYes : host::kQuestionClosed, 0x7F000000u | host, question);
  }

  // The server started, with a phone on 127.0.0.<address> allowed by the presenter.
  std::unique_ptr<TcpSocket> allowedPhone(CRemoteSvrMainWnd& server, uint8_t address = 2) {
    auto phone = std::make_unique<TcpSocket>();
    EXPECT_TRUE(phone->open());
    // All of 127.x.x.x is loopback, so binding to 127.0.0.<address> makes one machine look like
    // several phones to the server.
    EXPECT_TRUE(phone->bind(os::SocketAddress::ipv4(0x7F000000u | address, 0)));
    EXPECT_EQ(phone->connect(os::SocketAddress::loopback(server.port()), kLong), Wait::kReady);
    // Sent once, before the approval. That "remote 15" comes after the Yes shows that the server
    // kept the request and ran it then, without the phone repeating it.
    EXPECT_TRUE(send(*phone, "{\"type\":\"request\",\"cmd\":\"undo\"}"));
    const uint32_t question = waitForQuestion(address);
    // The function returns a value, so gtest's ASSERT macros can't be used; a failure here is
    // noted and the test goes on.
    EXPECT_NE(question, 0u);
    EXPECT_FALSE(called("remote 15")) << "nothing runs before the presenter allows it";
    answer(server.window(), address, question, true);
    EXPECT_TRUE(waitForCall("remote 15"));
    return phone;
  }

  static bool send(TcpSocket& phone, const std::string& bytes) {
    return phone.sendAll(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), kLong);
  }
  // Collects until at least count bytes are there. It stops early on a timeout, an error or the
  // end of the connection and returns what it has. The last piece is appended whole, so the result
  // can be longer than count, and a compare then shows the surplus.
  static std::string receive(TcpSocket& phone, size_t count, uint32_t waitMs = kLong) {
    std::string got;
    std::vector<uint8_t> buffer(65536);
    while (got.size() < count) {
      int32_t length = 0;
      if (phone.receive(buffer.data(), static_cast<int32_t>(buffer.size()), length, waitMs) != Wait::kReady ||
          length == 0) {
        break;
      }
      got.append(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(length));
    }
    return got;
  }
  // Reads past data still under way. An orderly end (length 0) and a broken connection (kError)
  // both count as closed; a timeout does not.
  static bool closedByServer(TcpSocket& phone) {
    uint8_t buffer[256];
    for (;;) {
      int32_t length = 0;
      const Wait w = phone.receive(buffer, sizeof buffer, length, kLong);
      if (w != Wait::kReady) return w == Wait::kError;
      if (length == 0) return true;
    }
  }
  static LRESULT copyData(HWND to, ULONG_PTR kind, const void* data, DWORD size, HWND from) {
    COPYDATASTRUCT cds{kind, size, const_cast<void*>(data)};
    return SendMessageW(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&cds));
  }
  static LRESULT queueFile(HWND to, const std::wstring& path, HWND from, HWND progress = nullptr) {
    // The record is the progress window in four bytes, then the path in UTF-16 with its ending
    // zero. A path of 10 characters gives 4 + 11 * 2 = 26 bytes. The vector starts zeroed, so the
    // copy below can leave the ending zero out.
    std::vector<uint8_t> record(4 + (path.size() + 1) * 2, 0);
    // Window handles have only 32 significant bits, also in a 64-bit process, so nothing is lost
    // in the cast.
    const uint32_t window = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(progress));
    memcpy(record.data(), &window, 4);
    memcpy(record.data() + 4, path.c_str(), path.size() * 2);
    return copyData(to, 3, record.data(), static_cast<DWORD>(record.size()), from);
  }

  WindowMakingHost host;
  // Tests move the time with advance(), so a phone's time for an answer can run out without a real
  // wait.
  quillora::net::testsupport::ManualClock clock{5000};
  RemoteServerParts parts;
  std::wstring outgoing;
  DWORD boardProcess = 0;
};

TEST_F(RemoteServerTest, TheModeTellsTheHostInOrderAndEndsWhenItsWindowGoes) {
  // Set before the run: the mode returns only when its window goes, and nothing else here would
  // close it.
  host.closesAtOnce = true;
  EXPECT_EQ(runRemoteServer(7, parts), 1);
  // The whole list is compared, so a missing, extra or swapped call fails. 0x80000000 is
  // kStateNoApp, told before the "SvrOn" advice; the creator is taken back last.
  EXPECT_EQ(host.calls(), (std::vector<std::string>{
                              "setRemoteWindowCreator creator",
                              "remote 13 0x80000000",
                              advice(L"SvrOn"),
                              "remote 13 0x00000000",
                              advice(L"SvrOff"),
                              "setRemoteWindowCreator null",
                          }));
  // advice() looks its text up the same way as the code under test, so the lines above would agree
  // even on a wrong text. Here the words themselves are checked.
  EXPECT_EQ(text(L"Remote", L"SvrOn"), "The QuilloraRemote has been activated.");
}

TEST_F(RemoteServerTest, WithoutAWindowTheModeStopsItsServerAndReturns0) {
  host.makesWindow = false;
  // Must exist before the run, since the trace is written during it.
  quillora::net::testsupport::TraceRecorder traces;
  EXPECT_EQ(runRemoteServer(0, parts), 0);
  const std::vector<std::string> lines = traces.lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "E RemoteSvr: creating fail"), lines.end());
  // The creator is the only call: no state and no advice reach the host when there is no window.
  EXPECT_EQ(host.calls(), std::vector<std::string>{"setRemoteWindowCreator creator"});
}

TEST_F(RemoteServerTest, TheWindowIsAHiddenTopmostPopupAndRunsWhenThePortIsTaken) {
  TcpSocket taken;
  ASSERT_TRUE(taken.open());
  ASSERT_TRUE(taken.bind(os::SocketAddress::loopback(0)));
  ASSERT_TRUE(taken.listen(1));
  os::SocketAddress bound;
  // The socket was bound to port 0, so the port the system chose has to be read back before the
  // server can be sent to the same one.
  ASSERT_TRUE(taken.localAddress(bound));
  parts.listenOn = bound;

  CRemoteSvrMainWnd server(0, parts);
  ASSERT_TRUE(server.start());
  HWND w = server.window();
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  EXPECT_STREQ(name, L"Quillora 3.0 : Remote");
  GetWindowTextW(w, name, 64);
  EXPECT_STREQ(name, L"QuilloraRemote Server");
  EXPECT_EQ(FindWindowW(L"Quillora 3.0 : Remote", nullptr), w) << "the board finds it by its class";
  // Only the four masked bits are compared, and of these only WS_POPUP may be set. Bits that the
  // system adds by itself don't matter.
  EXPECT_EQ(GetWindowLongW(w, GWL_STYLE) & (WS_POPUP | WS_CHILD | WS_CAPTION | WS_VISIBLE), WS_POPUP);
  EXPECT_EQ(GetWindowLongW(w, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST), WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  EXPECT_TRUE(called("remote 13 0x80000000"));
  // Destroyed while the server object still exists, because that object handles the window's
  // messages.
  DestroyWindow(w);
}

TEST_F(RemoteServerTest, APhoneActsOnlyOnceAllowedAndItsComingAndGoingReachTheHost) {
  host.answerRemote(14, 77);
  CRemoteSvrMainWnd server(0, parts);
  ASSERT_TRUE(server.start());
  auto phone = allowedPhone(server);
  std::vector<std::string> calls = host.calls();
  const auto connected = std::find(calls.begin(), calls.end(), "remote 13 0x40000000");
  const auto asked = std::find_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("box 4", 0) == 0; });
  // Both iterators point into the same copy of the calls, so less means earlier: the host hears of
  // the connection before the presenter is asked. Had the connection not been recorded, its
  // iterator would be the end and the check would fail.
  EXPECT_LT(connected, asked);

  EXPECT_TRUE(send(*phone, "{\"type\":\"request\",\"cmd\":\"setPenInfo\",\"data\":{\"type\":\"Marker\",\"colorRGB\":\"ff0000\"}}"
                           "{\"type\":\"request\",\"cmd\":\"getPenInfo\"}"));
  // getPenInfo is the second of two requests sent in one piece with nothing between them. Once its
  // call is there, the first has been handled too, so the next line need not wait.
  EXPECT_TRUE(waitForCall("remote 5"));
  // The colour ff0000 reaches the host as 0xFFFF0000, with the top byte filled, which is -65536 as
  // a signed number.
  EXPECT_TRUE(called("remote 4 11 -65536 0"));

  // The host was told to answer code 14 with 77, so the query hands back the host's own answer.
  // Any other wParam, such as 31987 below, gives 0.
  EXPECT_EQ(SendMessageW(server.window(), CRemoteSvrMainWnd::kHostCommand, CRemoteSvrMainWnd::kWindowQuery, 0), 77);
  EXPECT_TRUE(called("remote 14 h" + std::to_string(reinterpret_cast<INT_PTR>(server.window())) + " " +
                     std::to_string(GetCurrentProcessId())));
  EXPECT_EQ(SendMessageW(server.window(), CRemoteSvrMainWnd::kHostCommand, 31987, 0), 0);

  // The board's "cancel" ends the phone's connection; the receive thread sees it end.
  host.clearCalls();
  SendMessageW(server.window(), CRemoteSvrMainWnd::kRemoteMessage, CRemoteSvrMainWnd::kDropApp, 0);
  EXPECT_TRUE(closedByServer(*phone));
  EXPECT_TRUE(waitForCall("remote 13 0x80000000"));
  // The wait above was for the last of these calls, so the list is complete when compared.
  EXPECT_EQ(host.calls(), (std::vector<std::string>{"remote 11", "remote 13 0x80000000"}));
  DestroyWindow(server.window());
}

TEST_F(RemoteServerTest, APhoneThePresenterRefusesIsDroppedWithoutActing) {
  CRemoteSvrMainWnd server(0, parts);
  ASSERT_TRUE(server.start());
  TcpSocket phone;
  ASSERT_TRUE(phone.open());
  ASSERT_EQ(phone.connect(os::SocketAddress::loopback(server.port()), kLong), Wait::kReady);
  ASSERT_TRUE(send(phone, "{\"type\":\"request\",\"cmd\":\"AllClear\"}{\"type\":\"request\",\"cmd\":\"undo\"}"));
  const uint32_t question = waitForQuestion(1);
  ASSERT_NE(question, 0u);
  // The box's going away answers No.
  answer(server.window(), 1, question, false);
  EXPECT_TRUE(closedByServer(phone));
  EXPECT_TRUE(waitForCall("remote 11"));
  // Checked after the connection's end has reached the host, so the held undo had its chance to
  // run.
  EXPECT_FALSE(called("remote 15"));
  // A late Yes of that box allows nobody.
  answer(server.window(), 1, question, true);
  EXPECT_FALSE(called("remote 15"));
  DestroyWindow(server.window());
}

// The teacher's phone is asked about; a stranger's waits behind it with a request to clear
// the board; the teacher's 30 s run out and the stranger gets a box of its own. The
// presenter's Allow on the teacher's box, or the answer message of old without a question,
// lets the stranger do nothing; only the Allow of the stranger's own box does.
TEST_F(RemoteServerTest, AnAllowAnswersOnlyTheQuestionItsBoxAsked) {
  CRemoteSvrMainWnd server(0, parts);
  ASSERT_TRUE(server.start());
  auto connect = [&](uint8_t host) {
    auto phone = std::make_unique<TcpSocket>();
    EXPECT_TRUE(phone->open());
    EXPECT_TRUE(phone->bind(os::SocketAddress::ipv4(0x7F000000u | host, 0)));
    EXPECT_EQ(phone->connect(os::SocketAddress::loopback(server.port()), kLong), Wait::kReady);
    return phone;
  };
  auto teacher = connect(2);
  ASSERT_TRUE(send(*teacher, "{\"type\":\"request\",\"cmd\":\"undo\"}"));
  // Waited for before the stranger connects, so that the teacher's question is surely the first.
  const uint32_t teachers = waitForQuestion(2);
  ASSERT_NE(teachers, 0u);
  auto stranger = connect(3);
  ASSERT_TRUE(send(*stranger, "{\"type\":\"request\",\"cmd\":\"setPenInfo\",\"data\":{\"AllClear\":\"Y\"}}"));
  // Moves the clock by the whole time allowed for an answer, so the teacher is dropped and the
  // stranger's question can follow.
  clock.advance(quillora::remote::RemoteAccessGate::kAnswerWithinMs);
  EXPECT_TRUE(closedByServer(*teacher));
  const uint32_t strangers = waitForQuestion(3);
  ASSERT_NE(strangers, 0u);
  EXPECT_NE(strangers, teachers);

  // Three answers that must not count: the teacher's own after the phone has gone, the stranger's
  // address with the teacher's question number, and the bare command without a question. The
  // second shows that the address alone is not enough.
  answer(server.window(), 2, teachers, true);
  answer(server.window(), 3, teachers, true);
  SendMessageW(server.window(), CRemoteSvrMainWnd::kRemoteMessage, 32880, 0);
  pump();
  EXPECT_FALSE(called("remote 6")) << "the stranger cleared the board";
  answer(server.window(), 3, strangers, true);
  EXPECT_TRUE(waitForCall("remote 6"));
  DestroyWindow(server.window());
}

TEST_F(RemoteServerTest, RepliesReachThePhoneByteForByte) {
  CRemoteSvrMainWnd server(0, parts);
  ASSERT_TRUE(server.start());
  auto phone = allowedPhone(server);
  HWND w = server.window();
  struct Case {
    ULONG_PTR kind;
    std::vector<int32_t> record;
    DWORD size;            // bytes of the record sent
    const char* expected;  // nullptr: nothing goes out
  };
  // Kind 1 carries one number, the code; kind 2 carries three: pen type, colour and clear level.
  // Type 9 sends the colour alone, type 16 all three, type 0 nothing. The colour is written as six
  // hex digits in the order of the number, 0x123456 as "123456". The last two records are too
  // short, 3 bytes of 4 and 8 of 12, and are refused.
  const Case cases[] = {
      {1, {-1}, 4, "{\"type\":\"response\",\"code\":-1}"},
      {2, {9, 0x00FF0000, 0}, 12, "{\"type\":\"response\",\"cmd\":\"setPenInfo\",\"data\":{\"colorRGB\":\"ff0000\"}}"},
      {2, {0, 0, 0}, 12, nullptr},
      {2, {16, 0x123456, 3}, 12,
       "{\"type\":\"response\",\"cmd\":\"setPenInfo\",\"data\":{\"type\":\"Outline pen\",\"colorRGB\":\"123456\","
       "\"ClearLevel\":3}}"},
      {1, {5}, 3, nullptr},
      {2, {11, 0xFF, 2}, 8, nullptr},
  };
  for (const Case& c : cases) {
    const LRESULT sent = copyData(w, c.kind, c.record.data(), c.size, w);
    EXPECT_EQ(sent, c.expected ? 1 : 0) << c.kind << " " << c.size;
    // A marker after each case shows what the case itself sent, and that nothing else came.
    const int32_t marker = 4242;
    ASSERT_EQ(copyData(w, 1, &marker, 4, w), 1);
    const std::string tail = "{\"type\":\"response\",\"code\":4242}";
    const std::string expected = std::string(c.expected ? c.expected : "") + tail;
    // Compared from the start of what arrived: an unexpected reply would stand before the marker
    // and spoil the match.
    EXPECT_EQ(receive(*phone, expected.size()), expected);
  }
  DestroyWindow(w);
}

TEST_F(RemoteServerTest, QueuedFilesGoOutWholeInOrderAndRepliesWaitForThem) {
  CRemoteSvrMainWnd server(0, parts);
  ASSERT_TRUE(server.start());
  auto phone = allowedPhone(server);
  HWND w = server.window();
  ProgressWindow progress;

  // The first is large enough to fill the socket while the phone reads nothing, so the
  // rest wait behind it.
  std::vector<std::wstring> paths;
  std::vector<std::string> bodies;
  for (int i = 0; i < 5; ++i) {
    paths.push_back(outgoing + L"backup" + std::to_wstring(i) + L".qdb");
    // The first file has 24 << 20 = 25165824 bytes, the others 1000 to 4000. The sizes and seeds
    // differ, so a swapped or doubled file can't pass for another.
    bodies.push_back(pattern(i == 0 ? 24u << 20 : 1000u * static_cast<size_t>(i), static_cast<uint8_t>(i)));
    writeFile(paths.back(), bodies.back());
  }
  EXPECT_EQ(queueFile(w, paths[0], w, progress.window()), 1);
  const int32_t code = 0;
  EXPECT_EQ(copyData(w, 1, &code, 4, w), 1) << "a reply while the file goes out";
  for (int i = 1; i < 4; ++i) EXPECT_EQ(queueFile(w, paths[static_cast<size_t>(i)], w), 1) << i;
  EXPECT_EQ(queueFile(w, paths[4], w), 0) << "a fifth does not wait";
  // The file that found no place is deleted at once. A file refused for its folder or its sender
  // is kept, as the next test shows.
  EXPECT_FALSE(exists(paths[4]));

  // The reply was handed over before files 1 to 3, yet it is expected after all four: replies wait
  // until no file is left in the queue.
  std::string expected;
  for (int i = 0; i < 4; ++i) expected += frame(0x80, bodies[static_cast<size_t>(i)]);
  expected += "{\"type\":\"response\",\"code\":0}";
  const std::string got = receive(*phone, expected.size());
  ASSERT_EQ(got.size(), expected.size());
  // Compared as a bool, since EXPECT_EQ would print some 25 million bytes on a failure.
  EXPECT_TRUE(got == expected) << "the frames in order, the reply after them";
  for (int i = 0; i < 4; ++i) {
    // A file is deleted only after it was sent, which can be a moment after the phone has read its
    // last byte, so the test waits.
    EXPECT_TRUE(pumpUntil([&] { return !exists(paths[static_cast<size_t>(i)]); })) << "sent, then deleted: " << i;
  }

  // One record per new percent, never the first 0, ending at 100.
  const std::vector<int32_t> percents = progress.percents();
  ASSERT_FALSE(percents.empty());
  EXPECT_NE(percents.front(), 0);
  EXPECT_EQ(percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  // Sorted and without equal neighbours together mean strictly rising.
  EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());
  DestroyWindow(w);
}

TEST_F(RemoteServerTest, AFileFromOutsideTheFolderOrFromAStrangersWindowIsRefusedAndKept) {
  CRemoteSvrMainWnd server(0, parts);
  ASSERT_TRUE(server.start());
  auto phone = allowedPhone(server);
  HWND w = server.window();
  // A window of another process: the desktop's belongs to Wine's explorer.
  HWND stranger = GetDesktopWindow();
  DWORD strangerProcess = 0;
  GetWindowThreadProcessId(stranger, &strangerProcess);
  // If the desktop's window belonged to this process, the case with the foreign window would prove
  // nothing.
  ASSERT_NE(strangerProcess, GetCurrentProcessId());

  const std::wstring outside = tempFolder() + L"remote-test-outside-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  const std::wstring inside = outgoing + L"keep.txt";
  CreateDirectoryW((outgoing + L"sub").c_str(), nullptr);
  const std::wstring nested = outgoing + L"sub\\deep.txt";
  for (const std::wstring& p : {outside, inside, nested}) writeFile(p, "secret");
  struct Case {
    std::wstring path;
    HWND from;
    const char* why;
  };
  // The second path begins with the folder's name but leads to the outside file, so comparing the
  // beginning of the path would not refuse it. With a null sender there is no process to find, and
  // boardProcess is 0 here, so 0 must not count as a match.
  const Case cases[] = {
      {outside, w, "outside the folder"},
      {outgoing + L"..\\" + outside.substr(tempFolder().size()), w, "out of the folder through .."},
      {nested, w, "in a folder below it"},
      {inside, stranger, "from another process's window"},
      {inside, nullptr, "from no window"},
      {outgoing, w, "the folder itself"},
  };
  for (const Case& c : cases) EXPECT_EQ(queueFile(w, c.path, c.from), 0) << c.why;
  for (const std::wstring& p : {outside, inside, nested}) EXPECT_EQ(readFile(p), "secret");
  const int32_t marker = 1;
  // Replies wait behind files, so a wrongly queued file would reach the phone before this one.
  ASSERT_EQ(copyData(w, 1, &marker, 4, w), 1);
  const std::string tail = "{\"type\":\"response\",\"code\":1}";
  EXPECT_EQ(receive(*phone, tail.size()), tail) << "nothing went out before the reply";

  // The board's own process may hand files over.
  boardProcess = strangerProcess;
  // The same file and window as in the refused case; only the board's process number has changed.
  EXPECT_EQ(queueFile(w, inside, stranger), 1);
  EXPECT_EQ(receive(*phone, 11), frame(0x80, "secret"));
  EXPECT_TRUE(pumpUntil([&] { return !exists(inside); }));

  // These two lie where TearDown does not delete, and a subfolder left behind would keep the
  // outgoing folder from being removed.
  DeleteFileW(outside.c_str());
  DeleteFileW(nested.c_str());
  RemoveDirectoryW((outgoing + L"sub").c_str());
  DestroyWindow(w);
}

TEST_F(RemoteServerTest, UploadsBecomeTempFilesTheHostKeeps) {
  CRemoteSvrMainWnd server(0, parts);
  ASSERT_TRUE(server.start());
  auto phone = allowedPhone(server);
  struct Case {
    uint8_t kind;
    int code;
    size_t size;
  };
  // Kind 0x40 reaches the host as code 19 and kind 0x80 as code 9. An upload of no bytes must give
  // a file as well.
  const Case cases[] = {{0x40, 19, 300000}, {0x80, 9, 2000}, {0x40, 19, 0}};
  std::vector<std::wstring> uploads;
  for (const Case& c : cases) {
    // The first and third upload have the same code, so without this the third would find the path
    // of the first.
    host.clearCalls();
    const std::string body = pattern(c.size, c.kind);
    const std::string bytes = frame(c.kind, body);
    // In pieces, so that progress comes between them.
    for (size_t at = 0; at < bytes.size(); at += 50000) {
      ASSERT_TRUE(send(*phone, bytes.substr(at, 50000)));
      Sleep(5);
    }
    // The opening quote tells the finished file from its progress, which has null in that place:
    // remote 19 null 40.
    const std::string prefix = "remote " + std::to_string(c.code) + " \"";
    std::string path;
    ASSERT_TRUE(pumpUntil([&] {
      for (const std::string& call : host.calls()) {
        // Cuts the prefix at the front and three characters at the end: the closing quote, a space
        // and the 0.
        if (call.rfind(prefix, 0) == 0) path = call.substr(prefix.size(), call.size() - prefix.size() - 3);
      }
      return !path.empty();
    })) << c.size;
    const std::vector<std::string> calls = host.calls();
    // The file's call is the last one, so no progress follows it.
    EXPECT_EQ(calls.back(), prefix + path + "\" 0");
    const std::wstring file = wide(path);
    const std::wstring name = file.substr(file.rfind(L'\\') + 1);
    EXPECT_EQ(name.substr(0, 3), L"~BQ");
    EXPECT_EQ(name.substr(name.size() - 4), L".tmp");
    EXPECT_EQ(file.substr(0, tempFolder().size()), tempFolder());
    EXPECT_TRUE(readFile(file) == body) << c.size;

    // Progress: each new percent once, before the file.
    std::vector<int> percents;
    const std::string progressPrefix = "remote " + std::to_string(c.code) + " null ";
    for (const std::string& call : calls) {
      if (call.rfind(progressPrefix, 0) == 0) percents.push_back(std::stoi(call.substr(progressPrefix.size())));
    }
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(std::adjacent_find(percents.begin(), percents.end()), percents.end());
    // Only the large upload must show steps between: its 300005 bytes go out in seven pieces. A
    // small one may arrive whole.
    if (c.size > 100000) {
      EXPECT_GT(percents.size(), 2u);
    }
    uploads.push_back(file);
  }
  DestroyWindow(server.window());
  for (const std::wstring& file : uploads) {
    // Checked after the window has gone, so its end does not take the files along. The test has to
    // delete them itself.
    EXPECT_TRUE(exists(file)) << "the server never deletes an upload";
    DeleteFileW(file.c_str());
  }
}

// An upload that stood at 40 % does not keep a file's 40 % from the progress window, nor
// the other way round: each direction keeps its own last percent.
TEST_F(RemoteServerTest, SendAndReceiveProgressAreKeptApart) {
  CRemoteSvrMainWnd server(0, parts);
  ASSERT_TRUE(server.start());
  auto phone = allowedPhone(server);
  HWND w = server.window();
  // The frame has 5 + 10 = 15 bytes. Its first 9 are the header and 4 of the 10 body bytes, so the
  // upload stands at exactly 40 %.
  const std::string upload = frame(0x40, "0123456789");
  ASSERT_TRUE(send(*phone, upload.substr(0, 9)));
  ASSERT_TRUE(waitForCall("remote 19 null 40"));
  ASSERT_TRUE(send(*phone, upload.substr(9)));
  std::string path;
  ASSERT_TRUE(pumpUntil([&] {
    for (const std::string& call : host.calls()) {
      // The prefix with its opening quote is 11 characters long; the 3 are the closing quote, a
      // space and the 0.
      if (call.rfind("remote 19 \"", 0) == 0) path = call.substr(11, call.size() - 11 - 3);
    }
    return !path.empty();
  }));
  DeleteFileW(wide(path).c_str());

  ProgressWindow progress;
  const std::wstring file = outgoing + L"ten-thousand.qdb";
  writeFile(file, pattern(10000, 1));
  EXPECT_EQ(queueFile(w, file, w, progress.window()), 1);
  EXPECT_EQ(receive(*phone, 10005).size(), 10005u);
  // The phone can have all the bytes before the last record reaches the window, so the test waits
  // for three.
  ASSERT_TRUE(pumpUntil([&] { return progress.percents().size() >= 3; }));
  // The percents are rounded down and fit steps of 4096 bytes: 4096 and 8192 of some 10000 bytes
  // give 40 and 81, and the rest gives 100.
  EXPECT_EQ(progress.percents(), (std::vector<int32_t>{40, 81, 100}));

  // A second upload counts afresh: its 40 % is reported again.
  host.clearCalls();
  ASSERT_TRUE(send(*phone, upload.substr(0, 9)));
  EXPECT_TRUE(waitForCall("remote 19 null 40"));
  ASSERT_TRUE(send(*phone, upload.substr(9)));
  // Still holds the first upload's path, which would end the wait below at once.
  path.clear();
  ASSERT_TRUE(pumpUntil([&] {
    for (const std::string& call : host.calls()) {
      if (call.rfind("remote 19 \"", 0) == 0) path = call.substr(11, call.size() - 11 - 3);
    }
    return !path.empty();
  }));
  DeleteFileW(wide(path).c_str());
  DestroyWindow(w);
}

}  // namespace
}  // namespace remotesvr
