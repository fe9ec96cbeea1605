/*
 * Drives the vo-aacenc function table through untyped pointers, which keeps the library's types
 * out of the header. open builds the table, the memory operator and the handle and then sets the
 * parameters; encode passes one frame in and takes one out; close releases everything. handle_ is
 * set only once Init succeeds, and encode refuses to run without it.
 */
#include "platform/record/codec/AudioEncoder.h"

#include <vo-aacenc/cmnMemory.h>
#include <vo-aacenc/voAAC.h>

#include <cstring>

namespace quillora::codec {
namespace {

// The largest raw AAC frame: 6144 bits per channel.
constexpr size_t kMaxFrameBytes = 6144 / 8 * AudioEncoder::kChannels;

VO_AUDIO_CODECAPI* apiOf(void* p) { return static_cast<VO_AUDIO_CODECAPI*>(p); }

}  // namespace

AudioEncoder::AudioEncoder() = default;

AudioEncoder::~AudioEncoder() { close(); }

std::array<uint8_t, 2> AudioEncoder::audioSpecificConfig() {
  // object type 2 (LC), 5 bits; frequency index 3 (48 kHz), 4 bits; channels 2, 4 bits;
  // then three zero bits (frame length 1024, no core coder, no extension).
  constexpr uint32_t kObjectType = 2, kFrequencyIndex = 3;
  // 0x1000 | 0x180 | 0x10 = 0x1190, returned high byte first.
  const uint32_t bits = kObjectType << 11 | kFrequencyIndex << 7 | kChannels << 3;
  return {static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
}

void AudioEncoder::close() {
  // Uninit is called through the table and the codec was given the memory operator, so both must
  // outlive the handle. The nulls let close run again.
  if (handle_ != nullptr) apiOf(api_)->Uninit(handle_);
  handle_ = nullptr;
  delete apiOf(api_);
  api_ = nullptr;
  delete static_cast<VO_MEM_OPERATOR*>(memory_);
  memory_ = nullptr;
}

bool AudioEncoder::open() {
  close();
  auto* api = new VO_AUDIO_CODECAPI{};
  // Stored at once so that close can free it on each failure below.
  api_ = api;
  auto* memory = new VO_MEM_OPERATOR{};
  memory_ = memory;
  memory->Alloc = cmnMemAlloc;
  memory->Copy = cmnMemCopy;
  memory->Free = cmnMemFree;
  memory->Set = cmnMemSet;
  memory->Check = cmnMemCheck;
  VO_CODEC_INIT_USERDATA user{};
  user.memflag = VO_IMF_USERMEMOPERATOR;
  user.memData = memory;
  VO_HANDLE handle = nullptr;
  // The order matters: the first call fills the table that Init is then called through.
  if (voGetAACEncAPI(api) != VO_ERR_NONE || api->Init(&handle, VO_AUDIO_CodingAAC, &user) != VO_ERR_NONE ||
      handle == nullptr) {
    close();
    return false;
  }
  handle_ = handle;
  AACENC_PARAM params{};
  params.sampleRate = kRate;
  params.bitRate = kBitRate;
  params.nChannels = kChannels;
  params.adtsUsed = 0;
  if (api->SetParam(handle, VO_PID_AAC_ENCPARAM, &params) != VO_ERR_NONE) {
    close();
    return false;
  }
  return true;
}

bool AudioEncoder::encode(const int16_t* samples, std::vector<uint8_t>& out) {
  if (handle_ == nullptr || samples == nullptr) return false;
  VO_AUDIO_CODECAPI* api = apiOf(api_);
  // The library reads the input only.
  VO_CODECBUFFER input{};
  input.Buffer = reinterpret_cast<VO_PBYTE>(const_cast<int16_t*>(samples));
  input.Length = kFrameSamples * kChannels * sizeof(int16_t);
  if (api->SetInputData(handle_, &input) != VO_ERR_NONE) return false;
  // 768 * 2 = 1536 bytes. A local buffer leaves out untouched when the library fails.
  std::vector<uint8_t> frame(kMaxFrameBytes);
  VO_CODECBUFFER output{};
  output.Buffer = frame.data();
  output.Length = static_cast<VO_U32>(frame.size());
  VO_AUDIO_OUTPUTINFO info{};
  if (api->GetOutputData(handle_, &output, &info) != VO_ERR_NONE) return false;
  // Length went in as the room and comes back as the bytes written.
  frame.resize(output.Length);
  out = std::move(frame);
  return true;
}

}  // namespace quillora::codec
