// The push source's streaming thread through the state changes Wine's filter graph
// makes, and its buffer negotiation with an allocator that grants less than asked.
#include "platform_windows/directshow/SourceStream.h"

#include <control.h>
#include <evcode.h>
#include <gtest/gtest.h>

#include <atomic>

#include "platform/video/FrameDoubleBuffer.h"
#include "platform/video/MemoryFrameStore.h"
#include "platform_windows/directshow/ComTestSupport.h"
#include "platform_windows/directshow/FakeYuy2Source.h"
#include "platform_windows/directshow/TextureRenderer.h"

namespace quillora::directshow {
namespace {

using fake::FakeYuy2Source;

// The fake source and the camera renderer connected in a real filter graph.
class SourceStreamTest : public fake::ComTest {
 protected:
  // The assertions leave only this helper when they fail, so the tests wrap the call in
  // ASSERT_NO_FATAL_FAILURE.
  void connect(const fake::FakeSourceOptions& options = {}) {
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph_)),
              S_OK);
    source_ = FakeYuy2Source::create(options);
    renderer_ = new CTextureRenderer(&buffer_);
    // This reference belongs to the test and is released in TearDown, so the frame counter can be
    // read whatever the graph does with its own.
    renderer_->AddRef();
    ASSERT_EQ(graph_->AddFilter(source_, L"Source"), S_OK);
    ASSERT_EQ(graph_->AddFilter(renderer_, L"Renderer"), S_OK);
    // No media type is given, so the two pins have to agree on one themselves.
    ASSERT_EQ(graph_->ConnectDirect(source_->stream(), renderer_->InputPin(), nullptr), S_OK);
    ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_)), S_OK);
  }
  void TearDown() override {
    // The pointers are checked because connect may have failed halfway. Stopping comes first, so
    // that streaming has ended before the filters are released.
    if (control_ != nullptr) {
      control_->Stop();
      control_->Release();
    }
    if (graph_ != nullptr) graph_->Release();
    if (renderer_ != nullptr) renderer_->Release();
    if (source_ != nullptr) source_->Release();
    fake::ComTest::TearDown();
  }

  bool delivering() {
    // Waits for at least three further samples: from a count of 10 it needs 13. One sample already
    // on its way is therefore not enough.
    const uint32_t before = source_->stream()->delivered();
    return fake::waitUntil([&] { return source_->stream()->delivered() > before + 2; });
  }
  bool quiet() {
    const uint32_t before = source_->stream()->delivered();
    // A thread that still delivered would normally raise the count within these 100 ms.
    Sleep(100);
    return source_->stream()->delivered() == before;
  }

  // Declared before buffer_, which is built on it and must be destroyed first.
  video::MemoryFrameStore store_;
  video::FrameDoubleBuffer buffer_{store_};
  IGraphBuilder* graph_ = nullptr;
  IMediaControl* control_ = nullptr;
  FakeYuy2Source* source_ = nullptr;
  CTextureRenderer* renderer_ = nullptr;
};

// Connecting alone must not create the thread, and a stop without one must still succeed.
TEST_F(SourceStreamTest, StopBeforeRunStartsNoThread) {
  ASSERT_NO_FATAL_FAILURE(connect());
  EXPECT_TRUE(SUCCEEDED(control_->Stop()));
  EXPECT_EQ(source_->stream()->threadsStarted(), 0u);
  EXPECT_FALSE(source_->stream()->ThreadExists());
}

TEST_F(SourceStreamTest, RunTwiceKeepsOneThreadAndStopTwiceEndsIt) {
  ASSERT_NO_FATAL_FAILURE(connect());
  ASSERT_TRUE(SUCCEEDED(control_->Run()));
  ASSERT_TRUE(delivering());
  ASSERT_TRUE(SUCCEEDED(control_->Run()));
  EXPECT_TRUE(delivering());
  // The second Run reuses the thread of the first, so the count of started threads stays at one.
  EXPECT_EQ(source_->stream()->threadsStarted(), 1u);

  EXPECT_TRUE(SUCCEEDED(control_->Stop()));
  EXPECT_FALSE(source_->stream()->ThreadExists());
  EXPECT_TRUE(quiet());
  // With the thread already gone, a further stop has nothing to end and must not fail or wait.
  EXPECT_TRUE(SUCCEEDED(control_->Stop()));
  EXPECT_FALSE(source_->stream()->ThreadExists());
  EXPECT_GT(renderer_->renderedFrames(), 0u);
}

