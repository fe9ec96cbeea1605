// The sink writer under Wine with the real encoder transforms, found through the
// recorder's own factories registered in the process, and ffprobe reading the files.
#include "platform_windows/mp4record/Mp4SinkWriter.h"

#include <gtest/gtest.h>
#include <codecapi.h>
#include <mferror.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/record/mp4/Mp4Boxes.h"
#include "platform_windows/directshow/FfprobeSupport.h"
#include "platform_windows/mp4record/AacEncoderTransform.h"
#include "platform_windows/mp4record/H264EncoderTransform.h"
#include "platform_windows/mp4record/LocalEncoderRegistration.h"
#include "platform_windows/mp4record/Win32FileSystem.h"

namespace quillora::record {
namespace {

// Media Foundation started and both encoders registered for this process.
class SinkWriterTest : public ::testing::Test {
 protected:
  // Media Foundation starts first because the registrations go through it. A failed ASSERT here
  // skips the test body, but gtest still runs TearDown.
  void SetUp() override {
    ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_FULL), S_OK);
    ASSERT_EQ(registerVideoFactory(ownEncoderCatalog(), 50, &video_), S_OK);
    ASSERT_EQ(registerAudioFactory(ownEncoderCatalog(), &audio_), S_OK);
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    // The process id and tick count keep runs that overlap or follow each other out of one
    // another's folder.
    folder_ = std::wstring(base) + L"sinkw_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
              std::to_wstring(GetTickCount64());
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  }
  void TearDown() override {
    unregisterFactory(video_);
    unregisterFactory(audio_);
    // Every recording a test left, whole or cut at a fragment, is one tools take as it is.
    for (const std::wstring& file : recordings_) {
      // A path can be listed without ever becoming a file, as when a type is refused or
      // BeginWriting fails, so missing ones are passed over.
      if (exists(file)) EXPECT_EQ(directshow::fake::decodeErrors(file), "") << "ffmpeg on " << utf8(file);
    }
    // RemoveDirectoryW refuses a folder that still holds files, so the listed ones go first.
    for (const std::wstring& file : files_) DeleteFileW(file.c_str());
    RemoveDirectoryW(folder_.c_str());
    MFShutdown();
  }
  // A file of the test's folder; recording: one the writer makes, which ffmpeg must take.
  std::wstring file(const wchar_t* name, bool recording = true) {
    // This just notes the path for TearDown and creates nothing. The string is returned by value
    // because a later call may reallocate the vectors.
    files_.push_back(folder_ + L"\\" + name);
    if (recording) recordings_.push_back(files_.back());
    return files_.back();
  }
  static std::string utf8(const std::wstring& wide) { return std::string(wide.begin(), wide.end()); }
  static bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  // Both are held from SetUp to TearDown. Tests that need an encoder to be absent unregister it
  // earlier themselves.
  RecordClassFactory* video_ = nullptr;
  RecordClassFactory* audio_ = nullptr;
  std::wstring folder_;
  std::vector<std::wstring> files_;
  // This is a subset of files_: the paths TearDown runs through ffmpeg before it deletes them. Raw
  // pictures and foreign files stay out of it.
  std::vector<std::wstring> recordings_;
};

// The caller owns the one reference returned. The same helper describes the compressed output and
// the raw input, so the frame rate and bit rate go into both.
IMFMediaType* videoType(const GUID& subtype, UINT32 w, UINT32 h) {
  IMFMediaType* type = nullptr;
  MFCreateMediaType(&type);
  type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Video);
  type->SetGUID(MF_MT_SUBTYPE, subtype);
  MFSetAttributeSize(type, MF_MT_FRAME_SIZE, w, h);
  MFSetAttributeRatio(type, MF_MT_FRAME_RATE, 30, 1);
  type->SetUINT32(MF_MT_AVG_BITRATE, 3'000'000);
  type->SetUINT32(MF_MT_INTERLACE_MODE, 2);
  return type;
}

IMFMediaType* audioType(const GUID& subtype, UINT32 rate, UINT32 bits, UINT32 bytesPerSecond) {
  IMFMediaType* type = nullptr;
  MFCreateMediaType(&type);
  type->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
  type->SetGUID(MF_MT_SUBTYPE, subtype);
  type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, rate);
  type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, 2);
  type->SetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, bits);
  type->SetUINT32(MF_MT_AUDIO_AVG_BYTES_PER_SECOND, bytesPerSecond);
  // AAC is compressed and has no fixed size per sample. For the others it is two channels of whole
  // samples: 8 bytes for 32-bit float, 4 for 16-bit PCM.
  if (subtype != MFAudioFormat_AAC) type->SetUINT32(MF_MT_AUDIO_BLOCK_ALIGNMENT, 2 * bits / 8);
  return type;
}

