/*
 * Drives a real ManagerWindow with sent messages and checks what reaches the host, the shell and
 * the network. TestHost records host calls as text lines, which the tests compare literally.
 * SendMessageW on the window's own thread runs proc directly, so most results can be checked as
 * soon as it returns, with no message loop. In those tests FakeFetch only notes the request, and
 * the test plays the server by calling onFetchEnded. The last test uses real sockets against a
 * local server thread and therefore has to pump messages.
 */
#include "main/update/ManagerWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "main/host/HostCalls.h"
#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"
#include "main/update/SocketUpdateFetch.h"
#include "platform/update/ProgramVersionTestSupport.h"
#include "platform/update/UpdateSigningTestSupport.h"
#include "platform/update/ZipTestSupport.h"

#include <thread>

namespace main {
namespace {

using quillora::os::testsupport::TempFolder;
using quillora::os::testsupport::u16;
using quillora::update::FetchEnd;
using quillora::update::UpdateFetch;

// A fixed clock, so that check times and their distances in minutes can be computed exactly.
constexpr time_t kNow = 1765000000;
time_t fixedNow(time_t*) { return kNow; }

// Globals, because the seams take a plain function pointer that cannot carry state. SetUp resets
// both for each test.
std::vector<std::string> shellCalls;
// ShellExecuteW reports success with a value above 32, so 42 counts as a started program.
intptr_t shellResult = 42;
intptr_t fakeShell(const wchar_t* target, const wchar_t* parameters) {
  shellCalls.push_back(CString(target).toUtf8() + "|" + CString(parameters).toUtf8());
  return shellResult;
}

// Keeps "host:port" and the request's first line, cut at the first carriage return. It always
// reports a start and never ends an exchange, so the cycle stays open until the test supplies the
// end.
struct FakeFetch : UpdateFetch {
  std::vector<std::string> requests;
  Start start(const std::string& host, uint16_t port, const std::string& request) override {
    requests.push_back(host + ":" + std::to_string(port) + " " + request.substr(0, request.find('\r')));
    return Start::kStarted;
  }
  void cancel() override {}
};

// Packs a whole HTTP answer, header and body, as the bytes an exchange would have collected,
// leaving failure and error at their defaults.
FetchEnd reply(const std::string& text) {
  FetchEnd end;
  end.received.assign(text.begin(), text.end());
  return end;
}

class ManagerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setHost(&host);
    platform_windows::LoadLanguage(L"EN_US");
    // The seams keep the low 16 bits of this answer, so the build is 344 and the upper bits must
    // not show up in it.
    host.answerQuery(host::kQueryVersion, 0x0C000000 | 344);
    shellCalls.clear();
    shellResult = 42;
  }
  void TearDown() override {
    // The window goes while the host is still set, because its destruction runs the service's
    // onDestroy.
    manager.reset();
    setHost(nullptr);
  }

  // The port is not set, so requests go to the config's default, seen as 80 in the expected
  // request below. The folders get a trailing backslash because file names are appended directly.
  void start() {
    quillora::update::UpdateConfig config;
    config.host = "update.quillora.test";
    config.dataFolder = data.path() + u16("\\");
    config.downloadsFolder = downloads.path() + u16("\\");
    manager = std::make_unique<ManagerWindow>(config, fetch, seams, quillora::os::nativeFileSystem());
    ASSERT_NE(manager->create(), nullptr);
  }
  // Delivers the tick at once instead of waiting for the real timer; proc cannot tell the
  // difference.
  void tick(UINT_PTR timer) { SendMessageW(manager->window(), WM_TIMER, timer, 0); }
  // Compares the complete recorded line, so a changed argument counts as a missing call.
  bool called(const std::string& call) {
    const std::vector<std::string> calls = host.calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }

  host::TestHost host;
  TempFolder data;
  TempFolder downloads;
  FakeFetch fetch;
  HostUpdateSeams seams{fakeShell, fixedNow};
  std::unique_ptr<ManagerWindow> manager;
};

