// The renderer base: a filter with one input pin that hands every sample, on the
// upstream streaming thread, to DoRenderSample as it arrives (no clock scheduling: a
// live preview shows each frame at once). End of stream becomes EC_COMPLETE for the
// graph. Once Stop has returned, no DoRenderSample runs until the next Pause or Run.
#pragma once

#include <atomic>
#include <memory>

#include "platform_windows/directshow/BaseFilter.h"
#include "platform_windows/directshow/BaseInputPin.h"

namespace quillora::directshow {

class CBaseRenderer;

class CRendererInputPin : public CBaseInputPin {
 public:
  CRendererInputPin(CBaseRenderer* renderer, CCritSec* lock);

  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT BreakConnect() override;
  HRESULT Active() override;
  HRESULT Inactive() override;

  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;
  STDMETHODIMP BeginFlush() override;

 private:
  CBaseRenderer* renderer_;  // not owned: the pin's filter
};

class CBaseRenderer : public CBaseFilter, public IAMFilterMiscFlags {
 public:
  CBaseRenderer(REFCLSID clsid, const wchar_t* name);
  ~CBaseRenderer() override;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return CBaseFilter::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return CBaseFilter::Release(); }
  // IAMFilterMiscFlags: the graph counts renderers for its completion event.
  STDMETHODIMP_(ULONG) GetMiscFlags() override;

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override;
  CRendererInputPin* InputPin() { return pin_.get(); }

  // S_OK for a type the renderer takes; type may be null.
  virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
  // The connection's (or a sample's new) type, already checked.
  virtual HRESULT SetMediaType(const CMediaType*) { return S_OK; }
  // One sample, on the streaming thread, under the renderer's receive lock.
  virtual HRESULT DoRenderSample(IMediaSample* sample) = 0;

 protected:
  friend class CRendererInputPin;

  // Held around each sample's rendering; a stop takes it to wait for the sample in hand.
  CCritSec receiveLock_;
  CCritSec stateLock_;
  std::atomic<bool> streaming_{false};  // between Active and Inactive

 private:
  std::unique_ptr<CRendererInputPin> pin_;
};

}  // namespace quillora::directshow
