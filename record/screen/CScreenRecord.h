// The MP4 writer of the screen recorder: records a screen rectangle, with system sound or
// the microphone, into a fragmented MP4 file through the recorder's own sink writer. The
// record window starts it on the hardware road (an asynchronous hardware H.264 encoder)
// or the software road (the sink writer encodes), pauses, resumes and stops it, and reads
// its state word. A capture thread of its own copies the rectangle at most 30 times a
// second, each copy stamped with the start of its 1/30 s slot, so the file's frames lie on
// the rate's grid. On the software road the copies go through a small queue to a writer
// thread that encodes them, so a slow encode never delays a copy: when the queue is full,
// the frame of that slot is dropped (and counted) without being copied.
//
// Never lose a recording: the file is written in fragments of a second, so a crash or a
// kill leaves a file that plays to its last whole fragment; a write that fails (a full
// disk) ends the capture and tells the owner at once (message 1725 / 2580); a failed
// start leaves no file it made and no thread.
#pragma once

#include <windows.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfreadwrite.h>
#include <mftransform.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <chrono>
#include <string>
#include <vector>

#include "platform/record/media/AudioQueue.h"
#include "platform/record/media/FrameQueue.h"
#include "platform/record/media/FrameSlots.h"
#include "platform_windows/mp4record/EncoderCatalog.h"
#include "platform_windows/mp4record/MediaBufferPool.h"
#include "platform_windows/mp4record/RecordClassFactory.h"
#include "platform_windows/mp4record/TransformAsyncCallback.h"
#include "record/audio/AudioEncoder.h"
#include "record/audio/AudioEncoderNotify.h"
#include "record/screen/FrameSource.h"
#include "record/screen/HardwareEncoder.h"
#include "record/screen/RecordClock.h"
#include "record/screen/ScreenAudio.h"
#include "record/screen/ScreenRecordCodes.h"
#include "record/screen/SinkWriterFactory.h"

namespace quillora::record {

// The profile's Record values the writer reads.
struct ScreenRecordSettings {
  int selectedAudio = 0;  // Record/SelectedAudio: 0 system sound, 1 microphone, else none
  UINT32 quality = 50;    // Record/Quality
};

// What the writer is made of; product() gives the real parts, a test swaps any of them.
struct ScreenRecordParts {
  std::function<std::unique_ptr<FrameSource>(DWORD rop)> frames;
  std::shared_ptr<RecordClock> clock;
  std::shared_ptr<SinkWriterFactory> writers;
  ScreenAudioFactory audio;
  EncoderTransformFinder findEncoderTransform;
  std::shared_ptr<EncoderCatalog> catalog;
  std::function<HRESULT(DWORD size, IMFMediaBuffer** buffer)> createBuffer;

  static ScreenRecordParts product();
};

// The colour converter of the hardware road and its stream ids.
struct TransformHolder {
  IMFTransform* transform = nullptr;
  DWORD inputStreamId = 0;
  DWORD outputStreamId = 0;
};

class CScreenRecord : public IMFSinkWriterCallback, public ScreenAudioReceiver, public IAudioEncoderNotify {
 public:
  static constexpr DWORD kRecording = 0x40000000;
  static constexpr DWORD kPaused = 0x80000000;
  // The longest Stop waits for the capture thread or the encoder's drain.
  static constexpr DWORD kStopWaitMs = 5000;
  // Then, for a capture thread whose copy hangs, the longest wait to give it up.
  static constexpr DWORD kAbandonWaitMs = 1000;
  // The frames waiting for the software road's encode: at most 6 (a fifth of a second:
  // a key frame's longer encode), and no more than 64 MB of them (2 at 4K).
  static constexpr uint64_t kVideoQueueFrames = 6;
  static constexpr uint64_t kVideoQueueBytes = 64ull << 20;