// Pins the limits of the automatic check. One day is 1440 minutes: 1439 minutes after the last
// check nothing is sent, at 1440 a cycle starts. A last check in the future also starts one, while
// ten retries hold it back even though no check was ever made.
TEST_F(ManagerWindowTest, TheFirstTickChecksWhenTheHostsLastCheckIsOldEnough) {
  const int32_t now = updateMinutes(kNow);
  struct Case {
    const char* what;
    int32_t lastCheck;
    int32_t retry;
    bool cycle;
  } const cases[] = {
      {"never", 0, 0, true},          {"1439 minutes ago", now - 1439, 0, false},
      {"1440 minutes ago", now - 1440, 0, true}, {"in the future", now + 5, 0, true},
      {"10 retries", 0, 10, false},
  };
  for (const Case& c : cases) {
    fetch.requests.clear();
    host.clearCalls();
    host.answerQuery(host::kQueryUpdateCheckTime, c.lastCheck);
    host.answerQuery(host::kQueryRetryCount, c.retry);
    start();
    tick(300);
    EXPECT_EQ(fetch.requests.size(), c.cycle ? 1u : 0u) << c.what;
    EXPECT_EQ(called("query 15 3 0"), c.cycle) << c.what;
    // Each case gets a new service, so a cycle left open by the fake fetch cannot affect the next
    // one.
    manager.reset();
  }
}

// Ten retries stop the automatic check on timer 300, but a check asked for by command still runs
// on timer 302. The 404 answer then raises the count from 10 to 11 and puts its code into the
// notice.
TEST_F(ManagerWindowTest, UpdateNowAfterTenRetriesAndTheFailureNotice) {
  host.answerQuery(host::kQueryRetryCount, 10);
  start();
  tick(300);
  EXPECT_TRUE(fetch.requests.empty());
  SendMessageW(manager->window(), kManagerHostCommand, quillora::update::UpdateService::kCommandCheck, 0);
  tick(302);
  ASSERT_EQ(fetch.requests.size(), 1u);
  EXPECT_EQ(fetch.requests[0], "update.quillora.test:80 POST /quillora_app/ HTTP/1.1");
  manager->service().onFetchEnded(reply("HTTP/1.1 404 Not Found\r\nContent-Length: 1\r\n\r\nx"));
  EXPECT_TRUE(called("box 1 0 \"Communication with the server FAILED! ErrorCode:Chp0-404(950)\" 2 15000 0"))
      << ::testing::PrintToString(host.calls());
  EXPECT_TRUE(called("query 10 \"RetryCount\" 11"));
  // Traced, never handed to the host as a crash text.
  for (const std::string& call : host.calls()) EXPECT_EQ(call.rfind("query 29", 0), std::string::npos) << call;
}

// An empty JSON object names no patch, so the cycle succeeds with nothing to fetch: the retry
// count returns to 0 and the check time becomes the current minute.
TEST_F(ManagerWindowTest, NothingNewAfterARequestShowsTheLatestVersionNotice) {
  start();
  SendMessageW(manager->window(), kManagerHostCommand, quillora::update::UpdateService::kCommandCheck, 0);
  tick(302);
  manager->service().onFetchEnded(reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"));
  const std::string minutes = std::to_string(updateMinutes(kNow));
  EXPECT_TRUE(called("query 10 \"RetryCount\" 0"));
  EXPECT_TRUE(called("query 10 \"UpdateCheckTime\" " + minutes));
  EXPECT_TRUE(called("query 15 0 0"));
  const std::vector<std::string> calls = host.calls();
  // Only the start and the end of the line are compared, which leaves the translated wording free
  // to change.
  EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](const std::string& call) {
    return call.rfind("box 1 0 \"", 0) == 0 && call.find("\" 1 7000 0") != std::string::npos;
  }));
}

// Calls the seams directly, without a window. The notices go by number, 1 and 2, so the text place
// holds null.
TEST_F(ManagerWindowTest, TheNoticesByKey) {
  seams.newPatch();
  seams.upgrade();
  EXPECT_EQ(host.calls(), (std::vector<std::string>{"box 1 1 null 1 30000 0", "box 1 2 null 3 -1 0"}));
}

