// The edit channel with its real threads against a memory store: the records it sends,
// the replies it delivers on the UI thread (a dispatcher the test pumps), and what
// happens around UnlockEdit. Runs under ThreadSanitizer too.
#include "platform/dataspace/DirectBinaryIO.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "os/AwaitTestSupport.h"
#include "platform/dataspace/ChannelTestSupport.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/document/QuilloraUnknownObject.h"
#include "platform/document/ZlibPngCodec.h"

namespace quillora {
namespace dataspace {
namespace {

using namespace testsupport;

// A wait for the channel's threads that ends only when they do: a loaded machine may
// take a while to run a thread's last steps.
constexpr uint32_t kPatientWaitMs = 60000;
// A wait that runs out while a thread is held at a gate.
constexpr uint32_t kShortWaitMs = 20;

// The store's last id is 41: version 1 and pages 2 to 41.
constexpr int32_t kPages = 40;

ByteVector bytes(std::initializer_list<int> values) {
  ByteVector out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

class DirectBinaryIOTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (channel) channel->UnlockEdit();
  }

  // Hands record to the channel as the store would reply.
  void reply(const ByteVector& record) { channel->BinaryIONotify_OnData(record.data(), 0, int32_t(record.size())); }
  bool pumpUntilCalls(size_t n) {
    return dispatcher.pumpUntil([&] { return listener.calls.size() >= n; });
  }