  explicit CScreenRecord(HWND owner, ScreenRecordSettings settings = {},
                         ScreenRecordParts parts = ScreenRecordParts::product());
  ~CScreenRecord() override;
  CScreenRecord(const CScreenRecord&) = delete;
  CScreenRecord& operator=(const CScreenRecord&) = delete;

  // Record rect (screen coordinates) at w x h into path; 0 when recording runs.
  HRESULT StartSW(int w, int h, const wchar_t* path, RECT rect);
  HRESULT StartHW(int w, int h, const wchar_t* path, RECT rect);
  void pause();
  void resume();
  void Stop();
  // Bit 30 recording, bit 31 paused, bits 0-23 the seconds recorded without the pauses.
  DWORD stateWord() const;

  // IUnknown, IMFSinkWriterCallback: owned by the window, not counted.
  STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP OnFinalize(HRESULT status) override;
  STDMETHODIMP OnMarker(DWORD, LPVOID) override { return S_OK; }

  // Sound samples (software road) and encoded sound (hardware road) go to the writer.
  void onAudioSample(IMFSample* sample, int stream) override;
  void onEncodedSample(IMFSample* sample, int stream) override { onAudioSample(sample, stream); }

  // The software road's threads timed on the performance counter, whatever clock the
  // recording runs on: the capture thread's screen copies and its own work on each frame
  // (rows, buffer, sample), the writer thread's writes, which hold the encode, and the
  // frames lost: slots a copy ran past, and frames the full queue had no room for. Read
  // after Stop.
  struct CaptureWork {
    uint32_t frames = 0;  // queued for the writer
    int64_t frequency = 1;
    int64_t copyTicks = 0;
    int64_t copyMaxTicks = 0;
    int64_t firstCopyTicks = 0;
    int64_t ownTicks = 0;
    int64_t ownMaxTicks = 0;
    int64_t bufferTicks = 0;  // of the own work: taking the frame's buffer
    int64_t rowTicks = 0;     // and turning the rows into it
    int64_t writeTicks = 0;   // on the writer thread
    int64_t writeMaxTicks = 0;
    uint32_t writes = 0;
    uint64_t slotsMissed = 0;
    uint64_t queueFull = 0;
    size_t deepestQueue = 0;
  };
  const CaptureWork& captureWork() const { return work_; }
  // For tests: Stop gave up a capture thread whose copy hung, or a writer thread whose
  // write did not return.
  bool abandonedThread() const { return abandoned_; }
  // For tests: sound packets dropped because the sound's queue was full.
  uint64_t audioDropped() const { return audioQueue_->dropped(); }
  // For tests: video samples the writer took, and the time of the last; frames handed to
  // the writer thread, and those it has written or seen refused.
  uint32_t framesWritten() const { return progress_->written.load(); }
  LONGLONG lastFrameTime() const { return progress_->lastTime.load(); }
  uint32_t framesQueued() const { return progress_->queued.load(); }
  uint32_t framesHandled() const { return progress_->written.load() + progress_->refused.load(); }
  bool isAsync() const { return isAsync_; }
  bool hasThread() const { return thread_ != nullptr; }

 private:
  HRESULT beginCommon();
  HRESULT failSoftwareStart(HRESULT hr);
  HRESULT failHardwareStart(HRESULT hr);
  HRESULT createAttributes(IMFAttributes** attributes);
  HRESULT addSoftwareAudio(IMFAttributes* attributes);
  HRESULT setEncoderTypes();
  HRESULT createColorConverter(int w, int h, TransformHolder& holder, REFGUID input, REFGUID output);
  HRESULT convertSample(TransformHolder& holder, IMFSample** sample);
  void releaseTransform(TransformHolder& holder);
  // Starts the capture thread and waits (bounded) until it is ready to take its first
  // frame; it takes none before go_.
  HRESULT startThread();
  // A start that fails after startThread: the thread leaves without a frame.
  void endUnstartedThread();
  void finishThread();
  void finalizeWriter();
  void releaseAll();
  void deleteOwnFile();
  void reportWriterFailure();
  HRESULT addHardwareAudio();
  void stopAudio();
  void stopAudioCapture();
  HRESULT startAudioWriter();
  void finishAudioWriter(DWORD waitMs);
  static DWORD WINAPI audioWriterProc(void* context);
  HRESULT startVideoWriter();
  void finishVideoWriter(DWORD waitMs);
  static DWORD WINAPI videoWriterProc(void* context);

