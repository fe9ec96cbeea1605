// The real library as a host loads it: LoadLibrary, GetProcAddress("Quillora3"), then
// calls with a recording host. The library traces into the session's trace memory,
// which this test makes as a launcher does and reads back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/CMemFile.h"
#include "classlib/CString.h"
#include "platform/TraceRing.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/trace/SharedTraceMemory.h"

namespace {

using Quillora3Function = int32_t (*)(SharedInterface* host, int32_t mode, ...);


const std::vector<std::string> kVersionAndBase = {"query 1", "query 30 0"};
const std::vector<std::string> kRefused = {"query 1", "query 14"};
// The recorder mode's first question to the host: the recording's arguments for this
// process (which a test host does not give).
const std::vector<std::string> kRecorderAsks = {"recorder 2 " + std::to_string(GetCurrentProcessId())};

class Quillora3Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(traceMemory_.attach(platform_windows::TracerOptions::forLauncher()));
    // The cases of this program share its process id, and while any other program holds
    // the ring it keeps what earlier cases traced: a mark before the load tells this
    // case's traces from theirs.
    static int cases = 0;
    mark_ = "case " + std::to_string(++cases) + " of process " + std::to_string(GetCurrentProcessId()) +
            " begins at " + std::to_string(GetTickCount64());
    ASSERT_EQ(traceMemory_.ring()->write(__FILE__, __LINE__, 0, "Quillora3Test", mark_.c_str()),
              quillora::TraceRing::WriteResult::kWritten);
    library_ = LoadLibraryW(L"Quillora.dll");
    ASSERT_NE(library_, nullptr) << GetLastError();
    entry_ = reinterpret_cast<Quillora3Function>(reinterpret_cast<void*>(GetProcAddress(library_, "Quillora3")));
    ASSERT_NE(entry_, nullptr);
  }
  void TearDown() override {
    if (library_) FreeLibrary(library_);
  }

  // The trace ring as text from this case's mark on. Other test programs share the ring:
  // look for texts of this one. A mark that the ring has wrapped past leaves only later
  // entries.
  std::string traces() const {
    CMemFile dump;
    quillora::TraceRing::writeDump(traceMemory_.ring(), nullptr, dump, quillora::os::LocalTime{});
    const auto* units = reinterpret_cast<const wchar_t*>(dump.GetData());
    const std::string text = CString(units, static_cast<int>(dump.GetLength() / sizeof(wchar_t))).toUtf8();
    const size_t at = text.rfind(mark_);
    return at == std::string::npos ? text : text.substr(at);
  }
  bool traced(const std::string& text) const { return traces().find(text) != std::string::npos; }
  // A text no other process traces.
  static std::string unique(const char* what) { return what + std::to_string(GetCurrentProcessId()); }
  static CString wide(const std::string& text) { return CString::fromUtf8(text); }

  platform_windows::SharedTraceMemory traceMemory_;
  std::string mark_;
  HMODULE library_ = nullptr;
  Quillora3Function entry_ = nullptr;
  host::TestHost host_;
};

TEST_F(Quillora3Test, HostVersionIsZeroOrHasTopByte0C) {
  struct Case {
    uint32_t version;
    bool accepted;
  };
  const Case cases[] = {{0, true},           {0x0C000000, true},  {0x0CFFFFFF, true},  {0x0C03012C, true},
                        {0x0B000000, false}, {0x0DFFFFFF, false}, {0xFF000000, false}, {0x000C0000, false},
                        {0x00000001, false}};
  for (const Case& c : cases) {
    host_.clearCalls();
    host_.answerQuery(host::kQueryVersion, static_cast<INT_PTR>(c.version));
    const std::string path = unique("version ") + " " + std::to_string(c.version);
    EXPECT_EQ(entry_(&host_, host::kModeRecorder, 1, 2, 3, 4, wide(path).GetString()), 0);
    std::vector<std::string> expected = c.accepted ? kVersionAndBase : kRefused;
    if (c.accepted) expected.insert(expected.end(), kRecorderAsks.begin(), kRecorderAsks.end());
    EXPECT_EQ(host_.calls(), expected) << std::hex << c.version;
  }
}

