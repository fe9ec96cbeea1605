/*
 * Builds an AVI file in one forward pass, going back only to overwrite fixed fields. start() lays
 * out the headers in memory and keeps the offsets to patch later; from then on pos_ marks the end
 * of what was written. writeVideo() and writeAudio() share writeChunk(), which, when a chunk would
 * push the RIFF over its limit, has closeRiff() write the indexes and openExtension() begin the
 * next RIFF. patchHeaders() brings sizes and counts up to pos_ and records that point in
 * patchedEnd_, the length fail() cuts back to. A sink failure is final: failed_ stays set and
 * later writes are refused.
 */
#include "platform/record/avi/AviWriter.h"

#include <algorithm>

namespace quillora::avi {
namespace {

constexpr uint32_t kRiff = fourCC('R', 'I', 'F', 'F');
constexpr uint32_t kList = fourCC('L', 'I', 'S', 'T');
constexpr uint32_t kHasIndex = 0x10;         // avih: the file has 'idx1'
constexpr uint32_t kIsInterleaved = 0x100;   // avih
constexpr uint32_t kKeyFrame = 0x10;         // idx1 entry
constexpr uint32_t kNotKeyFrame = 0x80000000u;
constexpr uint32_t kMainHeaderBytes = 56;
constexpr uint32_t kStreamHeaderBytes = 56;
constexpr uint32_t kBitmapHeaderBytes = 40;
constexpr uint32_t kWaveFormatBytes = 18;
constexpr uint32_t kIndexHeadBytes = 24;
constexpr uint32_t kSuperEntryBytes = 16;
constexpr uint32_t kOdmlHeaderBytes = 248;

// Little-endian bytes, with the offsets of LISTs still to be sized.
class Bytes {
 public:
  void u8(uint8_t v) { data_.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void u64(uint64_t v) {
    u32(static_cast<uint32_t>(v));
    u32(static_cast<uint32_t>(v >> 32));
  }
  void zeros(size_t n) { data_.insert(data_.end(), n, 0); }
  size_t size() const { return data_.size(); }
  const uint8_t* data() const { return data_.data(); }
  // Opens a chunk of head id (and a list type for RIFF/LIST); closeChunk sizes it.
  size_t openChunk(uint32_t id, uint32_t listType = 0) {
    const size_t at = size();
    u32(id);
    // Holds the place of the size until closeChunk gets the returned offset back.
    u32(0);
    if (listType != 0) u32(listType);
    return at;
  }
  // The size leaves out the eight-byte head and runs to the end of the buffer, so nested chunks
  // are closed from the inside out: 'avih' opened at 24 and closed at 88 gets 88 - 24 - 8 = 56.
  void closeChunk(size_t at) {
    const uint32_t n = static_cast<uint32_t>(size() - at - 8);
    for (int i = 0; i < 4; ++i) data_[at + 4 + i] = static_cast<uint8_t>(n >> (8 * i));
  }

 private:
  std::vector<uint8_t> data_;
};

}  // namespace

// Writes nothing yet. Stream 0 is video and stream 1, when present, is sound; the other methods
// rely on that order.
AviWriter::AviWriter(AviSink& sink, const VideoFormat& video, const AudioFormat* audio, AviLimits limits)
    : sink_(sink), video_(video), limits_(limits) {
  Stream v;
  v.chunkId = video.compression == 0 ? fourCC('0', '0', 'd', 'b') : fourCC('0', '0', 'd', 'c');
  v.indexId = fourCC('i', 'x', '0', '0');
  streams_.push_back(v);
  if (audio != nullptr) {
    audio_ = *audio;
    Stream a;
    a.chunkId = fourCC('0', '1', 'w', 'b');
    a.indexId = fourCC('i', 'x', '0', '1');
    streams_.push_back(a);
  }
}

bool AviWriter::start() {
  if (started_ || failed_) return false;
  const bool hasAudio = streams_.size() > 1;
  // A negative height passes, as it means rows stored top down. A zero block size must not:
  // writeAudio() and writeChunk() divide by it.
  if (video_.width <= 0 || video_.height == 0 || video_.frameDuration <= 0 || video_.bitCount == 0 ||
      limits_.riffBytes >= (uint64_t{1} << 32) || limits_.superIndexEntries == 0 ||
      (hasAudio && (audio_.blockAlign() == 0 || audio_.samplesPerSec == 0))) {
    failed_ = true;
    return false;
  }
  // Rounded to the nearest: 333333 ticks give 10166666 / 333333 = 30 frames. Frames longer than
  // two seconds give 0, which the max turns into a patch after each frame.
  const int64_t perSecond = (10000000 + video_.frameDuration / 2) / video_.frameDuration;
  framesPerPatch_ = static_cast<uint32_t>(std::max<int64_t>(1, perSecond));

  // The buffer goes to offset 0 of the file, so the offsets kept from it are file offsets.
  Bytes b;
  const size_t riff = b.openChunk(kRiff, fourCC('A', 'V', 'I', ' '));
  const size_t hdrl = b.openChunk(kList, fourCC('h', 'd', 'r', 'l'));
  avihOffset_ = b.openChunk(fourCC('a', 'v', 'i', 'h'));
  b.u32(static_cast<uint32_t>(video_.frameDuration / 10));  // microseconds per frame
  b.u32(0);                                                 // max bytes per second
  b.u32(0);                                                 // padding granularity
  b.u32(kHasIndex | kIsInterleaved);
  b.u32(0);  // frames in the first RIFF, patched
  b.u32(0);  // initial frames
  b.u32(static_cast<uint32_t>(streams_.size()));
  b.u32(0);  // suggested buffer size, patched
  b.u32(static_cast<uint32_t>(video_.width));
  b.u32(static_cast<uint32_t>(video_.height < 0 ? -video_.height : video_.height));
  b.zeros(16);
  b.closeChunk(avihOffset_);

  // Chunks follow the headers, so the super index cannot grow later and gets its full room now: 24
  // + 16 * 256 = 4120 bytes per stream by default.
  const uint32_t indxBytes = kIndexHeadBytes + kSuperEntryBytes * limits_.superIndexEntries;
  for (size_t i = 0; i < streams_.size(); ++i) {
    Stream& s = streams_[i];
    const bool isVideo = i == 0;
    const size_t strl = b.openChunk(kList, fourCC('s', 't', 'r', 'l'));
    s.strhOffset = b.openChunk(fourCC('s', 't', 'r', 'h'));
    b.u32(isVideo ? fourCC('v', 'i', 'd', 's') : fourCC('a', 'u', 'd', 's'));
    b.u32(isVideo ? video_.compression : 0);
    b.u32(0);  // flags
    b.u16(0);  // priority
    b.u16(0);  // language
    b.u32(0);  // initial frames
    if (isVideo) {
      b.u32(static_cast<uint32_t>(video_.frameDuration));  // scale: 100 ns ticks per frame
      b.u32(10000000);                                     // rate: ticks per second
    } else {
      // Rate over scale is blocks per second: 16-bit stereo at 48000 Hz gives 192000 / 4 = 48000.
      b.u32(audio_.blockAlign());
      b.u32(audio_.bytesPerSec());
    }
    b.u32(0);                                  // start
    b.u32(0);                                  // length, patched
    b.u32(0);                                  // suggested buffer size, patched
    b.u32(0xFFFFFFFFu);                        // quality: the default
    // 0 lets each video chunk be one frame of its own size; for sound the block size makes the
    // stream length a count of blocks.
    b.u32(isVideo ? 0 : audio_.blockAlign());  // sample size
    b.u16(0);
    b.u16(0);
    b.u16(isVideo ? static_cast<uint16_t>(video_.width) : 0);
    b.u16(isVideo ? static_cast<uint16_t>(video_.height < 0 ? -video_.height : video_.height) : 0);
    b.closeChunk(s.strhOffset);

    const size_t strf = b.openChunk(fourCC('s', 't', 'r', 'f'));
    if (isVideo) {
      b.u32(kBitmapHeaderBytes);
      b.u32(static_cast<uint32_t>(video_.width));
      // Keeps the sign, unlike 'avih' and 'strh', so a reader can tell the row order.
      b.u32(static_cast<uint32_t>(video_.height));
      b.u16(1);
      b.u16(video_.bitCount);
      b.u32(video_.compression);
      b.u32(video_.imageSize);
      b.zeros(8);  // pixels per metre
      b.u32(video_.bitCount <= 8 ? static_cast<uint32_t>(video_.palette.size()) : 0);  // colours used
      b.u32(0);
      for (uint32_t colour : video_.palette) b.u32(colour);
    } else {
      b.u16(1);  // PCM
      b.u16(audio_.channels);
      b.u32(audio_.samplesPerSec);
      b.u32(audio_.bytesPerSec());
      b.u16(audio_.blockAlign());
      b.u16(audio_.bitsPerSample);
      b.u16(0);
    }
    b.closeChunk(strf);

    s.indxOffset = b.openChunk(fourCC('i', 'n', 'd', 'x'));
    b.u16(4);  // longs per entry
    b.u8(0);   // sub type
    b.u8(0);   // an index of indexes
    b.u32(0);  // entries in use, patched
    b.u32(s.chunkId);
    b.zeros(12);
    b.zeros(indxBytes - kIndexHeadBytes);
    b.closeChunk(s.indxOffset);
    b.closeChunk(strl);
  }
  const size_t odml = b.openChunk(kList, fourCC('o', 'd', 'm', 'l'));
  dmlhOffset_ = b.openChunk(fourCC('d', 'm', 'l', 'h'));
  b.zeros(kOdmlHeaderBytes);
  b.closeChunk(dmlhOffset_);
  b.closeChunk(odml);
  b.closeChunk(hdrl);
  // Opened last, so the buffer ends right after the 'movi' fourcc and the first chunk lands at
  // pos_ without a gap.
  moviStart_ = b.openChunk(kList, fourCC('m', 'o', 'v', 'i'));
  b.closeChunk(moviStart_);
  b.closeChunk(riff);

  riffStart_ = 0;
  riffCount_ = 1;
  moviOpen_ = true;
  started_ = true;
  if (!sink_.writeAt(0, b.data(), static_cast<uint32_t>(b.size()))) {
    failed_ = true;
    sink_.truncate(0);
    return false;
  }
  pos_ = b.size();
  patchedEnd_ = pos_;
  return true;
}

bool AviWriter::writeVideo(const void* data, uint32_t size, bool keyFrame) {
  if (!writeChunk(0, data, size, keyFrame)) return false;
  if (streams_[0].total % framesPerPatch_ == 0) return patchHeaders();
  return true;
}

bool AviWriter::writeAudio(const void* data, uint32_t size) {
  if (streams_.size() < 2 || size % audio_.blockAlign() != 0) return false;
  return writeChunk(1, data, size, true);
}

bool AviWriter::writeChunk(size_t index, const void* data, uint32_t size, bool keyFrame) {
  if (!started_ || finished_ || failed_ || (size > 0 && data == nullptr)) return false;
  const uint64_t padded = size + (size & 1u);
  // Room for this chunk and the indexes that close the RIFF.
  uint64_t closing = 0;
  // An index takes an 8-byte chunk head, a 24-byte index head and 8 bytes per entry; the
  // comparison adds the entry this chunk will need in its own stream.
  for (const Stream& s : streams_) closing += 8 + kIndexHeadBytes + 8 * (s.riffEntries.size() + (&s == &streams_[index]));
  if (riffCount_ == 1) closing += 8 + 16 * (legacy_.size() + 1);
  bool riffHasChunks = false;
  for (const Stream& s : streams_) riffHasChunks = riffHasChunks || !s.riffEntries.empty();
  // A RIFF without chunks takes this one whatever its size: a new RIFF would have hardly more
  // room, and this one would be closed empty.
  if (pos_ + 8 + padded + closing - riffStart_ > limits_.riffBytes && riffHasChunks) {
    if (!closeRiff() || !openExtension()) return false;
  }
  Stream& s = streams_[index];
  Bytes head;
  head.u32(s.chunkId);
  head.u32(size);
  if (!sink_.writeAt(pos_, head.data(), 8)) return fail();
  if (size > 0 && !sink_.writeAt(pos_ + 8, data, size)) return fail();
  if ((size & 1u) != 0) {
    const uint8_t pad = 0;
    if (!sink_.writeAt(pos_ + 8 + size, &pad, 1)) return fail();
  }
  // The two indexes flag key frames in opposite ways: bit 31 here marks a frame that is not one,
  // while the 'idx1' flag below marks one that is.
  s.riffEntries.push_back({pos_ + 8, keyFrame ? size : size | kNotKeyFrame});
  if (riffCount_ == 1) {
    // Counted from the 'movi' fourcc to the chunk's head, so the first chunk of the file has
    // offset 4.
    legacy_.push_back({s.chunkId, keyFrame ? kKeyFrame : 0, static_cast<uint32_t>(pos_ - (moviStart_ + 8)), size});
  }
  const uint32_t units = index == 0 ? 1 : size / audio_.blockAlign();
  s.riffDuration += units;
  s.total += units;
  s.largestChunk = std::max(s.largestChunk, size);
  if (index == 0 && riffCount_ == 1) ++firstRiffFrames_;
  pos_ += 8 + padded;
  return true;
}

bool AviWriter::writeStandardIndex(Stream& s) {
  if (s.superEntries >= limits_.superIndexEntries) return false;
  Bytes b;
  const size_t ix = b.openChunk(s.indexId);
  b.u16(2);  // longs per entry
  b.u8(0);
  b.u8(1);  // an index of chunks
  b.u32(static_cast<uint32_t>(s.riffEntries.size()));
  b.u32(s.chunkId);
  b.u64(riffStart_);  // base: every chunk of this RIFF lies within 4 GB of it
  b.u32(0);
  for (const IndexEntry& e : s.riffEntries) {
    b.u32(static_cast<uint32_t>(e.dataOffset - riffStart_));
    b.u32(e.size);
  }
  b.closeChunk(ix);
  if (!sink_.writeAt(pos_, b.data(), static_cast<uint32_t>(b.size()))) return false;

  Bytes entry;
  entry.u64(pos_);
  entry.u32(static_cast<uint32_t>(b.size()));
  entry.u32(s.riffDuration);
  // Skips the chunk head, the index head and the entries in use: the third entry goes 8 + 24 + 32
  // = 64 bytes past the 'indx' head.
  const uint64_t at = s.indxOffset + 8 + kIndexHeadBytes + uint64_t{kSuperEntryBytes} * s.superEntries;
  if (!sink_.writeAt(at, entry.data(), static_cast<uint32_t>(entry.size()))) return false;
  ++s.superEntries;
  // The count rises only after its entry is in place, so it does not cover an unwritten slot.
  if (!put32(s.indxOffset + 8 + 4, s.superEntries)) return false;
  pos_ += b.size();
  s.riffEntries.clear();
  s.riffDuration = 0;
  return true;
}

bool AviWriter::closeRiff() {
  for (Stream& s : streams_) {
    if (!s.riffEntries.empty() && !writeStandardIndex(s)) return fail();
  }
  // The standard indexes belong to 'movi' and 'idx1' does not, so the size is taken between the
  // two. Clearing moviOpen_ then keeps patchHeaders() from stretching 'movi' over 'idx1'.
  if (!put32(moviStart_ + 4, static_cast<uint32_t>(pos_ - moviStart_ - 8))) return fail();
  moviOpen_ = false;
  if (riffCount_ == 1) {
    Bytes b;
    const size_t idx1 = b.openChunk(fourCC('i', 'd', 'x', '1'));
    for (const LegacyEntry& e : legacy_) {
      b.u32(e.chunkId);
      b.u32(e.flags);
      b.u32(e.offset);
      b.u32(e.size);
    }
    b.closeChunk(idx1);
    if (!sink_.writeAt(pos_, b.data(), static_cast<uint32_t>(b.size()))) return fail();
    pos_ += b.size();
    legacy_.clear();
    legacy_.shrink_to_fit();
  }
  return patchHeaders();
}

bool AviWriter::openExtension() {
  // A RIFF can take one super index entry per stream, so the number of RIFFs may not pass the room
  // reserved for entries.
  if (riffCount_ >= limits_.superIndexEntries) return fail();
  Bytes b;
  const size_t riff = b.openChunk(kRiff, fourCC('A', 'V', 'I', 'X'));
  const size_t movi = b.openChunk(kList, fourCC('m', 'o', 'v', 'i'));
  b.closeChunk(movi);
  b.closeChunk(riff);
  if (!sink_.writeAt(pos_, b.data(), static_cast<uint32_t>(b.size()))) return fail();
  riffStart_ = pos_;
  moviStart_ = pos_ + 12;
  moviOpen_ = true;
  pos_ += b.size();
  ++riffCount_;
  // An empty RIFF already has its right sizes, 16 and 4, and closeRiff() has patched the counts,
  // so a later failure can cut here.
  patchedEnd_ = pos_;
  return true;
}

bool AviWriter::patchHeaders() {
  uint32_t largest = 0;
  for (const Stream& s : streams_) largest = std::max(largest, s.largestChunk);
  bool ok = put32(riffStart_ + 4, static_cast<uint32_t>(pos_ - riffStart_ - 8));
  // While 'movi' is open it runs to the end; closeRiff sized it before 'idx1'.
  if (moviOpen_) ok = ok && put32(moviStart_ + 4, static_cast<uint32_t>(pos_ - moviStart_ - 8));
  ok = ok && put32(avihOffset_ + 8 + 16, static_cast<uint32_t>(firstRiffFrames_)) &&
       put32(avihOffset_ + 8 + 28, largest);
  for (const Stream& s : streams_) {
    ok = ok && put32(s.strhOffset + 8 + 32, static_cast<uint32_t>(s.total)) &&
         put32(s.strhOffset + 8 + 36, s.largestChunk);
  }
  ok = ok && put32(dmlhOffset_ + 8, static_cast<uint32_t>(streams_[0].total));
  // patchedEnd_ moves only when each field was written; the first failure skips the rest.
  if (!ok) return fail();
  patchedEnd_ = pos_;
  return true;
}

bool AviWriter::finish() {
  if (!started_ || finished_ || failed_) return false;
  // Set before the closing writes, so finish() runs once even if they fail.
  finished_ = true;
  return closeRiff();
}

bool AviWriter::put32(uint64_t offset, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return sink_.writeAt(offset, b, 4);
}

// Returns false so that callers can cut the file and report the failure in one statement.
bool AviWriter::fail() {
  failed_ = true;
  sink_.truncate(patchedEnd_);
  return false;
}

}  // namespace quillora::avi
