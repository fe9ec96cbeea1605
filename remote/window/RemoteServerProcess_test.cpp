// The remote server in a process of its own, driven end to end: a phone script over
// loopback TCP, this process as the board that answers and allows (real WM_COPYDATA and
// 1529 across processes), and the server's host log read as it grows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "os/TcpSocket.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/QuestionAnswer.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"
#include "remote/window/CRemoteSvrMainWnd.h"

namespace remotesvr {
namespace {

namespace os = quillora::os;
using os::TcpSocket;
using Wait = TcpSocket::Wait;
constexpr uint32_t kLong = 20000;

// Both helpers convert unit by unit with no code page, so text survives them only while it is
// ASCII.
std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The server's host: makes the window and writes every call to the log as it happens.
class LoggingHost : public host::TestHost {
 public:
  explicit LoggingHost(std::string log) : log_(std::move(log)) {}
  // Runs the creator at once, so the window is made inside this call. A null creator is only
  // passed on.
  void setRemoteWindowCreator(WindowCreator creator) override {
    TestHost::setRemoteWindowCreator(creator);
    if (creator) creator();
    flush();
  }
  int32_t remote(int32_t code, ...) override;
  int32_t box(int32_t type, ...) override;
  // Appends only the lines recorded since the last flush, with written_ as the mark. The stream
  // closes on return, so the process that polls the log sees them straight away.
  void flush() {
    const std::vector<std::string> lines = calls();
    std::ofstream out(log_, std::ios::app | std::ios::binary);
    for (size_t i = written_; i < lines.size(); ++i) out << lines[i] << "\n";
    written_ = lines.size();
  }

