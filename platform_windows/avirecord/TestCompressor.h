// A video compressor of the tests' own for the uncompressed types Wine's compressors
// refuse (RGB 32/24/16, I420): a filter that passes each frame on unchanged, put into the
// system's video compressor category under a name, as a user's codec is, and made by a
// class object of the test process.
#pragma once

#include <windows.h>

namespace quillora::record::fake {

constexpr const wchar_t* kTestCompressorName = L"Quillora Test Compressor";

class TestCompressorRegistration {
 public:
  // The compressor takes frames of this subtype only (so the graph connects with it).
  explicit TestCompressorRegistration(const GUID& subtype);
  ~TestCompressorRegistration();
  TestCompressorRegistration(const TestCompressorRegistration&) = delete;
  TestCompressorRegistration& operator=(const TestCompressorRegistration&) = delete;

  HRESULT result() const { return result_; }
  // Frames the last made compressor passed on.
  static long framesPassed();

  // The next frame waits in the compressor until its source is no longer running, as a
  // slow compressor's frame would while the recording stops.
  static void holdNextFrameUntilTheSourcePauses();
  // Waits, pumping the thread's messages, until the held frame is in the compressor.
  static bool waitForTheHeldFrame(DWORD limitMs);
  // Stops of a compressor that came while a frame was in it.
  static long stopsDuringAFrame();

 private:
  DWORD cookie_ = 0;
  HRESULT result_ = E_FAIL;
};

}  // namespace quillora::record::fake
