// The editor archive with its channel and a memory store, its replies reaching it
// through the real dispatcher window and this thread's message loop under Wine.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dataspace/ChannelTestSupport.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/archive/ArchiveTestSupport.h"
#include "platform/document/DocumentTestSupport.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/document/QuilloraBitmapObject.h"
#include "platform/document/ZlibPngCodec.h"
#include "platform_windows/gui/CDispatcherWnd.h"

namespace platform_windows {
namespace {

using quillora::Ptr;
using namespace quillora::document;

// Notes each change and the thread it came on.
class ThreadListener : public testsupport::RecordingArchiveListener {
 public:
  // Notes the thread before the base records the change, and passes the base's result on
  // unchanged.
  int onDocumentChanged(int change, const void* data) override {
    threads.push_back(GetCurrentThreadId());
    return RecordingArchiveListener::onDocumentChanged(change, data);
  }
  std::vector<DWORD> threads;
};

class CDispatcherWndArchiveTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so no archive is made without a
  // dispatcher window.
  void SetUp() override { ASSERT_TRUE(window.Create()) << "no window: is DISPLAY set?"; }

  // Runs this thread's message loop until done() or the limit.
  template <class Done>
  bool pumpUntil(Done done, DWORD limitMs = 10000) {
    const DWORD start = GetTickCount();
    while (!done()) {
      // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
      // 32 ms. Since done() is tried first, a condition met just at the limit still counts as
      // success.
      if (GetTickCount() - start > limitMs) return false;
      MSG msg;
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
      } else {
        // With no handles given, this sleeps until a message arrives or 5 ms pass. It keeps the
        // loop from spinning, and the short limit lets done() be tried again even when nothing is
        // posted.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
      }
    }
    return true;
  }

  CDispatcherWnd window;  // first: the archive registers with it
  ZlibPngCodec codec;
  // Declared after codec, so it is destroyed before the codec it points to.
  ScopedPngCodec use{&codec};
  quillora::dataspace::testsupport::RecordingUserInfo user;
  Ptr<quillora::dataspace::testsupport::TappedStore> store =
      new quillora::dataspace::testsupport::TappedStore(&user, 400, 300, 1);
};

TEST_F(CDispatcherWndArchiveTest, ACommitAndItsUndoArriveOnTheWindowThread) {
  Ptr<QuilloraArchive> archive = new QuilloraArchive(new quillora::dataspace::DirectBinaryIO(store));
  ThreadListener listener;
  archive->setNotify(&listener);
  // The first page comes in while messages are pumped, so the edit copies below are asked for only
  // once it is there and complete.
  ASSERT_TRUE(pumpUntil([&] { return archive->page() && archive->isPageComplete(); }));

  Ptr<QuilloraPage> page = archive->getEditPage(false);
  Ptr<QuilloraDocument> doc = archive->getEditDocument(false);
  // Red is u * 12, at most 19 * 12 = 228, and blue is v * 11, at most 21 * 11 = 231: neither
  // leaves its byte, and no two pixels are alike.
  Ptr<QuilloraResourceBitmap> picture =
      testsupport::picture(20, 22, [](int u, int v) { return 0xFF000000u | uint32_t(u * 12 << 16 | v * 11); });
  // The additions go from the inside out: the picture before the object that shows it, the object
  // before the page that holds it, the page before the document that names it by id.
  ASSERT_TRUE(archive->addResource(picture));
  Ptr<QuilloraBitmapObject> object = QuilloraBitmapObject::create(picture, 0, 2.0f, 0.0f, 100.0f, 100.0f);
  ASSERT_TRUE(archive->addObject(object));
  page->insert(page->count(), object);
  ASSERT_TRUE(archive->commitPage(page));
  doc->replacePage(archive->getPageIndex(), page->id());
  ASSERT_TRUE(archive->commitDocument(doc, true));
  ASSERT_TRUE(pumpUntil([&] { return archive->historyIds().GetSize() == 2 && archive->historyConfirmed(); }));

  archive->moveInHistory(-1);
  ASSERT_TRUE(pumpUntil([&] { return archive->page() && archive->page()->id() == 2; }));
  EXPECT_EQ(archive->page()->count(), 0);
  archive->moveInHistory(+1);
  // The id alone would not do: the object's bytes are compared below, so the redone page must be
  // complete as well.
  ASSERT_TRUE(pumpUntil([&] { return archive->page() && archive->page()->id() == page->id() && archive->isPageComplete(); }));
  ASSERT_EQ(archive->page()->count(), 1);
  const quillora::Bytes back = archive->page()->get(0)->toBin();
  const quillora::Bytes sent = object->toBin();
  EXPECT_EQ(std::vector<uint8_t>(back.data(), back.data() + back.size()),
            std::vector<uint8_t>(sent.data(), sent.data() + sent.size()));

  // The listener is declared after the archive and so is destroyed first; detaching it here keeps
  // the archive from calling an object that is gone.
  archive->setNotify(nullptr);
  // Every change, from attachment to the redo, on this thread.
  ASSERT_FALSE(listener.threads.empty());
  for (DWORD thread : listener.threads) EXPECT_EQ(thread, GetCurrentThreadId());
}

}  // namespace
}  // namespace platform_windows
