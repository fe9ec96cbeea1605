// The shared trace memory between real processes under Wine: this program runs itself
// again as the second process. Each test uses names of its own, so that tests running
// side by side never share a ring.
#include "platform_windows/trace/SharedTraceMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "classlib/CMemFile.h"
#include "classlib/CString.h"
#include "platform/Log.h"
#include "platform/TraceRing_testdata.h"
#include "platform/Tracer.h"

namespace platform_windows {
namespace {

using quillora::TraceRing;

// The source-file name both processes trace with: the same buffer of the same program,
// so most likely the same address in both, holding a different text in each.
char gFileName[64] = "parent_source.cpp";

// Second-process commands: write <mapping> <event> <count> <file name>, exit 0 when
// attached and written, 2 when not attached; take-lock <event>: take the lock and end
// without giving it back, as a writer that crashed while holding it.
const char kWriteSwitch[] = "--write-entries";
const char kTakeLockSwitch[] = "--take-lock";

// Builds "QuilloraTest::<process id>::<test>::<what>". Call it only while a test is running, as
// the fixture's constructor does: outside one, current_test_info() is null. A second process has
// another id, so it is handed the finished names as arguments rather than building them.
std::wstring uniqueName(const char* what) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  CString name;
  name.Format(L"QuilloraTest::%lu::%hs::%hs", GetCurrentProcessId(), test->name(), what);
  return name.toWide();
}

// Runs this program again and returns its exit code. 100 to 103 report that the run itself failed,
// apart from the 0 to 3 that the commands return.
DWORD runSecondProcess(const std::wstring& arguments) {
  wchar_t exe[MAX_PATH];
  if (!GetModuleFileNameW(nullptr, exe, MAX_PATH)) return 100;
  // The program's path is quoted because it may hold spaces. The arguments are not, so none of
  // them may contain one. CreateProcessW may write into its command line, hence the modifiable
  // string.
  std::wstring command = L"\"" + std::wstring(exe) + L"\" " + arguments;
  STARTUPINFOW startup = {sizeof startup};
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return 101;
  }
  ScopedHandle thread(process.hThread);
  ScopedHandle handle(process.hProcess);
  if (WaitForSingleObject(handle.get(), 60000) != WAIT_OBJECT_0) return 102;
  DWORD exitCode = 103;
  GetExitCodeProcess(handle.get(), &exitCode);
  return exitCode;
}

// Widens char by char without decoding, which is right for ASCII text only.
std::wstring wide(const char* text) { return std::wstring(text, text + std::strlen(text)); }

// Gives each test its own names and default options, so a plain attach acts as the library does
// and creates nothing. Tests that need the memory take the launcher options and put these names
// in.
class SharedTraceMemoryTest : public ::testing::Test {
 protected:
  SharedTraceMemoryTest() : mappingName(uniqueName("tracer")), eventName(uniqueName("tracer_event")) {
    options.mappingName = mappingName.c_str();
    options.eventName = eventName.c_str();
    // Generous: a loaded machine must not make an uncontended wait look like a stuck lock.
    options.lockTimeoutMs = 5000;
  }
  // Back to the empty sink, so that the next test does not start attached to this one's ring.
  ~SharedTraceMemoryTest() override { detachProcessTracer(); }

