/*
 * Writes AVI data into a COM stream at absolute offsets and sets the stream's length, turning
 * HRESULTs into plain success or failure.
 */
#include "platform_windows/directshow/StreamAviSink.h"

namespace quillora::directshow {

// The stream must not be null, as it is used at once.
StreamAviSink::StreamAviSink(IStream* stream) : stream_(stream) { stream_->AddRef(); }

StreamAviSink::~StreamAviSink() { stream_->Release(); }

bool StreamAviSink::writeAt(uint64_t offset, const void* data, uint32_t size) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (FAILED(stream_->Seek(at, STREAM_SEEK_SET, nullptr))) return false;
  ULONG written = 0;
  // A short write counts as a failure even when the stream returns S_OK.
  return stream_->Write(data, size, &written) == S_OK && written == size;
}

bool StreamAviSink::truncate(uint64_t size) {
  ULARGE_INTEGER length;
  length.QuadPart = size;
  return SUCCEEDED(stream_->SetSize(length));
}

}  // namespace quillora::directshow