TEST_F(ManagerWindowTest, InstallWithNothingDownloadedOpensDownloads) {
  host.answerQuery(host::kQueryUpdateCheckTime, 77);
  start();
  SendMessageW(manager->window(), kManagerHostCommand, quillora::update::UpdateService::kCommandInstall, 0);
  ASSERT_EQ(shellCalls.size(), 1u);
  // The fake shell joins target and parameters with "|"; nothing after it means that the folder
  // was opened without parameters.
  EXPECT_EQ(shellCalls[0], quillora::os::utf16ToUtf8(downloads.path()) + "\\|");
  EXPECT_TRUE(called("query 10 \"UpdateCheckTime\" 0"));
}

TEST_F(ManagerWindowTest, AnEndedRecorderIsReportedOnce) {
  std::vector<uint8_t> state(4096);
  // Creating and destroying a window gives a handle that was real but that IsWindow now rejects,
  // as after a recorder has ended.
  const HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  const int32_t id = 4321;
  std::memcpy(state.data() + 2720, &id, 4);
  const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gone));
  std::memcpy(state.data() + 2728, &handle, 4);
  host.answerQuery(host::kQueryStateMemory, reinterpret_cast<INT_PTR>(state.data()));
  start();
  // Drops the calls made during start, so the counts below cover the two ticks alone.
  host.clearCalls();
  tick(kRecorderTimer);
  // The first tick zeroed the process id, so this one has to find nothing to report.
  tick(kRecorderTimer);
  const std::vector<std::string> calls = host.calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "recorder 5 4321 0"), 1);
  int32_t left = -1;
  std::memcpy(&left, state.data() + 2720, 4);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("box 3 ", 0) == 0; }), 1);
}

// An HTTP server on 127.0.0.1 (an ephemeral port) on a thread of its own: it answers each
// connection with the next canned reply and keeps what each request sent.
class LoopbackServer {
 public:
  // Binding to port 0 lets the system choose a free port, and getsockname reads back which one.
  // Listening begins before the thread starts, so a client can connect as soon as the constructor
  // returns.
  explicit LoopbackServer(std::vector<std::string> replies) : replies_(std::move(replies)) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    listen(listener_, 4);
    thread_ = std::thread([this] { serve(); });
  }
  ~LoopbackServer() {
    // Closing the listener makes a waiting accept fail, which ends serve(); without it, join would
    // hang when fewer connections came than there are replies.
    closesocket(listener_);
    thread_.join();
    WSACleanup();
  }
  uint16_t port() const { return port_; }
  std::vector<std::string> requests;  // read after the cycle ended

 private:
  void serve() {
    for (const std::string& reply : replies_) {
      const SOCKET peer = accept(listener_, nullptr, nullptr);
      if (peer == INVALID_SOCKET) return;
      std::string request;
      char block[4096];
      // The header, then as many body bytes as it announces.
      for (;;) {
        const size_t end = request.find("\r\n\r\n");
        if (end != std::string::npos) {
          const size_t length = request.find("Content-Length: ");
          // "Content-Length: " is 16 characters long, so the number starts 16 after the match, and
          // stoul stops at the line's end. A request without that header, such as the GET, is
          // complete at its blank line.
          const size_t body = length == std::string::npos ? 0 : std::stoul(request.substr(length + 16));
          if (request.size() >= end + 4 + body) break;
        }
        const int n = recv(peer, block, sizeof block, 0);
        if (n <= 0) break;
        request.append(block, static_cast<size_t>(n));
      }
      // Stored before the reply is sent, so a client that has its whole answer finds the request
      // already recorded.
      requests.push_back(request);
      // In two pieces, so that the client sees more than one block.
      send(peer, reply.data(), static_cast<int>(reply.size() / 2), 0);
      Sleep(20);
      // Subtracting instead of halving again keeps the odd byte: 5 bytes go out as 2 and 3.
      send(peer, reply.data() + reply.size() / 2, static_cast<int>(reply.size() - reply.size() / 2), 0);
      // Tells the client that no more bytes follow, which is how its exchange notices the end of
      // the answer.
      shutdown(peer, SD_SEND);
      closesocket(peer);
    }
  }

  std::vector<std::string> replies_;
  SOCKET listener_ = INVALID_SOCKET;
  uint16_t port_ = 0;
  std::thread thread_;
};

