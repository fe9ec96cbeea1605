/*
 * Captures a screen rectangle as a live video stream. The pin offers its formats, takes the agreed
 * one in SetMediaType, and sizes the sample buffer and makes a matching GDI bitmap in
 * DecideBufferSize. On the streaming thread FillBuffer then waits for the run and for the frame's
 * turn, copies the screen through that bitmap into the sample and stamps it. The size, format flag
 * and bitmap are set during connection and read by the streaming thread for each frame.
 */
#include "platform_windows/avirecord/ScreenSource.h"

#include <uuids.h>
#include <vfwmsgs.h>

#include <cstring>

#include "platform/record/media/Rgb32ToI420.h"
#include "platform_windows/avirecord/HalftonePalette.h"
#include "platform_windows/directshow/MediaFormats.h"

namespace quillora::record {

const GUID kSubtypeI420 = {0x30323449, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

namespace {

// {A64F0BC1-9038-462C-A10A-E651CC1EF95A}
const CLSID kScreenSourceClsid = {0xa64f0bc1, 0x9038, 0x462c, {0xa1, 0x0a, 0xe6, 0x51, 0xcc, 0x1e, 0xf9, 0x5a}};
constexpr int64_t kFrameDuration = 333333;  // 30 frames a second

// Layered windows are only in the copy with CAPTUREBLT, which composition makes needless.
DWORD captureRop() {
  BOOL composition = FALSE;
  // Loaded at run time, so a system without the library or the function still works: composition
  // then counts as off and CAPTUREBLT is added.
  if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
    using IsEnabled = HRESULT(WINAPI*)(BOOL*);
    auto isEnabled = reinterpret_cast<IsEnabled>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
    if (isEnabled == nullptr || FAILED(isEnabled(&composition))) composition = FALSE;
    FreeLibrary(dwm);
  }
  return composition ? SRCCOPY : SRCCOPY | CAPTUREBLT;
}

// Returns a view into the type's own format block, or null when the block is missing, too short or
// of another kind. The pointer lives only as long as that block.
const VIDEOINFOHEADER* videoInfo(const directshow::CMediaType& type) {
  if (type.formattype != FORMAT_VideoInfo || type.pbFormat == nullptr || type.cbFormat < sizeof(VIDEOINFOHEADER)) {
    return nullptr;
  }
  return reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
}

// DIB rows are padded to 4 bytes: 101 pixels of 16 bits are 1616 bits, which round up to 51 units
// of 32 bits, or 204 bytes.
LONG rowBytes(LONG width, int bitCount) { return ((width * bitCount + 31) / 32) * 4; }

// The header with room for three masks or a full colour table, as GDI reads either.
struct FullBitmapInfo {
  // The colours must follow the header directly, since the struct is cast to BITMAPINFO.
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};

}  // namespace

CScreenSourcePin::CScreenSourcePin(CScreenSource* filter, HWND owner, RECT region, SIZE output)
    : CLiveSourceStream(L"Output", filter),
      filter_(filter),
      owner_(owner),
      region_(region),
      output_(output),
      pacer_(kFrameDuration),
      rop_(captureRop()) {
  // Keeps the region's corner but takes the output's size; SetMediaType later moves only the right
  // and bottom edges.
  outputRect_ = RECT{region.left, region.top, region.left + output.cx, region.top + output.cy};
  screenDC_ = GetDC(nullptr);
}

CScreenSourcePin::~CScreenSourcePin() {
  // The thread has to end first, because it draws with the bitmap and the screen DC released
  // below.
  EndThread();
  freeCaptureBitmap();
  if (screenDC_ != nullptr) ReleaseDC(nullptr, screenDC_);
}

STDMETHODIMP CScreenSourcePin::QueryInterface(REFIID iid, void** out) {
  if (out != nullptr && iid == IID_IQualityControl) {
    *out = static_cast<IQualityControl*>(this);
    AddRef();
    return S_OK;
  }
  return CLiveSourceStream::QueryInterface(iid, out);
}

// Refuses quality messages, so a slow filter downstream does not change the frame rate here.
STDMETHODIMP CScreenSourcePin::Notify(IBaseFilter*, Quality) { return E_FAIL; }

STDMETHODIMP CScreenSourcePin::SetSink(IQualityControl*) { return S_OK; }

void CScreenSourcePin::setClock(int64_t qpcStart, int64_t qpcFrequency) {
  qpcStart_ = qpcStart;
  // Keeps the frequency above zero, so that it can serve as a divisor.
  qpcFrequency_ = qpcFrequency > 0 ? qpcFrequency : 1;
}

// Offers six formats in order of preference, from 32-bit RGB down to I420. Positions 0 and 1 both
// give the 32-bit type, 6 gives I420, and anything above ends the enumeration with a success code.
HRESULT CScreenSourcePin::GetMediaType(int position, directshow::CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  directshow::CAutoLock lock(filter_->filterLock());
  if (position < 0) return E_INVALIDARG;
  if (position > 6) return VFW_S_NO_MORE_ITEMS;
  if (position == 0) position = 1;
  type->Clear();
  auto* info = reinterpret_cast<VIDEOINFO*>(type->AllocFormatBuffer(sizeof(VIDEOINFO)));
  if (info == nullptr) return E_OUTOFMEMORY;
  BITMAPINFOHEADER& header = info->bmiHeader;
  static constexpr struct {
    WORD bits;
    DWORD compression;
    DWORD masks[3];
  } kTypes[] = {{32, BI_RGB, {}},
                {24, BI_RGB, {}},
                {16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}},
                {16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}},
                {8, BI_RGB, {}},
                {12, kFourCCI420, {}}};
  const auto& offered = kTypes[position - 1];
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = output_.cx;
  header.biHeight = output_.cy;
  header.biPlanes = 1;
  header.biBitCount = offered.bits;
  header.biCompression = offered.compression;
  // The masks lie in the same space after the header as a colour table would, so a type carries
  // one or the other.
  if (offered.compression == BI_BITFIELDS) std::memcpy(info->dwBitMasks, offered.masks, sizeof offered.masks);
  if (offered.bits == 8) {
    header.biClrUsed = kHalftoneColours;
    std::memcpy(info->bmiColors, halftonePalette(), sizeof(RGBQUAD) * kHalftoneColours);
  }
  const bool i420 = offered.compression == kFourCCI420;
  // I420 has a full luma plane and two quarter-size chroma planes: 160 x 120 gives 19200 * 3 / 2 =
  // 28800 bytes.
  header.biSizeImage = i420 ? static_cast<DWORD>(output_.cx) * output_.cy * 3 / 2 : directshow::GetBitmapSize(&header);
  info->AvgTimePerFrame = pacer_.duration();
  type->majortype = MEDIATYPE_Video;
  type->formattype = FORMAT_VideoInfo;
  type->bTemporalCompression = FALSE;
  type->bFixedSizeSamples = TRUE;
  type->lSampleSize = header.biSizeImage;
  type->subtype = i420 ? kSubtypeI420 : directshow::GetBitmapSubtype(&header);
  return S_OK;
}

