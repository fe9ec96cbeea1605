// The remote server as a user's board runs it: the board's host (this process, with the
// real BoardHost and a state memory of its own) starts the built "QuilloraCast.exe /remote 0"
// beside the real library, and a scripted phone on loopback drives it. This process's
// windows are the board's main and advice windows, so every request crosses the real
// processes and relays: the cast host's remote codes, the board's 1529 messages and
// records, the board host's answers, the outgoing folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "launchers/host/AdviceRecord.h"
#include "launchers/host/BoardHost.h"
#include "launchers/host/ModeRecord.h"
#include "launchers/host/ProcessTestSupport.h"
#include "launchers/host/RemoteRelay.h"
#include "launchers/host/StateMemory.h"
#include "os/TcpSocket.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/QuestionAnswer.h"

namespace host {
namespace {

namespace os = quillora::os;
using os::TcpSocket;
using Wait = TcpSocket::Wait;

constexpr WPARAM kPenAsked = 51294;
constexpr WPARAM kBackupAsked = 58933;
constexpr WPARAM kUndo = 53178;
constexpr uint32_t kBackupSize = 100u << 20;

// What reached the board's windows from the remote server's host.
struct Seen {
  bool advice;  // the advice window's, else the main window's
  UINT message;
  WPARAM wParam;
  ULONG_PTR kind;
  std::vector<uint8_t> bytes;
};
std::vector<Seen> seen;
BoardHost* board = nullptr;
std::wstring backupPath;

std::wstring textOf(const std::vector<uint8_t>& bytes, size_t offset) {
  std::wstring text;
  for (size_t i = offset; i + 1 < bytes.size(); i += 2) {
    const wchar_t unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
    if (!unit) break;
    text += unit;
  }
  return text;
}

std::string readBytes(const std::wstring& path) {
  std::string bytes;
  if (FILE* in = _wfopen(path.c_str(), L"rb")) {
    char buffer[1 << 16];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
    fclose(in);
  }
  return bytes;
}

uint8_t patternByte(size_t i) { return static_cast<uint8_t>((i * 131 + i / 7919) & 255); }

// The board as far as the remote server reaches it: its main window answers the pen and
// backup requests through its host, as the board does; the rest is noted.
LRESULT CALLBACK boardProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool advice = GetWindowLongPtrW(window, GWLP_USERDATA) != 0;
  if (message == WM_COPYDATA) {
    const auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const auto* bytes = static_cast<const uint8_t*>(copy->lpData);
    seen.push_back({advice, message, wParam, copy->dwData, std::vector<uint8_t>(bytes, bytes + copy->cbData)});
    return 1;
  }
  if (message == kRemoteEventMessage) {
    seen.push_back({advice, message, wParam, 0, {}});
    if (wParam == kPenAsked) board->remote(7, 11, 0x00FF0000, 0);
    if (wParam == kBackupAsked) board->remote(10, backupPath.c_str(), 0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeBoardWindow(bool advice) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = boardProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"RemoteProcess test board";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                windowClass.hInstance, nullptr);
  SetWindowLongPtrW(window, GWLP_USERDATA, advice ? 1 : 0);
  return window;
}

void pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Pumps this thread's messages (the server's sends to the board's windows wait on them)
// until done or 20 s.
bool until(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

size_t countSeen(UINT message, WPARAM wParam) {
  return static_cast<size_t>(std::count_if(seen.begin(), seen.end(), [&](const Seen& s) {
    return !s.advice && s.message == message && s.wParam == wParam;
  }));
}

// The advice window's records of that kind whose text starts so.
uint32_t read32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes.size() < at + 4 ? 0
                               : static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                                       static_cast<uint32_t>(bytes[at + 3]) << 24);
}

size_t countAdvice(uint32_t kind, const std::wstring& text) {
  return static_cast<size_t>(std::count_if(seen.begin(), seen.end(), [&](const Seen& s) {
    return s.advice && s.kind == kind && textOf(s.bytes, 16).rfind(text, 0) == 0;
  }));
}

std::string frameHeader(uint8_t kind, uint32_t size) {
  const uint32_t total = size + 5;
  std::string bytes(1, static_cast<char>(kind));
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((total >> (8 * i)) & 255);
  return bytes;
}

bool writeValue(const wchar_t* name, DWORD value) {
  HKEY key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Remote", 0, nullptr, 0, KEY_SET_VALUE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const bool written = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) == ERROR_SUCCESS;
  RegCloseKey(key);
  return written;
}

void deleteValue(const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Varnoke\\Quillora3\\Remote", 0, KEY_SET_VALUE, &key) ==
      ERROR_SUCCESS) {
    RegDeleteValueW(key, name);
    RegCloseKey(key);
  }
}