TEST_F(SourceStreamTest, PauseRunStopAndRunAgain) {
  ASSERT_NO_FATAL_FAILURE(connect());
  // Pausing from the stopped state makes the thread, and the Run after it goes on with the same
  // one. SUCCEEDED is used because Pause may return S_FALSE while the change of state is still
  // under way.
  ASSERT_TRUE(SUCCEEDED(control_->Pause()));
  EXPECT_TRUE(source_->stream()->ThreadExists());
  ASSERT_TRUE(SUCCEEDED(control_->Run()));
  EXPECT_TRUE(delivering());
  ASSERT_TRUE(SUCCEEDED(control_->Pause()));
  ASSERT_TRUE(SUCCEEDED(control_->Stop()));
  EXPECT_TRUE(quiet());
  ASSERT_TRUE(SUCCEEDED(control_->Run()));
  EXPECT_TRUE(delivering());
  // One thread served the first pause, run and pause; the stop ended it, and the last Run made the
  // second.
  EXPECT_EQ(source_->stream()->threadsStarted(), 2u);
}

// The system's memory allocator, granting buffers of half the size asked for.
class StingyAllocator : public IMemAllocator {
 public:
  // A constructor cannot return the failure, so inner_ stays null then and valid() reports it. The
  // other methods need a valid inner_.
  StingyAllocator() {
    CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                     reinterpret_cast<void**>(&inner_));
  }
  virtual ~StingyAllocator() {
    if (inner_ != nullptr) inner_->Release();
  }
  bool valid() const { return inner_ != nullptr; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IMemAllocator) {
      *out = static_cast<IMemAllocator*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The count starts at one for whoever created the object, so a new allocator needs no AddRef. It
  // is atomic because references may be dropped on the streaming thread.
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local, as refs_ no longer exists after the delete.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override {
    // A copy is halved, so the caller's request stays as it was and the shortfall shows in actual:
    // a request for 1000 bytes is passed on as 500.
    ALLOCATOR_PROPERTIES less = *request;
    less.cbBuffer /= 2;
    return inner_->SetProperties(&less, actual);
  }
  STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* props) override { return inner_->GetProperties(props); }
  STDMETHODIMP Commit() override { return inner_->Commit(); }
  STDMETHODIMP Decommit() override { return inner_->Decommit(); }
  STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) override {
    return inner_->GetBuffer(sample, start, end, flags);
  }
  STDMETHODIMP ReleaseBuffer(IMediaSample* sample) override { return inner_->ReleaseBuffer(sample); }

 private:
  std::atomic<ULONG> refs_{1};
  IMemAllocator* inner_ = nullptr;
};

TEST_F(SourceStreamTest, AllocatorGrantingLessThanAskedIsRefused) {
  ASSERT_NO_FATAL_FAILURE(connect());
  auto* stingy = new StingyAllocator();
  ASSERT_TRUE(stingy->valid());
  // Zeroed, so the request states no wishes of its own and the buffer size has to come from the
  // pin.
  ALLOCATOR_PROPERTIES request = {};
  EXPECT_EQ(source_->stream()->DecideBufferSize(stingy, &request), E_FAIL);
  stingy->Release();

  // The connection's own allocator holds whole frames.
  ALLOCATOR_PROPERTIES granted = {};
  ASSERT_NE(source_->stream()->allocator(), nullptr);
  // Asks the allocator the connection settled on, to show that the refusal above comes from the
  // halved buffers and not from the pin's demand.
  ASSERT_EQ(source_->stream()->allocator()->GetProperties(&granted), S_OK);
  EXPECT_GE(granted.cbBuffer, source_->stream()->frameBytes());
}