  DWORD runWriter(int count, const char* fileName) {
    return runSecondProcess(wide(kWriteSwitch) + L" " + mappingName + L" " + eventName + L" " + std::to_wstring(count) +
                            L" " + wide(fileName));
  }
  bool memoryExists() const {
    // Closed again on return, so the check itself does not keep the memory alive.
    ScopedHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, mappingName.c_str()));
    return static_cast<bool>(mapping);
  }
  // A view of the memory of this test, as any other process of the session may map it.
  struct View {
    // Declared before the view, so that the view is destroyed first. While a View lives, the
    // memory outlasts a detach or a re-attach.
    ScopedHandle mapping;
    ScopedMapView view;
    // at is a byte offset into the block and is not checked; memcpy reads it without any demand on
    // alignment.
    int32_t get(uint32_t at) const {
      int32_t value;
      std::memcpy(&value, static_cast<const char*>(view.get()) + at, sizeof value);
      return value;
    }
    void set(uint32_t at, int32_t value) { std::memcpy(static_cast<char*>(view.get()) + at, &value, sizeof value); }
  };
  // Comes back empty when the memory does not exist, so view.view is what tells a caller whether
  // get and set may be used.
  View mapView() const {
    View view;
    view.mapping.reset(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, mappingName.c_str()));
    if (view.mapping) {
      view.view.reset(MapViewOfFile(view.mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, TraceRing::kBlockSize));
    }
    return view;
  }
  // The process's dump, decoded: every code unit must be ASCII here.
  std::string dump() {
    CMemFile file;
    quillora::writeTraceDump(L"Test dump", file);
    std::string text;
    // The dump is UTF-16 with the low byte first: the low byte is kept and the high one must be 0.
    for (uint64_t i = 0; i + 1 < file.GetLength(); i += 2) {
      EXPECT_EQ(file.GetData()[i + 1], 0) << "at byte " << i;
      text += static_cast<char>(file.GetData()[i]);
    }
    return text;
  }
  // (text, file name) of each entry line, oldest first.
  std::vector<std::pair<std::string, std::string>> entries() {
    std::vector<std::pair<std::string, std::string>> out;
    const std::string text = dump();
    for (size_t at = 0, stop; (stop = text.find("\r\n", at)) != std::string::npos; at = stop + 2) {
      std::vector<std::string> fields;
      size_t from = at;
      // Only text that ends in a tab becomes a field. When no tab is left, find gives npos, which
      // is above stop and ends the loop as well.
      for (size_t tab; (tab = text.find('\t', from)) < stop; from = tab + 1)
        fields.push_back(text.substr(from, tab - from));
      if (fields.size() != 6) continue;  // the seventh field, "(line)", ends the line
      // The text is padded with spaces. If it is nothing but spaces, find_last_not_of gives npos,
      // npos + 1 is 0, and the whole field is erased.
      fields[4].erase(fields[4].find_last_not_of(' ') + 1);
      out.emplace_back(fields[4], fields[5]);
    }
    return out;
  }

  std::wstring mappingName;
  std::wstring eventName;
  TracerOptions options;
};

TEST_F(SharedTraceMemoryTest, LibraryNeverCreatesTheMemory) {
  EXPECT_FALSE(attachProcessTracer(options));
  EXPECT_FALSE(memoryExists());
  EXPECT_EQ(quillora::traceSink(), &quillora::emptyTraceSink);
  EXPECT_EQ(runWriter(3, "child_source.cpp"), 2u) << "a second process attached to nothing";
  EXPECT_FALSE(memoryExists());
  const std::string text = dump();
  EXPECT_EQ(text.rfind("Test dump\r\n", 0), 0u) << text;
  EXPECT_NE(text.find(" WRITE \r\n\r\n"), std::string::npos) << text;
  // " END \r\n" is 7 characters long, so a distance of 7 from its last occurrence to the end means
  // that nothing follows it.
  EXPECT_EQ(text.size() - text.rfind(" END \r\n"), 7u) << text;
  EXPECT_TRUE(entries().empty());

  // The same with the session's own names.
  ScopedHandle before(OpenFileMappingW(FILE_MAP_READ, FALSE, L"Quillora::3::tracer"));
  // A launcher may be running in this session, so the outcome is compared with what was there
  // before instead of expecting no memory.
  const bool attached = attachProcessTracer();
  ScopedHandle after(OpenFileMappingW(FILE_MAP_READ, FALSE, L"Quillora::3::tracer"));
  EXPECT_EQ(attached, static_cast<bool>(before));
  EXPECT_EQ(static_cast<bool>(after), static_cast<bool>(before));
}