// A port nobody listens on now, for the server to take.
uint16_t freePort() {
  TcpSocket probe;
  os::SocketAddress bound;
  if (!probe.open() || !probe.bind(os::SocketAddress::loopback(0)) || !probe.localAddress(bound)) return 0;
  return bound.portNumber();
}

class RemoteProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(memory_.createOrOpen(), StateMemory::Opened::kCreated);
    folder_ = testsupport::makeScratchFolder(L"remote-process");
    port_ = freePort();
    ASSERT_NE(port_, 0);
    // The server listens on 127.0.0.1 only, on a port of the test's choosing.
    ASSERT_TRUE(writeValue(L"SvrPort", port_));
    ASSERT_TRUE(writeValue(L"SvrLoopback", 1));
    seen.clear();
    main_ = makeBoardWindow(false);
    advice_ = makeBoardWindow(true);
    memory_.setWindow(state::kMainWindow, main_);
    memory_.setWindow(state::kAdviceWindow, advice_);
    board_ = std::make_unique<BoardHost>(&memory_, (testsupport::folderOf() + L"Quillora.exe").c_str());
    board = board_.get();
  }
  void TearDown() override {
    if (const DWORD id = memory_.read32(state::kRemoteProcess)) {
      if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
        TerminateProcess(process, 99);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
      }
    }
    board = nullptr;
    board_.reset();
    memory_.setWindow(state::kMainWindow, nullptr);
    memory_.setWindow(state::kAdviceWindow, nullptr);
    DestroyWindow(main_);
    DestroyWindow(advice_);
    deleteValue(L"SvrPort");
    deleteValue(L"SvrLoopback");
    testsupport::removeScratchFolder(folder_);
  }

  std::unique_ptr<TcpSocket> phone(uint8_t address) {
    auto s = std::make_unique<TcpSocket>();
    EXPECT_TRUE(s->open());
    EXPECT_TRUE(s->bind(os::SocketAddress::ipv4(0x7F000000u | address, 0)));
    EXPECT_EQ(s->connect(os::SocketAddress::loopback(port_), 20000), Wait::kReady);
    return s;
  }
  bool send(TcpSocket& s, const std::string& bytes) {
    pump();
    return s.sendAll(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), 20000);
  }
  // Reads count bytes, pumping between reads; each read is handed to check with the index
  // of its first byte.
  size_t receive(TcpSocket& s, size_t count, const std::function<void(size_t, const uint8_t*, size_t)>& check) {
    std::vector<uint8_t> buffer(1 << 16);
    size_t got = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got < count && std::chrono::steady_clock::now() < end) {
      pump();
      int32_t length = 0;
      const int32_t room = static_cast<int32_t>(std::min<size_t>(buffer.size(), count - got));
      const Wait w = s.receive(buffer.data(), room, length, 5);
      if (w == Wait::kTimeout) continue;
      if (w != Wait::kReady || length == 0) break;
      check(got, buffer.data(), static_cast<size_t>(length));
      got += static_cast<size_t>(length);
    }
    return got;
  }
  std::string receiveText(TcpSocket& s, size_t count) {
    std::string text;
    receive(s, count, [&](size_t, const uint8_t* bytes, size_t n) { text.append(reinterpret_cast<const char*>(bytes), n); });
    return text;
  }
  std::string expectReply(TcpSocket& s, const std::string& reply) { return receiveText(s, reply.size()); }
  // Waits for the board's confirm box for the phone at 127.0.0.address, then answers Allow
  // as the board relays its box's answer.
  bool allow(uint8_t address) {
    const std::wstring ask = L"Allow the phone at 127.0.0." + std::to_wstring(address) + L" to control this board?";
    if (!until([&] { return countAdvice(kConfirmRecord, ask) >= 1; })) return false;
    // The record's two free fields name the phone's address and the question's number.
    const auto asked = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) {
      return s.advice && s.kind == kConfirmRecord && textOf(s.bytes, 16).rfind(ask, 0) == 0;
    });
    const uint32_t subject = read32(asked->bytes, 4);
    const uint32_t question = read32(asked->bytes, 8);
    if (subject != (0x7F000000u | address) || question == 0) return false;
    return PostMessageW(remoteWindow(), kQuestionYes, subject, question) != FALSE;
  }
  HWND remoteWindow() const { return memory_.window(state::kRemoteWindow); }
  uint32_t remoteState() const { return memory_.read32(state::kRemoteState); }

  StateMemory memory_;
  std::wstring folder_;
  uint16_t port_ = 0;
  HWND main_ = nullptr;
  HWND advice_ = nullptr;
  std::unique_ptr<BoardHost> board_;
};