// A sample of the bytes; without a time when time is negative.
IMFSample* sampleOf(const void* data, DWORD size, LONGLONG time) {
  IMFMediaBuffer* buffer = nullptr;
  // An empty sample still gets a one-byte buffer, while its current length below stays 0. That
  // lets a test hand over a real buffer with nothing in it.
  MFCreateMemoryBuffer(size ? size : 1, &buffer);
  BYTE* bytes = nullptr;
  buffer->Lock(&bytes, nullptr, nullptr);
  if (size) memcpy(bytes, data, size);
  buffer->Unlock();
  // A new memory buffer reports a length of 0 whatever was copied into it, so without this call
  // the receiver would see no data.
  buffer->SetCurrentLength(size);
  IMFSample* sample = nullptr;
  MFCreateSample(&sample);
  sample->AddBuffer(buffer);
  // The sample took its own reference in AddBuffer, so the buffer now lives as long as the sample
  // does.
  buffer->Release();
  if (time >= 0) sample->SetSampleTime(time);
  return sample;
}

// Drops the test's reference whatever the result, so a writer that needs the sample after
// WriteSample returns has to hold one of its own.
HRESULT write(IMFSinkWriter* writer, DWORD stream, const void* data, DWORD size, LONGLONG time) {
  IMFSample* sample = sampleOf(data, size, time);
  const HRESULT hr = writer->WriteSample(stream, sample);
  sample->Release();
  return hr;
}

// Colour bars that move one bar a second, as the screen copy gives them: bottom row first.
std::vector<uint8_t> patternFrame(UINT32 w, UINT32 h, int frame) {
  static const uint32_t bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
  std::vector<uint8_t> pixels(size_t{w} * h * 4);
  for (UINT32 y = 0; y < h; ++y) {
    for (UINT32 x = 0; x < w; ++x) {
      // The bar comes from the column and the second, never from the row. At width 640, x = 200 is
      // bar 2, and frame 60 moves it by 2 to entry 4, 0xFF00FF. As all rows are alike, this
      // pattern can't reveal a picture that is upside down.
      const uint32_t c = bars[(x * 8 / w + static_cast<UINT32>(frame / 30)) % 8];
      memcpy(&pixels[(size_t{y} * w + x) * 4], &c, 4);
    }
  }
  return pixels;
}

TEST_F(SinkWriterTest, TenSecondsOfThePatternPlay) {
  const std::wstring path = file(L"ten.mp4");
  Mp4SinkWriter* writer = Mp4SinkWriter::create(utf8(path));
  DWORD video = 9;
  DWORD audio = 9;
  IMFMediaType* type = videoType(MFVideoFormat_H264, 320, 180);
  // The calls have a fixed order: AddStream names what goes into the file, SetInputMediaType what
  // the test will deliver, and BeginWriting comes once each stream has both.
  ASSERT_EQ(writer->AddStream(type, &video), S_OK);
  type->Release();
  type = videoType(MFVideoFormat_RGB32, 640, 360);  // the rectangle, at twice the output size
  ASSERT_EQ(writer->SetInputMediaType(video, type, nullptr), S_OK);
  type->Release();
  type = audioType(MFAudioFormat_AAC, 48000, 16, 24000);
  ASSERT_EQ(writer->AddStream(type, &audio), S_OK);
  type->Release();
  // Float at 44.1 kHz goes in while the stream is 48 kHz AAC, so the sound has to be converted and
  // resampled on its way to the encoder.
  type = audioType(MFAudioFormat_Float, 44100, 32, 44100 * 8);
  ASSERT_EQ(writer->SetInputMediaType(audio, type, nullptr), S_OK);
  type->Release();
  ASSERT_EQ(writer->BeginWriting(), S_OK);

  // Sound in 10 ms packets from 120 ms on.
  std::vector<float> packet(441 * 2);
  // Times are in units of 100 ns, so 1'200'000 is 120 ms and the 100'000 step below is the 10 ms
  // that 441 frames last at 44.1 kHz.
  LONGLONG soundAt = 1'200'000;
  uint64_t soundFrames = 0;
  for (int frame = 0; frame < 300; ++frame) {
    const LONGLONG time = LONGLONG{frame} * 333'333;
    const auto pixels = patternFrame(640, 360, frame);
    ASSERT_EQ(write(writer, video, pixels.data(), static_cast<DWORD>(pixels.size()), time), S_OK) << frame;
    // Sound is sent once the picture time has reached it, which interleaves the streams as a live
    // recording would. Frames 0 to 3 send none; frame 4, at 1'333'332, sends the packets for
    // 1'200'000 and 1'300'000.
    while (soundAt <= time) {
      // soundFrames runs on across packets, so the sine has no jump in phase where one packet
      // meets the next.
      for (size_t s = 0; s < 441; ++s, ++soundFrames) {
        packet[2 * s] = packet[2 * s + 1] = static_cast<float>(0.3 * std::sin(2 * 3.14159265358979 * 1000 * soundFrames / 44100.0));
      }
      ASSERT_EQ(write(writer, audio, packet.data(), static_cast<DWORD>(packet.size() * 4), soundAt), S_OK);
      soundAt += 100'000;
    }
  }
  EXPECT_EQ(writer->Finalize(), S_OK);
  // A finished writer refuses a second Finalize instead of repeating the first result.
  EXPECT_EQ(writer->Finalize(), MF_E_INVALIDREQUEST);
  EXPECT_EQ(writer->droppedSamples(), 0u);
  writer->Release();

  auto v = directshow::fake::probe(path, "v");
  EXPECT_EQ(v["codec_name"], "h264");
  EXPECT_EQ(v["width"], "320");
  EXPECT_EQ(v["height"], "180");
  EXPECT_EQ(v["nb_read_frames"], "300");
  auto a = directshow::fake::probe(path, "a", "stream=codec_name,sample_rate,channels,start_time");
  EXPECT_EQ(a["codec_name"], "aac");
  EXPECT_EQ(a["sample_rate"], "48000");
  EXPECT_EQ(a["channels"], "2");
  // The sound keeps its distance from the first picture: the file must start it at the first
  // packet's 120 ms, not at 0.
  EXPECT_EQ(a["start_time"], "0.120000");
}