TEST_F(SharedTraceMemoryTest, LauncherCreatesTheMemoryWithItsHeader) {
  TracerOptions launcher = TracerOptions::forLauncher();
  // forLauncher() carries the session's own names; without these two lines the test would create
  // the real trace memory.
  launcher.mappingName = options.mappingName;
  launcher.eventName = options.eventName;
  ASSERT_TRUE(attachProcessTracer(launcher));
  View view = mapView();
  ASSERT_TRUE(view.view);
  for (const auto& field : quillora::testdata::kEmptyRingHeader) {
    EXPECT_EQ(view.get(field.at), field.value) << "at " << field.at;
  }
  for (uint32_t at = 20; at < 64; at += 4) EXPECT_EQ(view.get(at), 0) << "at " << at;
  for (uint32_t at = 76; at < 128; at += 4) EXPECT_EQ(view.get(at), 0) << "at " << at;
  EXPECT_TRUE(entries().empty());

  // Attaching again (the library of the same process) opens the same memory and
  // leaves its contents alone.
  quillora::logInfo(QX_HERE, "QX", "kept");
  ASSERT_TRUE(attachProcessTracer(options));
  // The one entry moved the next index from 0 to 1; a header written afresh by the second attach
  // would read 0.
  EXPECT_EQ(view.get(TraceRing::kNextAt), 1);
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(SharedTraceMemoryTest, TwoProcessesWriteOneRing) {
  TracerOptions launcher = TracerOptions::forLauncher();
  launcher.mappingName = options.mappingName;
  launcher.eventName = options.eventName;
  ASSERT_TRUE(attachProcessTracer(launcher));
  // 5 entries here, 290 from the second process and 5 more after it make 300, enough to wrap the
  // ring of 256.
  for (int i = 0; i < 5; ++i) quillora::logInfo({gFileName, 10}, "Parent", "parent %d", i);
  ASSERT_EQ(runWriter(290, "child_source.cpp"), 0u);
  for (int i = 5; i < 10; ++i) quillora::logInfo({gFileName, 10}, "Parent", "parent %d", i);

  View view = mapView();
  // 300 % 256 is 44. The overrun count expected is 45, one more than the 44 entries that were
  // overwritten.
  EXPECT_EQ(view.get(TraceRing::kNextAt), 300 % 256);
  EXPECT_EQ(view.get(TraceRing::kOverrunsAt), 300 - 255);
  EXPECT_EQ(view.get(TraceRing::kFileCountAt), 2) << "one name per text, whatever its address";
  const auto lines = entries();
  ASSERT_EQ(lines.size(), 256u);
  // Entries 44 to 299 survive. Child i was written as entry i + 5, so the oldest left is child 39,
  // and 39 to 289 make 251 lines; the last 5 are the parent's.
  for (int i = 0; i < 251; ++i) {
    EXPECT_EQ(lines[i].first, "child " + std::to_string(39 + i));
    EXPECT_EQ(lines[i].second, "child_source.cpp");
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(lines[251 + i].first, "parent " + std::to_string(5 + i));
    EXPECT_EQ(lines[251 + i].second, "parent_source.cpp");
  }
}

TEST_F(SharedTraceMemoryTest, DisabledMemoryIsNotTraced) {
  // Attached directly, not through attachProcessTracer, so the memory exists while this process's
  // sink stays unselected.
  SharedTraceMemory creator;
  TracerOptions launcher = TracerOptions::forLauncher();
  launcher.mappingName = options.mappingName;
  launcher.eventName = options.eventName;
  ASSERT_TRUE(creator.attach(launcher));
  View view = mapView();
  ASSERT_TRUE(view.view);
  // Set only after the creator has attached, since the flag turns away whoever comes later.
  view.set(TraceRing::kDisabledAt, 1);

  EXPECT_EQ(runWriter(3, "child_source.cpp"), 2u);
  EXPECT_FALSE(attachProcessTracer(options));
  quillora::logInfo(QX_HERE, "QX", "nowhere");
  EXPECT_EQ(view.get(TraceRing::kNextAt), 0);
  EXPECT_EQ(view.get(TraceRing::kFileCountAt), 0);
}

TEST_F(SharedTraceMemoryTest, LockNeverGivenBackDropsTheEntryAndDetachesWithoutHanging) {
  TracerOptions launcher = TracerOptions::forLauncher();
  launcher.mappingName = options.mappingName;
  launcher.eventName = options.eventName;
  // Short, because the test waits out this time-out on purpose.
  launcher.lockTimeoutMs = 50;
  ASSERT_TRUE(attachProcessTracer(launcher));
  quillora::logInfo(QX_HERE, "QX", "first");
  // The second process resets the event and ends. Windows does not signal an event when its holder
  // dies, so the lock stays taken.
  ASSERT_EQ(runSecondProcess(wide(kTakeLockSwitch) + L" " + eventName), 0u);

  // This write waits 50 ms in vain, loses its entry and puts the empty sink back.
  quillora::logInfo(QX_HERE, "QX", "second");
  EXPECT_FALSE(quillora::tracerWriting());
  EXPECT_EQ(quillora::traceSink(), &quillora::emptyTraceSink);
  SharedTraceMemory late;
  options.lockTimeoutMs = 50;
  EXPECT_FALSE(late.attach(options)) << "a new process does not wait for ever either";

  ScopedHandle lock(OpenEventW(EVENT_MODIFY_STATE, FALSE, eventName.c_str()));
  ASSERT_TRUE(lock);
  // Frees the lock by hand, so that a missing "third" can only mean the process had stopped
  // tracing, not that the lock was still held.
  SetEvent(lock.get());
  quillora::logInfo(QX_HERE, "QX", "third");
  const auto lines = entries();
  ASSERT_EQ(lines.size(), 1u) << "detached for good";
  EXPECT_EQ(lines[0].first, "first");
}

TEST_F(SharedTraceMemoryTest, ReattachingWhileThreadsLogFreesNoMemoryInUse) {
  TracerOptions first = TracerOptions::forLauncher();
  first.mappingName = options.mappingName;
  first.eventName = options.eventName;
  const std::wstring secondMapping = uniqueName("second_tracer");
  const std::wstring secondEvent = uniqueName("second_tracer_event");
  TracerOptions second = TracerOptions::forLauncher();
  second.mappingName = secondMapping.c_str();
  second.eventName = secondEvent.c_str();
  ASSERT_TRUE(attachProcessTracer(first));

  constexpr int kThreads = 3;
  constexpr int kRounds = 40;
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The threads log without pause until told to stop, so that each switch of memory below meets
    // writers at work.
    threads.emplace_back([&stop, t] {
      for (int i = 0; !stop.load(); ++i) quillora::logInfo(QX_HERE, "QX", "%d %d", t, i);
    });
  }
  // Each attachment unmaps the memory of the one before: a writer still on it would
  // write into memory that is gone.
  int attached = 0;
  // Round 0 takes second while first is attached, and the two then alternate, so every round
  // really changes the memory. Only this thread attaches, as attachProcessTracer must not run
  // twice at once.
  for (int round = 0; round < kRounds; ++round) attached += attachProcessTracer(round % 2 ? first : second);
  stop.store(true);
  // No ASSERT may stand between starting the threads and this join: leaving the test with a
  // joinable std::thread ends the program.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(attached, kRounds);
  EXPECT_TRUE(quillora::tracerWriting());
  quillora::logInfo(QX_HERE, "QX", "last");
  EXPECT_FALSE(entries().empty());
}

