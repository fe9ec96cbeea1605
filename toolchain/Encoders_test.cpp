// The recorder's encoder libraries as built by scripts/setup, called directly: openh264
// encodes a 64 x 64 picture into an IDR frame with its parameter sets (with the assembly
// the build chose), vo-aacenc a frame of 1024 stereo samples into a raw AAC frame.
#include <vo-aacenc/cmnMemory.h>
#include <vo-aacenc/voAAC.h>
#include <wels/codec_api.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(Encoders, Openh264EncodesA64x64Picture) {
  ISVCEncoder* encoder = nullptr;
  ASSERT_EQ(WelsCreateSVCEncoder(&encoder), 0);
  ASSERT_NE(encoder, nullptr);
  int level = WELS_LOG_ERROR;
  encoder->SetOption(ENCODER_OPTION_TRACE_LEVEL, &level);
  SEncParamBase param;
  std::memset(&param, 0, sizeof param);
  param.iUsageType = SCREEN_CONTENT_REAL_TIME;
  param.iPicWidth = 64;
  param.iPicHeight = 64;
  param.iTargetBitrate = 500000;
  param.fMaxFrameRate = 30;
  ASSERT_EQ(encoder->Initialize(&param), 0);
  std::vector<uint8_t> picture(64 * 64 * 3 / 2, 128);
  for (int i = 0; i < 64 * 64; ++i) picture[i] = static_cast<uint8_t>(i % 64 * 4);
  SSourcePicture source;
  std::memset(&source, 0, sizeof source);
  source.iColorFormat = videoFormatI420;
  source.iPicWidth = source.iPicHeight = 64;
  source.iStride[0] = 64;
  source.iStride[1] = source.iStride[2] = 32;
  source.pData[0] = picture.data();
  source.pData[1] = picture.data() + 64 * 64;
  source.pData[2] = picture.data() + 64 * 64 * 5 / 4;
  SFrameBSInfo info;
  std::memset(&info, 0, sizeof info);
  ASSERT_EQ(encoder->EncodeFrame(&source, &info), cmResultSuccess);
  EXPECT_EQ(info.eFrameType, videoFrameTypeIDR);
  // The first layer holds the parameter sets: SPS (7) then PPS (8) after 4-byte codes.
  ASSERT_GE(info.iLayerNum, 2);
  const SLayerBSInfo& sets = info.sLayerInfo[0];
  ASSERT_EQ(sets.iNalCount, 2);
  EXPECT_EQ(sets.pBsBuf[4] & 0x1F, 7);
  EXPECT_EQ(sets.pBsBuf[sets.pNalLengthInByte[0] + 4] & 0x1F, 8);
  EXPECT_GT(info.iFrameSizeInBytes, 20);
  encoder->Uninitialize();
  WelsDestroySVCEncoder(encoder);
}

TEST(Encoders, VoAacencEncodesAFrame) {
  VO_AUDIO_CODECAPI api{};
  ASSERT_EQ(voGetAACEncAPI(&api), VO_ERR_NONE);
  VO_MEM_OPERATOR memory{};
  memory.Alloc = cmnMemAlloc;
  memory.Copy = cmnMemCopy;
  memory.Free = cmnMemFree;
  memory.Set = cmnMemSet;
  memory.Check = cmnMemCheck;
  VO_CODEC_INIT_USERDATA user{};
  user.memflag = VO_IMF_USERMEMOPERATOR;
  user.memData = &memory;
  VO_HANDLE handle = nullptr;
  ASSERT_EQ(api.Init(&handle, VO_AUDIO_CodingAAC, &user), VO_ERR_NONE);
  AACENC_PARAM params{};
  params.sampleRate = 48000;
  params.bitRate = 192000;
  params.nChannels = 2;
  params.adtsUsed = 1;
  ASSERT_EQ(api.SetParam(handle, VO_PID_AAC_ENCPARAM, &params), VO_ERR_NONE);
  std::vector<int16_t> samples(2048);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i / 2 % 48) * 600 - 14000);
  VO_CODECBUFFER input{};
  input.Buffer = reinterpret_cast<VO_PBYTE>(samples.data());
  input.Length = static_cast<VO_U32>(samples.size() * 2);
  ASSERT_EQ(api.SetInputData(handle, &input), VO_ERR_NONE);
  std::vector<uint8_t> frame(4096);
  VO_CODECBUFFER output{};
  output.Buffer = frame.data();
  output.Length = static_cast<VO_U32>(frame.size());
  VO_AUDIO_OUTPUTINFO info{};
  ASSERT_EQ(api.GetOutputData(handle, &output, &info), VO_ERR_NONE);
  // An ADTS header: sync word, then AAC-LC (profile 1) at 48 kHz (index 3).
  ASSERT_GT(output.Length, 7u);
  EXPECT_EQ(frame[0], 0xFF);
  EXPECT_EQ(frame[1] & 0xF0, 0xF0);
  EXPECT_EQ(frame[2] >> 6, 1);
  EXPECT_EQ(frame[2] >> 2 & 0xF, 3);
  EXPECT_EQ(api.Uninit(handle), VO_ERR_NONE);
}

}  // namespace