  UiDispatcher dispatcher;
  TraceLines traces;
  RecordingUserInfo user;
  Ptr<TappedStore> store = new TappedStore(&user, 400, 300, kPages);
  RecordingNotify listener;
  Ptr<DirectBinaryIO> channel = new DirectBinaryIO(store, kPatientWaitMs);
};

TEST_F(DirectBinaryIOTest, TheStoresLastIdComesFirstAndEveryReplyOnTheUIThread) {
  channel->LockEdit(&listener);
  ASSERT_TRUE(channel->OpenCurrent(0));
  ASSERT_TRUE(pumpUntilCalls(4));
  std::string document = "Document 1 [";
  for (int id = 2; id <= 41; ++id) document += (id > 2 ? " " : "") + std::to_string(id);
  EXPECT_EQ(listener.calls,
            (std::vector<std::string>{"LastId 41", "Meta 400x300", "History 0 of [1]", document + "]"}));
  for (uint32_t thread : listener.threads) EXPECT_EQ(thread, os::Thread::currentId());
}

TEST_F(DirectBinaryIOTest, RequestsAndItemsSendTheirRecords) {
  class ShortResource : public document::QuilloraResource {
   public:
    ShortResource() : QuilloraResource(9) {}
    Bytes toBin() const override { return Bytes(4); }
  };
  EXPECT_FALSE(channel->RequestObject(7)) << "no send thread before LockEdit";
  channel->LockEdit(&listener);

  struct Case {
    const char* what;
    bool sent;
    ByteVector record;
  };
  const uint8_t blobBytes[] = {2, 0, 1, 2, 3, 4};
  const Bytes blob(blobBytes, 6);
  const std::vector<std::pair<std::function<bool()>, Case>> cases = {
      {[&] { return channel->RequestInfo(1); }, {"tool palette", true, bytes({0xF0, 0x30})}},
      {[&] { return channel->RequestInfo(2); }, {"touch mode", true, bytes({0xF0, 0x40})}},
      {[&] { return channel->RequestInfo(5); }, {"no such information", false, {}}},
      {[&] { return channel->RequestInfo(11); }, {"keep the current version", true, bytes({0xF0, 0xB0})}},
      {[&] { return channel->SetToolsInfo(blob); }, {"tools", true, bytes({0x00, 0x30, 2, 0, 1, 2, 3, 4})}},
      {[&] { return channel->SetTouchMode(0x1234); }, {"touch mode byte", true, bytes({0x00, 0x40, 0x34})}},
      {[&] { return channel->RequestPalmSize(L"pk"); },
       {"asks for a palm size", true, bytes({0xF0, 0x50, 0, 'p', 0, 'k', 0, 0})}},
      {[&] { return channel->SendPalmSize(L"pk", 0.0f); },
       {"stores a palm size of 0", true, bytes({0x00, 0x50, 0, 0, 0, 0, 0, 'p', 0, 'k', 0, 0})}},
      {[&] { return channel->SendPalmSize(L"pk", -3.0f); },
       {"stores a negative palm size as 0", true, bytes({0x00, 0x50, 0, 0, 0, 0, 0, 'p', 0, 'k', 0, 0})}},
      {[&] { return channel->SendPalmSize(L"pk", 1.5f); },
       {"stores a palm size", true, bytes({0x00, 0x50, 0x3F, 0xC0, 0, 0, 0, 'p', 0, 'k', 0, 0})}},
      {[&] { return channel->OpenCurrent(0); }, {"current version", true, bytes({0xF1, 0xF0, 0, 0, 0, 0})}},
      {[&] { return channel->OpenDocument(0x123456789ABCll); },
       {"version by id", true, bytes({0xF2, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC})}},
      {[&] { return channel->OpenPage(2); }, {"page by index", true, bytes({0xF2, 0x20, 0, 0, 0, 2})}},
      {[&] { return channel->OpenPageById(3); }, {"page by id", true, bytes({0xF2, 0x30, 0, 0, 0, 0, 0, 3})}},
      {[&] { return channel->RequestBriefPage(4, 300); },
       {"brief page", true, bytes({0xF2, 0x40, 0, 0, 0, 0, 0, 4, 0, 0, 0x01, 0x2C})}},
      {[&] { return channel->RequestObject(7); }, {"object", true, bytes({0xF2, 0x50, 0, 0, 0, 0, 0, 7})}},
      {[&] { return channel->RequestResource(9); }, {"resource", true, bytes({0xF2, 0x60, 0, 0, 0, 0, 0, 9})}},
      {[&] { return channel->WriteResource(new ShortResource()); }, {"resource under 8 bytes", false, {}}},
      {[&] { return channel->WriteResource(document::CreateQuilloraNullResource(9)); },
       {"null resource", true, bytes({0x30, 0x00, 0, 0, 0, 0, 0, 9})}},
      {[&] { return channel->WritePage(new document::QuilloraPage(5, 0, 0)); },
       {"page", true, bytes({0x00, 0xC0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}},
  };
  std::vector<ByteVector> expected;
  for (const auto& [call, c] : cases) {
    EXPECT_EQ(call(), c.sent) << c.what;
    if (c.sent) expected.push_back(c.record);
  }
  ASSERT_TRUE(store->waitReceived(expected.size()));
  EXPECT_EQ(store->received(), expected);
}

TEST_F(DirectBinaryIOTest, RepliesAreDeliveredAsTheirKindSays) {
  struct Case {
    const char* what;
    ByteVector record;
    std::string delivered;  // empty: nothing
    std::string trace;      // empty: none looked for
  };
  ByteVector history73 = bytes({0x00, 0x20, 0, 7, 0, 3});
  for (int id : {10, 20, 30}) put64(history73, id);
  ByteVector history12 = bytes({0x00, 0x20, 0, 1, 0, 2});
  for (int id : {10, 20}) put64(history12, id);
  ByteVector historyShort = bytes({0x00, 0x20, 0, 0, 0, 3});
  for (int id : {10, 20}) put64(historyShort, id);
  const Case cases[] = {
      {"index beyond the versions", history73, "History 2 of [10 20 30]", ""},
      {"index within", history12, "History 1 of [10 20]", ""},
      {"History version 1", bytes({0x00, 0x21, 0, 0, 0, 0}), "", "Not support bin VERSION of History"},
      {"History shorter than its ids", historyShort, "", "dropped a History"},
      {"History of a negative count", bytes({0x00, 0x20, 0, 0, 0xFF, 0xFF}), "", "dropped a History"},
      {"LastId version 1", bytes({0x00, 0x11, 0, 0, 0, 0, 0, 5}), "", "Not support bin VERSION of LastId"},
      {"LastId without its id", bytes({0x00, 0x10, 0, 0, 0, 5}), "", "dropped a LastId of 6 bytes"},
      {"TouchMode without its byte", bytes({0x00, 0x40}), "", "dropped a TouchMode of 2 bytes"},
      {"TouchMode", bytes({0x00, 0x40, 17}), "TouchMode 17", ""},
      {"PalmSize", palmSizeRecord(2.5f, "pk"), "PalmSize pk 2.5", ""},
      {"PalmSize without a key", bytes({0x00, 0x50, 0x40, 0x20, 0, 0}), "", ""},
      {"ToolsInfo", bytes({0x00, 0x30, 2, 0, 1, 2, 3, 4}), "ToolsInfo 6 bytes", ""},
      {"one byte", bytes({0x00}), "", ""},
      {"unknown kind", bytes({0x0F, 0x00, 1, 2}), "", "Unknown Binary HeadType(0xf0)"},
      {"null resource", resourceRecord(0x300, 9), "Resource 9", ""},
      {"resource of no known kind", resourceRecord(0x3FF, 9), "", ""},
      {"object", objectRecord(0x150, 7), "Object 0x150 7 (14 bytes)", ""},
      {"Document cut short", bytes({0x00, 0xB0, 0, 0, 0, 0, 0, 1}), "", "dropped a Document"},
      {"MetaDocument cut short", bytes({0x00, 0xA0, 0, 0}), "", "dropped a MetaDocument"},
  };
  channel->LockEdit(&listener);
  ASSERT_TRUE(pumpUntilCalls(1));
  std::vector<std::string> expected = {"LastId 41"};
  for (const Case& c : cases) {
    reply(c.record);
    if (!c.delivered.empty()) expected.push_back(c.delivered);
  }
  reply(bytes({0x00, 0x40, 99}));  // the end of the cases
  expected.push_back("TouchMode 99");
  ASSERT_TRUE(pumpUntilCalls(expected.size()));
  EXPECT_EQ(listener.calls, expected);
  for (const Case& c : cases) {
    if (!c.trace.empty()) EXPECT_TRUE(traces.has(c.trace)) << c.what;
  }
}

TEST_F(DirectBinaryIOTest, UnlockEditOfAChannelNeverLockedOnlyDetachesIt) {
  ReplyRecorder other;
  store->SetNotify(&other);
  channel->UnlockEdit();
  EXPECT_TRUE(store->HasNotify()) << "another listener was removed";
  EXPECT_EQ(traces.count("DirectBinaryIO::UnlockEdit() 0x"), 1);
  EXPECT_EQ(traces.count("DirectBinaryIO::UnlockEdit()2 0x"), 1);
  EXPECT_EQ(traces.count("DirectBinaryIO::UnlockEdit()3 0x"), 1);
  EXPECT_FALSE(channel->OpenCurrent(0));
  store->RemoveNotify(&other);
}

TEST_F(DirectBinaryIOTest, RequestsAfterUnlockEditAreDropped) {
  channel->LockEdit(&listener);
  ASSERT_TRUE(channel->OpenCurrent(0));
  ASSERT_TRUE(store->waitReceived(1));
  channel->UnlockEdit();
  EXPECT_FALSE(store->HasNotify());
  EXPECT_FALSE(channel->RequestObject(7));
  EXPECT_FALSE(channel->WriteDocument(new document::QuilloraDocument(document::QuilloraMetaDocument(400, 300, 0, 0, 0, 0, 0), 9)));
  EXPECT_EQ(store->received().size(), 1u);
  EXPECT_TRUE(traces.has("!! exit DirectBinaryIO ReceiveThead !!"));
  EXPECT_TRUE(traces.has("!! exit DirectBinaryIO SendThead !!"));
}

// What an editor hands over just before UnlockEdit (a view's last stroke at its close)
// reaches the store in order before UnlockEdit returns.
TEST_F(DirectBinaryIOTest, UnlockEditHandsOverEverythingQueuedFirst) {
  Gate door;
  store->holdNext(0xF04, &door);
  channel->LockEdit(&listener);
  ASSERT_TRUE(channel->RequestInfo(2));
  ASSERT_TRUE(store->waitHeld());
  std::vector<ByteVector> expected = {bytes({0xF0, 0x40})};
  for (int id = 50; id < 60; ++id) {
    ASSERT_TRUE(channel->RequestObject(id));
    expected.push_back(bytes({0xF2, 0x50, 0, 0, 0, 0, 0, id}));
  }
  door.open();
  channel->UnlockEdit();
  EXPECT_EQ(store->received(), expected);
}

// A send thread still held by the store when UnlockEdit's wait runs out hands the rest
// of its queue over once the store lets it go: a record handed over is never lost.
TEST_F(DirectBinaryIOTest, ASendThreadThatOutlivesTheWaitStillHandsOverItsRecordsInOrder) {
  channel = new DirectBinaryIO(store, kShortWaitMs);
  Gate door;
  store->holdNext(0xF04, &door);
  channel->LockEdit(&listener);
  ASSERT_TRUE(channel->RequestInfo(2));
  ASSERT_TRUE(store->waitHeld());
  ASSERT_TRUE(channel->RequestObject(77));
  ASSERT_TRUE(channel->WritePage(new document::QuilloraPage(78, 0, 0)));
  channel->UnlockEdit();
  EXPECT_TRUE(traces.has("a thread outlived the wait of UnlockEdit"));
  door.open();
  ASSERT_TRUE(store->waitReceived(3));
  channel = nullptr;  // joins the late thread
  EXPECT_EQ(store->received(), (std::vector<ByteVector>{bytes({0xF0, 0x40}), bytes({0xF2, 0x50, 0, 0, 0, 0, 0, 77}),
                                                        bytes({0x00, 0xC0, 0, 0, 0, 0, 0, 78, 0, 0, 0, 0, 0, 0, 0,
                                                               0, 0, 0, 0, 0})}));
}

// Locked again while the late send thread is still held, the channel sends its new
// records only after the late ones.
TEST_F(DirectBinaryIOTest, ARecordAfterLockingAgainFollowsTheLateSendThreadsRecords) {
  channel = new DirectBinaryIO(store, kShortWaitMs);
  Gate door;
  store->holdNext(0xF04, &door);
  channel->LockEdit(&listener);
  ASSERT_TRUE(channel->RequestInfo(2));
  ASSERT_TRUE(store->waitHeld());
  ASSERT_TRUE(channel->RequestObject(77));
  channel->UnlockEdit();
  ASSERT_TRUE(traces.has("a thread outlived the wait of UnlockEdit"));
  // Opened while the second LockEdit is under way, so that a channel that does not wait
  // for the late thread would send its new record first.
  std::thread opener([&] {
    quillora::testsupport::awaitTrue([&] { return traces.count("DirectBinaryIO::LockEdit() 0x") >= 2; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    door.open();
  });
  channel->LockEdit(&listener);
  const bool sent = channel->RequestObject(90);
  opener.join();
  ASSERT_TRUE(sent);
  ASSERT_TRUE(store->waitReceived(3));
  EXPECT_EQ(store->received(), (std::vector<ByteVector>{bytes({0xF0, 0x40}), bytes({0xF2, 0x50, 0, 0, 0, 0, 0, 77}),
                                                        bytes({0xF2, 0x50, 0, 0, 0, 0, 0, 90})}));
}

TEST_F(DirectBinaryIOTest, AChannelLeftLockedDetachesAsItGoes) {
  channel->LockEdit(&listener);
  ASSERT_TRUE(pumpUntilCalls(1));
  channel = nullptr;
  EXPECT_FALSE(store->HasNotify());
  EXPECT_EQ(traces.count("DirectBinaryIO::UnlockEdit()3 0x"), 1);
  EXPECT_TRUE(traces.has("!! exit DirectBinaryIO ReceiveThead !!"));
}

TEST_F(DirectBinaryIOTest, AChannelWithoutAStoreSendsNothing) {
  Ptr<DirectBinaryIO> lone = new DirectBinaryIO(nullptr, kPatientWaitMs);
  lone->LockEdit(&listener);
  EXPECT_FALSE(lone->OpenCurrent(0));
  EXPECT_FALSE(lone->WritePage(new document::QuilloraPage(5, 0, 0)));
  lone->UnlockEdit();
}

// The record of an item is made when the item is handed over, so the UI thread may go
// on changing it (the archive fills a committed page's placeholders in place) while the
// send thread still holds the record.
TEST_F(DirectBinaryIOTest, AnItemIsSentAsItWasWhenHandedOver) {
  Gate door;
  store->holdNext(0xF04, &door);
  channel->LockEdit(&listener);
  ASSERT_TRUE(channel->RequestInfo(2));
  ASSERT_TRUE(store->waitHeld());
  const ByteVector first = objectRecord(0x150, 7), second = objectRecord(0x150, 8);
  Ptr<document::QuilloraPage> page = new document::QuilloraPage(50, 400, 300);
  page->insert(0, document::QuilloraUnknownObject::fromBytes(first.data(), int32_t(first.size()), nullptr));
  ASSERT_TRUE(channel->WritePage(page));
  const Bytes handedOver = page->toBin();
  page->insert(1, document::QuilloraUnknownObject::fromBytes(second.data(), int32_t(second.size()), nullptr));
  door.open();
  ASSERT_TRUE(store->waitReceived(2));
  EXPECT_EQ(store->received()[1], bytesOf(handedOver));
}

// A codec whose decoding waits at a gate: the receive thread stays inside a picture's
// record for as long as the test wants.
class HeldCodec : public document::PngCodec {
 public:
  Decoded decode(const uint8_t* data, int32_t size, document::PngPicture& out) override {
    entered.open();
    if (!release.pass()) ADD_FAILURE() << "the decoding was never let go";
    return inner.decode(data, size, out);
  }
  EncodeStatus encode(const uint32_t* pixels, int32_t width, int32_t height, int32_t pitch, Bytes& out) override {
    return inner.encode(pixels, width, height, pitch, out);
  }
  Gate entered;
  Gate release;
  document::ZlibPngCodec inner;
};

// A receive thread still handling a reply when UnlockEdit's wait runs out must not post
// it to the listener, which may be gone by the time it is done.
TEST_F(DirectBinaryIOTest, AReceiveThreadThatOutlivesTheWaitDropsWhatItHeld) {
  HeldCodec codec;
  document::ScopedPngCodec use(&codec);
  Ptr<document::QuilloraResourceBitmap> picture =
      document::testsupport::picture(2, 2, [](int u, int v) { return 0xFF000000u | uint32_t(u * 100 + v); }, 9);
  ASSERT_TRUE(picture);
  const Bytes record = picture->toBin();

  channel = new DirectBinaryIO(store, kShortWaitMs);
  auto gone = std::make_unique<RecordingNotify>();
  channel->LockEdit(gone.get());
  channel->BinaryIONotify_OnData(record.data(), 0, record.size());
  ASSERT_TRUE(codec.entered.pass());
  channel->UnlockEdit();
  EXPECT_TRUE(traces.has("a thread outlived the wait of UnlockEdit"));
  gone.reset();
  codec.release.open();
  EXPECT_TRUE(traces.waitFor("DirectBinaryIO dropped a reply (15) after UnlockEdit"));
  channel = nullptr;  // joins the late thread
  EXPECT_TRUE(traces.has("!! exit DirectBinaryIO ReceiveThead !!"));
  dispatcher.runWakes();
}

}  // namespace
}  // namespace dataspace
}  // namespace quillora