  // The sink writer and its lock, shared with the threads that write into it, so that a
  // write which does not return (an encode that hangs) holds neither Stop nor the
  // object: Stop then leaves the file open (leftOpen), as its fragments have it, and the
  // write that comes back at last finalises it.
  struct WriterShare {
    std::timed_mutex lock;
    IMFSinkWriter* writer = nullptr;  // one reference; under lock once a thread writes
    bool closed = false;              // under lock: no more writes
    std::atomic<bool> leftOpen{false};
    std::atomic<bool> failed{false};  // the file took no more; posted once
    HWND owner = nullptr;
    std::shared_ptr<SinkWriterFactory> writers;
  };
  static HRESULT writeShared(WriterShare& share, DWORD stream, IMFSample* sample);
  static void closeLocked(WriterShare& share);
  static void reportFailure(WriterShare& share);
  // What the sound's writer thread holds: it may outlive the object when it is left.
  struct AudioWriter {
    std::shared_ptr<media::AudioQueue<IMFSample*>> queue;
    std::shared_ptr<WriterShare> share;
    DWORD stream = 0;
  };
  // The video frames written, shared with the thread that writes them.
  struct VideoProgress {
    std::atomic<uint32_t> queued{0};
    std::atomic<uint32_t> written{0};
    std::atomic<uint32_t> refused{0};
    std::atomic<LONGLONG> lastTime{-1};
    std::atomic<int64_t> writeTicks{0};
    std::atomic<int64_t> writeMaxTicks{0};
  };
  using VideoQueue = media::FrameQueue<IMFSample*>;
  // What the video's writer thread holds: it may outlive the object when it is left.
  struct VideoWriter {
    std::shared_ptr<VideoQueue> queue;
    std::shared_ptr<WriterShare> share;
    std::shared_ptr<VideoProgress> progress;
    DWORD stream = 0;
  };

  // What the capture thread shares with Stop. The thread holds the lock except while it
  // copies or writes, so a copy or an encode that hangs (a screen that does not answer)
  // leaves it free: Stop then gives the thread up, and the thread, once its call returns,
  // ends without touching the object again. It is never terminated.
  struct CaptureLife {
    std::timed_mutex lock;
    bool abandoned = false;
  };
  // The capture thread's own hold on its life and its picture source.
  struct CaptureHold {
    std::shared_ptr<CaptureLife> life;
    std::shared_ptr<FrameSource> frames;
    std::shared_ptr<WriterShare> writer;
    std::unique_lock<std::timed_mutex> live;
    bool abandoned = false;
  };
  static bool copyFrame(CaptureHold& hold, uint8_t* pixels);
  // The source's set-up (its first copy in it), the life's lock left as for a copy.
  static bool beginFrames(CaptureHold& hold);
  // A write of the capture thread, the life's lock left while it runs; after it, only
  // hold.abandoned may be read before anything of the object.
  static HRESULT writeFrame(CaptureHold& hold, DWORD stream, IMFSample* sample);
  bool abandonThread();

  static DWORD WINAPI threadProc(void* self);
  DWORD captureThread();
  void softwareLoop(std::vector<uint8_t>& pixels, CaptureHold& hold, MediaBufferPool& pool);
  void hardwareLoop(std::vector<uint8_t>& pixels, CaptureHold& hold, MediaBufferPool& pool);
  // Queues the copy for the writer thread with its time; false when no buffer can be had.
  bool queueSoftwareFrame(const uint8_t* pixels, LONG height, LONG rowBytes, LONGLONG time, MediaBufferPool& pool);
  bool feedEncoder(std::vector<uint8_t>& pixels, CaptureHold& hold, MediaBufferPool& pool, media::FrameSlots& slots);
  void collectEncoderOutput(CaptureHold& hold);