TEST_F(RemoteProcessTest, APhoneScriptAgainstTheRemoteServerOfTheCastHostProgram) {
  // The Remote page's switch: the board's host starts the remote server's process.
  ASSERT_EQ(board->remote(kRemoteRun, 1), 1);
  ASSERT_TRUE(until([&] { return remoteWindow() != nullptr && remoteState() == 0x80000000u; }));
  HWND window = remoteWindow();
  wchar_t text[64] = L"";
  GetClassNameW(window, text, 64);
  EXPECT_STREQ(text, L"Quillora 3.0 : Remote");
  GetWindowTextW(window, text, 64);
  EXPECT_STREQ(text, L"QuilloraRemote Server");
  EXPECT_FALSE(IsWindowVisible(window));
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  EXPECT_EQ(owner, memory_.read32(state::kRemoteProcess));
  HANDLE server = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, owner);
  ASSERT_TRUE(server);
  wchar_t image[MAX_PATH] = L"";
  DWORD imageLength = MAX_PATH;
  QueryFullProcessImageNameW(server, 0, image, &imageLength);
  const std::wstring program(image, imageLength);
  EXPECT_EQ(program.substr(program.find_last_of(L'\\') + 1), L"QuilloraCast.exe");
  EXPECT_TRUE(until([] { return countAdvice(kAdviceRecord, L"The QuilloraRemote has been activated.") == 1; }));
  EXPECT_EQ(board->remote(kRemoteState), static_cast<int32_t>(0x80000000u));

  // A phone: held until the presenter allows it, then its pen question is the board's.
  auto first = phone(2);
  ASSERT_TRUE(until([&] { return remoteState() == 0x40000000u; }));
  ASSERT_TRUE(send(*first, "{\"type\":\"request\",\"cmd\":\"getPenInfo\"}"));
  ASSERT_TRUE(allow(2));
  EXPECT_EQ(expectReply(*first, "{\"type\":\"response\",\"cmd\":\"setPenInfo\",\"data\":{\"type\":\"Marker\","
                                "\"colorRGB\":\"ff0000\"}}"),
            "{\"type\":\"response\",\"cmd\":\"setPenInfo\",\"data\":{\"type\":\"Marker\",\"colorRGB\":\"ff0000\"}}");
  EXPECT_EQ(countSeen(kRemoteEventMessage, kPenAsked), 1u);

  // The phone's pen reaches the board as its pen record; the board took it.
  ASSERT_TRUE(send(*first, "{\"type\":\"request\",\"cmd\":\"setPenInfo\",\"data\":{\"type\":\"Marker\",\"colorRGB\":"
                           "\"ff0000\"}}"));
  EXPECT_EQ(expectReply(*first, "{\"type\":\"response\",\"code\":0}"), "{\"type\":\"response\",\"code\":0}");
  const auto pen = std::find_if(seen.begin(), seen.end(), [](const Seen& s) {
    return !s.advice && s.message == WM_COPYDATA && s.kind == kBoardPenRecord;
  });
  ASSERT_NE(pen, seen.end());
  EXPECT_EQ(pen->bytes, remoteRecord({11, 0xFFFF0000u, 0}, nullptr));

  // A 3 MB document in 1-byte, 4096-byte and random pieces becomes the board's file.
  std::string body(3u << 20, '\0');
  std::mt19937 random(7);
  for (char& b : body) b = static_cast<char>(random() & 255);
  const std::string bytes = frameHeader(0x40, static_cast<uint32_t>(body.size())) + body;
  size_t at = 0;
  for (; at < 300; ++at) ASSERT_TRUE(send(*first, bytes.substr(at, 1)));
  for (int i = 0; i < 100; ++i, at += 4096) ASSERT_TRUE(send(*first, bytes.substr(at, 4096)));
  while (at < bytes.size()) {
    const size_t piece = std::min<size_t>(1 + random() % 70000, bytes.size() - at);
    ASSERT_TRUE(send(*first, bytes.substr(at, piece)));
    at += piece;
  }
  std::wstring uploaded;
  ASSERT_TRUE(until([&] {
    for (const Seen& s : seen) {
      if (!s.advice && s.kind == kBoardFileRecord && s.bytes.size() > 6) uploaded = textOf(s.bytes, 4);
    }
    return !uploaded.empty();
  }));
  EXPECT_TRUE(readBytes(uploaded) == body);
  DeleteFileW(uploaded.c_str());
  std::vector<uint32_t> percents;
  for (const Seen& s : seen) {
    if (!s.advice && s.kind == kBoardFileRecord) percents.push_back(s.bytes[0] | (s.bytes[1] << 8));
  }
  EXPECT_GT(percents.size(), 2u);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.back(), 100u);

  // The board's 100 MB backup goes out whole; an answer due meanwhile waits behind it.
  backupPath = folder_ + L"notes-backup.zip";
  {
    FILE* out = _wfopen(backupPath.c_str(), L"wb");
    ASSERT_TRUE(out);
    std::vector<uint8_t> chunk(1 << 20);
    for (size_t base = 0; base < kBackupSize; base += chunk.size()) {
      for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = patternByte(base + i);
      fwrite(chunk.data(), 1, chunk.size(), out);
    }
    fclose(out);
  }
  ASSERT_TRUE(send(*first, "{\"type\":\"request\",\"cmd\":\"getBackup\"}"));
  ASSERT_TRUE(until([] { return countSeen(kRemoteEventMessage, kBackupAsked) == 1; }));
  ASSERT_TRUE(send(*first, "{\"type\":\"request\",\"cmd\":\"undo\"}"));
  ASSERT_TRUE(until([] { return countSeen(kRemoteEventMessage, kUndo) == 1; }));
  const std::string header = frameHeader(0x80, kBackupSize);
  const std::string reply = "{\"type\":\"response\",\"code\":0}";
  const size_t frameSize = header.size() + kBackupSize;
  size_t wrong = 0;
  std::string tail;
  const auto started = std::chrono::steady_clock::now();
  const size_t got = receive(*first, frameSize + reply.size(), [&](size_t at, const uint8_t* bytes, size_t n) {
    for (size_t k = 0; k < n; ++k) {
      const size_t i = at + k;
      if (i < header.size()) {
        wrong += bytes[k] != static_cast<uint8_t>(header[i]);
      } else if (i < frameSize) {
        wrong += bytes[k] != patternByte(i - header.size());
      } else {
        tail += static_cast<char>(bytes[k]);
      }
    }
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("100 MB backup to the phone: %.2f s, %.0f MB/s\n", seconds, 100.0 / seconds);
  EXPECT_EQ(got, frameSize + reply.size());
  EXPECT_EQ(wrong, 0u) << "the frame whole, nothing inside it";
  EXPECT_EQ(tail, reply) << "the answer after the frame";
  const std::wstring sent = remoteOutgoingFolder() + L"notes-backup.zip";
  EXPECT_TRUE(until([&] { return GetFileAttributesW(sent.c_str()) == INVALID_FILE_ATTRIBUTES; }))
      << "sent, then deleted";
  EXPECT_EQ(GetFileAttributesW(backupPath.c_str()), INVALID_FILE_ATTRIBUTES) << "moved to the outgoing folder";

  // A second phone waits until the first leaves, and is asked about in its turn.
  auto second = phone(3);
  ASSERT_TRUE(send(*second, "{\"type\":\"request\",\"cmd\":\"undo\"}"));
  const auto asked3 = [] { return countAdvice(kConfirmRecord, L"Allow the phone at 127.0.0.3") > 0; };
  const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  EXPECT_FALSE(until([&] { return asked3() || std::chrono::steady_clock::now() > settle; }) && asked3())
      << "the second phone is not even taken while the first is there";
  first->close();
  ASSERT_TRUE(allow(3));
  EXPECT_EQ(expectReply(*second, reply), reply);
  EXPECT_EQ(countSeen(kRemoteEventMessage, kUndo), 2u);
  EXPECT_EQ(countAdvice(kConfirmRecord, L"Allow the phone at 127.0.0.2"), 1u) << "the first was asked about once";
  second->close();
  EXPECT_TRUE(until([&] { return remoteState() == 0x80000000u; }));

  // Switched off: the window and the process go, the state reads stopped.
  ASSERT_EQ(board->remote(kRemoteRun, 0), 1);
  // Pumping: the server's last advice waits on this thread.
  EXPECT_TRUE(until([&] { return WaitForSingleObject(server, 0) == WAIT_OBJECT_0; }));
  DWORD exitCode = 99;
  GetExitCodeProcess(server, &exitCode);
  EXPECT_EQ(exitCode, 0u) << "the mode answered 1";
  CloseHandle(server);
  EXPECT_TRUE(until([&] { return memory_.read32(state::kRemoteProcess) == 0 && remoteWindow() == nullptr; }));
  EXPECT_EQ(board->remote(kRemoteState), 0);
  EXPECT_TRUE(until([] { return countAdvice(kAdviceRecord, L"The QuilloraRemote has been deactivated.") == 1; }));
}

}  // namespace
}  // namespace host