// Looser than the list of offers: an unset major type or subtype passes, and so does any positive
// size, which lets a downstream filter ask for a scaled picture. A negative height, meaning rows
// from the top, is refused.
HRESULT CScreenSourcePin::CheckMediaType(const directshow::CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  if (type->majortype != MEDIATYPE_Video && type->majortype != GUID_NULL) return E_INVALIDARG;
  const VIDEOINFOHEADER* info = videoInfo(*type);
  if (info == nullptr) return E_INVALIDARG;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const GUID& subtype = type->subtype;
  const bool rgb = subtype == MEDIASUBTYPE_RGB8 || subtype == MEDIASUBTYPE_RGB565 || subtype == MEDIASUBTYPE_RGB555 ||
                   subtype == MEDIASUBTYPE_RGB24 || subtype == MEDIASUBTYPE_RGB32 || subtype == GUID_NULL;
  const bool i420 = subtype == kSubtypeI420 && header.biBitCount == 12;
  if (!rgb && !i420) return E_INVALIDARG;
  if (header.biWidth <= 0 || header.biHeight <= 0) return E_INVALIDARG;
  return S_OK;
}

HRESULT CScreenSourcePin::SetMediaType(const directshow::CMediaType* type) {
  const HRESULT hr = CLiveSourceStream::SetMediaType(type);
  if (FAILED(hr)) return hr;
  const VIDEOINFOHEADER* info = videoInfo(*type);
  if (info == nullptr) return E_INVALIDARG;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  // CheckMediaType does not look at the bit count of an RGB type, so depths the capture cannot
  // produce are turned away here.
  switch (header.biBitCount) {
    case 8: case 12: case 16: case 24: case 32: break;
    default: return E_INVALIDARG;
  }
  // From here on the bit count alone decides whether frames are converted to I420.
  isI420_ = header.biBitCount == 12;
  if (info->AvgTimePerFrame != 0) pacer_.setDuration(info->AvgTimePerFrame);
  // The output follows the agreed type. When it differs from the region, each frame is stretched.
  outputRect_.right = outputRect_.left + header.biWidth;
  outputRect_.bottom = outputRect_.top + header.biHeight;
  return S_OK;
}

