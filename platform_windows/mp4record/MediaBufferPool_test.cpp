// The frame buffers used again: handed out again only when nobody else holds them, new
// ones beyond the pool when all are held, the creator's failure passed on; and, printed,
// what a fresh 1080p buffer costs under Wine beside a pooled one.
#include "platform_windows/mp4record/MediaBufferPool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace quillora::record {
namespace {

class MediaBufferPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_LITE), S_OK); }
  void TearDown() override { MFShutdown(); }
  static HRESULT create(DWORD size, IMFMediaBuffer** buffer) { return MFCreateMemoryBuffer(size, buffer); }
};

TEST_F(MediaBufferPoolTest, ABufferComesBackOnlyWhenNobodyHoldsIt) {
  MediaBufferPool pool(create, 4096, 2);
  IMFMediaBuffer* first = nullptr;
  ASSERT_EQ(pool.take(&first), S_OK);
  DWORD length = 0;
  first->GetCurrentLength(&length);
  EXPECT_EQ(length, 4096u);
  first->SetCurrentLength(10);
  first->Release();
  IMFMediaBuffer* again = nullptr;
  ASSERT_EQ(pool.take(&again), S_OK);
  EXPECT_EQ(again, first) << "used again once let go";
  again->GetCurrentLength(&length);
  EXPECT_EQ(length, 4096u) << "its length reset";

  // Held (as a sink writer that queues samples holds them): never handed out twice.
  IMFMediaBuffer* second = nullptr;
  ASSERT_EQ(pool.take(&second), S_OK);
  EXPECT_NE(second, again);
  IMFMediaBuffer* beyond = nullptr;
  IMFMediaBuffer* beyond2 = nullptr;
  ASSERT_EQ(pool.take(&beyond), S_OK);
  ASSERT_EQ(pool.take(&beyond2), S_OK);
  EXPECT_NE(beyond, again);
  EXPECT_NE(beyond, second);
  EXPECT_NE(beyond2, beyond);
  EXPECT_EQ(pool.made(), 4u);
  beyond->Release();
  beyond2->Release();
  second->Release();
  IMFMediaBuffer* back = nullptr;
  ASSERT_EQ(pool.take(&back), S_OK);
  EXPECT_EQ(back, second) << "a pooled one, not one made beyond the pool";
  EXPECT_EQ(pool.made(), 4u);
  back->Release();
  again->Release();
}

TEST_F(MediaBufferPoolTest, TheCreatorsFailureComesThrough) {
  int calls = 0;
  MediaBufferPool pool(
      [&calls](DWORD, IMFMediaBuffer**) {
        ++calls;
        return E_OUTOFMEMORY;
      },
      4096);
  IMFMediaBuffer* buffer = reinterpret_cast<IMFMediaBuffer*>(1);
  EXPECT_EQ(pool.take(&buffer), E_OUTOFMEMORY);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(pool.take(&buffer), E_OUTOFMEMORY);
  EXPECT_EQ(calls, 2) << "asked again for the next frame";
}

// Prepared: the pool's buffers made at once, then handed out without making more; a
// creator that fails ends the preparing, and the frames make their own as ever.
TEST_F(MediaBufferPoolTest, PrepareMakesThePoolsBuffersOnce) {
  int calls = 0;
  const auto counted = [&calls](DWORD size, IMFMediaBuffer** buffer) {
    ++calls;
    return MFCreateMemoryBuffer(size, buffer);
  };
  MediaBufferPool pool(counted, 4096, 3);
  pool.prepare();
  EXPECT_EQ(calls, 3);
  std::vector<IMFMediaBuffer*> held(3);
  for (IMFMediaBuffer*& buffer : held) ASSERT_EQ(pool.take(&buffer), S_OK);
  EXPECT_EQ(calls, 3) << "the prepared ones handed out";
  for (IMFMediaBuffer* buffer : held) buffer->Release();
  pool.prepare();
  EXPECT_EQ(calls, 3) << "prepared once";

  int failing = 0;
  MediaBufferPool short_(
      [&failing](DWORD size, IMFMediaBuffer** buffer) {
        return ++failing == 2 ? E_OUTOFMEMORY : MFCreateMemoryBuffer(size, buffer);
      },
      4096, 3);
  short_.prepare();
  EXPECT_EQ(short_.made(), 1u);
  IMFMediaBuffer* first = nullptr;
  IMFMediaBuffer* second = nullptr;
  ASSERT_EQ(short_.take(&first), S_OK);
  ASSERT_EQ(short_.take(&second), S_OK);
  EXPECT_EQ(short_.made(), 2u);
  first->Release();
  second->Release();
}

// Printed, not asserted: a 1080p frame's rows turned bottom first into a fresh memory
// buffer, as every frame once had, and into a pooled one.
TEST_F(MediaBufferPoolTest, FreshAndPooledFrameBuffersTimed) {
  const DWORD row = 1920 * 4;
  const DWORD size = row * 1080;
  std::vector<uint8_t> top(size, 0x5a);
  const auto rows = [&](IMFMediaBuffer* buffer) {
    BYTE* bytes = nullptr;
    ASSERT_EQ(buffer->Lock(&bytes, nullptr, nullptr), S_OK);
    for (DWORD i = 0; i < 1080; ++i) memcpy(bytes + i * row, top.data() + (1079 - i) * row, row);
    buffer->Unlock();
  };
  LARGE_INTEGER frequency, t0, t1, t2;
  QueryPerformanceFrequency(&frequency);
  constexpr int kFrames = 30;
  QueryPerformanceCounter(&t0);
  for (int i = 0; i < kFrames; ++i) {
    IMFMediaBuffer* buffer = nullptr;
    ASSERT_EQ(MFCreateMemoryBuffer(size, &buffer), S_OK);
    rows(buffer);
    buffer->Release();
  }
  QueryPerformanceCounter(&t1);
  MediaBufferPool pool(create, size);
  for (int i = 0; i < kFrames; ++i) {
    IMFMediaBuffer* buffer = nullptr;
    ASSERT_EQ(pool.take(&buffer), S_OK);
    rows(buffer);
    buffer->Release();
  }
  QueryPerformanceCounter(&t2);
  const double ms = 1000.0 / static_cast<double>(frequency.QuadPart) / kFrames;
  printf("1080p frame buffer with its rows: fresh %.2f ms, pooled %.2f ms (%zu made)\n",
         static_cast<double>(t1.QuadPart - t0.QuadPart) * ms, static_cast<double>(t2.QuadPart - t1.QuadPart) * ms,
         pool.made());
  EXPECT_EQ(pool.made(), 1u);
}

}  // namespace
}  // namespace quillora::record