  HWND owner_;
  ScreenRecordSettings settings_;
  ScreenRecordParts parts_;
  std::atomic<DWORD> state_{0};
  bool comInitialized_ = false;
  bool mfStarted_ = false;
  RecordClassFactory* videoFactory_ = nullptr;
  RecordClassFactory* audioFactory_ = nullptr;
  CTransformAsyncCallback* asyncCallback_ = nullptr;
  UINT32 frameRate_ = 30;
  UINT32 bitRate_ = 3'000'000;
  UINT32 keyFrameSpacing_ = 150;
  TransformHolder colorConverter_;
  std::unique_ptr<ScreenAudio> audio_;
  // The hardware road's sound: the capture's packets go to the AAC encoder, whose frames
  // come back through onEncodedSample.
  class EncoderFeed final : public ScreenAudioReceiver {
   public:
    CAudioEncoder* encoder = nullptr;
    void onAudioSample(IMFSample* sample, int stream) override {
      if (encoder != nullptr) encoder->onAudioSample(sample, stream);
    }
  };
  std::unique_ptr<CAudioEncoder> audioEncoder_;
  EncoderFeed encoderFeed_;
  UINT32 sampleRate_ = 48000;
  UINT32 channels_ = 1;
  UINT32 bitsPerSample_ = 16;
  UINT32 avgBytesPerSecond_ = 24000;
  bool isAsync_ = false;
  std::shared_ptr<WriterShare> share_;  // made by each start
  IMFTransform* encoder_ = nullptr;
  IMFMediaType* outputType_ = nullptr;
  IMFMediaType* audioOutputType_ = nullptr;
  DWORD videoStream_ = static_cast<DWORD>(-1);
  DWORD audioStream_ = static_cast<DWORD>(-1);
  RECT rect_ = {};
  int outWidth_ = 0;
  int outHeight_ = 0;
  std::wstring path_;
  bool fileCreated_ = false;  // this start made the file: only then may a failure delete it
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  std::atomic<bool> stopFlag_{false};
  bool abandoned_ = false;
  CaptureWork work_;  // the capture thread's alone while it runs
  HANDLE runEvent_ = nullptr;
  HANDLE ready_ = nullptr;  // set by the capture thread once set up
  HANDLE go_ = nullptr;     // set by the start once time 0 is taken
  DWORD rop_ = SRCCOPY;
  DWORD inputStreamId_ = 0;
  DWORD outputStreamId_ = 0;
  int64_t qpcFrequency_ = 1;
  std::atomic<int64_t> qpcStart_{0};
  std::atomic<int64_t> elapsed_{0};
  std::atomic<int64_t> drainDeadline_{0};  // the hardware loop leaves by this tick count
  std::shared_ptr<FrameSource> frames_;  // the capture thread holds it too
  std::shared_ptr<CaptureLife> life_;
  bool firstSample_ = true;

  // The sound's packets wait here for their own writer thread, so the sound's capture
  // thread never waits on the sink writer while it encodes a video frame.
  std::shared_ptr<media::AudioQueue<IMFSample*>> audioQueue_ = std::make_shared<media::AudioQueue<IMFSample*>>();
  HANDLE audioWriter_ = nullptr;
  // The software road's frames on their way to the writer thread: made by each start.
  std::shared_ptr<VideoQueue> videoQueue_;
  HANDLE videoWriter_ = nullptr;
  std::shared_ptr<VideoProgress> progress_ = std::make_shared<VideoProgress>();
};

}  // namespace quillora::record