// Runs once the format is agreed, so the capture bitmap is made here too, and the frame count and
// pacing start afresh.
HRESULT CScreenSourcePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (allocator == nullptr || request == nullptr) return E_POINTER;
  directshow::CAutoLock lock(filter_->filterLock());
  const VIDEOINFOHEADER* info = videoInfo(CurrentMediaType());
  if (info == nullptr) return E_INVALIDARG;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biPlanes != 1 || header.biWidth <= 0 || header.biHeight <= 0) return E_INVALIDARG;
  const LONG bytesPerPixel = header.biBitCount == 12 ? 4 : header.biBitCount / 8;
  LONG stride = header.biWidth * bytesPerPixel;
  if (stride % 4 != 0) stride += 4 - stride % 4;
  // Room for two images, a header and 14 bytes more: 160 x 120 at 24 bits has rows of 480 bytes
  // and asks for 40 + 115200 + 14 = 115254. I420 asks for exactly one image.
  const size_t n = sizeof(BITMAPINFOHEADER) + static_cast<size_t>(stride) * header.biHeight * 2 + 14;
  const size_t requested =
      header.biBitCount == 12 ? static_cast<size_t>(header.biWidth) * header.biHeight * 3 / 2 : n;
  ALLOCATOR_PROPERTIES wanted = *request;
  // With a single buffer, the next frame is taken only after downstream has released the last one.
  wanted.cBuffers = 1;
  wanted.cbBuffer = static_cast<long>(requested);
  if (wanted.cbAlign < 1) wanted.cbAlign = 1;
  const HRESULT hr = SetAllocatorProperties(allocator, wanted);
  if (FAILED(hr)) return hr;
  if (!makeCaptureBitmap(header)) return E_OUTOFMEMORY;
  frames_ = 0;
  pacer_.reset();
  return S_OK;
}