TEST_F(SourceStreamTest, EndOfTheStreamCompletesTheGraph) {
  fake::FakeSourceOptions options;
  // A short stream, so that the graph reaches its end by itself without a Stop.
  options.frames = 3;
  ASSERT_NO_FATAL_FAILURE(connect(options));
  IMediaEvent* events = nullptr;
  ASSERT_EQ(graph_->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events)), S_OK);
  ASSERT_TRUE(SUCCEEDED(control_->Run()));
  long code = 0;
  // S_OK means the graph finished within the 20 seconds. The code then tells a normal end from
  // EC_ERRORABORT, which the pin sends when FillBuffer fails.
  EXPECT_EQ(events->WaitForCompletion(20000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_EQ(renderer_->renderedFrames(), 3u);
  events->Release();
}

// A sink whose input pin offers the stingy allocator and notes the samples it gets.
class StingySinkPin : public CBaseInputPin {
 public:
  StingySinkPin(CBaseFilter* filter, CCritSec* lock) : CBaseInputPin(L"In", filter, lock) {}
  HRESULT CheckMediaType(const CMediaType* type) override {
    return type != nullptr && type->majortype == MEDIATYPE_Video ? S_OK : E_FAIL;
  }
  STDMETHODIMP GetAllocator(IMemAllocator** allocator) override {
    // The constructor's reference passes to the caller, so there is no AddRef here.
    auto* stingy = new StingyAllocator();
    *allocator = stingy;
    return stingy->valid() ? S_OK : E_FAIL;
  }
  STDMETHODIMP Receive(IMediaSample* sample) override {
    // The base class decides first; samples it does not accept with S_OK are neither measured nor
    // counted.
    const HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK) return hr;
    const long size = sample->GetSize();
    long smallest = smallest_.load();
    // Keeps the smallest size, with zero meaning none so far: sizes 800, 400, 800 leave 400. A
    // failed exchange reloads smallest, so the comparison is made again with the current value.
    while ((smallest == 0 || size < smallest) && !smallest_.compare_exchange_weak(smallest, size)) {
    }
    // Counted after the size is stored, so a test that sees the count also finds a smallest size.
    ++received_;
    return S_OK;
  }
  std::atomic<long> smallest_{0};
  std::atomic<uint32_t> received_{0};
};

// A filter with a single input pin. The pin is a member, so it lives exactly as long as the
// filter.
class StingySink : public CBaseFilter {
 public:
  StingySink() : CBaseFilter(L"Stingy Sink", &lock_, GUID_NULL), pin_(this, &lock_) {}
  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override { return index == 0 ? &pin_ : nullptr; }
  CCritSec lock_;
  StingySinkPin pin_;
};

TEST_F(SourceStreamTest, AllocatorOfTheInputPinGrantingLessIsReplacedByOurOwn) {
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph_)),
            S_OK);
  source_ = FakeYuy2Source::create();
  auto* sink = new StingySink();
  // The test's own reference keeps the pin's counters readable until the Release at the end.
  sink->AddRef();
  ASSERT_EQ(graph_->AddFilter(source_, L"Source"), S_OK);
  ASSERT_EQ(graph_->AddFilter(sink, L"Sink"), S_OK);
  ASSERT_EQ(graph_->ConnectDirect(source_->stream(), &sink->pin_, nullptr), S_OK);
  ASSERT_EQ(graph_->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control_)), S_OK);
  ASSERT_TRUE(SUCCEEDED(control_->Run()));
  EXPECT_TRUE(fake::waitUntil([&] { return sink->pin_.received_.load() >= 3; }));
  // With the halved buffers in use, the smallest size would fall below a whole frame. Passing
  // shows that the pin turned the offered allocator down and the connection still came about.
  EXPECT_GE(sink->pin_.smallest_.load(), source_->stream()->frameBytes());
  control_->Stop();
  sink->Release();
}

}  // namespace
}  // namespace quillora::directshow
