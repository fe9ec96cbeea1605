/*
 * Puts bytes into one file by two routes: samples through Receive, and IStream calls that follow
 * the pin's position_. Both end in writeAt, which opens the file on demand and seeks on each call,
 * so the routes share no file pointer. fileLock_ guards the handle, and filterLock_ covers Stop
 * and the name calls. Stop takes filterLock_ first and then fileLock_; code that needs both must
 * keep that order.
 */
#include "platform_windows/directshow/FileWriter.h"

#include <evcode.h>
#include <uuids.h>

namespace quillora::directshow {
namespace {
// {CB5F2136-75B0-4E66-B903-75F62D8C96DC}
const CLSID kFileWriterClsid = {0xcb5f2136, 0x75b0, 0x4e66, {0xb9, 0x03, 0x75, 0xf6, 0x2d, 0x8c, 0x96, 0xdc}};
}  // namespace

CFileWriterInputPin::CFileWriterInputPin(CFileWriter* writer, CCritSec* lock)
    : CBaseInputPin(L"in", writer, lock), writer_(writer) {}

STDMETHODIMP CFileWriterInputPin::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  // IStream derives from ISequentialStream, so one pointer answers both. The cast matters because
  // IStream is a second base at its own address.
  if (iid == IID_IStream || iid == IID_ISequentialStream) {
    *out = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseInputPin::QueryInterface(iid, out);
}

HRESULT CFileWriterInputPin::CheckMediaType(const CMediaType* type) {
  if (type == nullptr) return E_POINTER;
  return type->majortype == MEDIATYPE_Stream ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

STDMETHODIMP CFileWriterInputPin::Receive(IMediaSample* sample) {
  const HRESULT hr = CBaseInputPin::Receive(sample);
  // Anything but S_OK from the base, success codes included, goes back unchanged and nothing is
  // written.
  if (hr != S_OK) return hr;
  REFERENCE_TIME start = 0, stop = 0;
  BYTE* data = nullptr;
  // The start time is a byte offset here, not a time: a start of 4096 writes at byte 4096. Without
  // a time, or with a negative one, the sample has no place in the file.
  if (FAILED(sample->GetTime(&start, &stop)) || start < 0 || FAILED(sample->GetPointer(&data))) return E_INVALIDARG;
  const long length = sample->GetActualDataLength();
  if (length <= 0) return S_OK;
  return writer_->writeAt(static_cast<uint64_t>(start), data, static_cast<uint32_t>(length)) ? S_OK : E_FAIL;
}

STDMETHODIMP CFileWriterInputPin::EndOfStream() {
  // The event carries the filter as an IBaseFilter pointer; with several bases, casting writer_
  // straight to an integer could give another address.
  writer_->NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(writer_)));
  return S_OK;
}

STDMETHODIMP CFileWriterInputPin::Read(void*, ULONG, ULONG*) { return E_NOTIMPL; }

STDMETHODIMP CFileWriterInputPin::Write(const void* data, ULONG size, ULONG* written) {
  if (data == nullptr && size != 0) return STG_E_INVALIDPOINTER;
  // Cleared first so that a failed write reports 0 bytes; position_ moves only after the whole
  // block is written.
  if (written != nullptr) *written = 0;
  if (!writer_->writeAt(position_, data, size)) return STG_E_MEDIUMFULL;
  position_ += size;
  if (written != nullptr) *written = size;
  return S_OK;
}

STDMETHODIMP CFileWriterInputPin::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) {
  // Only absolute and relative moves: the length of a file still being written is ours.
  if (origin == STREAM_SEEK_SET) {
    if (move.QuadPart < 0) return STG_E_INVALIDFUNCTION;
    position_ = static_cast<uint64_t>(move.QuadPart);
  } else if (origin == STREAM_SEEK_CUR) {
    // Checked before the unsigned addition, which would wrap: from position 100 a move of -100
    // reaches 0, and -101 is refused.
    if (move.QuadPart < 0 && static_cast<uint64_t>(-move.QuadPart) > position_) return STG_E_INVALIDFUNCTION;
    position_ += move.QuadPart;
  } else {
    return STG_E_INVALIDFUNCTION;
  }
  if (position != nullptr) position->QuadPart = position_;
  return S_OK;
}

