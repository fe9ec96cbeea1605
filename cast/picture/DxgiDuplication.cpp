/*
 * Reads one whole display through DXGI desktop duplication. open() builds the device and finds the
 * output whose rectangle equals the area; capture() then has copyFrame() bring the newest desktop
 * image through a CPU-readable texture into last_ and hands out a copy. An unchanged desktop
 * yields no new frame, so last_ must persist between calls.
 */
#include "cast/picture/DxgiDuplication.h"

#include <d3d11.h>
#include <dxgi1_2.h>

#include <cstring>

namespace quillora::cast::picture {

namespace {

template <typename T>
void release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

// Owns the COM references; each early return in open() destroys it and so releases what was made
// up to then.
struct DxgiDuplication::Parts {
  ID3D11Device* device = nullptr;
  ID3D11DeviceContext* context = nullptr;
  IDXGIOutputDuplication* duplication = nullptr;
  ID3D11Texture2D* staging = nullptr;
  ~Parts() {
    release(staging);
    release(duplication);
    release(context);
    release(device);
  }
};

std::unique_ptr<DxgiDuplication> DxgiDuplication::open(const RECT& area, HRESULT* failure) {
  HRESULT hr = S_OK;
  HRESULT dummy;
  // Lets the code below store a result even when the caller passed null.
  HRESULT& result = failure ? *failure : dummy;
  auto parts = std::make_unique<Parts>();
  hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                         &parts->device, nullptr, &parts->context);
  if (FAILED(hr)) {
    result = hr;
    return nullptr;
  }
  IDXGIDevice* dxgiDevice = nullptr;
  IDXGIAdapter* adapter = nullptr;
  hr = parts->device->QueryInterface(__uuidof(IDXGIDevice), reinterpret_cast<void**>(&dxgiDevice));
  if (SUCCEEDED(hr)) hr = dxgiDevice->GetAdapter(&adapter);
  release(dxgiDevice);
  if (FAILED(hr)) {
    result = hr;
    return nullptr;
  }
  IDXGIOutput* output = nullptr;
  for (UINT i = 0; adapter->EnumOutputs(i, &output) != DXGI_ERROR_NOT_FOUND; ++i) {
    DXGI_OUTPUT_DESC desc;
    // The match must be exact; an area covering part of a display finds no output and ends in
    // E_FAIL.
    if (SUCCEEDED(output->GetDesc(&desc)) && EqualRect(&desc.DesktopCoordinates, &area)) break;
    // Also sets output to null, so a non-null pointer after the loop means a match.
    release(output);
  }
  release(adapter);
  if (!output) {
    result = E_FAIL;
    return nullptr;
  }
  IDXGIOutput1* output1 = nullptr;
  hr = output->QueryInterface(__uuidof(IDXGIOutput1), reinterpret_cast<void**>(&output1));
  release(output);
  if (SUCCEEDED(hr)) hr = output1->DuplicateOutput(parts->device, &parts->duplication);
  release(output1);
  if (FAILED(hr)) {
    result = hr;
    return nullptr;
  }
  result = S_OK;
  return std::unique_ptr<DxgiDuplication>(new DxgiDuplication(std::move(parts)));
}

DxgiDuplication::DxgiDuplication(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Defined after Parts because unique_ptr needs the complete type to delete it.
DxgiDuplication::~DxgiDuplication() = default;

bool DxgiDuplication::copyFrame() {
  DXGI_OUTDUPL_FRAME_INFO info;
  IDXGIResource* resource = nullptr;
  // A timeout of 0 returns at once instead of waiting for the desktop to change.
  const HRESULT hr = parts_->duplication->AcquireNextFrame(0, &info, &resource);
  // No frame is held after a timeout, so ReleaseFrame() is not due. Before the first picture this
  // returns false.
  if (hr == DXGI_ERROR_WAIT_TIMEOUT) return !last_.empty();  // nothing new: the last picture stands
  if (FAILED(hr)) return false;
  ID3D11Texture2D* texture = nullptr;
  bool copied = false;
  if (SUCCEEDED(resource->QueryInterface(__uuidof(ID3D11Texture2D), reinterpret_cast<void**>(&texture)))) {
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    // Made once from the first frame's description and reused. CopyResource needs matching size
    // and format, while a staging texture may have no bind flags.
    if (!parts_->staging) {
      D3D11_TEXTURE2D_DESC s = desc;
      s.Usage = D3D11_USAGE_STAGING;
      s.BindFlags = 0;
      s.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
      s.MiscFlags = 0;
      s.MipLevels = 1;
      s.ArraySize = 1;
      s.SampleDesc.Count = 1;
      s.SampleDesc.Quality = 0;
      parts_->device->CreateTexture2D(&s, nullptr, &parts_->staging);
    }
    if (parts_->staging) {
      parts_->context->CopyResource(parts_->staging, texture);
      D3D11_MAPPED_SUBRESOURCE map;
      if (SUCCEEDED(parts_->context->Map(parts_->staging, 0, D3D11_MAP_READ, 0, &map))) {
        width_ = static_cast<int32_t>(desc.Width);
        height_ = static_cast<int32_t>(desc.Height);
        last_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
        for (int32_t y = 0; y < height_; ++y) {
          // RowPitch may exceed width * 4, so each source row is found by its pitch while last_
          // stays tightly packed.
          const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(map.pData) +
                                                              static_cast<size_t>(y) * map.RowPitch);
          uint32_t* to = last_.data() + static_cast<size_t>(y) * width_;
          // The alpha is forced to opaque, as GDI's pictures are compared with 0xFF there too.
          for (int32_t x = 0; x < width_; ++x) to[x] = row[x] | 0xFF000000u;
        }
        parts_->context->Unmap(parts_->staging, 0);
        copied = true;
      }
    }
    release(texture);
  }
  release(resource);
  // Reached even when the copy failed, because the next AcquireNextFrame() fails while a frame is
  // still held.
  parts_->duplication->ReleaseFrame();
  return copied;
}

bool DxgiDuplication::capture(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) {
  if (!copyFrame()) return false;
  pixels = last_;
  width = width_;
  height = height_;
  return true;
}

}  // namespace quillora::cast::picture
