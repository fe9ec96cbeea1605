// The MP4 writer's capture thread: copies the rectangle once in each 1/30 s slot of the
// recording's time line, stamps the copy with its slot's start, and hands it to the writer
// thread that encodes it (software road) or to the asynchronous encoder, whose output it
// writes (hardware road).
#include "record/screen/CScreenRecord.h"

#include <avrt.h>
#include <algorithm>
#include <mferror.h>

#include "platform/Log.h"
#include "platform/record/media/FrameSlots.h"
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

bool CScreenRecord::beginFrames(CaptureHold& hold) {
  hold.live.unlock();
  const bool begun = hold.frames->begin();
  hold.live.lock();
  hold.abandoned = hold.life->abandoned;
  return begun && !hold.abandoned;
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
  // Every frame queued for the writer, the one it writes and the one being copied.
  MediaBufferPool pool(parts_.createBuffer, static_cast<DWORD>(pixels.size()),
                       videoQueue_ ? videoQueue_->capacity() + 2 : MediaBufferPool::kDefaultCapacity);
  DWORD result = 0;
  // Everything the frames need is made before time 0 (the start waits for ready_): the
  // first frame's copy and buffer then cost what the others do, and leave no hole after it.
  pool.prepare();
  const bool begun = beginFrames(hold);
  if (!hold.abandoned) {
    SetEvent(ready_);
    WaitForSingleObject(go_, INFINITE);
  }
  if (hold.abandoned) {
    // Given up during the set-up: the way out is below.
  } else if (!begun) {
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
  media::FrameSlots slots(static_cast<uint64_t>(qpcFrequency_), frameRate_);
  while (!stopFlag_ && !hold.writer->failed) {
    if (WaitForSingleObject(runEvent_, 0) != WAIT_OBJECT_0) {
      WaitForSingleObject(runEvent_, INFINITE);  // paused; Stop and resume set it
      continue;
    }
    // At most frameRate copies a second (the copy is the costly part), each at its slot's
    // start; a resume moved the start so that the next slot follows the last one.
    const int64_t due = slots.due(qpcStart_.load());
    if (due > parts_.clock->now()) parts_.clock->sleepUntil(due);
    if (stopFlag_) break;
    if (WaitForSingleObject(runEvent_, 0) != WAIT_OBJECT_0) continue;  // paused meanwhile
    // The frame's time is read before the copy: the copy's cost must not move it.
    const uint64_t slot = slots.take(parts_.clock->now(), qpcStart_.load());
    elapsed_ = slots.ticks(slot);
    work_.slotsMissed = slots.missed();
    if (!videoQueue_->hasRoom()) {
      // The encode is behind: this slot's frame is dropped before it costs a copy.
      videoQueue_->countDropped();
      continue;
    }
    const int64_t copyStart = counterNow();
    const bool copied = copyFrame(hold, pixels.data());
    if (hold.abandoned) return;
    const int64_t copyTicks = counterNow() - copyStart;
    if (work_.frames == 0 && work_.firstCopyTicks == 0) work_.firstCopyTicks = copyTicks;
    work_.copyTicks += copyTicks;
    work_.copyMaxTicks = (std::max)(work_.copyMaxTicks, copyTicks);
    if (!copied) continue;  // this frame only
    if (!queueSoftwareFrame(pixels.data(), h, rowBytes, slots.time(slot), pool)) {
      reportWriterFailure();
      break;
    }
  }
}

bool CScreenRecord::queueSoftwareFrame(const uint8_t* pixels, LONG height, LONG rowBytes, LONGLONG time,
                                       MediaBufferPool& pool) {
  const int64_t ownStart = counterNow();
  IMFMediaBuffer* buffer = nullptr;
  HRESULT hr = pool.take(&buffer);
  if (FAILED(hr)) {
    logDebug(QX_HERE, kCategory, "Buffer creation failed (SW) : %x", static_cast<unsigned>(hr));
    return false;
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
  if (SUCCEEDED(hr)) hr = sample->SetSampleTime(time);
  const int64_t own = counterNow() - ownStart;
  work_.ownTicks += own;
  work_.ownMaxTicks = (std::max)(work_.ownMaxTicks, own);
  // A frame that cannot be made is only dropped; the queue had room, checked before the copy.
  if (SUCCEEDED(hr)) {
    ++progress_->queued;
    if (videoQueue_->push(sample)) {
      ++work_.frames;
      return true;
    }
    --progress_->queued;
  }
  release(sample);
  return true;
}

void CScreenRecord::hardwareLoop(std::vector<uint8_t>& pixels, CaptureHold& hold, MediaBufferPool& pool) {
  media::FrameSlots slots(static_cast<uint64_t>(qpcFrequency_), frameRate_);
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
          const int64_t due = slots.due(qpcStart_.load());
          if (due > parts_.clock->now()) parts_.clock->sleepUntil(due);
          return feedEncoder(pixels, hold, pool, slots);
        },
        [&] {
          if (!hold.abandoned) collectEncoderOutput(hold);
        });
    if (hold.abandoned || stopFlag_) return;
  }
}

bool CScreenRecord::feedEncoder(std::vector<uint8_t>& pixels, CaptureHold& hold, MediaBufferPool& pool,
                                media::FrameSlots& slots) {
  const LONG w = rect_.right - rect_.left;
  const LONG h = rect_.bottom - rect_.top;
  // The time before the copy, on the slots' grid, as on the software road.
  const uint64_t slot = slots.take(parts_.clock->now(), qpcStart_.load());
  const LONGLONG time = slots.time(slot);
  if (!copyFrame(hold, pixels.data())) return false;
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
  if (SUCCEEDED(hr)) elapsed_ = slots.ticks(slot);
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
      progress_->lastTime = time;
      ++progress_->written;
    }
  }
  if (hr == MF_E_TRANSFORM_STREAM_CHANGE && (out.dwStatus & MFT_OUTPUT_DATA_BUFFER_FORMAT_CHANGE) != 0) {
    encoder_->SetOutputType(outputStreamId_, outputType_, 0);
  }
  if (out.pSample != nullptr) out.pSample->Release();
  if (out.pEvents != nullptr) out.pEvents->Release();
}

}  // namespace quillora::record
