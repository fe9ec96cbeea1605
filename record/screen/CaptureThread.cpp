// The MP4 writer's capture thread: copies the rectangle, times the copies on the
// recording's time line and hands them to the sink writer (software road) or to the
// asynchronous encoder and its output on to the sink writer (hardware road).
#include "record/screen/CScreenRecord.h"

#include <avrt.h>
#include <algorithm>
#include <mferror.h>

#include "platform/Log.h"
#include "platform/record/media/FramePacing.h"
#include "platform/record/media/SampleTime.h"
#include "platform_windows/mp4record/MediaBufferPool.h"

namespace quillora::record {

namespace {

constexpr const char* kCategory = "Record";

template <class T>
void release(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

int64_t counterNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace

DWORD WINAPI CScreenRecord::threadProc(void* self) { return static_cast<CScreenRecord*>(self)->captureThread(); }

HRESULT CScreenRecord::writeFrame(CaptureHold& hold, DWORD stream, IMFSample* sample) {
  // The writer has its own lock: a write that does not return (an encode that hangs)
  // leaves Stop free to give this thread up, as a copy that hangs does.
  hold.live.unlock();
  const HRESULT hr = writeShared(*hold.writer, stream, sample);
  hold.live.lock();
  hold.abandoned = hold.life->abandoned;
  return hr;
}

bool CScreenRecord::copyFrame(CaptureHold& hold, uint8_t* pixels) {
  hold.live.unlock();
  const bool copied = hold.frames->copy(pixels);
  hold.live.lock();
  hold.abandoned = hold.life->abandoned;
  return copied && !hold.abandoned;
}

DWORD CScreenRecord::captureThread() {
  DWORD taskIndex = 0;
  HANDLE task = AvSetMmThreadCharacteristicsW(L"Qm8Recorder", &taskIndex);
  CaptureHold hold;
  hold.life = life_;
  hold.frames = frames_;
  hold.writer = share_;
  hold.live = std::unique_lock<std::timed_mutex>(hold.life->lock);
  const LONG w = rect_.right - rect_.left;
  const LONG h = rect_.bottom - rect_.top;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  MediaBufferPool pool(parts_.createBuffer, static_cast<DWORD>(pixels.size()));
  DWORD result = 0;
  if (!hold.frames->begin()) {
    // The screen cannot be copied: the host hears of it now, not from an empty file.
    logError(QX_HERE, kCategory, "the screen copy could not be set up");
    reportWriterFailure();
    result = static_cast<DWORD>(-1);
  } else if (isAsync_) {
    hardwareLoop(pixels, hold, pool);
  } else {
    softwareLoop(pixels, hold, pool);
  }
  if (hold.abandoned) {
    // Stop gave this thread up while it copied or wrote: the object may be gone, only what the
    // thread holds itself is touched.
    hold.live.unlock();
    hold.frames->end();
    if (task != nullptr) AvRevertMmThreadCharacteristics(task);
    return 0;
  }
  if (isAsync_ && encoder_ != nullptr) {
    encoder_->ProcessMessage(MFT_MESSAGE_NOTIFY_END_OF_STREAM, 0);
    encoder_->ProcessMessage(MFT_MESSAGE_NOTIFY_END_STREAMING, 0);
    IMFShutdown* shutdown = nullptr;
    if (SUCCEEDED(encoder_->QueryInterface(IID_PPV_ARGS(&shutdown)))) {
      MFSHUTDOWN_STATUS status;
      shutdown->GetShutdownStatus(&status);
      shutdown->Shutdown();
      shutdown->Release();
    }
    // The callback goes once the encoder's queue is shut down (its pending request ended).
    if (asyncCallback_ != nullptr) asyncCallback_->Release();
    asyncCallback_ = nullptr;
    release(encoder_);
  }
  hold.frames->end();
  if (task != nullptr) AvRevertMmThreadCharacteristics(task);
  return result;
}

void CScreenRecord::softwareLoop(std::vector<uint8_t>& pixels, CaptureHold& hold, MediaBufferPool& pool) {
  const LONG h = rect_.bottom - rect_.top;
  const LONG rowBytes = (rect_.right - rect_.left) * 4;
  media::FramePacing pacing(static_cast<uint64_t>(qpcFrequency_), frameRate_);
  while (!stopFlag_ && !hold.writer->failed) {
    if (WaitForSingleObject(runEvent_, 0) != WAIT_OBJECT_0) {
      WaitForSingleObject(runEvent_, INFINITE);  // paused; Stop and resume set it
      pacing.restart();
      continue;
    }
    // At most frameRate copies a second (the copy is the costly part).
    const int64_t due = pacing.due();
    if (due > 0) parts_.clock->sleepUntil(due);
    if (stopFlag_) break;
    if (WaitForSingleObject(runEvent_, 0) != WAIT_OBJECT_0) continue;  // paused meanwhile
    const int64_t takenAt = parts_.clock->now();
    pacing.taken(takenAt);
    const int64_t copyStart = counterNow();
    const bool copied = copyFrame(hold, pixels.data());
    if (hold.abandoned) return;
    work_.copyTicks += counterNow() - copyStart;
    if (!copied) continue;  // this frame only
    const LONGLONG written = writeSoftwareFrame(pixels.data(), h, rowBytes, pool, hold);
    if (hold.abandoned) return;
    if (written < 0) {
      reportWriterFailure();
      break;
    }
  }
}

LONGLONG CScreenRecord::writeSoftwareFrame(const uint8_t* pixels, LONG height, LONG rowBytes, MediaBufferPool& pool,
                                           CaptureHold& hold) {
  const int64_t ownStart = counterNow();
  IMFMediaBuffer* buffer = nullptr;
  HRESULT hr = pool.take(&buffer);
  if (FAILED(hr)) {
    logDebug(QX_HERE, kCategory, "Buffer creation failed (SW) : %x", static_cast<unsigned>(hr));
    return -1;
  }
  const int64_t rowsStart = counterNow();
  work_.bufferTicks += rowsStart - ownStart;
  BYTE* bytes = nullptr;
  hr = buffer->Lock(&bytes, nullptr, nullptr);
  if (SUCCEEDED(hr)) {
    // Bottom row first, as the RGB32 input type has it.
    for (LONG i = 0; i < height; ++i) {
      memcpy(bytes + static_cast<size_t>(i) * rowBytes, pixels + static_cast<size_t>(height - 1 - i) * rowBytes,
             static_cast<size_t>(rowBytes));
    }
    buffer->Unlock();
  }
  work_.rowTicks += counterNow() - rowsStart;
  IMFSample* sample = nullptr;
  if (SUCCEEDED(hr)) hr = MFCreateSample(&sample);
  if (SUCCEEDED(hr)) hr = sample->AddBuffer(buffer);
  release(buffer);
  const int64_t now = parts_.clock->now();
  const int64_t start = qpcStart_.load();
  const LONGLONG time = media::sampleTimeAt(static_cast<uint64_t>(now), static_cast<uint64_t>(start),
                                            static_cast<uint64_t>(qpcFrequency_)).value_or(-1);
  if (SUCCEEDED(hr) && time < 0) hr = E_UNEXPECTED;
  if (SUCCEEDED(hr)) hr = sample->SetSampleTime(time);
  if (SUCCEEDED(hr) && firstSample_) hr = sample->SetUINT32(MFSampleExtension_Discontinuity, 1);
  const int64_t writeStart = counterNow();
  const int64_t own = writeStart - ownStart;
  if (SUCCEEDED(hr)) hr = writeFrame(hold, videoStream_, sample);
  if (hold.abandoned) {
    release(sample);
    return 0;
  }
  work_.writeTicks += counterNow() - writeStart;
  work_.ownTicks += own;
  work_.ownMaxTicks = (std::max)(work_.ownMaxTicks, own);
  ++work_.frames;
  release(sample);
  if (FAILED(hr)) {
    // A file that takes no more ends the capture; a refused frame is only dropped.
    return parts_.writers->isFileFailure(hr) ? -1 : 0;
  }
  firstSample_ = false;
  elapsed_ = now - start;
  lastFrameTime_ = time;
  ++framesWritten_;
  return time;
}

void CScreenRecord::hardwareLoop(std::vector<uint8_t>& pixels, CaptureHold& hold, MediaBufferPool& pool) {
  media::FramePacing pacing(static_cast<uint64_t>(qpcFrequency_), frameRate_);
  HANDLE events[2] = {asyncCallback_->drainEvent(), asyncCallback_->workEvent()};
  for (;;) {
    const DWORD woke = WaitForMultipleObjects(2, events, FALSE, 100);
    if (woke == WAIT_OBJECT_0) {
      if (state_.load() & kPaused) continue;
      encoder_->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0);
      return;
    }
    // An encoder that never completes its drain must not hold Stop for ever.
    const int64_t deadline = drainDeadline_.load();
    if (deadline != 0 && static_cast<int64_t>(GetTickCount64()) > deadline) {
      logError(QX_HERE, kCategory, "the encoder's drain did not complete");
      return;
    }
    // Every wake, a time-out too, serves all that waits: several events may have shared
    // one signal of the auto-reset work event.
    media::serveEncoderWork(
        asyncCallback_->counts(),
        [&] {
          if (hold.abandoned || stopFlag_ || (state_.load() & kPaused) != 0 || drainDeadline_.load() != 0) return false;
          const int64_t due = pacing.due();
          if (due > 0) parts_.clock->sleepUntil(due);
          pacing.taken(parts_.clock->now());
          return feedEncoder(pixels, hold, pool);
        },
        [&] {
          if (!hold.abandoned) collectEncoderOutput(hold);
        });
    if (hold.abandoned || stopFlag_) return;
  }
}

bool CScreenRecord::feedEncoder(std::vector<uint8_t>& pixels, CaptureHold& hold, MediaBufferPool& pool) {
  const LONG w = rect_.right - rect_.left;
  const LONG h = rect_.bottom - rect_.top;
  if (!copyFrame(hold, pixels.data())) return false;
  const int64_t now = parts_.clock->now();
  const int64_t start = qpcStart_.load();
  const LONGLONG time = media::sampleTimeAt(static_cast<uint64_t>(now), static_cast<uint64_t>(start),
                                            static_cast<uint64_t>(qpcFrequency_)).value_or(0);
  IMFMediaBuffer* buffer = nullptr;
  HRESULT hr = pool.take(&buffer);
  if (FAILED(hr)) {
    logDebug(QX_HERE, kCategory, "Buffer creation failed HW : %x", static_cast<unsigned>(hr));
    encoder_->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0);
    reportWriterFailure();
    return false;
  }
  IMFSample* sample = nullptr;
  hr = MFCreateSample(&sample);
  if (SUCCEEDED(hr)) hr = sample->AddBuffer(buffer);
  if (SUCCEEDED(hr)) hr = sample->SetSampleTime(time);
  BYTE* bytes = nullptr;
  if (SUCCEEDED(hr)) hr = buffer->Lock(&bytes, nullptr, nullptr);
  if (SUCCEEDED(hr)) {
    MFCopyImage(bytes, w * 4, pixels.data(), w * 4, static_cast<DWORD>(w) * 4, static_cast<DWORD>(h));
    buffer->Unlock();
  }
  release(buffer);
  if (SUCCEEDED(hr) && colorConverter_.transform != nullptr) hr = convertSample(colorConverter_, &sample);
  if (FAILED(hr)) {
    release(sample);
    return false;  // dropped: the input stays pending
  }
  hr = encoder_->ProcessInput(inputStreamId_, sample, 0);
  release(sample);
  if (SUCCEEDED(hr)) elapsed_ = now - start;
  return true;
}

void CScreenRecord::collectEncoderOutput(CaptureHold& hold) {
  MFT_OUTPUT_DATA_BUFFER out = {outputStreamId_, nullptr, 0, nullptr};
  DWORD status = 0;
  const HRESULT hr = encoder_->ProcessOutput(0, 1, &out, &status);
  if (SUCCEEDED(hr) && out.pSample != nullptr) {
    if (firstSample_) out.pSample->SetUINT32(MFSampleExtension_Discontinuity, 1);
    firstSample_ = false;
    const HRESULT written = writeFrame(hold, videoStream_, out.pSample);
    if (hold.abandoned) {
      out.pSample->Release();
      if (out.pEvents != nullptr) out.pEvents->Release();
      return;
    }
    LONGLONG time = 0;
    out.pSample->GetSampleTime(&time);
    if (FAILED(written)) {
      logDebug(QX_HERE, kCategory, "failed write frame @ %.3fs,     %d, %x", static_cast<double>(time) / 1e7,
               static_cast<int>(elapsed_.load() / qpcFrequency_), static_cast<unsigned>(written));
    } else {
      lastFrameTime_ = time;
      ++framesWritten_;
    }
  }
  if (hr == MF_E_TRANSFORM_STREAM_CHANGE && (out.dwStatus & MFT_OUTPUT_DATA_BUFFER_FORMAT_CHANGE) != 0) {
    encoder_->SetOutputType(outputStreamId_, outputType_, 0);
  }
  if (out.pSample != nullptr) out.pSample->Release();
  if (out.pEvents != nullptr) out.pEvents->Release();
}

}  // namespace quillora::record
