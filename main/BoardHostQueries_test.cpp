// The bars' host queries on the board: the remote word from the host's remote operation
// 12 (0 without a host), the branding texts through query 41, and a reader launcher that
// is not beside the program reported as not started.
#include "main/BoardHostQueries.h"

#include <gtest/gtest.h>

#include "main/HostCalls.h"
#include "platform_windows/host/TestHost.h"

namespace main {
namespace {

TEST(BoardHostQueriesTest, RemoteStateAndBrandingFromTheHost) {
  BoardHostQueries queries;
  EXPECT_EQ(queries.remoteState(), 0u);  // no host yet
  host::TestHost host;
  host.answerRemote(12, 0x40000003);
  setHost(&host);
  EXPECT_EQ(queries.remoteState(), 0x40000003u);
  EXPECT_EQ(queries.queryHostString(CString(L"none"), 8), CString(L"none"));  // the host does not know it
  setHost(nullptr);
}

TEST(BoardHostQueriesTest, AMissingReaderLauncherDoesNotStart) {
  // The test program's folder holds no QuilloraReader.exe.
  EXPECT_FALSE(BoardHostQueries::instance().launchReader(nullptr));
  EXPECT_FALSE(BoardHostQueries::instance().launchReader(L"C:\\notes\\a \"b\".pdf"));
}

}  // namespace
}  // namespace main