 private:
  std::string log_;
  size_t written_ = 0;
};

// The recording host reads the arguments; these only pass them on and write the line.
int32_t LoggingHost::remote(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  int32_t result = 0;
  if (code == 4) {
    // Each argument is read in a statement of its own, because C++ leaves the order of evaluation
    // inside a call's argument list open. The types must match what the caller passed for this
    // code.
    const int32_t a = va_arg(args, int32_t);
    const int32_t b = va_arg(args, int32_t);
    const int32_t c = va_arg(args, int32_t);
    result = TestHost::remote(code, a, b, c);
  } else if (code == 9 || code == 19) {
    const wchar_t* path = va_arg(args, const wchar_t*);
    const int32_t p = va_arg(args, int32_t);
    result = TestHost::remote(code, path, p);
  } else if (code == 13) {
    result = TestHost::remote(code, va_arg(args, int32_t));
  } else {
    result = TestHost::remote(code);
  }
  va_end(args);
  flush();
  return result;
}

int32_t LoggingHost::box(int32_t type, ...) {
  va_list args;
  va_start(args, type);
  int32_t result = 0;
  if (type == 1) {
    const uint32_t key = va_arg(args, uint32_t);
    const wchar_t* text = va_arg(args, const wchar_t*);
    const int32_t kind = va_arg(args, int32_t);
    result = TestHost::box(type, key, text, kind, 0, 0);
  } else {
    const wchar_t* text = va_arg(args, const wchar_t*);
    const int32_t yes = va_arg(args, int32_t);
    const int32_t close = va_arg(args, int32_t);
    // Only a question carries two more numbers. Reading them for another type would take arguments
    // that were never passed.
    if (type == host::kBoxQuestion) {
      const uint32_t subject = va_arg(args, uint32_t);
      const uint32_t question = va_arg(args, uint32_t);
      result = TestHost::box(type, text, yes, close, subject, question);
    } else {
      result = TestHost::box(type, text, yes, close);
    }
  }
  va_end(args);
  flush();
  return result;
}

// The second process: the server on loopback, its port written once it listens. The
// folder comes without its last backslash, which would quote the command line's quote.
int serve(const std::string& folder, const std::string& portFile, const std::string& log, DWORD board) {
  platform_windows::LoadLanguage(L"EN_US");
  LoggingHost host(log);
  RemoteServerParts parts;
  parts.host = &host;
  // Port 0 lets the system pick a free port, which is why the real one has to be handed back
  // through a file.
  parts.listenOn = os::SocketAddress::loopback(0);
  parts.outgoingFolder = wide(folder) + L"\\";
  // The board is the test process, whose id came on the command line.
  parts.boardProcess = [board] { return board; };
  CRemoteSvrMainWnd server(0, parts);
  // 3 sets a failed start apart from the 1 of a normal end, which the test checks as the exit
  // code.
  if (!server.start()) return 3;
  // The temporary stream closes at the end of the statement, so the port is on disk before the
  // message loop begins.
  std::ofstream(portFile) << server.port() << "\n";
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  host.flush();
  return 1;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One kind byte, then the total length in four bytes, lowest first, then the body. The total
// counts the five header bytes too: a 20-byte body gives 25, so kind 0x80 starts 80 19 00 00 00.
std::string frame(uint8_t kind, const std::string& body) {
  const uint32_t total = static_cast<uint32_t>(body.size() + 5);
  std::string bytes(1, static_cast<char>(kind));
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((total >> (8 * i)) & 255);
  return bytes + body;
}

// Plays both of the server's partners, the phone through sockets and the board through a window of
// this process. The server is seen only through its replies, its files and its log, so each step
// waits for a log line before the next one relies on it.
class RemoteServerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    const std::string base = narrow(temp) + "remote-e2e-" + std::to_string(GetCurrentProcessId());
    folder = base + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    portFile = base + ".port";
    log = base + ".log";
    // Process ids are reused: a port file left by an earlier run would be taken for this server's
    // port, and old log lines would satisfy the waits.
    DeleteFileA(portFile.c_str());
    DeleteFileA(log.c_str());
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"RemoteE2EBoard";
    RegisterClassW(&c);
    // Never shown; it exists so that records have a sender window that belongs to this process.
    board = CreateWindowW(L"RemoteE2EBoard", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    if (process) {
      // The server writes to its log until it ends, so it gets up to 10 s to finish before the
      // files are deleted.
      WaitForSingleObject(process, 10000);
      CloseHandle(process);
    }
    DestroyWindow(board);
    DeleteFileA(portFile.c_str());
    DeleteFileA(log.c_str());
    RemoveDirectoryA(folder.c_str());
  }

  bool startServer() {
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --serve \"" + wide(folder.substr(0, folder.size() - 1)) + L"\" \"" + wide(portFile) +
                           L"\" \"" + wide(log) + L"\" " + std::to_wstring(GetCurrentProcessId());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      return false;
    }
    CloseHandle(info.hThread);
    process = info.hProcess;
    // Polls for up to 20 s. A missing or empty file leaves port at 0, and the loop tries again.
    for (int i = 0; i < 2000 && port == 0; ++i) {
      std::ifstream in(portFile);
      in >> port;
      if (port == 0) Sleep(10);
    }
    // Looked up by class name, and only after the port was written, since the server writes it
    // once start() has succeeded.
    window = FindWindowW(L"Quillora 3.0 : Remote", nullptr);
    return port != 0 && window != nullptr;
  }

  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::istringstream in(readFile(log));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // Compares whole lines, so a search for "remote 1" does not count "remote 15".
  size_t count(const std::string& line) {
    const std::vector<std::string> all = lines();
    return static_cast<size_t>(std::count(all.begin(), all.end(), line));
  }
  // Waits until the log holds line n times; false after 20 s.
  bool waitFor(const std::string& line, size_t times = 1) {
    for (int i = 0; i < 2000; ++i) {
      if (count(line) >= times) return true;
      Sleep(10);
    }
    return false;
  }
  // Gives the first line that starts with prefix, for callers that need the rest of it; empty
  // after about 20 s without one.
  std::string findLine(const std::string& prefix) {
    for (int i = 0; i < 2000; ++i) {
      for (const std::string& l : lines()) {
        if (l.rfind(prefix, 0) == 0) return l;
      }
      Sleep(10);
    }
    return std::string();
  }

