/*
 * Registers an in-process DirectShow filter as a video compressor and copies each accepted frame
 * from its input pin to its output pin. The registration object sets the accepted subtype, and the
 * class factory makes the filter when the system asks for it. Counters and flags at namespace
 * scope link the test's thread with the streaming thread, since the test never holds the filter
 * itself. To hold a frame, a test arms the hold, waits for the event that Receive sets, and then
 * stops the graph; Receive goes on once it sees the stop or its time runs out.
 */
#include "platform_windows/avirecord/TestCompressor.h"

#include <strmif.h>
#include <amvideo.h>
#include <uuids.h>

#include <atomic>
#include <cstring>
#include <memory>

#include "platform_windows/directshow/BaseFilter.h"
#include "platform_windows/directshow/BaseInputPin.h"
#include "platform_windows/directshow/BaseOutputPin.h"
#include "platform_windows/directshow/MediaType.h"

namespace quillora::record::fake {
namespace {

using directshow::CAutoLock;
using directshow::CCritSec;
using directshow::CMediaType;

// {5B0E6A43-77D2-4C1E-9F43-2C1D8E0A7B61}
const CLSID kTestCompressorClsid = {0x5b0e6a43, 0x77d2, 0x4c1e, {0x9f, 0x43, 0x2c, 0x1d, 0x8e, 0x0a, 0x7b, 0x61}};
// Set by the registration's constructor and read by the input pin when it connects, so one subtype
// holds for the whole process at a time.
GUID acceptedSubtype = GUID_NULL;
std::atomic<long> passed{0};
std::atomic<bool> holdNext{false};
// A manual-reset event: it stays set after a wait has seen it, until the next hold is armed.
HANDLE frameHeld = CreateEventW(nullptr, TRUE, FALSE, nullptr);
std::atomic<long> framesInside{0};
std::atomic<long> stopsDuringFrame{0};
std::atomic<bool> stopCalled{false};

// The state of the filter upstream of pin (stopped when it cannot be read).
FILTER_STATE upstreamState(IPin* pin) {
  FILTER_STATE state = State_Stopped;
  PIN_INFO info = {};
  // QueryPinInfo returns the filter with a reference added, which is why it is released below once
  // its state has been read.
  if (pin == nullptr || FAILED(pin->QueryPinInfo(&info)) || info.pFilter == nullptr) return state;
  if (FAILED(info.pFilter->GetState(0, &state))) state = State_Stopped;
  info.pFilter->Release();
  return state;
}

class PassThrough;

class InPin : public directshow::CBaseInputPin {
 public:
  InPin(PassThrough* filter, CCritSec* lock);
  HRESULT CheckMediaType(const CMediaType* type) override {
    if (type->majortype != MEDIATYPE_Video || type->formattype != FORMAT_VideoInfo || type->pbFormat == nullptr) {
      return VFW_E_TYPE_NOT_ACCEPTED;
    }
    // The subtype decides the connection, so a source offering several types can connect only with
    // the one under test.
    return type->subtype == acceptedSubtype ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;

 private:
  PassThrough* filter_;
};

class OutPin : public directshow::CBaseOutputPin {
 public:
  OutPin(PassThrough* filter, CCritSec* lock);
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override {
    // Two buffers, each large enough for one frame of the connected type. Receive copies into
    // them, so they need the full uncompressed size. An alignment below 1 is raised to 1 and a
    // larger one is kept.
    ALLOCATOR_PROPERTIES wanted = *request;
    wanted.cBuffers = 2;
    wanted.cbBuffer = static_cast<long>(CurrentMediaType().lSampleSize);
    if (wanted.cbAlign < 1) wanted.cbAlign = 1;
    return SetAllocatorProperties(allocator, wanted);
  }

 private:
  PassThrough* filter_;
};

class PassThrough : public directshow::CBaseFilter {
 public:
  PassThrough() : CBaseFilter(L"", &lock_, kTestCompressorClsid) {
    in_ = std::make_unique<InPin>(this, &lock_);
    out_ = std::make_unique<OutPin>(this, &lock_);
  }
  int GetPinCount() override { return 2; }
  directshow::CBasePin* GetPin(int index) override {
    return index == 0 ? static_cast<directshow::CBasePin*>(in_.get())
                      : index == 1 ? static_cast<directshow::CBasePin*>(out_.get()) : nullptr;
  }
  InPin* in() { return in_.get(); }
  OutPin* out() { return out_.get(); }
  STDMETHODIMP Stop() override {
    // The count is taken before the base class stops the filter, while a frame may still be inside
    // Receive. The flag is also set first, so that a held frame can leave while the stop is under
    // way.
    if (framesInside.load() > 0) ++stopsDuringFrame;
    stopCalled = true;
    return CBaseFilter::Stop();
  }