std::string ok(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Messages of this thread until done or 10 s.
bool pumpUntil(const std::function<bool()>& done) {
  // The unsigned difference stays right when the tick counter wraps. Pumping is needed because
  // CAsyncSocket delivers its events as window messages on this thread.
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > 10000) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(5);
  }
  return true;
}

// Runs a full cycle over two connections: the POST gets JSON naming the patch and its signature,
// and the GET fetches the zip. The JSON gives no port, so the download has to come back to the
// configured one to reach this server.
TEST_F(ManagerWindowTest, ACycleOverLoopbackSocketsSavesTheSignedPatch) {
  // A patch's programs carry its build inside the signed bytes.
  const std::string patch = quillora::update::testsupport::zipBytes(
      {{"Quillora.dll", quillora::update::testsupport::versionedProgram(3, 1, 2, 345)}});
  LoopbackServer server({ok(R"({"patch_server":"127.0.0.1","patch_path":"/files/","patch_file":"Quillora.345.zip",)"
                            R"("patch_sig":")" + quillora::update::testsupport::signForTest(patch) + R"("})"),
                         ok(patch)});
  quillora::update::UpdateConfig config;
  config.host = "127.0.0.1";
  config.port = server.port();
  config.dataFolder = data.path() + u16("\\");
  config.downloadsFolder = downloads.path() + u16("\\");
  config.key = quillora::update::testsupport::testUpdateKey();
  config.facts.osText = "w.10.0.0.1.9";
  config.facts.language = "EN_US";
  SocketUpdateFetch sockets;
  // Declared after the sockets, so it is destroyed first, while the fetch it refers to still
  // exists.
  ManagerWindow window(config, sockets, seams, quillora::os::nativeFileSystem());
  // Has to come before the first check, or the end of the exchange would reach nobody and the
  // cycle would stay open.
  sockets.attach(&window.service());
  ASSERT_NE(window.create(), nullptr);
  SendMessageW(window.window(), kManagerHostCommand, quillora::update::UpdateService::kCommandCheck, 0);
  SendMessageW(window.window(), WM_TIMER, 302, 0);
  ASSERT_TRUE(pumpUntil([&] { return !window.service().cycleRunning(); }));
  ASSERT_EQ(server.requests.size(), 2u) << ::testing::PrintToString(host.calls());
  // The body is exactly 52 bytes, so a change to any field's length also changes the
  // Content-Length expected here.
  EXPECT_EQ(server.requests[0],
            "POST /quillora_app/ HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Quillora/3 (Windows; os=w.10.0.0.1.9)\r\n"
            "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\nAccept: */*\r\n"
            "Accept-Encoding: identity\r\nConnection: Close\r\nContent-Length: 52\r\n\r\n"
            "ver=344&verp=&ch=0&td=0.0&os=w.10.0.0.1.9&lang=EN_US");
  EXPECT_EQ(server.requests[1],
            "GET /files/Quillora.345.zip HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Quillora/3 (Windows; os=w.10.0.0.1.9)\r\n"
            "Accept: application/octet-stream\r\nAccept-Encoding: identity\r\nConnection: Close\r\n\r\n");
  std::vector<uint8_t> saved;
  quillora::os::readWholeFile(quillora::os::nativeFileSystem(), config.dataFolder + u16("Quillora.345.zip"), saved);
  EXPECT_EQ(std::string(saved.begin(), saved.end()), patch);
  EXPECT_TRUE(called("query 11 \"PatchFile\" \"Quillora.345.zip\""));
  EXPECT_TRUE(called("box 1 1 null 1 30000 0"));
  EXPECT_TRUE(called("query 15 2 10"));
  EXPECT_TRUE(called("query 10 \"RetryCount\" 0"));
}

}  // namespace
}  // namespace main
