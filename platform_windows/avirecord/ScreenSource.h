// The screen source filter of the AVI road: one output pin "Output" that delivers a
// rectangle of the screen as uncompressed video (RGB 32/24/16, 8-bit with a fixed
// halftone palette, or I420), paced at 30 frames a second on the graph's stream time.
// The whole rectangle is stretched to the stream's size, so a smaller output shows the
// whole picture. Each frame is one blit and one read of the pixels.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <amvideo.h>

#include <atomic>
#include <cstdint>

#include "platform/record/avi/FramePacer.h"
#include "platform_windows/avirecord/LiveSourceStream.h"

namespace quillora::record {

// {30323449-0000-0010-8000-00AA00389B71}
extern const GUID kSubtypeI420;
constexpr DWORD kFourCCI420 = 0x30323449;

class CScreenSource;

class CScreenSourcePin : public CLiveSourceStream, public IQualityControl {
 public:
  CScreenSourcePin(CScreenSource* filter, HWND owner, RECT region, SIZE output);
  ~CScreenSourcePin() override;

  // IPin's and IQualityControl's IUnknown: the pin's, counted by the filter.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return CLiveSourceStream::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return CLiveSourceStream::Release(); }
  // A screen copy keeps its 30 frames a second: quality messages from downstream (a
  // renderer or compressor that falls behind) are refused.
  STDMETHODIMP Notify(IBaseFilter* sender, Quality quality) override;
  STDMETHODIMP SetSink(IQualityControl* sink) override;

  // Positions 1 to 6: RGB32, RGB24, RGB565, RGB555, RGB8 (halftone palette), I420; 0 is 1.
  HRESULT GetMediaType(int position, directshow::CMediaType* type) override;
  HRESULT CheckMediaType(const directshow::CMediaType* type) override;
  HRESULT SetMediaType(const directshow::CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;

  // Copies the region into data in the connected format (header: the connected one).
  void captureFrame(BYTE* data, const BITMAPINFOHEADER& header);

  void setClock(int64_t qpcStart, int64_t qpcFrequency);
  // Counter ticks from the clock's start to the last delivered frame.
  int64_t elapsed() const { return elapsed_.load(); }
  uint32_t framesDelivered() const { return frames_.load(); }
  const RECT& outputRect() const { return outputRect_; }
  // Counter ticks the last frame's blit took: the timing program tells the rest of the
  // frame's work from it.
  int64_t lastBlitTicks() const { return lastBlitTicks_.load(); }

 protected:
  HRESULT FillBuffer(IMediaSample* sample) override;
  HRESULT OnThreadCreate() override;

 private:
  void blitOrStretch(HDC target, LONG width, LONG height);
  bool makeCaptureBitmap(const BITMAPINFOHEADER& header);
  void freeCaptureBitmap();

  CScreenSource* filter_;
  HWND owner_;
  bool halftone_ = true;
  RECT region_;      // the screen rectangle taken
  RECT outputRect_;  // left, top and the stream's size
  SIZE output_;      // the offered size
  std::atomic<uint32_t> frames_{0};
  avi::FramePacer pacer_;
  bool isI420_ = false;
  HDC screenDC_ = nullptr;
  HBITMAP captureBitmap_ = nullptr;  // compatible with the screen, or an 8/16/32-bit DIB section
  BYTE* captureBits_ = nullptr;      // the DIB section's pixels
  std::atomic<int64_t> qpcFrequency_{1};
  std::atomic<int64_t> qpcStart_{0};
  std::atomic<int64_t> elapsed_{0};
  std::atomic<int64_t> lastBlitTicks_{0};
  DWORD rop_;
  bool runningSeen_ = false;
};

class CScreenSource : public CLiveSource {
 public:
  // With one reference, for the caller to release; result: S_OK, or why the screen
  // cannot be read. output: the stream's size; zero takes the rectangle's.
  static CScreenSource* create(HRESULT* result, HWND owner, int left, int top, int width, int height,
                               SIZE output = SIZE{0, 0});
  void setClock(int64_t qpcStart, int64_t qpcFrequency) { pin_->setClock(qpcStart, qpcFrequency); }
  CScreenSourcePin* pin() { return pin_; }

 private:
  CScreenSource();
  CScreenSourcePin* pin_ = nullptr;  // owned by the pin list
};

}  // namespace quillora::record