  std::unique_ptr<TcpSocket> phone(uint8_t address) {
    auto s = std::make_unique<TcpSocket>();
    EXPECT_TRUE(s->open());
    // Each phone binds to its own loopback address, so the server can tell them apart on one
    // machine: phone(2) comes from 127.0.0.2.
    EXPECT_TRUE(s->bind(os::SocketAddress::ipv4(0x7F000000u | address, 0)));
    EXPECT_EQ(s->connect(os::SocketAddress::loopback(static_cast<uint16_t>(port)), kLong), Wait::kReady);
    return s;
  }
  static bool send(TcpSocket& s, const std::string& bytes) {
    return s.sendAll(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), kLong);
  }
  // TCP keeps no message borders, so this reads on until n bytes are there. It returns less after
  // a timeout or a close, and may return more when extra bytes arrive, which then fails the
  // caller's comparison.
  static std::string receive(TcpSocket& s, size_t n) {
    std::string got;
    std::vector<uint8_t> buffer(65536);
    while (got.size() < n) {
      int32_t length = 0;
      if (s.receive(buffer.data(), static_cast<int32_t>(buffer.size()), length, kLong) != Wait::kReady || length == 0) {
        break;
      }
      got.append(reinterpret_cast<char*>(buffer.data()), static_cast<size_t>(length));
    }
    return got;
  }
  // Waits for the board's question about the phone at 127.0.0.address, then answers Yes
  // with its address and number, as the board relays its box's answer.
  bool allow(uint8_t address) {
    const uint32_t subject = 0x7F000000u | address;
    // The subject is the address as one number, 2130706434 for 127.0.0.2. The space after it ends
    // the prefix, so what remains of the line starts with the question's number.
    const std::string prefix = "box 4 \"Allow the phone at 127.0.0." + std::to_string(address) +
                               " to control this board?\" 32880 32881 " + std::to_string(subject) + " ";
    const std::string line = findLine(prefix);
    if (line.empty()) return false;
    const uint32_t question = static_cast<uint32_t>(std::stoul(line.substr(prefix.size())));
    // Posted, so it returns before the server has acted; callers wait for the effect in the log.
    return PostMessageW(window, host::kQuestionYes, subject, question) != 0;
  }
  LRESULT copyData(ULONG_PTR kind, const std::vector<uint8_t>& record) {
    COPYDATASTRUCT cds{kind, static_cast<DWORD>(record.size()), const_cast<uint8_t*>(record.data())};
    // WM_COPYDATA has to be sent, not posted, as the data is valid only during the call. The
    // result is the server's own answer to the record.
    return SendMessageW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(board), reinterpret_cast<LPARAM>(&cds));
  }

  std::string folder, portFile, log;
  HWND board = nullptr;
  HANDLE process = nullptr;
  HWND window = nullptr;
  int port = 0;
};

