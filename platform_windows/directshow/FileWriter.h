// The file writer: a sink filter with one input pin for a byte stream. The multiplexer
// upstream writes through the pin's IStream (positioned writes, a cut with SetSize);
// samples are written at the byte offset of their start time. The file is made at the
// first write (a start that fails before leaves none) and stays open past Stop until
// the writer upstream commits it: a graph stops its sinks before their multiplexers,
// which still write their indexes then. The next write after a commit makes it anew.
#pragma once

#include <objidl.h>

#include <memory>
#include <string>

#include "platform_windows/directshow/BaseFilter.h"
#include "platform_windows/directshow/BaseInputPin.h"

namespace quillora::directshow {

class CFileWriter;

class CFileWriterInputPin : public CBaseInputPin, public IStream {
 public:
  CFileWriterInputPin(CFileWriter* writer, CCritSec* lock);

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return CBasePin::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return CBasePin::Release(); }

  HRESULT CheckMediaType(const CMediaType* type) override;
  STDMETHODIMP Receive(IMediaSample* sample) override;
  STDMETHODIMP EndOfStream() override;

  // IStream: what a multiplexer uses; the rest is E_NOTIMPL.
  STDMETHODIMP Read(void* data, ULONG size, ULONG* read) override;
  STDMETHODIMP Write(const void* data, ULONG size, ULONG* written) override;
  STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override;
  STDMETHODIMP SetSize(ULARGE_INTEGER size) override;
  STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  // Closes the file: the multiplexer has written all it will.
  STDMETHODIMP Commit(DWORD flags) override;
  STDMETHODIMP Revert() override { return E_NOTIMPL; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

 private:
  CFileWriter* writer_;  // not owned: the pin's filter
  uint64_t position_ = 0;
};

class CFileWriter : public CBaseFilter, public IFileSinkFilter, public IAMFilterMiscFlags {
 public:
  // With one reference, for the caller to release.
  static CFileWriter* create();
  ~CFileWriter() override;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return CBaseFilter::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return CBaseFilter::Release(); }

  STDMETHODIMP Stop() override;

  // IFileSinkFilter. The name is taken while stopped; the media type is not used.
  STDMETHODIMP SetFileName(LPCOLESTR name, const AM_MEDIA_TYPE* type) override;
  STDMETHODIMP GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE* type) override;
  // IAMFilterMiscFlags: the graph's completion waits for this sink.
  STDMETHODIMP_(ULONG) GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_RENDERER; }

  int GetPinCount() override { return 1; }
  CBasePin* GetPin(int index) override;

  // Under the file lock, from the pin: false when the file cannot be opened or written.
  virtual bool writeAt(uint64_t offset, const void* data, uint32_t size);
  virtual bool setLength(uint64_t length);
  void closeFile();

 protected:
  CFileWriter();
  bool openFile();

 private:
  CCritSec filterLock_;
  CCritSec fileLock_;
  std::unique_ptr<CFileWriterInputPin> pin_;
  std::wstring name_;
  HANDLE file_ = INVALID_HANDLE_VALUE;  // owned
};

}  // namespace quillora::directshow
