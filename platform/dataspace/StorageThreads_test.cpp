// One store between the send threads of two channels and a reader on its own thread:
// records never interleave inside the store, and every entry point takes the store's
// lock (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "os/Thread.h"
#include "platform/dataspace/DataspaceTestSupport.h"
#include "platform/dataspace/StorageMemory.h"

namespace quillora {
namespace dataspace {
namespace {

using namespace testsupport;

constexpr int kEdits = 150;

// An editor's edits, each an object, a page listing it and a version listing the page;
// ids from base on.
void edit(StorageMemory& store, int64_t base) {
  for (int i = 0; i < kEdits; ++i) {
    const int64_t id = base + 3 * i;
    sendRecord(store, objectRecord(0x201, id));
    sendRecord(store, pageRecord(id + 1, {id}));
    sendRecord(store, documentRecord(id + 2, {id + 1}));
    sendRecord(store, commandWithInt(0xF22, 0));
  }
}

TEST(StorageThreadsTest, ChannelsAndAReaderShareOneStore) {
  RecordingUserInfo user;
  ReplyRecorder replies;
  Ptr<StorageMemory> store = new StorageMemory(&user, 400, 300, 0, 0, 0, 0, 0, 3, 0);
  store->SetNotify(&replies);

  std::atomic<int> copies{0};
  os::Thread first, second, reader;
  ASSERT_TRUE(first.start([&] { edit(*store, 1000); }));
  ASSERT_TRUE(second.start([&] { edit(*store, 1000000); }));
  ASSERT_TRUE(reader.start([&] {
    for (int i = 0; i < kEdits; ++i) {
      if (Ptr<document::QuilloraPage> copy = store->getPageCopy(0)) {
        for (int k = 0; k < copy->count(); ++k) copy->get(k)->toBin();
        ++copies;
      }
      store->openPageAt(0);
      if (!store->HasNotify()) ADD_FAILURE() << "the listener went";
      store->SetNotify(&replies);
      sendRecord(*store, askPalmSize("p"));
    }
  }));
  first.join();
  second.join();
  reader.join();

  EXPECT_EQ(copies.load(), kEdits) << "the current version always has a first page";
  replies.take();
  sendRecord(*store, command(0xF1F));
  const std::vector<ByteVector> opened = replies.take();
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(kindOf(opened[1]), 0x002);
  store->RemoveNotify(&replies);
}

}  // namespace
}  // namespace dataspace
}  // namespace quillora
