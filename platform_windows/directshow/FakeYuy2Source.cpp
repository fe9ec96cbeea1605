/*
 * Delivers computed video frames whose every byte a test can recompute with patternYuv. One media
 * type is offered, built from the options, and frameBytes() ties together its image size, the
 * allocator request and the minimum buffer that FillBuffer accepts. next_ carries the end time of
 * one frame over as the start of the next, while the atomic counters let another thread watch
 * progress.
 */
#include "platform_windows/directshow/FakeYuy2Source.h"

#include <cstring>
#include <memory>

namespace quillora::directshow::fake {

namespace {
// {6C1B0B47-3F0A-4E43-9A57-2E3B1D0C5A11}
const CLSID kFakeSourceClsid = {0x6c1b0b47, 0x3f0a, 0x4e43, {0x9a, 0x57, 0x2e, 0x3b, 0x1d, 0x0c, 0x5a, 0x11}};
constexpr REFERENCE_TIME kFrameTime = 333333;  // 30 frames a second
}  // namespace

// The remainders keep luma in 16 to 235, u in 40 to 219 and v in 31 to 220, so no cast wraps. For
// x = 3, y = 2 the pair is 1, giving luma 43, u 47 and v 213.
void patternYuv(int32_t x, int32_t y, uint8_t* luma, uint8_t* u, uint8_t* v) {
  const int32_t pair = x / 2;
  *luma = static_cast<uint8_t>(16 + (x * 7 + y * 3) % 220);
  *u = static_cast<uint8_t>(40 + (pair * 5 + y) % 180);
  *v = static_cast<uint8_t>(220 - (pair * 3 + y * 2) % 190);
}

FakeYuy2Stream::FakeYuy2Stream(CSource* filter, const FakeSourceOptions& options)
    : CSourceStream(L"Out", filter), options_(options) {}

// Two bytes per pixel whatever subtype and bitCount say: 64 x 48 gives 6144.
long FakeYuy2Stream::frameBytes() const { return static_cast<long>(options_.width) * options_.height * 2; }

HRESULT FakeYuy2Stream::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  type->Clear();
  auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  if (info == nullptr) return E_OUTOFMEMORY;
  info->AvgTimePerFrame = kFrameTime;
  info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info->bmiHeader.biWidth = options_.width;
  info->bmiHeader.biHeight = options_.height;
  info->bmiHeader.biPlanes = 1;
  info->bmiHeader.biBitCount = options_.bitCount;
  // For a subtype derived from a four-character code, such as YUY2, Data1 is that code, which is
  // what biCompression expects.
  info->bmiHeader.biCompression = options_.subtype.Data1;
  info->bmiHeader.biSizeImage = static_cast<DWORD>(frameBytes());
  type->majortype = MEDIATYPE_Video;
  type->subtype = options_.subtype;
  type->formattype = FORMAT_VideoInfo;
  type->bFixedSizeSamples = TRUE;
  type->lSampleSize = frameBytes();
  return S_OK;
}

HRESULT FakeYuy2Stream::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  ALLOCATOR_PROPERTIES wanted = *request;
  if (wanted.cBuffers < 2) wanted.cBuffers = 2;
  if (wanted.cbBuffer < frameBytes()) wanted.cbBuffer = frameBytes();
  if (wanted.cbAlign < 1) wanted.cbAlign = 1;
  return SetAllocatorProperties(allocator, wanted);
}

HRESULT FakeYuy2Stream::OnThreadCreate() {
  ++threads_;
  return S_OK;
}

HRESULT FakeYuy2Stream::FillBuffer(IMediaSample* sample) {
  BYTE* data = nullptr;
  if (FAILED(sample->GetPointer(&data)) || sample->GetSize() < frameBytes()) return E_FAIL;
  for (int32_t y = 0; y < options_.height; ++y) {
    BYTE* row = data + static_cast<size_t>(y) * options_.width * 2;
    for (int32_t x = 0; x < options_.width; ++x) {
      uint8_t luma, u, v;
      patternYuv(x, y, &luma, &u, &v);
      row[x * 2] = luma;
      // YUY2 packs two pixels as Y0 U Y1 V, so even pixels carry u and odd ones v. Both come from
      // the same x / 2, so the pair agrees on its colour.
      row[x * 2 + 1] = (x % 2 == 0) ? u : v;
    }
  }
  // The whole frame has been written; shortBy lowers only the length declared to the receiver.
  sample->SetActualDataLength(frameBytes() - options_.shortBy);
  REFERENCE_TIME start = next_;
  REFERENCE_TIME end = start + kFrameTime;
  sample->SetTime(&start, &end);
  sample->SetSyncPoint(TRUE);
  next_ = end;
  ++filled_;
  // Paced a little, as a camera is; short enough that a stop request is seen at once.
  Sleep(5);
  return S_OK;
}

FakeYuy2Source::FakeYuy2Source(const FakeSourceOptions& options) : CSource(L"Fake YUY2 Source", kFakeSourceClsid) {
  auto stream = std::make_unique<FakeYuy2Stream>(this, options);
  // The raw pointer is taken before the move, which leaves the unique_ptr empty.
  stream_ = stream.get();
  AddPin(std::move(stream));
}

FakeYuy2Source* FakeYuy2Source::create(const FakeSourceOptions& options) {
  auto* source = new FakeYuy2Source(options);
  source->AddRef();
  return source;
}

}  // namespace quillora::directshow::fake
