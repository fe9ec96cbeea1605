/*
 * Checks the calls the wrappers make, recorded by a test host as text, and the answers they pass
 * back. The fixture installs a host around each of its tests; the tests outside it cover a host in
 * another module than the string it fills, and no host at all.
 */
#include "main/host/HostCalls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/TestHost.h"

namespace main {
namespace {

class HostCallsTest : public ::testing::Test {
 protected:
  void SetUp() override { setHost(&host_); }
  // The host is a member of the fixture, so the process-wide pointer must be cleared before it is
  // destroyed.
  void TearDown() override { setHost(nullptr); }

  host::TestHost host_;
};

// Each expected line starts with the operation and its code, then the arguments in order. The
// whole list is compared, so a wrapper that made a second call would fail.
TEST_F(HostCallsTest, EachWrapperMakesExactlyItsHostCall) {
  struct Case {
    std::function<void()> call;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {[] { showAdviceByKey(host::kNoticeUpgrade, 1, 0, 500); }, "box 1 2 null 1 0 500"},
      {[] { showAdviceBox(CString(L"Saved"), 2, -1, 0); }, "box 1 0 \"Saved\" 2 -1 0"},
      {[] { showConfirmBox(CString(L"Sure?"), 32779, 0xFFFF); }, "box 2 \"Sure?\" 32779 65535"},
      // The two-argument form asks for nothing when the box closes.
      {[] { showConfirmBox(CString(L"Sure?"), 32779); }, "box 2 \"Sure?\" 32779 0"},
      {[] { showNoticeBox(CString(L"Done"), 57665); }, "box 3 \"Done\" 57665"},
      {[] { queryHostString(CString(L"dflt"), host::kStringHomePage); }, "query 41 0 \"dflt\""},
      {[] { aliasText(CString(L"Quillora 3")); }, "query 41 100 \"Quillora 3\""},
      {[] { getTrayIconFile(); }, "query 41 5 \"\""},
      {[] { getLogoImageFile(); }, "query 41 6 \"\""},
      {[] { getPatchFileName(); }, "query 21 \"\""},
      {[] { setHostNumber(L"RetryCount", 3); }, "query 10 \"RetryCount\" 3"},
      // State as its low byte, percent as a signed byte.
      {[] { reportUpdateProgress(0x103, 200); }, "query 15 3 -56"},
      {[] { reportUpdateProgress(2, 99); }, "query 15 2 99"},
      {[] { setRecorderState(77, 0x40000005); }, "recorder 5 77 1073741829"},
      {[] { startRecorder(1, 2, 1280, 720, L"C:\\rec.mp4"); }, "recorder 1 1 2 1280 720 \"C:\\rec.mp4\""},
      {[] { controlRecorder(77, 2); }, "recorder 3 77 2"},
  };
  for (const Case& c : cases) {
    host_.clearCalls();
    c.call();
    EXPECT_EQ(host_.calls(), std::vector<std::string>{c.expected});
  }
}

TEST_F(HostCallsTest, TextsComeBackAsTheHostLeftThem) {
  // No reply is set yet, so the default passed in must come back.
  EXPECT_EQ(queryHostString(CString(L"dflt"), 7), L"dflt") << "a sub-code the host does not know";
  host_.replyText(CString(L"C:\\Program Files\\Quillora\\a much longer text than the library's own.png"));
  EXPECT_EQ(getTrayIconFile(), L"C:\\Program Files\\Quillora\\a much longer text than the library's own.png");
  EXPECT_EQ(getPatchFileName(), L"C:\\Program Files\\Quillora\\a much longer text than the library's own.png");
}

TEST_F(HostCallsTest, StartRecorderAnswersTheHostsId) {
  EXPECT_EQ(startRecorder(0, 0, 10, 10, L"x.mp4"), 0) << "not started";
  host_.answerRecorder(host::kRecorderStart, 4242);
  EXPECT_EQ(startRecorder(0, 0, 10, 10, L"x.mp4"), 4242);
}

// Host and library are separate modules: the host's assignment grows the library's
// string in the host's module, and the library frees it in its own.
TEST(HostCallsAcrossModules, TheHostGrowsTheLibrarysStringAndTheLibraryFreesIt) {
  // The library is built with its own copy of the host calls and so has its own host pointer,
  // which the probe sets and clears around its one query.
  HMODULE library = LoadLibraryW(L"main_host_string_probe.dll");
  ASSERT_NE(library, nullptr);
  using Probe = int32_t (*)(SharedInterface*, wchar_t*, int32_t);
  auto probe = reinterpret_cast<Probe>(reinterpret_cast<void*>(GetProcAddress(library, "probeTrayIconFile")));
  ASSERT_NE(probe, nullptr);
  host::TestHost host;
  const CString longText(std::wstring(5000, L'q').c_str());
  host.replyText(longText);
  wchar_t out[6000] = {};
  // Repeated so that a mismatch between the two modules' allocation and release has many chances
  // to show.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(probe(&host, out, 6000), 5000);
  EXPECT_EQ(CString(out), longText);
  EXPECT_EQ(host.calls().front(), "query 41 5 \"\"");
  FreeLibrary(library);
}

// aliasText must hand its argument back unchanged and startRecorder must answer 0; showConfirmBox
// only has to return.
TEST(HostCallsWithoutHost, DoNothingAndAnswerDefaults) {
  setHost(nullptr);
  showConfirmBox(CString(L"x"), 1);
  EXPECT_EQ(aliasText(CString(L"as is")), L"as is");
  EXPECT_EQ(startRecorder(0, 0, 1, 1, L"x"), 0);
}

}  // namespace
}  // namespace main
