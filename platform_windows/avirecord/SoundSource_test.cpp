// The sound source: the 16-bit stream format made from a device's mix format, the one
// media type its pin offers, and its buffer.
#include "platform_windows/avirecord/SoundSource.h"

#include <gtest/gtest.h>
#include <uuids.h>

#include "platform_windows/avirecord/FakeSoundCapture.h"
#include "platform_windows/directshow/ComTestSupport.h"
#include "platform_windows/directshow/MediaType.h"

namespace quillora::record {
namespace {

// A sub-format that is neither float nor PCM, for the extensible row that toPcm16 must refuse.
const GUID kSubFormatAdpcm = {0x00000002, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Builds a stereo 48000 Hz extensible format whose sizes follow from bits: 32 bits give 8 bytes a
// frame and 384000 bytes a second, 24 bits give 6 and 288000. The extension size is 22 because
// toPcm16 looks at the sub-format only from that size up.
WAVEFORMATEXTENSIBLE extensible(const GUID& subFormat, WORD bits) {
  WAVEFORMATEXTENSIBLE format = {};
  format.Format = {WAVE_FORMAT_EXTENSIBLE, 2, 48000, 48000u * 2 * bits / 8, static_cast<WORD>(2 * bits / 8), bits, 22};
  format.Samples.wValidBitsPerSample = bits;
  format.dwChannelMask = 3;
  format.SubFormat = subFormat;
  return format;
}

TEST(SoundFormatTest, MixFormatsBecomeSixteenBitPcm) {
  struct Row {
    const char* what;
    WAVEFORMATEXTENSIBLE mix;
    HRESULT expected;
    WORD channels;
    DWORD rate;
  };
  const Row rows[] = {
      {"float", {{WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 384000, 8, 32, 0}}, S_OK, 2, 48000},
      {"extensible float", extensible(kSubFormatFloat, 32), S_OK, 2, 48000},
      // Devices whose engine runs in PCM record too.
      {"24-bit PCM", {{WAVE_FORMAT_PCM, 1, 44100, 132300, 3, 24, 0}}, S_OK, 1, 44100},
      {"extensible 24-bit PCM", extensible(kSubFormatPcm, 24), S_OK, 2, 48000},
      {"MP3", {{0x0055, 2, 48000, 16000, 1, 0, 0}}, E_UNEXPECTED, 0, 0},
      {"extensible other", extensible(kSubFormatAdpcm, 4), E_UNEXPECTED, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // toPcm16 rewrites its argument in place and the rows are const, so each row works on a copy.
    // The copy is a whole WAVEFORMATEXTENSIBLE, which leaves room for the fields behind the plain
    // header.
    WAVEFORMATEXTENSIBLE format = row.mix;
    ASSERT_EQ(toPcm16(&format.Format), row.expected);
    // After a refusal the contents of the format are not part of the contract, so only the result
    // is checked.
    if (FAILED(row.expected)) continue;
    EXPECT_EQ(format.Format.wBitsPerSample, 16);
    EXPECT_EQ(format.Format.nChannels, row.channels);
    EXPECT_EQ(format.Format.nSamplesPerSec, row.rate);
    EXPECT_EQ(format.Format.nBlockAlign, row.channels * 2);
    // The sizes must be worked out again from 16 bits: the mono 24-bit row goes from 3 bytes a
    // frame and 132300 a second to 2 and 88200.
    EXPECT_EQ(format.Format.nAvgBytesPerSec, row.rate * row.channels * 2);
    if (format.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
      EXPECT_EQ(format.SubFormat, kSubFormatPcm);
      EXPECT_EQ(format.Samples.wValidBitsPerSample, 16);
    } else {
      EXPECT_EQ(format.Format.wFormatTag, WAVE_FORMAT_PCM);
    }
  }
}

class SoundSourceTest : public directshow::fake::ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    HRESULT result = E_FAIL;
    // The fake capture stands in for a sound device, so the expected format does not depend on the
    // machine. The one reference that create returns is given back in TearDown.
    source_ = CDSSoundSource::create(&result, true, std::make_unique<fake::FakeSoundCapture>());
    ASSERT_EQ(result, S_OK);
  }
  void TearDown() override {
    source_->Release();
    ComTest::TearDown();
  }
  CDSSoundSource* source_ = nullptr;
};

TEST_F(SoundSourceTest, OffersTheDeviceStreamAsOnePcmType) {
  CDSSoundSourcePin* pin = source_->pin();
  directshow::CMediaType type;
  ASSERT_EQ(pin->GetMediaType(0, &type), S_OK);
  EXPECT_EQ(type.majortype, MEDIATYPE_Audio);
  EXPECT_EQ(type.subtype, MEDIASUBTYPE_PCM);
  ASSERT_EQ(type.formattype, FORMAT_WaveFormatEx);
  const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
  EXPECT_EQ(wave->nSamplesPerSec, 48000u);
  EXPECT_EQ(wave->nChannels, 2);
  EXPECT_EQ(wave->wBitsPerSample, 16);
  EXPECT_EQ(wave->nBlockAlign, 4);
  EXPECT_EQ(wave->nAvgBytesPerSec, 192000u);
  EXPECT_EQ(pin->CheckMediaType(&type), S_OK);

  // Only the rate inside the format block changes while the GUIDs stay the same, so the refusal
  // shows that the pin compares the wave format as well.
  reinterpret_cast<WAVEFORMATEX*>(type.pbFormat)->nSamplesPerSec = 44100;
  EXPECT_EQ(pin->CheckMediaType(&type), E_INVALIDARG);
  directshow::CMediaType none;
  // Past the single type the answer is a success code that ends the enumeration; a negative
  // position is an error.
  EXPECT_EQ(pin->GetMediaType(1, &none), VFW_S_NO_MORE_ITEMS);
  EXPECT_EQ(pin->GetMediaType(-1, &none), E_INVALIDARG);
}

TEST_F(SoundSourceTest, AsksForOneBufferOfOneMebibyte) {
  IMemAllocator* allocator = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_MemoryAllocator, nullptr, CLSCTX_INPROC_SERVER, IID_IMemAllocator,
                             reinterpret_cast<void**>(&allocator)),
            S_OK);
  // The request starts all zero, so the count and the size read back come from the pin: one buffer
  // of 0x100000, or 1048576, bytes.
  ALLOCATOR_PROPERTIES request = {};
  EXPECT_EQ(source_->pin()->DecideBufferSize(allocator, &request), S_OK);
  ALLOCATOR_PROPERTIES granted = {};
  allocator->GetProperties(&granted);
  EXPECT_EQ(granted.cBuffers, 1);
  EXPECT_EQ(granted.cbBuffer, 0x100000);
  allocator->Release();
}

TEST_F(SoundSourceTest, StoppedFilterAnswersPlainStateAndPausedOneCannotCue) {
  FILTER_STATE state;
  EXPECT_EQ(source_->GetState(0, nullptr), E_POINTER);
  EXPECT_EQ(source_->GetState(0, &state), S_OK);
  EXPECT_EQ(state, State_Stopped);
  ASSERT_EQ(source_->Pause(), S_OK);
  // VFW_S_CANT_CUE is a success code, and the state is still written along with it.
  EXPECT_EQ(source_->GetState(0, &state), VFW_S_CANT_CUE);
  EXPECT_EQ(state, State_Paused);
  EXPECT_EQ(source_->Stop(), S_OK);
}

}  // namespace
}  // namespace quillora::record
