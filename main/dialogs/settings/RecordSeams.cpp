/*
 * Answers the Record page's questions about video compressors and sound endpoints through COM. One
 * walk over the compressor category serves both the list of names and the binding of a single
 * name. The objects handed out, a compressor filter and a level meter, each own one COM reference
 * and their own ComScope, so they can outlive the function that made them. The other functions
 * hold COM only for the length of the call.
 */
#include "main/dialogs/settings/RecordSeams.h"

#include <objbase.h>
#include <ocidl.h>
#include <olectl.h>
#include <strmif.h>
#include <mmdeviceapi.h>

#include "platform/Log.h"

namespace main::setting {

namespace {

// Kept here so the page needs no GUID library of its own.
constexpr GUID kSystemDeviceEnum = {0x62BE5D10, 0x60EB, 0x11d0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
constexpr GUID kVideoCompressorCategory = {0x33d9a760, 0x90c8, 0x11d0, {0xbd, 0x43, 0x00, 0xa0, 0xc9, 0x11, 0xce, 0x86}};
constexpr GUID kICreateDevEnum = {0x29840822, 0x5b84, 0x11d0, {0xbd, 0x3b, 0x00, 0xa0, 0xc9, 0x11, 0xce, 0x86}};
constexpr GUID kIPropertyBag = {0x55272a00, 0x42cb, 0x11ce, {0x81, 0x35, 0x00, 0xaa, 0x00, 0x4b, 0xb8, 0x51}};
constexpr GUID kIBaseFilter = {0x56a86895, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
constexpr GUID kISpecifyPropertyPages = {0xb196b28b, 0xbab4, 0x101a, {0xb6, 0x9c, 0x00, 0xaa, 0x00, 0x34, 0x1d, 0x07}};
constexpr GUID kIAMVfwCompressDialogs = {0xd8d715a3, 0x6e5e, 0x11d0, {0xb3, 0xf0, 0x00, 0xaa, 0x00, 0x37, 0x61, 0xc5}};
constexpr GUID kMMDeviceEnumerator = {0xbcde0395, 0xe52f, 0x467c, {0x8e, 0x3d, 0xc4, 0x57, 0x92, 0x91, 0x69, 0x2e}};
constexpr GUID kIMMDeviceEnumerator = {0xa95664d2, 0x9614, 0x4f35, {0xa7, 0x46, 0xde, 0x8d, 0xb6, 0x36, 0x17, 0xe6}};
constexpr GUID kIAudioMeterInformation = {0xc02216f6, 0x8c67, 0x4b5b, {0x9d, 0x00, 0xd0, 0x08, 0xe7, 0x3e, 0x00, 0x64}};
constexpr DWORD kClassManagerDevicesOnly = 0x10;

// The endpoint's peak meter; the MinGW headers only name it.
struct PeakMeter : public IUnknown {
  // The order of these methods is the interface's binary layout: calls go by position in the
  // table, so none may be moved or left out.
  virtual HRESULT STDMETHODCALLTYPE GetPeakValue(float* peak) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMeteringChannelCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChannelsPeakValues(UINT32 count, float* peaks) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD* mask) = 0;
};

// COM for as long as the object lives, balanced only when this call started it.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    // S_FALSE, meaning COM was already started on this thread, is a success and needs its own
    // CoUninitialize. A thread already in another apartment mode gives a failure, and then there
    // is nothing to balance.
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

template <typename T>
void release(T*& object) {
  // Accepts null and clears the caller's pointer, so cleanup can run whether or not the object was
  // ever obtained.
  if (object) object->Release();
  object = nullptr;
}

// Each moniker of the category with its friendly name, until visit returns true.
HRESULT forEachCompressor(DWORD flags, const std::function<bool(IMoniker*, const CString&)>& visit) {
  // The result is that of the last step taken, not a summary: one compressor without a readable
  // name does not end the walk, and a later one overwrites its error.
  ICreateDevEnum* devices = nullptr;
  IEnumMoniker* monikers = nullptr;
  HRESULT hr = CoCreateInstance(kSystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, kICreateDevEnum,
                                reinterpret_cast<void**>(&devices));
  if (SUCCEEDED(hr)) hr = devices->CreateClassEnumerator(kVideoCompressorCategory, &monikers, flags);
  if (FAILED(hr)) {
    quillora::logDebug(QX_HERE, "dbg", " DSettingRecord UpdateExternalCodec_CreateClassEnumerator : %x",
                       static_cast<unsigned>(hr));
  }
  // S_FALSE and no enumerator: the category is empty.
  if (monikers) {
    IMoniker* moniker = nullptr;
    bool done = false;
    while (!done && monikers->Next(1, &moniker, nullptr) == S_OK) {
      IPropertyBag* bag = nullptr;
      hr = moniker->BindToStorage(nullptr, nullptr, kIPropertyBag, reinterpret_cast<void**>(&bag));
      if (SUCCEEDED(hr)) {
        VARIANT name;
        VariantInit(&name);
        hr = bag->Read(L"FriendlyName", &name, nullptr);
        if (SUCCEEDED(hr) && name.vt == VT_BSTR && name.bstrVal) {
          // The moniker is released at the end of this round, so visit must bind what it needs
          // before it returns.
          done = visit(moniker, CString(name.bstrVal));
        }
        VariantClear(&name);
        release(bag);
      }
      release(moniker);
    }
  }
  release(monikers);
  release(devices);
  return hr;
}

// Takes over the caller's reference to the filter, which must not be null, and gives it back on
// destruction.
class SystemCompressor : public CompressorFilter {
 public:
  explicit SystemCompressor(IBaseFilter* filter) : filter_(filter) {}
  ~SystemCompressor() override { release(filter_); }

  bool hasPropertyPages() override {
    ISpecifyPropertyPages* pages = nullptr;
    const bool has = SUCCEEDED(filter_->QueryInterface(kISpecifyPropertyPages, reinterpret_cast<void**>(&pages)));
    release(pages);
    return has;
  }

  bool hasConfigDialog() override {
    IAMVfwCompressDialogs* dialogs = nullptr;
    if (FAILED(filter_->QueryInterface(kIAMVfwCompressDialogs, reinterpret_cast<void**>(&dialogs)))) return false;
    // This query only asks whether a configuration dialog exists; no window opens, hence the null
    // owner.
    const bool has = dialogs->ShowDialog(VfwCompressDialog_QueryConfig, nullptr) == S_OK;
    release(dialogs);
    return has;
  }

  void showPropertyFrame(HWND owner) override {
    ISpecifyPropertyPages* pages = nullptr;
    if (FAILED(filter_->QueryInterface(kISpecifyPropertyPages, reinterpret_cast<void**>(&pages)))) return;
    FILTER_INFO info = {};
    filter_->QueryFilterInfo(&info);
    CAUUID list = {};
    if (SUCCEEDED(pages->GetPages(&list))) {
      // The frame expects an array of objects, and the address of this one pointer serves as an
      // array of length 1.
      IUnknown* object = filter_;
      OleCreatePropertyFrame(owner, 0, 0, info.achName, 1, &object, list.cElems, list.pElems, 0, 0, nullptr);
      // GetPages allocates the page list and leaves it to the caller to free.
      CoTaskMemFree(list.pElems);
    }
    // QueryFilterInfo adds a reference to the graph it reports. It is null for a filter that is in
    // no graph.
    release(info.pGraph);
    release(pages);
  }

  void showConfigDialog(HWND owner) override {
    IAMVfwCompressDialogs* dialogs = nullptr;
    if (FAILED(filter_->QueryInterface(kIAMVfwCompressDialogs, reinterpret_cast<void**>(&dialogs)))) return;
    dialogs->ShowDialog(VfwCompressDialog_Config, owner);
    release(dialogs);
  }

 private:
  ComScope com_;  // first: COM outlives the filter
  IBaseFilter* filter_;
};

class SystemLevelMeter : public LevelMeter {
 public:
  explicit SystemLevelMeter(PeakMeter* meter) : meter_(meter) {}
  ~SystemLevelMeter() override { release(meter_); }
  // A null value or a failed reading gives false.
  bool peak(float* value) override { return value && SUCCEEDED(meter_->GetPeakValue(value)); }

 private:
  // Declared before meter_, and the destructor body releases the meter before members are
  // destroyed, so COM is still up at that moment.
  ComScope com_;
  PeakMeter* meter_;
};

IMMDeviceEnumerator* deviceEnumerator() {
  IMMDeviceEnumerator* devices = nullptr;
  if (FAILED(CoCreateInstance(kMMDeviceEnumerator, nullptr, CLSCTX_ALL, kIMMDeviceEnumerator,
                              reinterpret_cast<void**>(&devices)))) {
    return nullptr;
  }
  return devices;
}

}  // namespace

std::vector<CString> systemCompressorNames() {
  ComScope com;
  std::vector<CString> names;
  const HRESULT hr = forEachCompressor(kClassManagerDevicesOnly, [&](IMoniker*, const CString& name) {
    names.push_back(name);
    // False keeps the walk going, so equal names are all listed.
    return false;
  });
  quillora::logDebug(QX_HERE, "dbg", " DSettingRecord UpdateExternalCodec : %x", static_cast<unsigned>(hr));
  return names;
}

std::unique_ptr<CompressorFilter> bindSystemCompressor(const CString& name) {
  ComScope com;
  std::unique_ptr<CompressorFilter> bound;
  forEachCompressor(0, [&](IMoniker* moniker, const CString& friendly) {
    if (friendly != name) return false;
    IBaseFilter* filter = nullptr;
    if (SUCCEEDED(moniker->BindToObject(nullptr, nullptr, kIBaseFilter, reinterpret_cast<void**>(&filter)))) {
      // The new object starts its own ComScope while the local one is alive. The thread's COM
      // count goes from 1 to 2 and back to 1 on return, so the filter never sees COM shut down.
      bound = std::make_unique<SystemCompressor>(filter);
    }
    // The first equal name ends the search even if binding it failed; the result is then null.
    return true;
  });
  return bound;
}

void systemPropertyFrame(HWND owner, CompressorFilter& filter) { filter.showPropertyFrame(owner); }

bool systemHasEndpoint(bool capture) {
  ComScope com;
  IMMDeviceEnumerator* devices = deviceEnumerator();
  if (!devices) return false;
  IMMDeviceCollection* active = nullptr;
  // Stays 0 when the enumeration fails, which reads as no endpoint.
  UINT count = 0;
  if (SUCCEEDED(devices->EnumAudioEndpoints(capture ? eCapture : eRender, DEVICE_STATE_ACTIVE, &active))) {
    active->GetCount(&count);
  }
  release(active);
  release(devices);
  return count > 0;
}

std::unique_ptr<LevelMeter> openSystemLevelMeter(bool capture) {
  ComScope com;
  IMMDeviceEnumerator* devices = deviceEnumerator();
  if (!devices) return nullptr;
  IMMDevice* device = nullptr;
  PeakMeter* meter = nullptr;
  if (SUCCEEDED(devices->GetDefaultAudioEndpoint(capture ? eCapture : eRender, eConsole, &device))) {
    // A failed activation leaves meter null, and the caller gets null instead of a meter.
    device->Activate(kIAudioMeterInformation, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&meter));
  }
  // The meter holds its own reference, so the device and the enumerator can go now, while the
  // local ComScope still stands.
  release(device);
  release(devices);
  return meter ? std::make_unique<SystemLevelMeter>(meter) : nullptr;
}

}  // namespace main::setting