// Sound the hardware road encoded already (AAC frames of the recorder's encoder, as its
// own transform hands them on) goes into the file as it comes: no encoder is built, so it
// is written with no AAC factory registered; AAC of another kind is refused.
TEST_F(SinkWriterTest, EncodedSoundIsWrittenAsItComes) {
  // In the order they were registered: Wine's MFTUnregisterLocal faults on another.
  ASSERT_EQ(unregisterFactory(video_), S_OK);
  ASSERT_EQ(unregisterFactory(audio_), S_OK);
  // Made directly, not through the catalogue or the registration, so it works although both
  // factories are gone.
  IMFTransform* aac = AacEncoderTransform::create();
  IMFMediaType* encoded = nullptr;
  IMFMediaType* pcm = nullptr;
  // The type the encoder offers is used three times: as its own output, as the base of the refused
  // types, and as both sides of the writer's stream.
  ASSERT_EQ(aac->GetOutputAvailableType(0, 0, &encoded), S_OK);
  ASSERT_EQ(aac->SetOutputType(0, encoded, 0), S_OK);
  ASSERT_EQ(aac->GetInputAvailableType(0, 0, &pcm), S_OK);
  ASSERT_EQ(aac->SetInputType(0, pcm, 0), S_OK);
  pcm->Release();
  ASSERT_EQ(aac->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0), S_OK);

  struct Refused {
    const char* what;
    UINT32 rate, channels, payload;
  };
  // Each row changes one item of a type that is otherwise accepted further down, so a refusal can
  // be put down to that item.
  for (const Refused& c : {Refused{"44.1 kHz", 44100, 2, 0}, Refused{"mono", 48000, 1, 0},
                           Refused{"ADTS headers", 48000, 2, 1}}) {
    Mp4SinkWriter* writer = Mp4SinkWriter::create(utf8(file(L"refused.mp4")));
    DWORD index = 9;
    ASSERT_EQ(writer->AddStream(encoded, &index), S_OK);
    IMFMediaType* type = nullptr;
    MFCreateMediaType(&type);
    // The changes go into a copy because encoded itself has to stay intact for the real recording
    // below.
    encoded->CopyAllItems(type);
    type->SetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, c.rate);
    type->SetUINT32(MF_MT_AUDIO_NUM_CHANNELS, c.channels);
    type->SetUINT32(MF_MT_AAC_PAYLOAD_TYPE, c.payload);
    EXPECT_EQ(writer->SetInputMediaType(index, type, nullptr), MF_E_INVALIDMEDIATYPE) << c.what;
    type->Release();
    writer->Release();
  }

  const std::wstring path = file(L"encoded.mp4");
  Mp4SinkWriter* writer = Mp4SinkWriter::create(utf8(path));
  DWORD audio = 9;
  ASSERT_EQ(writer->AddStream(encoded, &audio), S_OK);
  // Input and output types are the same here, which is what makes the writer pass the frames
  // through without building an encoder.
  ASSERT_EQ(writer->SetInputMediaType(audio, encoded, nullptr), S_OK);
  encoded->Release();
  ASSERT_EQ(writer->BeginWriting(), S_OK);
  // Every frame the transform gives goes to the writer as it is.
  int frames = 0;
  // Empties the transform: it asks for output until the answer is something other than S_OK,
  // normally that more input is needed. It runs after each packet, so no finished frame is left
  // waiting when the next packet goes in.
  const auto handOn = [&] {
    for (;;) {
      // Cleared on each turn, so a sample pointer already released on the turn before can't be
      // taken for a new one.
      MFT_OUTPUT_DATA_BUFFER out = {};
      DWORD status = 0;
      if (aac->ProcessOutput(0, 1, &out, &status) != S_OK) return;
      if (out.pEvents) out.pEvents->Release();
      if (!out.pSample) continue;
      EXPECT_EQ(writer->WriteSample(audio, out.pSample), S_OK);
      out.pSample->Release();
      ++frames;
    }
  };
  // Two seconds of tone in 10 ms packets from 120 ms on: 94 frames, the last one filled.
  std::vector<int16_t> packet(480 * 2);
  // 200 packets of 480 samples are 96'000 samples, or 93.75 frames of 1024. The 94th frame
  // therefore appears after the drain, not during this loop.
  for (int p = 0; p < 200; ++p) {
    for (size_t s = 0; s < 480; ++s) {
      const double t = (p * 480.0 + s) / 48000;
      packet[2 * s] = packet[2 * s + 1] = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 1000 * t));
    }
    IMFSample* sample = sampleOf(packet.data(), static_cast<DWORD>(packet.size() * 2), 1'200'000 + p * 100'000LL);
    ASSERT_EQ(aac->ProcessInput(0, sample, 0), S_OK) << p;
    sample->Release();
    handOn();
  }
  // Tells the encoder that no more input follows, so it gives up the part frame it still holds.
  // The second handOn must come after this or that frame would be lost.
  ASSERT_EQ(aac->ProcessMessage(MFT_MESSAGE_COMMAND_DRAIN, 0), S_OK);
  handOn();
  aac->Release();
  EXPECT_EQ(frames, 94);
  EXPECT_EQ(writer->Finalize(), S_OK);
  writer->Release();

  auto a = directshow::fake::probe(path, "a", "stream=codec_name,sample_rate,channels,start_time,duration,nb_read_frames");
  EXPECT_EQ(a["codec_name"], "aac");
  EXPECT_EQ(a["sample_rate"], "48000");
  EXPECT_EQ(a["channels"], "2");
  // The edit list cuts the encoder's 1600 samples of priming: the frame wholly inside them
  // is not decoded, and what is heard starts at 120 ms and lasts the 94 frames less the
  // priming. ffprobe's stream duration of a fragmented file is the frames' own (from time
  // 0, with the start), the cut not taken off.
  EXPECT_EQ(a["nb_read_frames"], "93");
  EXPECT_EQ(a["start_time"], "0.120000");
  EXPECT_NEAR(std::atof(a["duration"].c_str()), 0.12 + 94 * 1024.0 / 48000, 0.001) << a["duration"];
  const std::string decoded = directshow::fake::runOnLinux(
      "ffmpeg -v error -i '" + directshow::fake::unixPath(path) + "' -map 0:a -f s16le - | wc -c", path + L".pcm.txt");
  // Four bytes are one 16-bit sample for each of two channels: 94 * 1024 - 1600 = 94'656 samples,
  // or 378'624 bytes.
  EXPECT_EQ(std::atol(decoded.c_str()), (94 * 1024 - 1600) * 4) << decoded;
}

