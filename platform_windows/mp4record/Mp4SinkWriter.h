// The recorder's sink writer: the part of IMFSinkWriter the MP4 roads call (AddStream,
// SetInputMediaType, BeginWriting, WriteSample, Finalize; the rest E_NOTIMPL), writing a
// fragmented MP4 file that plays up to its last whole second after a crash.
//
// Streams: H.264 video of an even size, fed RGB32 of any size (scaled and converted to
// I420 here, rows bottom first unless the type's stride is positive), I420 of the
// output size, or H.264 of that size from an encoder of the caller's (written as it
// comes); AAC 48 kHz stereo, fed PCM or float of any rate and channel count (framed to
// 48 kHz 16-bit stereo here, on the packets' times) or already AAC of that kind (raw
// frames, as the hardware road's own encoder gives them: written as they come, with no
// encoder built). BeginWriting builds the encoders
// through MFTEnumEx(SYNCMFT | LOCALMFT), so locally registered factories are found, and
// only then creates the file: a failed start leaves none.
//
// A sample timed at or before the last one of its video stream is dropped and counted.
// A file write that fails or comes up short fails the writer: the file ends at its last
// whole fragment and every later WriteSample and Finalize returns kWriteFailed.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <mftransform.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/record/media/AudioFramer.h"
#include "platform/record/mp4/FragmentedMp4Writer.h"
#include "platform/record/mp4/Mp4FileSystem.h"
#include "platform_windows/mp4record/MediaBufferPool.h"

namespace quillora::record {

class Mp4SinkWriter final : public IMFSinkWriter {
 public:
  // What WriteSample and Finalize return once a file write has failed.
  static constexpr HRESULT kWriteFailed = HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);

  // A writer for path (UTF-8) with one reference; files: where the file goes (null: the
  // system's), shared so a test can keep its fault-injecting one.
  static Mp4SinkWriter* create(const std::string& path, std::shared_ptr<mp4::FileSystem> files = nullptr);

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // IMFSinkWriter
  STDMETHODIMP AddStream(IMFMediaType* target, DWORD* index) override;
  STDMETHODIMP SetInputMediaType(DWORD index, IMFMediaType* input, IMFAttributes* parameters) override;
  STDMETHODIMP BeginWriting() override;
  STDMETHODIMP WriteSample(DWORD index, IMFSample* sample) override;
  STDMETHODIMP SendStreamTick(DWORD, LONGLONG) override { return E_NOTIMPL; }
  STDMETHODIMP PlaceMarker(DWORD, void*) override { return E_NOTIMPL; }
  STDMETHODIMP NotifyEndOfSegment(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Flush(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP Finalize() override;
  STDMETHODIMP GetServiceForStream(DWORD, REFGUID, REFIID, LPVOID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetStatistics(DWORD, MF_SINK_WRITER_STATISTICS*) override { return E_NOTIMPL; }

  // Video samples left out for a time not after the one before.
  uint64_t droppedSamples() const;

 private:
  struct Stream {
    bool video = false;
    UINT32 width = 0;  // output picture
    UINT32 height = 0;
    bool inputSet = false;
    bool rgb32 = false;
    bool encoded = false;  // H.264 in: no encoder of the writer's own
    UINT32 sourceWidth = 0;
    UINT32 sourceHeight = 0;
    bool bottomUp = true;
    media::AudioFormat audio;
    std::unique_ptr<media::AudioFramer> framer;
    bool passThrough = false;                 // AAC in: no encoder
    std::vector<uint8_t> audioSpecificConfig;  // of AAC in
    IMFTransform* encoder = nullptr;  // owned reference
    int track = -1;
    bool anyVideo = false;
    LONGLONG lastVideoTime = 0;
    std::unique_ptr<MediaBufferPool> pictures;  // the encoder's input pictures
  };
  enum class State { kConfiguring, kWriting, kFinalized };

  Mp4SinkWriter(const std::string& path, std::shared_ptr<mp4::FileSystem> files);
  ~Mp4SinkWriter();

  HRESULT setEncodedInput(Stream& stream, IMFMediaType* input);
  HRESULT makeEncoder(Stream& stream);
  HRESULT writeVideo(Stream& stream, const BYTE* data, DWORD size, LONGLONG time);
  HRESULT encode(Stream& stream, const uint8_t* data, size_t size, LONGLONG time, LONGLONG duration);
  // Feeds the sample (its reference taken over) and writes what comes out.
  HRESULT encodeSample(Stream& stream, IMFSample* sample);
  HRESULT drainOutputs(Stream& stream);
  HRESULT writeEncoded(Stream& stream, IMFSample* sample);
  HRESULT fromStatus(mp4::WriteStatus status);
  void releaseEncoders();

  LONG references_ = 1;
  std::string path_;
  std::shared_ptr<mp4::FileSystem> files_;
  std::unique_ptr<mp4::FragmentedMp4Writer> writer_;
  std::vector<Stream> streams_;
  State state_ = State::kConfiguring;
  HRESULT failure_ = S_OK;  // the first failure of the file, kept for every later call
  uint64_t dropped_ = 0;
  std::vector<uint8_t> sps_;
  std::vector<uint8_t> pps_;
};

}  // namespace quillora::record