// The second process's side of runWriter. Besides 0 and 2 it returns 3 when it had attached but
// was no longer tracing after the last entry.
int writeEntries(const char* mapping, const char* event, int count, const char* fileName) {
  // Copies at most 63 characters, so the last byte stays 0 and longer names are cut.
  std::strncpy(gFileName, fileName, sizeof gFileName - 1);
  const std::wstring mappingName = wide(mapping);
  const std::wstring eventName = wide(event);
  TracerOptions options;
  options.mappingName = mappingName.c_str();
  options.eventName = eventName.c_str();
  if (!attachProcessTracer(options)) return 2;
  for (int i = 0; i < count; ++i) quillora::logInfo({gFileName, 20}, "Child", "child %d", i);
  return quillora::tracerWriting() ? 0 : 3;
}

// A successful wait resets the auto-reset event, which is what taking the lock means; closing the
// handle does not signal it again. Returns 1 when the event does not exist or stays taken for 5
// seconds.
int takeLock(const char* event) {
  const std::wstring eventName = wide(event);
  ScopedHandle lock(OpenEventW(SYNCHRONIZE, FALSE, eventName.c_str()));
  return lock && WaitForSingleObject(lock.get(), 5000) == WAIT_OBJECT_0 ? 0 : 1;
}

}  // namespace
}  // namespace platform_windows

int main(int argc, char** argv) {
  // The commands are handled before GoogleTest starts, so a second process runs no tests. 6 counts
  // the program, the switch and its four arguments.
  if (argc == 6 && std::strcmp(argv[1], platform_windows::kWriteSwitch) == 0) {
    return platform_windows::writeEntries(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
  }
  if (argc == 3 && std::strcmp(argv[1], platform_windows::kTakeLockSwitch) == 0) {
    return platform_windows::takeLock(argv[2]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