STDMETHODIMP CFileWriterInputPin::SetSize(ULARGE_INTEGER size) {
  return writer_->setLength(size.QuadPart) ? S_OK : STG_E_MEDIUMFULL;
}

STDMETHODIMP CFileWriterInputPin::Commit(DWORD) {
  writer_->closeFile();
  // The next write creates a new file, so the stream starts over at its beginning.
  position_ = 0;
  return S_OK;
}

// The base receives the address of filterLock_ before that member is constructed, so base
// constructors may keep it but must not lock it.
CFileWriter::CFileWriter() : CBaseFilter(L"File writer", &filterLock_, kFileWriterClsid) {
  pin_ = std::make_unique<CFileWriterInputPin>(this, &filterLock_);
}

CFileWriter::~CFileWriter() { closeFile(); }

CFileWriter* CFileWriter::create() {
  auto* writer = new CFileWriter();
  writer->AddRef();
  return writer;
}

STDMETHODIMP CFileWriter::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IFileSinkFilter) {
    *out = static_cast<IFileSinkFilter*>(this);
  } else if (iid == IID_IAMFilterMiscFlags) {
    *out = static_cast<IAMFilterMiscFlags*>(this);
  } else {
    return CBaseFilter::QueryInterface(iid, out);
  }
  AddRef();
  return S_OK;
}

CBasePin* CFileWriter::GetPin(int index) { return index == 0 ? pin_.get() : nullptr; }

STDMETHODIMP CFileWriter::Stop() {
  CAutoLock lock(&filterLock_);
  const HRESULT hr = CBaseFilter::Stop();
  CAutoLock file(&fileLock_);
  // Flushes without closing, so later writes go on in the same file instead of recreating it.
  if (file_ != INVALID_HANDLE_VALUE) FlushFileBuffers(file_);
  return hr;
}

STDMETHODIMP CFileWriter::SetFileName(LPCOLESTR name, const AM_MEDIA_TYPE*) {
  if (name == nullptr) return E_POINTER;
  CAutoLock lock(&filterLock_);
  if (!IsStopped()) return VFW_E_WRONG_STATE;
  // A file still open keeps its old name and goes on taking writes; the new name counts from the
  // next time openFile creates one.
  name_ = name;
  return S_OK;
}

// With no name set this succeeds with a null name. Otherwise the caller owns the string and frees
// it with CoTaskMemFree.
STDMETHODIMP CFileWriter::GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE* type) {
  if (name == nullptr) return E_POINTER;
  CAutoLock lock(&filterLock_);
  *name = nullptr;
  if (type != nullptr) ZeroMemory(type, sizeof *type);
  if (name_.empty()) return S_OK;
  const size_t bytes = (name_.size() + 1) * sizeof(wchar_t);
  *name = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
  if (*name == nullptr) return E_OUTOFMEMORY;
  CopyMemory(*name, name_.c_str(), bytes);
  if (type != nullptr) type->majortype = MEDIATYPE_Stream;
  return S_OK;
}

// Call with fileLock_ held. CREATE_ALWAYS empties an existing file, so the early return for an
// open handle is what preserves earlier writes.
bool CFileWriter::openFile() {
  if (file_ != INVALID_HANDLE_VALUE) return true;
  if (name_.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  file_ = CreateFileW(name_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                      nullptr);
  return file_ != INVALID_HANDLE_VALUE;
}

bool CFileWriter::writeAt(uint64_t offset, const void* data, uint32_t size) {
  CAutoLock file(&fileLock_);
  if (!openFile()) return false;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN)) return false;
  DWORD written = 0;
  // A write of size 0 succeeds without calling WriteFile, but by then the file has been created. A
  // partial write counts as failure.
  return size == 0 || (WriteFile(file_, data, size, &written, nullptr) && written == size);
}

bool CFileWriter::setLength(uint64_t length) {
  CAutoLock file(&fileLock_);
  if (!openFile()) return false;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(length);
  // This also moves the file pointer, which does no harm because writeAt seeks before each write.
  return SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) && SetEndOfFile(file_);
}

void CFileWriter::closeFile() {
  CAutoLock file(&fileLock_);
  // Makes repeated calls harmless, as when the destructor runs after a Commit.
  if (file_ == INVALID_HANDLE_VALUE) return;
  FlushFileBuffers(file_);
  CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

}  // namespace quillora::directshow