TEST_F(RemoteServerProcessTest, APhoneScriptAgainstTheModeInItsOwnProcess) {
  ASSERT_TRUE(startServer());
  EXPECT_TRUE(waitFor("remote 13 0x80000000"));
  auto first = phone(2);
  ASSERT_TRUE(waitFor("remote 13 0x40000000"));
  // Sent before the phone is allowed: "remote 5" must still come after the Yes, so the request may
  // not be lost while the question is open.
  ASSERT_TRUE(send(*first, "{\"type\":\"request\",\"cmd\":\"getPenInfo\"}"));
  ASSERT_TRUE(allow(2));
  ASSERT_TRUE(waitFor("remote 5"));
  // The board's answer, from this process.
  const int32_t pen[3] = {11, 0x00FF0000, 0};
  // The record is the three numbers as they lie in memory, 12 bytes: pen, colour and clear level.
  std::vector<uint8_t> record(reinterpret_cast<const uint8_t*>(pen), reinterpret_cast<const uint8_t*>(pen) + 12);
  EXPECT_EQ(copyData(2, record), 1);
  const std::string penReply =
      "{\"type\":\"response\",\"cmd\":\"setPenInfo\",\"data\":{\"type\":\"Marker\",\"colorRGB\":\"ff0000\"}}";
  EXPECT_EQ(receive(*first, penReply.size()), penReply);

  ASSERT_TRUE(send(*first, "{\"type\":\"request\",\"cmd\":\"setPenInfo\",\"data\":{\"type\":\"Marker\",\"colorRGB\":\"ff0000\"}}"));
  // -65536 is 0xFFFF0000 read as signed: the phone's ff0000 with the top byte forced to FF. The
  // request has no clear level, and 0 is logged for it.
  EXPECT_TRUE(waitFor("remote 4 11 -65536 0"));

  // A 3 MB upload in 1-byte, 4096-byte and random pieces.
  std::string body(3u << 20, '\0');
  // The fixed seed gives the same body and the same piece sizes on each run.
  std::mt19937 random(7);
  for (char& b : body) b = static_cast<char>(random() & 255);
  const std::string bytes = frame(0x40, body);
  size_t at = 0;
  // The first 300 bytes go one by one, so the five-byte header is also sent in parts.
  for (; at < 300; ++at) ASSERT_TRUE(send(*first, bytes.substr(at, 1)));
  for (int i = 0; i < 100; ++i, at += 4096) ASSERT_TRUE(send(*first, bytes.substr(at, 4096)));
  while (at < bytes.size()) {
    // Pieces of 1 to 70000 bytes, cut at the end so that the last one does not run past the frame.
    const size_t piece = std::min<size_t>(1 + random() % 70000, bytes.size() - at);
    ASSERT_TRUE(send(*first, bytes.substr(at, piece)));
    at += piece;
  }
  const std::string uploaded = findLine("remote 19 \"");
  ASSERT_FALSE(uploaded.empty());
  // Cuts the path out of its quotes: the prefix with the opening quote is 11 characters, and the
  // last 3 are the closing quote, a space and a one-digit number.
  const std::string path = uploaded.substr(11, uploaded.size() - 11 - 3);
  // EXPECT_TRUE keeps a mismatch from printing both 3 MB strings.
  EXPECT_TRUE(readFile(path) == body);
  DeleteFileA(path.c_str());

  // The backup: the board makes it in the outgoing folder and hands it over.
  ASSERT_TRUE(send(*first, "{\"type\":\"request\",\"cmd\":\"getBackup\"}"));
  ASSERT_TRUE(waitFor("remote 8"));
  const std::string backup = folder + "notes.quillora3";
  const std::string notes = "the notes of the day";
  // The file must be complete before its path is handed over; the temporary stream closes it at
  // the end of this statement.
  std::ofstream(backup, std::ios::binary) << notes;
  std::vector<uint8_t> file(4, 0);
  const std::wstring wideBackup = wide(backup);
  const auto* units = reinterpret_cast<const uint8_t*>(wideBackup.c_str());
  // Four zero bytes come first, then the path in two-byte units with its ending null, hence the +
  // 1.
  file.insert(file.end(), units, units + (wideBackup.size() + 1) * 2);
  EXPECT_EQ(copyData(3, file), 1);
  EXPECT_EQ(receive(*first, notes.size() + 5), frame(0x80, notes));
  // The phone can have all the bytes before the server deletes the file, so the deletion is polled
  // for.
  for (int i = 0; i < 2000 && GetFileAttributesA(backup.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  EXPECT_EQ(GetFileAttributesA(backup.c_str()), INVALID_FILE_ATTRIBUTES);

  ASSERT_TRUE(send(*first, "{\"type\":\"request\",\"cmd\":\"undo\"}"));
  EXPECT_TRUE(waitFor("remote 15"));

  // A second phone waits until the first leaves.
  auto second = phone(3);
  ASSERT_TRUE(send(*second, "{\"type\":\"request\",\"cmd\":\"undo\"}"));
  // Something that must not happen cannot be waited for in the log; the pause gives a wrongly
  // early undo time to show. The count of 1 is the first phone's.
  Sleep(300);
  EXPECT_EQ(count("remote 15"), 1u);
  first->close();
  EXPECT_TRUE(waitFor("remote 11"));
  ASSERT_TRUE(allow(3));
  // The second undo is the one sent while the first phone was still connected, so it was kept and
  // not dropped.
  EXPECT_TRUE(waitFor("remote 15", 2));

  second->close();
  EXPECT_TRUE(waitFor("remote 11", 2));
  PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
  DWORD exitCode = 0;
  GetExitCodeProcess(process, &exitCode);
  // serve() returns 1 only after its message loop has ended.
  EXPECT_EQ(exitCode, 1u);
  const std::vector<std::string> all = lines();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], "remote 13 0x00000000");
  // Only the start is compared, as the box's other arguments follow the text on the same line.
  EXPECT_EQ(all.back().rfind("box 1 0 \"The QuilloraRemote has been deactivated.\"", 0), 0u) << all.back();
}

}  // namespace
}  // namespace remotesvr

int main(int argc, char** argv) {
  // The same program is both test and server. The switch is looked for before the test framework
  // sees the arguments, and all four values after it must be present.
  if (argc > 5 && std::strcmp(argv[1], "--serve") == 0) {
    return remotesvr::serve(argv[2], argv[3], argv[4], static_cast<DWORD>(std::strtoul(argv[5], nullptr, 10)));
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
