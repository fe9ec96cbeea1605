// The asynchronous encoder's event callback over a fake encoder whose events go through a
// real Media Foundation event queue, on Media Foundation's own work-queue threads.
#include "platform_windows/mp4record/TransformAsyncCallback.h"

#include <gtest/gtest.h>
#include <mferror.h>

#include <thread>
#include <vector>

namespace quillora::record {
namespace {

// An encoder that is only its event generator, over MFCreateEventQueue. It can refuse
// requests for events from a given one on.
class FakeEncoder final : public IMFMediaEventGenerator {
 public:
  FakeEncoder() { MFCreateEventQueue(&queue_); }
  ~FakeEncoder() { queue_->Release(); }

  STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IMFMediaEventGenerator) {
      *object = static_cast<IMFMediaEventGenerator*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(InterlockedDecrement(&references_)); }
  STDMETHODIMP GetEvent(DWORD flags, IMFMediaEvent** event) override { return queue_->GetEvent(flags, event); }
  STDMETHODIMP BeginGetEvent(IMFAsyncCallback* callback, IUnknown* state) override {
    const LONG request = InterlockedIncrement(&requests_);
    if (refuseFrom_ > 0 && request >= refuseFrom_) return E_FAIL;
    return queue_->BeginGetEvent(callback, state);
  }
  STDMETHODIMP EndGetEvent(IMFAsyncResult* result, IMFMediaEvent** event) override {
    return queue_->EndGetEvent(result, event);
  }
  STDMETHODIMP QueueEvent(MediaEventType type, REFGUID extended, HRESULT status, const PROPVARIANT* value) override {
    return queue_->QueueEventParamVar(type, extended, status, value);
  }

  HRESULT raise(MediaEventType type) { return QueueEvent(type, GUID_NULL, S_OK, nullptr); }
  HRESULT shutdown() { return queue_->Shutdown(); }
  LONG references() const { return references_; }
  LONG requests() const { return requests_; }
  LONG refuseFrom_ = 0;  // the first request refused (1 = the first); 0 none

 private:
  IMFMediaEventQueue* queue_ = nullptr;
  LONG references_ = 1;  // the test's, on its stack
  LONG requests_ = 0;
};

// Waits up to 10 s for a condition the work-queue thread makes true.
template <typename Condition>
bool awaitTrue(Condition condition) {
  const ULONGLONG end = GetTickCount64() + 10'000;
  while (!condition()) {
    if (GetTickCount64() > end) return false;
    SwitchToThread();
  }
  return true;
}

bool signalled(HANDLE event, DWORD ms = 0) { return WaitForSingleObject(event, ms) == WAIT_OBJECT_0; }

class AsyncCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_FULL), S_OK);
    encoder_ = new FakeEncoder();
  }
  void TearDown() override {
    if (callback_) callback_->Release();
    encoder_->shutdown();
    // The callback goes once the queue ended its request; then the encoder is ours alone.
    EXPECT_TRUE(awaitTrue([&] { return encoder_->references() == 1; }));
    delete encoder_;
    MFShutdown();
  }
  void start() { ASSERT_EQ(CTransformAsyncCallback::create(encoder_, &callback_), S_OK); }

  FakeEncoder* encoder_ = nullptr;
  CTransformAsyncCallback* callback_ = nullptr;
};