// Picks one of three kinds of bitmap and so the path captureFrame takes. The two DIB sections set
// captureBits_, so their pixels are read directly; the compatible bitmap leaves it null and is
// read with GetDIBits.
bool CScreenSourcePin::makeCaptureBitmap(const BITMAPINFOHEADER& header) {
  freeCaptureBitmap();
  const LONG width = outputRect_.right - outputRect_.left;
  const LONG height = outputRect_.bottom - outputRect_.top;
  if (header.biBitCount == 8 || header.biBitCount == 16) {
    // A section in the stream's own format, which the blit converts into: 8 bits with the
    // offered palette (GDI maps every pixel to its nearest entry), 16 bits with the type's
    // masks (Wine's GetDIBits does not honour them).
    FullBitmapInfo bitmap = {};
    bitmap.header = header;
    bitmap.header.biWidth = width;
    bitmap.header.biHeight = height;
    if (header.biBitCount == 8) {
      bitmap.header.biCompression = BI_RGB;
      bitmap.header.biClrUsed = kHalftoneColours;
      std::memcpy(bitmap.colours, halftonePalette(), sizeof bitmap.colours);
    } else {
      // Reads past the header, so the caller must pass the one inside the type's format block,
      // never a copy of the header alone.
      std::memcpy(bitmap.colours, &header + 1, 12);  // the three masks after the header
    }
    void* bits = nullptr;
    captureBitmap_ = CreateDIBSection(screenDC_, reinterpret_cast<BITMAPINFO*>(&bitmap), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
    captureBits_ = static_cast<BYTE*>(bits);
  } else if (isI420_) {
    // 32-bit rows from the top, which the conversion reads where the blit put them: no
    // second copy of the frame by GetDIBits.
    FullBitmapInfo bitmap = {};
    // The negative height asks GDI for rows from the top.
    bitmap.header = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    captureBitmap_ = CreateDIBSection(screenDC_, reinterpret_cast<BITMAPINFO*>(&bitmap), DIB_RGB_COLORS, &bits,
                                      nullptr, 0);
    captureBits_ = static_cast<BYTE*>(bits);
  } else {
    captureBitmap_ = CreateCompatibleBitmap(screenDC_, width, height);
  }
  return captureBitmap_ != nullptr;
}

void CScreenSourcePin::freeCaptureBitmap() {
  if (captureBitmap_ != nullptr) DeleteObject(captureBitmap_);
  captureBitmap_ = nullptr;
  // The bits belong to the section and vanish with it, so both members are cleared together.
  captureBits_ = nullptr;
}

// Copies one to one when region and target have the same size, and scales otherwise. HALFTONE
// averages pixels and is slower; COLORONCOLOR just drops or repeats them.
void CScreenSourcePin::blitOrStretch(HDC target, LONG width, LONG height) {
  const LONG srcWidth = region_.right - region_.left;
  const LONG srcHeight = region_.bottom - region_.top;
  if (srcWidth == width && srcHeight == height) {
    BitBlt(target, 0, 0, width, height, screenDC_, region_.left, region_.top, rop_);
    return;
  }
  if (halftone_) {
    SetStretchBltMode(target, HALFTONE);
    // GDI requires the brush origin to be set again after HALFTONE is chosen, or the brush pattern
    // can be misaligned.
    SetBrushOrgEx(target, 0, 0, nullptr);
  } else {
    SetStretchBltMode(target, COLORONCOLOR);
  }
  StretchBlt(target, 0, 0, width, height, screenDC_, region_.left, region_.top, srcWidth, srcHeight, rop_);
}

void CScreenSourcePin::captureFrame(BYTE* data, const BITMAPINFOHEADER& header) {
  const LONG width = outputRect_.right - outputRect_.left;
  const LONG height = outputRect_.bottom - outputRect_.top;
  if (width <= 0 || height <= 0 || captureBitmap_ == nullptr || data == nullptr) return;
  HDC memory = CreateCompatibleDC(screenDC_);
  if (memory == nullptr) return;
  HGDIOBJ old = SelectObject(memory, captureBitmap_);
  LARGE_INTEGER before, after;
  QueryPerformanceCounter(&before);
  blitOrStretch(memory, width, height);
  QueryPerformanceCounter(&after);
  // Times the blit alone, in performance counter ticks, without the conversion that follows.
  lastBlitTicks_ = after.QuadPart - before.QuadPart;
  // GetDIBits needs a bitmap that is not selected into a DC, so it is taken out before any path
  // reads it.
  SelectObject(memory, old);
  if (isI420_) {
    // GDI may batch its drawing; without the flush the section's memory could still hold an
    // earlier frame.
    GdiFlush();
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    const media::Rgb32Picture picture = {captureBits_, bytes, width, height, width * 4, false};
    media::rgb32ToI420(picture, width, height, data, media::i420SizeOddEdges(width, height));
  } else if (captureBits_ != nullptr) {
    GdiFlush();
    // The section already has the stream's layout, padding included, so whole rows are copied at
    // once.
    std::memcpy(data, captureBits_, static_cast<size_t>(rowBytes(width, header.biBitCount)) * height);
  } else {
    FullBitmapInfo bitmap = {};
    // A type with bit fields takes its three masks along, 12 bytes right after the header; other
    // types need only the header.
    std::memcpy(&bitmap, &header, sizeof header + (header.biCompression == BI_BITFIELDS ? 12 : 0));
    GetDIBits(memory, captureBitmap_, 0, static_cast<UINT>(height), data, reinterpret_cast<BITMAPINFO*>(&bitmap),
              DIB_RGB_COLORS);
  }
  DeleteDC(memory);
}

// Each new streaming thread waits for the run again, paces from the beginning and marks its first
// frame as a discontinuity.
HRESULT CScreenSourcePin::OnThreadCreate() {
  frames_ = 0;
  pacer_.reset();
  runningSeen_ = false;
  return S_OK;
}

// Makes one frame: waits, captures, then stamps. Each wait gives way to a pending request with
// kRequestPending, and the loop then releases the sample undelivered and answers the request.
HRESULT CScreenSourcePin::FillBuffer(IMediaSample* sample) {
  if (sample == nullptr) return E_POINTER;
  DWORD request;
  if (!runningSeen_) {
    if (!WaitForRunning()) return kRequestPending;
    runningSeen_ = true;
  }
  if (!WaitForStreamStart()) return kRequestPending;
  const VIDEOINFOHEADER* info = videoInfo(CurrentMediaType());
  if (info == nullptr) return E_INVALIDARG;
  BYTE* data = nullptr;
  HRESULT hr = sample->GetPointer(&data);
  if (FAILED(hr)) return hr;
  // Paced first, then taken: the frame shows the screen at its time stamp.
  REFERENCE_TIME now = StreamTime();
  // Remembered before the wait, because afterwards the frame is no longer early and stamp needs to
  // know that it was.
  const bool early = pacer_.early(now);
  // Sleeps in steps of a millisecond, so a stop or pause is noticed quickly even at a low frame
  // rate.
  while (pacer_.early(now)) {
    if (CheckRequest(&request)) return kRequestPending;
    Sleep(1);
    now = StreamTime();
  }
  captureFrame(data, info->bmiHeader);
  const DWORD imageBytes = isI420_ ? static_cast<DWORD>(info->bmiHeader.biWidth) * info->bmiHeader.biHeight * 3 / 2
                                   : directshow::GetBitmapSize(&info->bmiHeader);
  // The buffer can be larger than the image, so the sample must say how much of it counts: 57600
  // of 115254 bytes for 160 x 120 at 24 bits.
  hr = sample->SetActualDataLength(static_cast<long>(imageBytes));
  if (FAILED(hr)) return hr;
  const avi::FrameTimes times = pacer_.stamp(now, early);
  REFERENCE_TIME start = times.start;
  REFERENCE_TIME end = times.end;
  sample->SetTime(&start, &end);
  // Every frame is a complete picture, so each one is a point where decoding can begin.
  sample->SetSyncPoint(TRUE);
  sample->SetDiscontinuity(frames_.load() == 0);
  ++frames_;
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  // Ticks from the start given to setClock to the end of this frame.
  elapsed_ = counter.QuadPart - qpcStart_.load();
  return S_OK;
}

CScreenSource::CScreenSource() : CLiveSource(L"", kScreenSourceClsid) {}

// Builds the filter with its one pin. An empty region is reported through result, but the filter
// is returned all the same, so the caller has a reference to release in either case.
CScreenSource* CScreenSource::create(HRESULT* result, HWND owner, int left, int top, int width, int height,
                                     SIZE output) {
  if (result != nullptr) *result = S_OK;
  // Without a usable output size the picture keeps the region's size and is not scaled.
  if (output.cx <= 0 || output.cy <= 0) output = SIZE{width, height};
  auto* source = new CScreenSource();
  source->AddRef();
  auto pin = std::make_unique<CScreenSourcePin>(source, owner, RECT{left, top, left + width, top + height}, output);
  // The raw pointer is taken before the move: the filter's pin list owns the pin, and pin_ only
  // refers to it.
  source->pin_ = pin.get();
  source->AddPin(std::move(pin));
  if (result != nullptr && (width <= 0 || height <= 0)) *result = E_INVALIDARG;
  return source;
}

}  // namespace quillora::record