// A picture whose colours change across and down, so a turned or shifted picture shows.
uint32_t tileColour(UINT32 x, UINT32 y, UINT32 w, UINT32 h, int frame) {
  static const uint32_t bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
  // Column, row and time each add to the index. At 320 x 176, x = 100 gives 2, y = 50 gives 1 and
  // frame 25 gives 2, so the tile is entry 5, 0xFF0000.
  return bars[(x * 8 / w + y * 4 / h + static_cast<UINT32>(frame / 10)) % 8];
}

// What ffmpeg decodes from the file against the pictures that went in: PSNR of each
// frame, in the encoder's colour space, at the source's size (no scaling on either side).
TEST_F(SinkWriterTest, DecodedPicturesMatchTheirSource) {
  constexpr UINT32 kW = 320;
  constexpr UINT32 kH = 176;  // tiles of 40 x 44: no 2 x 2 block spans two colours
  constexpr int kFrames = 30;
  const std::wstring path = file(L"psnr.mp4");
  // Kept out of the recordings because it holds bare pixels with no container, which ffmpeg can't
  // open without being told size and format.
  const std::wstring source = file(L"psnr.bgra", false);
  Mp4SinkWriter* writer = Mp4SinkWriter::create(utf8(path));
  DWORD video = 9;
  IMFMediaType* type = videoType(MFVideoFormat_H264, kW, kH);
  ASSERT_EQ(writer->AddStream(type, &video), S_OK);
  type->Release();
  type = videoType(MFVideoFormat_RGB32, kW, kH);
  ASSERT_EQ(writer->SetInputMediaType(video, type, nullptr), S_OK);
  type->Release();
  ASSERT_EQ(writer->BeginWriting(), S_OK);

  HANDLE raw = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(raw, INVALID_HANDLE_VALUE);
  std::vector<uint32_t> topDown(size_t{kW} * kH);
  std::vector<uint32_t> bottomUp(topDown.size());
  for (int frame = 0; frame < kFrames; ++frame) {
    for (UINT32 y = 0; y < kH; ++y) {
      for (UINT32 x = 0; x < kW; ++x) {
        // The top byte is filled because ffmpeg reads the source file as bgra, where that byte is
        // alpha; the table leaves it 0.
        const uint32_t c = tileColour(x, y, kW, kH, frame) | 0xFF000000u;
        topDown[size_t{y} * kW + x] = c;
        // The same pixel goes to two places: row 0 of the reference is row 175 of the picture the
        // writer gets. If the writer failed to turn it over, the tiles would not line up and the
        // PSNR would collapse.
        bottomUp[size_t{kH - 1 - y} * kW + x] = c;  // as the screen copy gives it
      }
    }
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(raw, topDown.data(), static_cast<DWORD>(topDown.size() * 4), &written, nullptr));
    ASSERT_EQ(write(writer, video, bottomUp.data(), static_cast<DWORD>(bottomUp.size() * 4), LONGLONG{frame} * 333'333),
              S_OK);
  }
  CloseHandle(raw);
  // Finalize has to succeed before ffmpeg opens the file, since pictures still held by the writer
  // reach it no later than here.
  ASSERT_EQ(writer->Finalize(), S_OK);
  writer->Release();

  // The decoded frames go to a raw file first, so both sides are raw frames in their order
  // (paired by number, not by the file's times).
  const std::string mp4 = directshow::fake::unixPath(path);
  const std::string decoded = mp4 + ".yuv";
  const std::string size = std::to_string(kW) + "x" + std::to_string(kH);
  // The source is converted to yuv420p before comparing, so the colour detail lost by that format
  // doesn't count against the encoder. The filter reports on stderr, hence 2>&1 before grep. The
  // comparison runs only if decoding worked, and the rm runs either way.
  const std::string command = "{ ffmpeg -v error -i '" + mp4 + "' -f rawvideo -pix_fmt yuv420p -y '" + decoded +
                              "' && ffmpeg -hide_banner -nostats -f rawvideo -pix_fmt yuv420p -s " + size +
                              " -framerate 30 -i '" + decoded + "' -f rawvideo -pix_fmt bgra -s " + size +
                              " -framerate 30 -i '" + directshow::fake::unixPath(source) +
                              "' -lavfi '[1:v]format=yuv420p[b];[0:v][b]psnr' -f null - 2>&1 | grep -o 'PSNR.*'; rm -f '" +
                              decoded + "'; }";
  const std::string text = directshow::fake::runOnLinux(command, path + L".psnr.txt");
  const size_t average = text.find("average:");
  const size_t least = text.find("min:");
  // If either ffmpeg call failed there is no PSNR line to find, and the text is shown in place of
  // numbers read from the wrong spot.
  ASSERT_TRUE(average != std::string::npos && least != std::string::npos) << text;
  // The 8 and the 4 below skip the labels "average:" and "min:". Identical pictures give "inf",
  // which atof reads as infinity and which passes the limits.
  const double averageDb = std::atof(text.c_str() + average + 8);
  const double leastDb = std::atof(text.c_str() + least + 4);
  printf("decoded against the source: PSNR average %.1f dB, worst frame %.1f dB\n", averageDb, leastDb);
  EXPECT_GE(averageDb, 40.0) << text;
  // The worst frame has its own limit because a good average over 30 pictures could hide one bad
  // one.
  EXPECT_GE(leastDb, 40.0) << text;
  // The PSNR figures don't say how many pictures were compared, so the number in the file is
  // checked separately.
  EXPECT_EQ(directshow::fake::probe(path, "v")["nb_read_frames"], std::to_string(kFrames));
}