TEST_F(AsyncCallbackTest, AnswersItsInterfacesAndParameters) {
  start();
  void* object = nullptr;
  EXPECT_EQ(callback_->QueryInterface(IID_IMFAsyncCallback, &object), S_OK);
  EXPECT_EQ(object, static_cast<IMFAsyncCallback*>(callback_));
  static_cast<IUnknown*>(object)->Release();
  EXPECT_EQ(callback_->QueryInterface(IID_IUnknown, &object), S_OK);
  static_cast<IUnknown*>(object)->Release();
  EXPECT_EQ(callback_->QueryInterface(IID_IMFMediaEventGenerator, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  DWORD flags = 0;
  DWORD queue = 0;
  EXPECT_EQ(callback_->GetParameters(&flags, &queue), S_OK);
  EXPECT_EQ(flags, 2u);
  EXPECT_EQ(queue, 3u);
}

// 601, 601, 602, 999, 603: two inputs and one output counted, the work event raised, the
// unknown event ignored, the drain event raised last; each event re-arms the request.
TEST_F(AsyncCallbackTest, ScriptedEventsBecomeCountsAndSignals) {
  start();
  EXPECT_EQ(encoder_->requests(), 1);
  for (MediaEventType type : {601, 601, 602}) ASSERT_EQ(encoder_->raise(type), S_OK);
  ASSERT_TRUE(awaitTrue([&] { return callback_->counts().haveOutput() == 1; }));
  EXPECT_EQ(callback_->counts().needInput(), 2u);
  EXPECT_TRUE(signalled(callback_->workEvent()));
  EXPECT_FALSE(signalled(callback_->drainEvent()));
  ASSERT_EQ(encoder_->raise(999), S_OK);
  ASSERT_EQ(encoder_->raise(603), S_OK);
  EXPECT_TRUE(signalled(callback_->drainEvent(), 10'000));
  EXPECT_FALSE(signalled(callback_->workEvent())) << "the unknown event raised nothing";
  EXPECT_EQ(callback_->counts().needInput(), 2u);
  EXPECT_EQ(callback_->counts().haveOutput(), 1u);
  EXPECT_TRUE(awaitTrue([&] { return encoder_->requests() == 6; })) << "one request and five re-arms";
  EXPECT_EQ(callback_->failure(), S_OK);

  // The capture thread's one wake serves both inputs and the output.
  int fed = 0;
  const media::ServedWork served = media::serveEncoderWork(callback_->counts(), [&] { return ++fed, true; }, [] {});
  EXPECT_EQ(served.inputs, 2u);
  EXPECT_EQ(served.outputs, 1u);
}

// 10,000 requests arrive, from four threads, before the capture thread wakes once.
TEST_F(AsyncCallbackTest, TenThousandRequestsBeforeTheThreadWakes) {
  start();
  std::vector<std::thread> raisers;
  for (int t = 0; t < 4; ++t) {
    raisers.emplace_back([&] {
      for (int i = 0; i < 2'500; ++i) encoder_->raise(601);
    });
  }
  for (std::thread& raiser : raisers) raiser.join();
  ASSERT_EQ(encoder_->raise(603), S_OK);
  ASSERT_TRUE(signalled(callback_->drainEvent(), 20'000));
  EXPECT_TRUE(signalled(callback_->workEvent()));
  EXPECT_FALSE(signalled(callback_->workEvent())) << "auto-reset: one signal for them all";
  uint32_t fed = 0;
  EXPECT_EQ(media::serveEncoderWork(callback_->counts(), [&] { return ++fed, true; }, [] {}).inputs, 10'000u);
  EXPECT_EQ(fed, 10'000u);
}

// The owner lets go first: the callback lives on while its request is pending, and goes
// when the queue shuts down, without a further request. Events after that are refused.
TEST_F(AsyncCallbackTest, GoesOnlyAfterTheQueueShutDown) {
  start();
  const LONG withCallback = encoder_->references();
  EXPECT_EQ(withCallback, 2) << "the callback holds the generator";
  ASSERT_EQ(encoder_->raise(601), S_OK);
  ASSERT_TRUE(awaitTrue([&] { return encoder_->requests() == 2; }));
  HANDLE work = nullptr;
  DuplicateHandle(GetCurrentProcess(), callback_->workEvent(), GetCurrentProcess(), &work, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  callback_->Release();
  callback_ = nullptr;
  EXPECT_EQ(encoder_->references(), withCallback) << "still listening";
  ASSERT_EQ(encoder_->shutdown(), S_OK);
  EXPECT_TRUE(awaitTrue([&] { return encoder_->references() == 1; })) << "deleted after the shutdown";
  EXPECT_EQ(encoder_->requests(), 2) << "no request after the queue ended";
  EXPECT_EQ(encoder_->raise(601), MF_E_SHUTDOWN);
  EXPECT_TRUE(signalled(work)) << "the one event before the shutdown";
  EXPECT_FALSE(signalled(work));
  CloseHandle(work);
}

TEST_F(AsyncCallbackTest, ARefusedRequestIsReported) {
  // The first request refused: nothing is made and the generator is let go.
  encoder_->refuseFrom_ = 1;
  CTransformAsyncCallback* none = reinterpret_cast<CTransformAsyncCallback*>(1);
  EXPECT_EQ(CTransformAsyncCallback::create(encoder_, &none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(encoder_->references(), 1);
  EXPECT_EQ(CTransformAsyncCallback::create(nullptr, &none), E_POINTER);

  // A re-arm refused after the first event: the count stays, the failure is kept, and the
  // capture thread is woken to see it.
  encoder_->refuseFrom_ = 4;  // 1 was refused above; 2 is the start's, 3 the first re-arm
  start();
  ASSERT_EQ(encoder_->raise(601), S_OK);
  ASSERT_TRUE(signalled(callback_->workEvent(), 10'000));
  ASSERT_EQ(encoder_->raise(602), S_OK);
  ASSERT_TRUE(awaitTrue([&] { return callback_->failure() == E_FAIL; }));
  EXPECT_TRUE(signalled(callback_->workEvent()));
  EXPECT_EQ(callback_->counts().needInput(), 1u);
  EXPECT_EQ(callback_->counts().haveOutput(), 1u);
}

}  // namespace
}  // namespace quillora::record
