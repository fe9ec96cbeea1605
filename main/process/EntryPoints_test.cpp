/*
 * Checks which functions resolveEntryPoints puts into the table for a Windows version and which
 * members stay stubs. FakeSource takes the place of the system libraries: its made-up addresses
 * show which library and name a pointer was looked up by, and chosen functions can be left out.
 * found reduces a table to six flags by comparing it with stubEntryPoints, and expectFound
 * compares the flags one by one. One test asks the real libraries under Wine, and the last calls
 * the stubs themselves.
 */
#include "main/process/EntryPoints.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace main {
namespace {

const char* const kTouch[] = {"RegisterTouchWindow", "UnregisterTouchWindow", "GetTouchInputInfo",
                              "CloseTouchInputHandle"};
const char* const kPointer[] = {"GetPointerType", "GetPointerInfo", "GetPointerTouchInfo", "GetPointerPenInfo"};

// Answers a distinct made-up address for each function it offers.
class FakeSource : public EntryPointSource {
 public:
  // Takes keys of the form library!name, such as user32!GetPointerType; an empty set offers
  // everything.
  explicit FakeSource(std::set<std::string> missing = {}) : missing_(std::move(missing)) {}
  FARPROC find(EntryLibrary library, const char* name) override {
    const std::string key = (library == EntryLibrary::shcore ? "shcore!" : "user32!") + std::string(name);
    if (missing_.count(key)) return nullptr;
    return address(key);
  }
  // The same key gives the same address, so a test can work out what find must have answered. The
  // modulo applies before 0x10000 is added: the result lies from 0x10000 to 0x100FFF0 and is never
  // null, which would mean missing. The tests only compare these pointers and never call them.
  static FARPROC address(const std::string& key) {
    return reinterpret_cast<FARPROC>(0x10000 + 16 * std::hash<std::string>()(key) % 0x1000000);
  }