TEST_F(SinkWriterTest, RefusesCallsOutOfTurnAndBadSamples) {
  const std::wstring path = file(L"bad.mp4");
  Mp4SinkWriter* writer = Mp4SinkWriter::create(utf8(path));
  DWORD video = 9;
  const uint8_t byte = 0;
  IMFMediaType* type = videoType(MFVideoFormat_H264, 64, 48);
  ASSERT_EQ(writer->AddStream(type, &video), S_OK);
  EXPECT_EQ(writer->AddStream(type, &video), MF_E_INVALIDMEDIATYPE) << "a second video stream";
  type->Release();
  // One byte is also far too short for a picture, yet the answer is about the state: the writer
  // looks at whether it has begun before it looks at the data.
  EXPECT_EQ(write(writer, video, &byte, 1, 0), MF_E_INVALIDREQUEST) << "before BeginWriting";
  EXPECT_EQ(writer->BeginWriting(), MF_E_INVALIDREQUEST) << "without an input type";
  type = videoType(MFVideoFormat_YUY2, 64, 48);
  // The refusal must leave the stream usable, as the RGB32 type set next is accepted and writing
  // begins with it.
  EXPECT_EQ(writer->SetInputMediaType(video, type, nullptr), MF_E_INVALIDMEDIATYPE);
  type->Release();
  type = videoType(MFVideoFormat_RGB32, 64, 48);
  ASSERT_EQ(writer->SetInputMediaType(video, type, nullptr), S_OK);
  type->Release();
  ASSERT_EQ(writer->BeginWriting(), S_OK);
  // The null type is reported even though writing has already begun.
  EXPECT_EQ(writer->SetInputMediaType(video, nullptr, nullptr), E_POINTER);

  const auto frame = patternFrame(64, 48, 0);
  const DWORD size = static_cast<DWORD>(frame.size());
  struct Call {
    const char* what;
    DWORD stream;
    DWORD size;
    LONGLONG time;
    HRESULT expected;
  };
  // The order of the rows matters. The refused samples come first and must leave no trace, then
  // 1'000'000 sets the time that 500'000 falls behind. That late sample returns S_OK, so a caller
  // learns of the loss from droppedSamples and not from the result.
  const Call calls[] = {
      {"unknown stream", 3, size, 0, MF_E_INVALIDSTREAMNUMBER},
      {"no time", video, size, -1, MF_E_NO_SAMPLE_TIMESTAMP},
      {"empty buffer", video, 0, 0, E_INVALIDARG},
      {"short picture", video, size / 2, 0, E_INVALIDARG},
      {"first", video, size, 1'000'000, S_OK},
      {"going back: dropped", video, size, 500'000, S_OK},
      {"next", video, size, 1'333'333, S_OK},
  };
  for (const Call& call : calls) EXPECT_EQ(write(writer, call.stream, frame.data(), call.size, call.time), call.expected) << call.what;
  EXPECT_EQ(writer->droppedSamples(), 1u);
  EXPECT_EQ(writer->Flush(video), E_NOTIMPL);
  EXPECT_EQ(writer->Finalize(), S_OK);
  EXPECT_EQ(writer->Finalize(), MF_E_INVALIDREQUEST);
  EXPECT_EQ(write(writer, video, frame.data(), size, 2'000'000), MF_E_INVALIDREQUEST);
  writer->Release();
  // Of the seven calls just "first" and "next" become pictures; the refused samples, the late one
  // and the write after Finalize add nothing.
  EXPECT_EQ(directshow::fake::probe(path, "v")["nb_read_frames"], "2");
}

// A start that fails makes no file and deletes none.
TEST_F(SinkWriterTest, AFailedStartLeavesNoFile) {
  const std::wstring locked = file(L"locked.mp4", false);  // another program's file
  // A share mode of 0 makes any other attempt to open the file fail until this handle is closed,
  // which is the sharing violation expected below.
  HANDLE other = CreateFileW(locked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(other, "keep", 4, &written, nullptr);
  struct Case {
    const char* what;
    std::wstring path;
    bool unregister;
    HRESULT expected;
  };
  // The row that unregisters the encoder stands last because nothing registers it again, and the
  // rows before it should fail on the path with the encoder still present.
  const Case cases[] = {
      {"missing folder", folder_ + L"\\missing\\r.mp4", false, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
      {"open elsewhere without sharing", locked, false, HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)},
      {"no encoder", file(L"none.mp4"), true, MF_E_TOPO_CODEC_NOT_FOUND},
  };
  for (const Case& c : cases) {
    if (c.unregister) unregisterFactory(video_);
    Mp4SinkWriter* writer = Mp4SinkWriter::create(utf8(c.path));
    DWORD video = 0;
    IMFMediaType* type = videoType(MFVideoFormat_H264, 64, 48);
    writer->AddStream(type, &video);
    type->Release();
    type = videoType(MFVideoFormat_RGB32, 64, 48);
    writer->SetInputMediaType(video, type, nullptr);
    type->Release();
    EXPECT_EQ(writer->BeginWriting(), c.expected) << c.what;
    writer->Release();
    // The locked file is there by design; its content is checked after the loop instead.
    if (c.path != locked) {
      EXPECT_FALSE(exists(c.path)) << c.what;
    }
  }
  // Closed before the check opens the file, since the unshared handle would block that open too.
  CloseHandle(other);
  HANDLE check = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  char text[8] = {};
  ReadFile(check, text, sizeof text, &written, nullptr);
  CloseHandle(check);
  // written now holds the number of bytes just read, so a file emptied, shortened or lengthened
  // fails as surely as one with other text.
  EXPECT_EQ(std::string(text, written), "keep");
}

// The volume fills in the third fragment, either way Wine reports it.
class FullVolume : public mp4::FileSystem {
 public:
  // room is the size a file may reach, counted from its start. shortCount picks how the overflow
  // shows: success with fewer bytes written, or failure with an error code.
  FullVolume(uint64_t room, bool shortCount) : room_(room), shortCount_(shortCount) {}
  std::unique_ptr<mp4::OutputFile> create(const std::string& path) override {
    auto file = system_.create(path);
    return file ? std::make_unique<Limited>(std::move(file), *this) : nullptr;
  }
  bool remove(const std::string& path) override { return system_.remove(path); }

 private:
  class Limited : public mp4::OutputFile {
   public:
    // Holds a plain reference, so the volume has to outlive the files it made.
    Limited(std::unique_ptr<mp4::OutputFile> file, FullVolume& volume) : file_(std::move(file)), volume_(volume) {}
    bool writeAt(uint64_t offset, const void* data, uint32_t size, uint32_t& written) override {
      // The limit goes by offset, not by a running total, so rewriting earlier bytes still works
      // on a full volume. With room for 20'000, a write of 4'000 at 19'000 puts down 1'000. An
      // offset beyond the end counts as no room, which keeps the unsigned subtraction from
      // wrapping.
      const uint64_t room = offset >= volume_.room_ ? 0 : volume_.room_ - offset;
      if (room >= size) return file_->writeAt(offset, data, size, written);
      file_->writeAt(offset, data, static_cast<uint32_t>(room), written);
      // Set after the partial write, because that call may change the thread's last error itself.
      if (!volume_.shortCount_) SetLastError(ERROR_DISK_FULL);
      return volume_.shortCount_;
    }
    bool flush() override { return file_->flush(); }
    bool truncate(uint64_t size) override { return file_->truncate(size); }

   private:
    std::unique_ptr<mp4::OutputFile> file_;
    FullVolume& volume_;
  };
  Win32FileSystem system_;
  uint64_t room_;
  bool shortCount_;
};

TEST_F(SinkWriterTest, AFullVolumeFailsTheWriterForGood) {
  constexpr uint64_t kRoom = 20'000;  // a few seconds of the pattern
  for (const bool shortCount : {true, false}) {
    SCOPED_TRACE(shortCount ? "TRUE with a short count" : "FALSE with ERROR_DISK_FULL");
    const std::wstring path = file(shortCount ? L"short.mp4" : L"full.mp4");
    Mp4SinkWriter* writer = Mp4SinkWriter::create(utf8(path), std::make_shared<FullVolume>(kRoom, shortCount));
    DWORD video = 0;
    IMFMediaType* type = videoType(MFVideoFormat_H264, 160, 96);
    writer->AddStream(type, &video);
    type->Release();
    type = videoType(MFVideoFormat_RGB32, 160, 96);
    writer->SetInputMediaType(video, type, nullptr);
    type->Release();
    ASSERT_EQ(writer->BeginWriting(), S_OK);
    HRESULT hr = S_OK;
    int frame = 0;
    // Stops at the first picture that isn't accepted. If the volume never filled, hr would still
    // be S_OK after 600 pictures and the check below would fail.
    for (; frame < 600 && hr == S_OK; ++frame) {
      const auto pixels = patternFrame(160, 96, frame);
      hr = write(writer, video, pixels.data(), static_cast<DWORD>(pixels.size()), LONGLONG{frame} * 333'333);
    }
    EXPECT_EQ(hr, Mp4SinkWriter::kWriteFailed);
    const auto pixels = patternFrame(160, 96, 0);
    // This time is later than any sent before, so the picture can't be dropped quietly as going
    // back; the answer shows that the failure sticks.
    EXPECT_EQ(write(writer, video, pixels.data(), static_cast<DWORD>(pixels.size()), 999'000'000), Mp4SinkWriter::kWriteFailed);
    EXPECT_EQ(writer->Finalize(), Mp4SinkWriter::kWriteFailed);
    // Elsewhere a second Finalize is an invalid request; after a failed write the write error is
    // repeated instead.
    EXPECT_EQ(writer->Finalize(), Mp4SinkWriter::kWriteFailed);
    writer->Release();

    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    std::vector<uint8_t> bytes(GetFileSize(handle, nullptr));
    DWORD read = 0;
    ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(handle);
    mp4::Mp4Boxes boxes(bytes.data(), bytes.size());
    EXPECT_LE(bytes.size(), kRoom);
    EXPECT_FALSE(boxes.fragments().empty());
    // The whole boxes reach to the last byte, so nothing of the fragment that didn't fit is left
    // behind, and the check above shows that at least one complete fragment survived.
    EXPECT_EQ(boxes.wholeLength(), bytes.size());
  }
}

// The H.264 transform makes its encoder when streaming begins, not at the first picture
// (whose writer would wait for it): a size the library refuses fails there.
TEST_F(SinkWriterTest, TheEncoderIsMadeWhenStreamingBegins) {
  struct Case {
    UINT32 w, h;
    HRESULT begin;
  };
  // Both sizes pass SetOutputType and SetInputType. 8 x 8 is turned down when streaming begins, as
  // the encoder is made there.
  const Case cases[] = {{64, 48, S_OK}, {8, 8, MF_E_INVALIDMEDIATYPE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    IMFTransform* h264 = H264EncoderTransform::create();
    EXPECT_EQ(h264->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0), S_OK) << "no types yet: nothing to make";
    IMFMediaType* type = videoType(MFVideoFormat_H264, c.w, c.h);
    ASSERT_EQ(h264->SetOutputType(0, type, 0), S_OK);
    type->Release();
    type = videoType(MFVideoFormat_I420, c.w, c.h);
    ASSERT_EQ(h264->SetInputType(0, type, 0), S_OK);
    type->Release();
    // The same message as before the types were set, now with both known, so this time the encoder
    // is really made.
    EXPECT_EQ(h264->ProcessMessage(MFT_MESSAGE_NOTIFY_BEGIN_STREAMING, 0), c.begin);
    h264->Release();
  }
}

// The transforms' own contract, as a caller of IMFTransform meets it.
TEST_F(SinkWriterTest, EncoderTransformsAnswerAsMediaFoundationDocuments) {
  IMFTransform* h264 = H264EncoderTransform::create();
  MFT_OUTPUT_DATA_BUFFER out = {};
  DWORD status = 0;
  IMFSample* sample = sampleOf("x", 1, 0);
  EXPECT_EQ(h264->ProcessInput(0, sample, 0), MF_E_TRANSFORM_TYPE_NOT_SET);
  sample->Release();
  EXPECT_EQ(h264->ProcessOutput(0, 1, &out, &status), MF_E_TRANSFORM_NEED_MORE_INPUT);
  IMFMediaType* type = videoType(MFVideoFormat_H264, 64, 48);
  ASSERT_EQ(h264->SetOutputType(0, type, 0), S_OK);
  type->Release();
  type = videoType(MFVideoFormat_I420, 32, 32);
  // Input is checked against the output type already set, so the output type has to come first.
  EXPECT_EQ(h264->SetInputType(0, type, 0), MF_E_INVALIDMEDIATYPE) << "not the output's size";
  type->Release();
  type = videoType(MFVideoFormat_NV12, 64, 48);
  ASSERT_EQ(h264->SetInputType(0, type, 0), S_OK);
  type->Release();
  ICodecAPI* codec = nullptr;
  ASSERT_EQ(h264->QueryInterface(IID_ICodecAPI, reinterpret_cast<void**>(&codec)), S_OK);
  VARIANT quality;
  quality.vt = VT_UI4;
  quality.ulVal = 100;
  // The macro expands to a list of initialisers, which has no address, and SetValue needs a
  // pointer.
  const GUID qualityApi = {STATIC_CODECAPI_AVEncCommonQuality};
  EXPECT_EQ(codec->SetValue(&qualityApi, &quality), S_OK);
  codec->Release();

  // NV12 takes 3072 bytes of brightness and 1536 of colour at this size, 4608 in all.
  std::vector<uint8_t> nv12(64 * 48 * 3 / 2, 100);
  sample = sampleOf(nv12.data(), static_cast<DWORD>(nv12.size()), 0);
  EXPECT_EQ(h264->ProcessInput(0, sample, 0), S_OK);
  // The transform holds one finished picture at a time, so a caller has to fetch the output before
  // giving the next input.
  EXPECT_EQ(h264->ProcessInput(0, sample, 0), MF_E_NOTACCEPTING) << "its output still waits";
  ASSERT_EQ(h264->ProcessOutput(0, 1, &out, &status), S_OK);
  ASSERT_NE(out.pSample, nullptr);
  // The first picture must be marked as one that decoding can start from.
  EXPECT_EQ(MFGetAttributeUINT32(out.pSample, MFSampleExtension_CleanPoint, 0), 1u);
  out.pSample->Release();
  // out is used again, so the released pointer is cleared before the next call can see it.
  out.pSample = nullptr;
  EXPECT_EQ(h264->ProcessOutput(0, 1, &out, &status), MF_E_TRANSFORM_NEED_MORE_INPUT);
  EXPECT_EQ(h264->ProcessInput(0, sample, 0), S_OK);
  EXPECT_EQ(h264->ProcessMessage(MFT_MESSAGE_COMMAND_FLUSH, 0), S_OK);
  EXPECT_EQ(h264->ProcessOutput(0, 1, &out, &status), MF_E_TRANSFORM_NEED_MORE_INPUT) << "the flush dropped it";
  sample->Release();
  h264->Release();

  IMFTransform* aac = AacEncoderTransform::create();
  ASSERT_EQ(aac->GetOutputAvailableType(0, 0, &type), S_OK);
  EXPECT_EQ(MFGetAttributeUINT32(type, MF_MT_AUDIO_AVG_BYTES_PER_SECOND, 0), 24000u);
  ASSERT_EQ(aac->SetOutputType(0, type, 0), S_OK);
  type->Release();
  type = audioType(MFAudioFormat_PCM, 44100, 16, 44100 * 4);
  // The transform doesn't resample: sound at another rate than its output is refused here.
  EXPECT_EQ(aac->SetInputType(0, type, 0), MF_E_INVALIDMEDIATYPE);
  type->Release();
  ASSERT_EQ(aac->GetInputAvailableType(0, 0, &type), S_OK);
  ASSERT_EQ(aac->SetInputType(0, type, 0), S_OK);
  type->Release();
  // 20 ms packets: the first has no whole frame yet, the second completes one.
  std::vector<int16_t> pcm(960 * 2, 0);
  for (int packet = 0; packet < 3; ++packet) {
    sample = sampleOf(pcm.data(), static_cast<DWORD>(pcm.size() * 2), 200'000 * packet);
    EXPECT_EQ(aac->ProcessInput(0, sample, 0), S_OK);
    sample->Release();
    const HRESULT hr = aac->ProcessOutput(0, 1, &out, &status);
    // 960 samples are short of a frame of 1024. After the second packet 1920 have come in, which
    // gives a frame and leaves 896; the third brings that to 1856, enough for one more.
    EXPECT_EQ(hr, packet == 0 ? MF_E_TRANSFORM_NEED_MORE_INPUT : S_OK) << packet;
    if (out.pSample) {
      LONGLONG time = -1;
      out.pSample->GetSampleTime(&time);
      // A frame's time comes from its place in the sound, not from the packet that completed it:
      // the second starts at 1024 / 48000 s, or 213'333 units, although its last packet was
      // stamped 400'000.
      EXPECT_EQ(time, packet == 1 ? 0 : 213'333) << packet;
      out.pSample->Release();
      out.pSample = nullptr;
    }
  }
  // 2880 samples in, 2048 out: the drain ends the third frame with silence.
  EXPECT_EQ(aac->ProcessMessage(MFT_MESSAGE_COMMAND_DRAIN, 0), S_OK);
  // 832 samples were left over, so 192 of silence complete the frame. After it the transform is
  // empty again and asks for input.
  ASSERT_EQ(aac->ProcessOutput(0, 1, &out, &status), S_OK);
  out.pSample->Release();
  out.pSample = nullptr;
  EXPECT_EQ(aac->ProcessOutput(0, 1, &out, &status), MF_E_TRANSFORM_NEED_MORE_INPUT);
  aac->Release();
}

}  // namespace
}  // namespace quillora::record
