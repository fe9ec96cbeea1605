// What the audio tests share: the standard output captured around a call (the capture
// tells its failures there), a receiver that keeps the samples it is handed, and a wait
// for a condition.
#pragma once

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <mfapi.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "record/audio/AudioCaptureNotify.h"
#include "record/audio/AudioEncoderNotify.h"

namespace quillora::record::fake {

// Everything written to the standard output while `run` runs.
inline std::string standardOutputOf(const std::function<void()>& run) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const std::wstring path = std::wstring(folder) + L"audio-stdout.txt";
  // Text still buffered from before the call must go to the old output, or it would land in the
  // file and be returned as the call's own.
  fflush(stdout);
  const int saved = _dup(1);
  const int file = _wopen(path.c_str(), _O_CREAT | _O_TRUNC | _O_WRONLY | _O_BINARY, 0600);
  _dup2(file, 1);
  run();
  // Descriptor 1 still points at the file here; flushing after it is switched back would send the
  // call's last text to the real output.
  fflush(stdout);
  _dup2(saved, 1);
  _close(saved);
  _close(file);
  std::string text;
  if (FILE* in = _wfopen(path.c_str(), L"rb")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, in)) != 0) text.append(buffer, n);
    fclose(in);
  }
  DeleteFileW(path.c_str());
  return text;
}

// The condition is tested before the clock, so it is checked once even with a limit of 0. The
// unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 gives 32 ms.
inline bool waitUntil(const std::function<bool()>& done, DWORD limitMs = 20000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start >= limitMs) return false;
    Sleep(2);
  }
  return true;
}

// A sample's values copied out, so a test can read them after the sample itself is released. Times
// are in Media Foundation's 100 ns units.
struct Received {
  LONGLONG time = 0;
  LONGLONG duration = 0;
  bool hasDuration = false;
  int stream = 0;
  std::vector<BYTE> bytes;
};

inline Received readSample(IMFSample* sample, int stream) {
  Received r;
  r.stream = stream;
  sample->GetSampleTime(&r.time);
  // A sample without a duration is told apart from one whose duration is 0.
  r.hasDuration = SUCCEEDED(sample->GetSampleDuration(&r.duration));
  IMFMediaBuffer* buffer = nullptr;
  // Joins the sample's buffers into one if it has several, so the bytes come out whole and in
  // order; if this or the lock fails, they stay empty.
  if (SUCCEEDED(sample->ConvertToContiguousBuffer(&buffer))) {
    BYTE* data = nullptr;
    DWORD length = 0;
    if (SUCCEEDED(buffer->Lock(&data, nullptr, &length))) {
      r.bytes.assign(data, data + length);
      buffer->Unlock();
    }
    buffer->Release();
  }
  return r;
}

// Keeps what it is handed, from any thread.
class Collector final : public IAudioCaptureNotify, public IAudioEncoderNotify {
 public:
  void onAudioSample(IMFSample* sample, int stream) override { keep(sample, stream); }
  void onEncodedSample(IMFSample* sample, int stream) override { keep(sample, stream); }

  // Returns a copy, so a test can walk the list while another thread is still adding to it.
  std::vector<Received> samples() const {
    std::lock_guard<std::mutex> hold(lock_);
    return samples_;
  }
  size_t count() const {
    std::lock_guard<std::mutex> hold(lock_);
    return samples_.size();
  }

 private:
  void keep(IMFSample* sample, int stream) {
    // The sample is read before the lock is taken, so a test polling the count never waits for the
    // copying.
    Received r = readSample(sample, stream);
    std::lock_guard<std::mutex> hold(lock_);
    samples_.push_back(std::move(r));
  }
  mutable std::mutex lock_;
  std::vector<Received> samples_;
};

}  // namespace quillora::record::fake
