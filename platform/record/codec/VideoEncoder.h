// The recorder's H.264 encoder: I420 pictures in, one MP4 sample per picture out (its NAL
// units each after a 4-byte length), the parameter sets kept apart for the track's
// configuration. openh264 underneath, tuned for recording a screen in real time: Main
// profile with CABAC, one constant QP from the recording quality (a quality, not a bit
// rate: static screens cost almost nothing and keep the key frame's detail), the camera
// road's cheaper motion search, and a slice per thread when it runs on several.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ISVCEncoder;

namespace quillora::codec {

// The QP of a recording quality (the profile's 0..100, clamped): 40 - quality / 4, so 0
// gives 40, 50 gives 28 and 100 gives 15.
int qpForQuality(int quality);

// The encoder's threads for a picture size on a machine of `processors`: one below 720p
// (slices would cost more than they give), else what the processors leave beside the
// capture and its writer, at most 4.
int encoderThreadsFor(int32_t width, int32_t height, int processors);

struct EncodedPicture {
  std::vector<uint8_t> sample;  // length-prefixed NAL units; empty for a skipped picture
  bool keyFrame = false;
  int64_t time = 0;  // as handed in
};

class VideoEncoder {
 public:
  static constexpr int kBitRate = 3'000'000;
  static constexpr int kFrameRate = 30;
  static constexpr int kKeyFrameSpacing = 150;

  VideoEncoder();
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // False for a size that is no I420 size (odd, below 16, a frame of 2^31 bytes or more)
  // or when the library refuses it; the encoder is then closed. threads: the library's
  // own threads, one slice each (1: a single slice on the caller's thread).
  bool open(int32_t width, int32_t height, int quality, int threads = 1);
  void close();
  bool isOpen() const { return encoder_ != nullptr; }
  // Encodes a grey picture and throws its code away, so the library's buffers are made
  // and touched before the first real picture is timed; that picture is still a key frame.
  // False when the encoder is not open or the library fails.
  bool prepare();

  // One I420 picture of the open size (size bytes at i420) taken at `time` (100-ns
  // units). A picture whose code would not fit the library's buffer (noise at a high
  // quality) ends the library's encoder: it is started again, the picture encoded as a
  // key frame with a coarser QP, and the next picture starts once more at the quality's
  // QP. False, with out unchanged, when the encoder is not open, the picture is short or
  // the library fails even at the coarsest QP.
  bool encode(const uint8_t* i420, size_t size, int64_t time, EncodedPicture& out);

  // The last sequence and picture parameter sets (without start codes or lengths); filled
  // by the first encode.
  const std::vector<uint8_t>& sps() const { return sps_; }
  const std::vector<uint8_t>& pps() const { return pps_; }

 private:
  // A new library encoder of the open size at the QP; false when it refuses.
  bool start(int qp);
  void stop();
  bool encodeWith(const uint8_t* i420, int64_t time, EncodedPicture& out);

  ISVCEncoder* encoder_ = nullptr;  // owned
  int32_t width_ = 0;
  int32_t height_ = 0;
  int qp_ = 0;
  int threads_ = 1;
  bool coarse_ = false;  // the library runs with a raised QP since an overflow
  std::vector<uint8_t> sps_;
  std::vector<uint8_t> pps_;
};

}  // namespace quillora::codec