 private:
  std::set<std::string> missing_;
};

template <typename F>
bool is(F pointer, const char* key) {
  return reinterpret_cast<void*>(pointer) == reinterpret_cast<void*>(FakeSource::address(key));
}

struct Found {
  bool touch, gesture, feedback, pointer, dpiForMonitor, metricsForDpi;
};

// Looks only at the first and last function of each group of four; the test of the fours checks
// every member. getSystemMetricsForDpi has no stub, so null counts as not found.
Found found(const EntryPoints& p) {
  const EntryPoints& stubs = stubEntryPoints();
  auto real = [](auto pointer, auto stub) { return pointer != stub; };
  return {real(p.registerTouchWindow, stubs.registerTouchWindow) && real(p.closeTouchInputHandle, stubs.closeTouchInputHandle),
          real(p.setGestureConfig, stubs.setGestureConfig),
          real(p.setWindowFeedbackSetting, stubs.setWindowFeedbackSetting),
          real(p.getPointerType, stubs.getPointerType) && real(p.getPointerPenInfo, stubs.getPointerPenInfo),
          real(p.getDpiForMonitor, stubs.getDpiForMonitor),
          p.getSystemMetricsForDpi != nullptr};
}

void expectFound(const Found& actual, const Found& expected, const std::string& label) {
  EXPECT_EQ(actual.touch, expected.touch) << label;
  EXPECT_EQ(actual.gesture, expected.gesture) << label;
  EXPECT_EQ(actual.feedback, expected.feedback) << label;
  EXPECT_EQ(actual.pointer, expected.pointer) << label;
  EXPECT_EQ(actual.dpiForMonitor, expected.dpiForMonitor) << label;
  EXPECT_EQ(actual.metricsForDpi, expected.metricsForDpi) << label;
}

TEST(EntryPoints, EachVersionTakesWhatItOffers) {
  struct Case {
    WindowsVersion version;
    DpiAwarenessCall dpi;
    Found found;
  };
  // 6.0 brings only the two DPI functions, 6.1 adds the rest, and 6.2 changes nothing but the
  // awareness call. 10.0 has a lower minor than 6.1, so it passes only if the major number decides
  // first.
  const Case cases[] = {
      {{5, 1}, DpiAwarenessCall::none, {false, false, false, false, false, false}},
      {{6, 0}, DpiAwarenessCall::userDpi, {false, false, false, false, true, true}},
      {{6, 1}, DpiAwarenessCall::userDpi, {true, true, true, true, true, true}},
      {{6, 2}, DpiAwarenessCall::shDpi, {true, true, true, true, true, true}},
      {{10, 0}, DpiAwarenessCall::shDpi, {true, true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    FakeSource source;
    const std::string label = std::to_string(c.version.major) + "." + std::to_string(c.version.minor);
    EXPECT_EQ(dpiAwarenessCallFor(c.version), c.dpi) << label;
    const EntryPoints points = resolveEntryPoints(c.version, source);
    expectFound(found(points), c.found, label);
    // The key holds the library too, so a function looked up in the wrong one would have another
    // address.
    if (c.found.touch) EXPECT_TRUE(is(points.getTouchInputInfo, "user32!GetTouchInputInfo"));
    if (c.found.dpiForMonitor) EXPECT_TRUE(is(points.getDpiForMonitor, "shcore!GetDpiForMonitor"));
  }
}

TEST(EntryPoints, TouchAndPointerFunctionsComeAsFoursOrNotAtAll) {
  for (const char* name : kTouch) {
    // One function is missing while the other three are on offer, so stubs in all four places show
    // that the whole group fell back. The other group must stay real.
    FakeSource source({std::string("user32!") + name});
    const EntryPoints points = resolveEntryPoints({6, 1}, source);
    const EntryPoints& stubs = stubEntryPoints();
    EXPECT_EQ(points.registerTouchWindow, stubs.registerTouchWindow) << name;
    EXPECT_EQ(points.unregisterTouchWindow, stubs.unregisterTouchWindow) << name;
    EXPECT_EQ(points.getTouchInputInfo, stubs.getTouchInputInfo) << name;
    EXPECT_EQ(points.closeTouchInputHandle, stubs.closeTouchInputHandle) << name;
    EXPECT_TRUE(found(points).pointer) << name;
  }
  for (const char* name : kPointer) {
    FakeSource source({std::string("user32!") + name});
    const EntryPoints points = resolveEntryPoints({6, 1}, source);
    const EntryPoints& stubs = stubEntryPoints();
    EXPECT_EQ(points.getPointerType, stubs.getPointerType) << name;
    EXPECT_EQ(points.getPointerInfo, stubs.getPointerInfo) << name;
    EXPECT_EQ(points.getPointerTouchInfo, stubs.getPointerTouchInfo) << name;
    EXPECT_EQ(points.getPointerPenInfo, stubs.getPointerPenInfo) << name;
    EXPECT_TRUE(found(points).touch) << name;
  }
}

TEST(EntryPoints, SingleMissingFunctionsKeepTheirStubOrNull) {
  // Unlike the groups of four, these three fall back alone: touch, gesture and pointer are still
  // found.
  FakeSource source({"shcore!GetDpiForMonitor", "user32!GetSystemMetricsForDpi", "user32!SetWindowFeedbackSetting"});
  expectFound(found(resolveEntryPoints({6, 3}, source)), {true, true, false, true, false, false}, "6.3");
}

// Wine reports 6.1; its user32 has the touch functions but not GetPointerPenInfo.
TEST(EntryPoints, UnderWineTouchIsRealAndPointerTakesTheStubs) {
  const WindowsVersion version = reportedWindowsVersion();
  EXPECT_EQ(version.major, 6u);
  EXPECT_EQ(version.minor, 1u);
  EXPECT_EQ(dpiAwarenessCallFor(version), DpiAwarenessCall::userDpi);
  struct System : EntryPointSource {
    FARPROC find(EntryLibrary library, const char* name) override {
      HMODULE module = GetModuleHandleW(library == EntryLibrary::shcore ? L"shcore.dll" : L"user32.dll");
      // GetModuleHandleW finds only a library that is already loaded. One loaded here is not
      // freed, so the addresses taken from it stay valid.
      if (!module) module = LoadLibraryW(library == EntryLibrary::shcore ? L"shcore.dll" : L"user32.dll");
      return module ? GetProcAddress(module, name) : nullptr;
    }
  } system;
  const Found actual = found(resolveEntryPoints(version, system));
  EXPECT_TRUE(actual.touch);
  EXPECT_FALSE(actual.pointer);
  EXPECT_FALSE(actual.feedback);
}

TEST(EntryPoints, StubsFailAndTheDpiStubAnswersTheScreensDpi) {
  const EntryPoints& stubs = stubEntryPoints();
  EXPECT_FALSE(stubs.registerTouchWindow(nullptr, 0));
  EXPECT_FALSE(stubs.getPointerPenInfo(1, nullptr));
  // S_OK is 0, the same value a failing stub returns, so only x and y, both 0 before the call,
  // show that this stub did its work. 96 is the DPI at 100% scaling.
  UINT x = 0;
  UINT y = 0;
  EXPECT_EQ(stubs.getDpiForMonitor(nullptr, 0, &x, &y), S_OK);
  EXPECT_EQ(x, 96u);
  EXPECT_EQ(y, 96u);
  EXPECT_EQ(stubs.getSystemMetricsForDpi, nullptr);
}

}  // namespace
}  // namespace main