 private:
  CCritSec lock_;
  std::unique_ptr<InPin> in_;
  std::unique_ptr<OutPin> out_;
};

InPin::InPin(PassThrough* filter, CCritSec* lock) : CBaseInputPin(L"Input", filter, lock), filter_(filter) {}

STDMETHODIMP InPin::Receive(IMediaSample* sample) {
  // The destructor lowers the count on every return path of Receive, including the early ones
  // after a failure.
  struct Inside {
    Inside() { ++framesInside; }
    ~Inside() { --framesInside; }
  } inside;
  // The exchange takes the request and clears it in one step, so a single frame is held for each
  // arming.
  if (holdNext.exchange(false)) {
    // Cleared before the event is set: a stop that the test makes after waking must not be wiped
    // out here.
    stopCalled = false;
    SetEvent(frameHeld);
    const DWORD start = GetTickCount();
    // Both waits share one start time, so a frame is held for about 10 seconds at most in total.
    // The unsigned difference stays right when the tick count wraps.
    auto within = [&] { return GetTickCount() - start < 10000; };
    while (upstreamState(GetConnected()) == State_Running && within()) Sleep(1);
    // Already paused too: the graph pauses the filters from the last one up and stops
    // this one next. The frame stays until that stop, as a slow frame would.
    if (!filter_->IsRunning()) {
      while (!stopCalled.load() && within()) Sleep(1);
    }
  }
  HRESULT hr = CBaseInputPin::Receive(sample);
  // S_FALSE from the base class also ends here, and the frame is then not copied or delivered.
  if (hr != S_OK) return hr;
  IMediaSample* copy = nullptr;
  hr = filter_->out()->GetDeliveryBuffer(&copy, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  BYTE* from = nullptr;
  BYTE* to = nullptr;
  sample->GetPointer(&from);
  copy->GetPointer(&to);
  const long length = sample->GetActualDataLength();
  // The copy must not run past the output buffer; the sample goes back to its allocator before the
  // failure is returned.
  if (length > copy->GetSize()) {
    copy->Release();
    return E_FAIL;
  }
  std::memcpy(to, from, static_cast<size_t>(length));
  copy->SetActualDataLength(length);
  REFERENCE_TIME start = 0;
  REFERENCE_TIME end = 0;
  if (SUCCEEDED(sample->GetTime(&start, &end))) copy->SetTime(&start, &end);
  // Frames pass through uncompressed and none depends on another, so each one is a sync point.
  copy->SetSyncPoint(TRUE);
  hr = filter_->out()->Deliver(copy);
  copy->Release();
  ++passed;
  return hr;
}

STDMETHODIMP InPin::EndOfStream() { return filter_->out()->DeliverEndOfStream(); }

OutPin::OutPin(PassThrough* filter, CCritSec* lock) : CBaseOutputPin(L"Output", filter, lock), filter_(filter) {}

HRESULT OutPin::CheckMediaType(const CMediaType* type) {
  // The output takes exactly the type the input is connected with, because the bytes are not
  // converted. The input therefore has to be connected first.
  return filter_->in()->IsConnected() && *type == filter_->in()->CurrentMediaType() ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT OutPin::GetMediaType(int position, CMediaType* type) {
  if (position < 0) return E_INVALIDARG;
  if (position > 0 || !filter_->in()->IsConnected()) return VFW_S_NO_MORE_ITEMS;
  *type = filter_->in()->CurrentMediaType();
  return S_OK;
}

class Factory : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factory has static storage and is never deleted by its count, so the counts are constants
  // and QueryInterface hands out the pointer without counting.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }  // static
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* filter = new PassThrough();
    // This reference keeps the new filter alive across QueryInterface. After the release the
    // caller's reference is the one left, or the filter is gone if the interface was refused.
    filter->AddRef();
    const HRESULT hr = filter->QueryInterface(iid, out);
    filter->Release();
    passed = 0;
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

Factory factory;

}  // namespace

TestCompressorRegistration::TestCompressorRegistration(const GUID& subtype) {
  acceptedSubtype = subtype;
  // The class object comes first, so that the class can already be created in this process when
  // the name appears in the category.
  result_ = CoRegisterClassObject(kTestCompressorClsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  if (FAILED(result_)) return;
  IFilterMapper2* mapper = nullptr;
  result_ = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                             reinterpret_cast<void**>(&mapper));
  if (FAILED(result_)) return;
  REGFILTER2 filter = {};
  filter.dwVersion = 1;
  // This merit keeps the filter out of automatic graph building; it is reached by choosing it from
  // the category.
  filter.dwMerit = MERIT_DO_NOT_USE;
  result_ = mapper->RegisterFilter(kTestCompressorClsid, kTestCompressorName, nullptr, &CLSID_VideoCompressorCategory,
                                   kTestCompressorName, &filter);
  mapper->Release();
}

TestCompressorRegistration::~TestCompressorRegistration() {
  IFilterMapper2* mapper = nullptr;
  // A mapper is created afresh, and the entry is removed whatever the constructor's result was.
  // The class object is revoked last, and only if it was registered.
  if (SUCCEEDED(CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2,
                                 reinterpret_cast<void**>(&mapper)))) {
    mapper->UnregisterFilter(&CLSID_VideoCompressorCategory, kTestCompressorName, kTestCompressorClsid);
    mapper->Release();
  }
  if (cookie_ != 0) CoRevokeClassObject(cookie_);
}

long TestCompressorRegistration::framesPassed() { return passed.load(); }

void TestCompressorRegistration::holdNextFrameUntilTheSourcePauses() {
  // The hold is armed last: the streaming thread may take it at once, and a reset after that would
  // lose its event or its count.
  ResetEvent(frameHeld);
  stopsDuringFrame = 0;
  holdNext = true;
}

bool TestCompressorRegistration::waitForTheHeldFrame(DWORD limitMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= limitMs) return false;
    // Waits for the event or for a message, but no longer than the time left: with a limit of 5000
    // and 1200 spent, up to 3800 ms. The second result means messages are waiting; they are
    // dispatched so that calls and windows that depend on this thread can proceed.
    const DWORD woke = MsgWaitForMultipleObjects(1, &frameHeld, FALSE, limitMs - spent, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

long TestCompressorRegistration::stopsDuringAFrame() { return stopsDuringFrame.load(); }

}  // namespace quillora::record::fake
