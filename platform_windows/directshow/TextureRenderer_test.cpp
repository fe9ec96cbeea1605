// The camera renderer's media types and samples: what it refuses and with which code,
// and the samples it drops, in Wine's real filter graph where a graph is needed.
#include "platform_windows/directshow/TextureRenderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/video/FrameDoubleBuffer.h"
#include "platform/video/MemoryFrameStore.h"
#include "platform_windows/directshow/CameraPreviewGraph.h"
#include "platform_windows/directshow/ComTestSupport.h"
#include "platform_windows/directshow/FakeYuy2Source.h"

namespace quillora::directshow {
namespace {

using fake::FakeSourceOptions;
using fake::FakeYuy2Source;

class TextureRendererTest : public fake::ComTest {
 protected:
  video::MemoryFrameStore store_;
  video::FrameDoubleBuffer buffer_{store_};
};

CMediaType videoType(GUID subtype, WORD bitCount, LONG width, LONG height, ULONG formatBytes = sizeof(VIDEOINFOHEADER)) {
  CMediaType type;
  type.majortype = MEDIATYPE_Video;
  type.subtype = subtype;
  type.formattype = FORMAT_VideoInfo;
  BYTE* block = type.AllocFormatBuffer(formatBytes);
  if (formatBytes >= sizeof(VIDEOINFOHEADER)) {
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(block);
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biBitCount = bitCount;
  }
  return type;
}

TEST_F(TextureRendererTest, TakesOnlyYuy2At16Bits) {
  CMediaType audio = videoType(MEDIASUBTYPE_YUY2, 16, 640, 480);
  audio.majortype = MEDIATYPE_Audio;
  CMediaType wave = videoType(MEDIASUBTYPE_YUY2, 16, 640, 480);
  wave.formattype = FORMAT_WaveFormatEx;
  struct Case {
    const char* what;
    CMediaType type;
    HRESULT expected;
  };
  const Case cases[] = {
      {"YUY2 16 bits", videoType(MEDIASUBTYPE_YUY2, 16, 640, 480), S_OK},
      {"YUY2 top-down", videoType(MEDIASUBTYPE_YUY2, 16, 640, -480), S_OK},
      {"YUY2 odd width", videoType(MEDIASUBTYPE_YUY2, 16, 33, 7), S_OK},
      {"audio", audio, E_FAIL},
      {"not a VIDEOINFOHEADER", wave, E_INVALIDARG},
      {"format block too short", videoType(MEDIASUBTYPE_YUY2, 16, 640, 480, sizeof(VIDEOINFOHEADER) - 1),
       E_INVALIDARG},
      {"no format block", videoType(MEDIASUBTYPE_YUY2, 16, 640, 480, 0), E_INVALIDARG},
      {"YUY2 12 bits", videoType(MEDIASUBTYPE_YUY2, 12, 640, 480), E_FAIL},
      {"RGB32", videoType(MEDIASUBTYPE_RGB32, 32, 640, 480), E_FAIL},
      {"RGB565 16 bits", videoType(MEDIASUBTYPE_RGB565, 16, 640, 480), E_FAIL},
      {"zero width", videoType(MEDIASUBTYPE_YUY2, 16, 0, 480), E_FAIL},
      {"zero height", videoType(MEDIASUBTYPE_YUY2, 16, 640, 0), E_FAIL},
      {"width past any buffer", videoType(MEDIASUBTYPE_YUY2, 16, 0x7fffffff, 480), E_FAIL},
  };
  CTextureRenderer* renderer = new CTextureRenderer(&buffer_);
  renderer->AddRef();
  EXPECT_EQ(renderer->CheckMediaType(nullptr), E_POINTER);
  for (const Case& c : cases) {
    EXPECT_EQ(renderer->CheckMediaType(&c.type), c.expected) << c.what;
    // The pin says the same to a graph asking.
    EXPECT_EQ(renderer->InputPin()->QueryAccept(&c.type), c.expected == S_OK ? S_OK : S_FALSE) << c.what;
  }
  EXPECT_EQ(renderer->DoRenderSample(nullptr), E_POINTER);
  renderer->Release();
}

TEST_F(TextureRendererTest, SourceOfAnotherTypeIsNotConnected) {
  FakeSourceOptions options;
  options.subtype = MEDIASUBTYPE_RGB32;
  options.bitCount = 32;
  FakeYuy2Source* source = FakeYuy2Source::create(options);
  CameraPreviewGraph graph;
  EXPECT_TRUE(FAILED(graph.start(source, buffer_)));
  EXPECT_FALSE(graph.running());
  EXPECT_FALSE(source->stream()->IsConnected());
  EXPECT_EQ(source->stream()->threadsStarted(), 0u);
  // Offered directly, the renderer's pin refuses the type.
  CTextureRenderer* renderer = new CTextureRenderer(&buffer_);
  renderer->AddRef();
  CMediaType rgb;
  ASSERT_EQ(source->stream()->GetMediaType(0, &rgb), S_OK);
  EXPECT_EQ(renderer->InputPin()->ReceiveConnection(source->stream(), &rgb), VFW_E_TYPE_NOT_ACCEPTED);
  EXPECT_FALSE(renderer->InputPin()->IsConnected());
  renderer->Release();
  source->Release();
}

TEST_F(TextureRendererTest, DropsSamplesShorterThanTheFrame) {
  FakeSourceOptions options;
  options.shortBy = 1;
  FakeYuy2Source* source = FakeYuy2Source::create(options);
  CameraPreviewGraph graph;
  ASSERT_EQ(graph.start(source, buffer_), S_OK);
  // Several samples went through the renderer; none reached a buffer.
  ASSERT_TRUE(fake::waitUntil([&] { return graph.renderer()->droppedFrames() >= 5; }));
  EXPECT_EQ(graph.renderer()->renderedFrames(), 0u);
  EXPECT_EQ(buffer_.takeReady(), nullptr);
  EXPECT_EQ(buffer_.state(0), video::BufferState::Free);
  EXPECT_EQ(buffer_.state(1), video::BufferState::Free);
  graph.stop();
  source->Release();
}

// A stop while a sample is being converted waits for it: no frame reaches the target
// after Stop returns, whatever the source's thread does then. The sample comes from a
// thread of the test's own, as a camera driver's thread that no stop joins.
TEST_F(TextureRendererTest, StopWaitsForTheSampleInHand) {
  FakeYuy2Source* source = FakeYuy2Source::create();
  fake::SlowTarget target;
  CTextureRenderer* renderer = new CTextureRenderer(&target);
  renderer->AddRef();
  ASSERT_EQ(source->stream()->Connect(renderer->InputPin(), nullptr), S_OK);
  IMemAllocator* allocator = source->stream()->allocator();
  ASSERT_NE(allocator, nullptr);
  ASSERT_EQ(allocator->Commit(), S_OK);
  IMediaSample* sample = nullptr;
  ASSERT_EQ(allocator->GetBuffer(&sample, nullptr, nullptr, 0), S_OK);
  ASSERT_EQ(sample->SetActualDataLength(source->stream()->frameBytes()), S_OK);
  ASSERT_EQ(renderer->Pause(), S_OK);

  std::atomic<bool> started{false};
  std::thread streaming([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    started = true;
    renderer->InputPin()->Receive(sample);
    CoUninitialize();
  });
  ASSERT_TRUE(fake::waitUntil([&] { return started.load(); }));
  Sleep(10);  // inside the target's slow lockBuffer
  EXPECT_EQ(renderer->Stop(), S_OK);
  target.stopped_ = true;
  streaming.join();
  EXPECT_EQ(target.frames_.load(), 1);
  EXPECT_EQ(target.late_.load(), 0);
  // Stopped, the renderer takes no more samples.
  EXPECT_EQ(renderer->InputPin()->Receive(sample), VFW_E_WRONG_STATE);
  EXPECT_EQ(target.frames_.load(), 1);

  sample->Release();
  allocator->Decommit();
  source->stream()->Disconnect();
  renderer->InputPin()->Disconnect();
  renderer->Release();
  source->Release();
}

}  // namespace
}  // namespace quillora::directshow
