// The print window's request queue: one request in flight, the order of the rest, and
// the time-out that keeps a request the store never answers from blocking the others.
#include "main/dialogs/print/PageLoader.h"

#include <gtest/gtest.h>

#include <string>

namespace main {
namespace dialogs {
namespace {

struct RecordingSender : PageLoader::Sender {
  std::vector<std::string> sent;
  void sendPageRequest(int64_t id) override { sent.push_back("page " + std::to_string(id)); }
  void sendBriefRequest(int64_t id) override { sent.push_back("brief " + std::to_string(id)); }
};

constexpr uint64_t brief(int64_t id) { return static_cast<uint64_t>(id) | PageLoader::kBriefBit; }

class PageLoaderTest : public ::testing::Test {
 protected:
  RecordingSender sender;
  PageLoader loader{&sender};
};

TEST_F(PageLoaderTest, TapsWhileAPageLoadsQueueThePagesInTapOrder) {
  loader.documentArrived(5, 0);  // the store sends page 5 by itself
  EXPECT_FALSE(loader.showPage(7, 0));
  EXPECT_FALSE(loader.showPage(8, 0));
  EXPECT_FALSE(loader.showPage(5, 0));  // the one in flight is not queued again
  EXPECT_FALSE(loader.showPage(9, 0));
  EXPECT_EQ(loader.queue(), (std::vector<uint64_t>{7, 8, 9}));
  EXPECT_TRUE(sender.sent.empty());
  for (int64_t next : {7, 8, 9}) {
    loader.pageArrived();
    loader.pageComplete(0);
    EXPECT_EQ(loader.inFlight(), static_cast<uint64_t>(next));
    EXPECT_EQ(sender.sent.back(), "page " + std::to_string(next));
  }
  loader.pageArrived();
  loader.pageComplete(0);
  EXPECT_EQ(loader.inFlight(), 0u);
  EXPECT_TRUE(loader.queue().empty());
}

TEST_F(PageLoaderTest, ATapBehindABriefPageReplacesTheQueuedPagesAndKeepsTheBriefOnes) {
  loader.requestBriefPage(3, 0);  // in flight
  loader.requestBriefPage(4, 0);
  loader.requestBriefPage(4, 0);  // queued once
  loader.requestBriefPage(3, 0);  // in flight: not queued again
  loader.queuePage(6);
  EXPECT_TRUE(loader.showPage(7, 0));
  EXPECT_EQ(loader.queue(), (std::vector<uint64_t>{brief(3), brief(4), 7}));
  loader.briefArrived(3, 0);
  EXPECT_EQ(sender.sent, (std::vector<std::string>{"brief 3", "brief 4"}));
  loader.briefArrived(4, 0);
  EXPECT_EQ(sender.sent.back(), "page 7");
}

TEST_F(PageLoaderTest, PaintingDropsQueuedBriefRequestsButTheOneInFlight) {
  for (int64_t id : {1, 2, 3}) loader.requestBriefPage(id, 0);
  loader.queuePage(9);
  loader.dropQueuedBriefs();
  EXPECT_EQ(loader.queue(), (std::vector<uint64_t>{brief(1), 9}));
  loader.dropAllButInFlight();
  EXPECT_EQ(loader.queue(), (std::vector<uint64_t>{brief(1)}));
}

TEST_F(PageLoaderTest, AStalledRequestIsGivenUpAfterTheTimeOutAndTheNextGoes) {
  loader.requestBriefPage(3, 1000);
  loader.requestBriefPage(4, 1000);
  EXPECT_EQ(loader.giveUpStalled(1000 + PageLoader::kTimeoutMs - 1), 0u);
  EXPECT_EQ(loader.giveUpStalled(1000 + PageLoader::kTimeoutMs), brief(3));
  EXPECT_EQ(loader.inFlight(), brief(4));
  EXPECT_EQ(sender.sent.back(), "brief 4");
  // The given-up brief page coming late does not end the request now in flight.
  loader.briefArrived(3, 12000);
  EXPECT_EQ(loader.inFlight(), brief(4));
  // A page the store never sends: the time counts from its sending (clock wrap included).
  loader.briefArrived(4, 0xFFFFFF00u);
  loader.showPage(8, 0xFFFFFF00u);
  EXPECT_EQ(loader.giveUpStalled(0xFFFFFF00u + 5000), 0u);
  EXPECT_EQ(loader.giveUpStalled(0xFFFFFF00u + PageLoader::kTimeoutMs), 8u);
  EXPECT_TRUE(loader.queue().empty());
}

TEST_F(PageLoaderTest, IdsKeepTheirLow48Bits) {
  const int64_t id = (int64_t{1} << 47) | 0x1234;
  loader.requestBriefPage(id, 0);
  EXPECT_EQ(PageLoader::pageOf(loader.inFlight()), id);
  EXPECT_EQ(sender.sent.back(), "brief " + std::to_string(id));
}

}  // namespace
}  // namespace dialogs
}  // namespace main