TEST_F(Quillora3Test, AnUnknownModeAsksVersionAndBaseAndReturns0) {
  host_.answerQuery(host::kQueryVersion, 0x0C000000);
  for (const int32_t mode : {0, 1, host::kModeBoard + 1, -host::kModeReader}) {
    host_.clearCalls();
    EXPECT_EQ(entry_(&host_, mode, 1, L"x"), 0);
    EXPECT_EQ(host_.calls(), kVersionAndBase) << mode;
  }
}

// The board and the reader run for real; their own tests drive them (BoardMain_test,
// ReaderMode_test).
TEST_F(Quillora3Test, EachModeReachesItsEntryWithItsArguments) {
  const std::string id = std::to_string(GetCurrentProcessId());
  const CString video = wide("C:\\rec " + id + ".mp4");
  const CString command = wide("/cmd:register " + id);
  const int32_t unique = static_cast<int32_t>(GetCurrentProcessId());

  // The recorder asks the host for its arguments, which this host does not give.
  EXPECT_EQ(entry_(&host_, host::kModeRecorder, 10, -20, 640, 480, video.GetString()), 0);
  EXPECT_EQ(entry_(&host_, host::kModeCast), 0);
  EXPECT_EQ(entry_(&host_, host::kModeCastServer, unique), 0);
  EXPECT_EQ(entry_(&host_, host::kModeRemoteServer, unique + 1), 0);
  EXPECT_EQ(entry_(&host_, host::kModeCommand, host::kModeReader, command.GetString()), 0);

  const std::string text = traces();
  for (const std::string& expected : {
           id + "] get args error",
           std::string("creating fail"),  // the cast modes run; this host makes no window
           "runCommandMode caller 35431334 \"/cmd:register " + id + "\"",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  std::vector<std::string> everyCall;
  for (int i = 0; i < 5; ++i) {
    everyCall.insert(everyCall.end(), kVersionAndBase.begin(), kVersionAndBase.end());
    if (i == 0) everyCall.insert(everyCall.end(), kRecorderAsks.begin(), kRecorderAsks.end());
  }
  // The cast server offers the host its window creator, whether or not its MDP port was free.
  std::vector<std::string> calls = host_.calls();
  const auto offer = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) {
    return c.rfind("setCastWindowCreator creator 1 ", 0) == 0 && c.size() > id.size() &&
           c.compare(c.size() - id.size() - 1, std::string::npos, " " + id) == 0;
  });
  ASSERT_NE(offer, calls.end());
  calls.erase(offer);
  // The cast client offers its window and the remote server its window (each ends when it
  // gets none); this host makes none.
  for (const std::string offered : {"setCastWindowCreator creator 0 0 0", "setRemoteWindowCreator creator"}) {
    const auto at = std::find(calls.begin(), calls.end(), offered);
    ASSERT_NE(at, calls.end()) << offered;
    calls.erase(at);
  }
  EXPECT_EQ(calls, everyCall);
}

// The set-up attaches the library to the trace ring and says so with this process's id:
// not at the load, once at the first call (before the host is asked anything), and not
// again. Each case loads the library afresh: the cases before this one set up their own.
TEST_F(Quillora3Test, TheProcessIsSetUpAtTheFirstCallNotAtLoad) {
  const std::string setUp = "InitInstance process " + std::to_string(GetCurrentProcessId()) + " set up";
  auto count = [&] {
    const std::string text = traces();
    int found = 0;
    for (size_t at = text.find(setUp); at != std::string::npos; at = text.find(setUp, at + 1)) ++found;
    return found;
  };
  ASSERT_EQ(count(), 0) << "set up at the load";
  host_.answerQuery(host::kQueryVersion, 0x0B000000);
  EXPECT_EQ(entry_(&host_, host::kModeCast), 0);
  EXPECT_EQ(host_.calls(), kRefused) << "the set-up asks the host nothing";
  EXPECT_EQ(count(), 1);
  EXPECT_TRUE(traced("InitInstance osver : 6.1 - UserDpi"));
  entry_(&host_, host::kModeCast);
  EXPECT_EQ(count(), 1);
}

}  // namespace
