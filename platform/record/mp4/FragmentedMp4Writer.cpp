/*
 * Writes an MP4 recording as one header followed by self-contained fragments. Tracks are added
 * first, open creates the file, and writeSample gathers samples in memory until a time or size
 * limit makes flushFragment write them as a moof and its mdat. The header waits for the first
 * flush because it holds the SPS and PPS. finalize writes what is left and fills in the total
 * duration. state_ enforces this order, and a failed write ends in fail, which keeps only the
 * fragments already committed.
 */
#include "platform/record/mp4/FragmentedMp4Writer.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/record/mp4/BoxBytes.h"

namespace quillora::mp4 {

namespace {

// ISO 14496-12 sample flags: a sync sample depends on nothing; any other video sample
// depends on others and is no sync sample.
constexpr uint32_t kSyncSampleFlags = 0x02000000;
constexpr uint32_t kOtherSampleFlags = 0x01010000;

// These bits say which optional fields a trun carries: one data offset, then a duration, size and
// flags for each sample, which flushFragment must write in that order.
constexpr uint32_t kTrunDataOffset = 0x000001;
constexpr uint32_t kTrunDuration = 0x000100;
constexpr uint32_t kTrunSize = 0x000200;
constexpr uint32_t kTrunFlags = 0x000400;
// Makes data offsets count from the first byte of the fragment's own moof, so they do not depend
// on where the fragment lies in the file.
constexpr uint32_t kTfhdDefaultBaseIsMoof = 0x020000;

// The identity transform. The last entry is 2.30 fixed point where the other two ones are 16.16,
// hence its different 1.0.
void matrix(BoxBytes& b) {
  const uint32_t unity[9] = {0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000};
  for (uint32_t v : unity) b.u32(v);
}

// The tables must be present but have no entries, because the samples are described in the
// fragments. stsz stands apart since it has a sample size field before its count.
void emptyTables(BoxBytes& b) {
  for (const char* type : {"stts", "stsc", "stco"}) {
    const size_t box = b.openFull(type, 0, 0);
    b.u32(0);
    b.close(box);
  }
  const size_t stsz = b.openFull("stsz", 0, 0);
  b.u32(0);
  b.u32(0);
  b.close(stsz);
}

// Byte 0 of the SPS is its NAL header, so the profile starts at byte 1; a shorter SPS falls back
// to fixed values. The declared 4-byte lengths bind the callers of writeSample, which stores the
// data unchanged: each NAL unit must already have such a prefix.
void avcConfiguration(BoxBytes& b, const std::vector<uint8_t>& sps, const std::vector<uint8_t>& pps) {
  const size_t box = b.open("avcC");
  b.u8(1);
  b.u8(sps.size() > 1 ? sps[1] : 66);  // profile, compatibility and level from the SPS
  b.u8(sps.size() > 2 ? sps[2] : 0);
  b.u8(sps.size() > 3 ? sps[3] : 30);
  b.u8(0xFF);  // lengths of 4 bytes
  b.u8(0xE1);  // one SPS
  b.u16(static_cast<uint16_t>(sps.size()));
  b.append(sps);
  b.u8(1);
  b.u16(static_cast<uint16_t>(pps.size()));
  b.append(pps);
  b.close(box);
}

// Each descriptor's length includes the ones nested in it, so they are computed from the inside
// out: a 2-byte config gives 4, 17 and 25. One length byte holds at most 127; the limit of 100
// config bytes in addAudioTrack keeps the outermost at 123.
void esDescriptor(BoxBytes& b, const AudioTrackFormat& audio) {
  const size_t box = b.openFull("esds", 0, 0);
  const auto asc = static_cast<uint8_t>(audio.audioSpecificConfig.size());
  const uint8_t decoderSpecific = static_cast<uint8_t>(2 + asc);
  const uint8_t decoderConfig = static_cast<uint8_t>(13 + decoderSpecific);
  b.u8(0x03);  // ES descriptor
  b.u8(static_cast<uint8_t>(3 + 2 + decoderConfig + 3));
  b.u16(0);  // ES id
  b.u8(0);
  b.u8(0x04);  // decoder configuration
  b.u8(decoderConfig);
  b.u8(0x40);  // MPEG-4 audio
  b.u8(0x15);  // audio stream
  b.u24(6144);
  b.u32(audio.averageBitRate);
  b.u32(audio.averageBitRate);
  b.u8(0x05);  // decoder specific: the AudioSpecificConfig
  b.u8(asc);
  b.append(audio.audioSpecificConfig);
  b.u8(0x06);  // sync layer: predefined for MP4
  b.u8(1);
  b.u8(2);
  b.close(box);
}

// The edit list of a track whose first `mediaTime` ticks are the encoder's priming: one
// edit from there to the end (a duration of 0 in a fragmented file: all that follows).
void primingEdit(BoxBytes& b, uint32_t mediaTime) {
  const size_t edts = b.open("edts");
  const size_t elst = b.openFull("elst", 0, 0);
  b.u32(1);
  b.u32(0);
  b.u32(mediaTime);
  b.u16(1);  // rate 1.0
  b.u16(0);
  b.close(elst);
  b.close(edts);
}

// The same priming as iTunes gapless data ('iTunSMPB' in the track's 'udta'): ffmpeg
// shifts a fragmented track by its edit list but drops the priming samples only for this.
// The totals are not known when the header is written and stay 0.
void primingNote(BoxBytes& b, uint32_t primingSamples) {
  char value[64];
  // The priming is given here in samples as eight hex digits, not in ticks as in the edit list:
  // 2112 becomes 00000840. The text is 44 characters, well within the buffer.
  std::snprintf(value, sizeof value, " 00000000 %08X 00000000 0000000000000000", primingSamples);
  const size_t udta = b.open("udta");
  const size_t meta = b.openFull("meta", 0, 0);
  const size_t hdlr = b.openFull("hdlr", 0, 0);
  b.u32(0);
  b.fourcc("mdir");
  b.fourcc("appl");
  b.zeros(9);
  b.close(hdlr);
  const size_t ilst = b.open("ilst");
  const size_t item = b.open("----");
  const size_t mean = b.openFull("mean", 0, 0);
  for (const char* c = "com.apple.iTunes"; *c; ++c) b.u8(static_cast<uint8_t>(*c));
  b.close(mean);
  const size_t name = b.openFull("name", 0, 0);
  for (const char* c = "iTunSMPB"; *c; ++c) b.u8(static_cast<uint8_t>(*c));
  b.close(name);
  const size_t data = b.open("data");
  b.u32(1);  // UTF-8 text
  b.u32(0);
  for (const char* c = value; *c; ++c) b.u8(static_cast<uint8_t>(*c));
  b.close(data);
  b.close(item);
  b.close(ilst);
  b.close(meta);
  b.close(udta);
}

}  // namespace

FragmentedMp4Writer::FragmentedMp4Writer(FileSystem& files) : files_(files) {}

// Does not finalize: samples still pending are not written, and the duration in the header stays
// 0.
FragmentedMp4Writer::~FragmentedMp4Writer() = default;

// Accepts one video track, only before open. The returned index is what writeSample takes; the id
// in the file is one higher, as track ids start at 1. The size limit comes from the 16-bit fields
// of the header.
int FragmentedMp4Writer::addVideoTrack(int32_t width, int32_t height) {
  if (state_ != State::kConfiguring || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return -1;
  for (const Track& t : tracks_) {
    if (t.video) return -1;
  }
  Track track;
  track.video = true;
  track.id = static_cast<uint32_t>(tracks_.size() + 1);
  track.width = width;
  track.height = height;
  tracks_.push_back(std::move(track));
  return static_cast<int>(tracks_.size() - 1);
}

// Accepts one audio track, only before open. The rate must not be 0 because it is a divisor in the
// tick conversions, and the priming must be shorter than a second.
int FragmentedMp4Writer::addAudioTrack(const AudioTrackFormat& format) {
  if (state_ != State::kConfiguring || format.rate == 0 || format.channels == 0 || format.frameSamples == 0 ||
      format.audioSpecificConfig.empty() || format.audioSpecificConfig.size() > 100 ||
      format.primingSamples >= format.rate) {
    return -1;
  }
  for (const Track& t : tracks_) {
    if (!t.video) return -1;
  }
  Track track;
  track.id = static_cast<uint32_t>(tracks_.size() + 1);
  track.audio = format;
  tracks_.push_back(std::move(track));
  return static_cast<int>(tracks_.size() - 1);
}

// Later calls replace earlier ones until the header is written; after that they are ignored, as
// the header is not rewritten. The size limits are those of avcC's 16-bit lengths.
void FragmentedMp4Writer::setParameterSets(const std::vector<uint8_t>& sps, const std::vector<uint8_t>& pps) {
  if (headerWritten_ || sps.size() > 0xFFFF || pps.size() > 0xFFFF) return;
  sps_ = sps;
  pps_ = pps;
}

// Writes no bytes yet. If the file cannot be created the state is unchanged, so open may be called
// again; the path is kept for fail to remove the file.
bool FragmentedMp4Writer::open(const std::string& path) {
  if (state_ != State::kConfiguring || tracks_.empty()) return false;
  file_ = files_.create(path);
  if (!file_) return false;
  path_ = path;
  state_ = State::kOpen;
  return true;
}

WriteStatus FragmentedMp4Writer::writeSample(int index, int64_t time100ns, const uint8_t* data, size_t size,
                                             bool keyFrame) {
  if (state_ == State::kFailed) return WriteStatus::kFailed;
  if (state_ != State::kOpen) return WriteStatus::kNotStarted;
  if (index < 0 || static_cast<size_t>(index) >= tracks_.size() || data == nullptr || size == 0 ||
      size > kFragmentBytes * 16 || time100ns < 0) {
    return WriteStatus::kBadArgument;
  }
  Track& track = tracks_[static_cast<size_t>(index)];
  if (track.video && (sps_.empty() || pps_.empty())) return WriteStatus::kBadArgument;
  const uint64_t tick = ticksFromTime(time100ns);
  // lastTick outlives a flush, so ticks must rise strictly across fragments too. Comparing ticks,
  // not times, also catches two times that fall on one tick and would give a duration of 0.
  if (track.any && tick <= track.lastTick) {
    // Out of order or on the same tick: writing it would put time backwards in the file.
    ++dropped_;
    return WriteStatus::kDropped;
  }
  // The flush comes before this sample is stored, so its tick can end the previous sample of the
  // same track. The limits cover all tracks together. A single sample above kFragmentBytes is
  // still accepted when nothing is pending.
  if (pendingBytes_ > 0 && (time100ns - fragmentStart_ >= kFragmentSpan || pendingBytes_ + size > kFragmentBytes)) {
    if (!flushFragment(index, tick)) return WriteStatus::kFailed;
  }
  // Tests the byte count and not whether a flush was asked for: flushFragment can succeed without
  // writing while the parameter sets are missing, and the old start must then stay.
  if (pendingBytes_ == 0) fragmentStart_ = time100ns;
  // Audio samples are marked as sync samples whatever the caller passes.
  track.pending.push_back({tick, static_cast<uint32_t>(size), keyFrame || !track.video});
  track.data.insert(track.data.end(), data, data + size);
  track.any = true;
  track.lastTick = tick;
  // This also serves as the sign that something is pending, which works because empty samples are
  // refused above.
  pendingBytes_ += size;
  return WriteStatus::kWritten;
}

WriteStatus FragmentedMp4Writer::finalize() {
  if (state_ == State::kFailed) return WriteStatus::kFailed;
  if (state_ != State::kOpen) return WriteStatus::kNotStarted;
  // The -1 says that no sample follows: last durations are then estimated, and the flush no longer
  // waits for parameter sets.
  if (pendingBytes_ > 0 && !flushFragment(-1, 0)) return WriteStatus::kFailed;
  // A recording without samples still gets its header, which also sets the offset patched below.
  if (!headerWritten_ && !writeHeader()) return WriteStatus::kFailed;
  BoxBytes duration;
  duration.u64(durationTicks());
  if (!put(mehdOffset_, duration.bytes()) || !file_->flush()) {
    fail();
    return WriteStatus::kFailed;
  }
  file_.reset();
  state_ = State::kFinalized;
  return WriteStatus::kWritten;
}

// The latest end over the tracks: with video ending at 90,000 and sound at 92,000 less 2,112 of
// priming, the result is 90,000. A track that ends within its priming counts as 0 instead of
// wrapping.
uint64_t FragmentedMp4Writer::durationTicks() const {
  uint64_t end = 0;
  for (const Track& t : tracks_) {
    // The priming is cut from the sound's presentation, so it ends that much earlier.
    const uint64_t cut = t.video ? 0 : primingTicks(t);
    end = std::max(end, t.endTick > cut ? t.endTick - cut : 0);
  }
  return end;
}

// Estimates how long a sample lasts when its successor is unknown: as long as the one before it,
// or, for a track's first sample, a thirtieth of a second for video and one full frame for audio.
uint32_t FragmentedMp4Writer::defaultDuration(const Track& track) const {
  if (track.lastDuration != 0) return track.lastDuration;
  if (track.video) return kTimescale / 30;
  return static_cast<uint32_t>(uint64_t{track.audio.frameSamples} * kTimescale / track.audio.rate);
}

// Rounds to the nearest tick by adding half the divisor. For audio tracks only, whose rate was
// checked to be non-zero.
uint32_t FragmentedMp4Writer::primingTicks(const Track& track) const {
  const uint64_t samples = track.audio.primingSamples;
  return static_cast<uint32_t>((samples * kTimescale + track.audio.rate / 2) / track.audio.rate);
}

// A short write counts as a failure, even when the call itself succeeds.
bool FragmentedMp4Writer::put(uint64_t offset, const std::vector<uint8_t>& bytes) {
  uint32_t written = 0;
  const auto size = static_cast<uint32_t>(bytes.size());
  return file_->writeAt(offset, bytes.data(), size, written) && written == size;
}

// Ends the recording for good: later calls to writeSample and finalize return kFailed. What stays
// on disk depends on whether a fragment was committed; a header alone does not count.
void FragmentedMp4Writer::fail() {
  state_ = State::kFailed;
  if (!file_) return;
  if (fragments_.empty()) {
    // Nothing a player could read was written: the file this writer made goes.
    file_.reset();
    files_.remove(path_);
    return;
  }
  // Cuts off whatever part of the current fragment was written, leaving the header and the
  // complete fragments.
  file_->truncate(committed_);
  file_->flush();
  file_.reset();
}

// Builds the whole header in memory, where close can fill in the box sizes, and writes it once at
// offset 0. The parameter sets should be in place before this, as avcC copies them.
bool FragmentedMp4Writer::writeHeader() {
  BoxBytes b;
  const size_t ftyp = b.open("ftyp");
  b.fourcc("isom");
  b.u32(0x200);
  for (const char* brand : {"isom", "iso5", "iso6", "avc1", "mp41"}) b.fourcc(brand);
  b.close(ftyp);

  const size_t moov = b.open("moov");
  const size_t mvhd = b.openFull("mvhd", 0, 0);
  b.u32(0);
  b.u32(0);
  // The movie and each track use the same timescale, so sample ticks can go into mehd without
  // conversion.
  b.u32(kTimescale);
  b.u32(0);
  b.u32(0x00010000);
  b.u16(0x0100);
  b.zeros(10);
  matrix(b);
  b.zeros(24);
  // The next free track id: those in use run from 1 to the track count.
  b.u32(static_cast<uint32_t>(tracks_.size() + 1));
  b.close(mvhd);

  const size_t mvex = b.open("mvex");
  const size_t mehd = b.openFull("mehd", 1, 0);
  // An offset in the buffer equals the offset in the file because the header starts at 0. The
  // version 1 box has a 64-bit field, matching the 8 bytes finalize puts there.
  mehdOffset_ = b.size();
  b.u64(0);
  b.close(mehd);
  for (const Track& t : tracks_) {
    const size_t trex = b.openFull("trex", 0, 0);
    b.u32(t.id);
    // Selects the first sample description, the only one in stsd. The other defaults stay 0
    // because each trun states duration, size and flags itself.
    b.u32(1);
    b.u32(0);
    b.u32(0);
    b.u32(0);
    b.close(trex);
  }
  b.close(mvex);

  for (const Track& t : tracks_) {
    const size_t trak = b.open("trak");
    const size_t tkhd = b.openFull("tkhd", 0, 3);  // enabled, in the movie
    b.u32(0);
    b.u32(0);
    b.u32(t.id);
    b.u32(0);
    b.u32(0);
    b.zeros(8);
    b.u16(0);
    b.u16(0);
    // Volume in 8.8 fixed point: 1.0 for sound, 0 for video.
    b.u16(t.video ? 0 : 0x0100);
    b.u16(0);
    matrix(b);
    b.u32(t.video ? static_cast<uint32_t>(t.width) << 16 : 0);
    b.u32(t.video ? static_cast<uint32_t>(t.height) << 16 : 0);
    b.close(tkhd);
    if (!t.video && t.audio.primingSamples > 0) primingEdit(b, primingTicks(t));

    const size_t mdia = b.open("mdia");
    const size_t mdhd = b.openFull("mdhd", 0, 0);
    b.u32(0);
    b.u32(0);
    b.u32(kTimescale);
    b.u32(0);
    b.u16(0x55C4);  // "und"
    b.u16(0);
    b.close(mdhd);
    const size_t hdlr = b.openFull("hdlr", 0, 0);
    b.u32(0);
    b.fourcc(t.video ? "vide" : "soun");
    b.zeros(12);
    const char* name = t.video ? "VideoHandler" : "SoundHandler";
    while (*name) b.u8(static_cast<uint8_t>(*name++));
    b.u8(0);
    b.close(hdlr);

    const size_t minf = b.open("minf");
    if (t.video) {
      const size_t vmhd = b.openFull("vmhd", 0, 1);
      b.zeros(8);
      b.close(vmhd);
    } else {
      const size_t smhd = b.openFull("smhd", 0, 0);
      b.zeros(4);
      b.close(smhd);
    }
    const size_t dinf = b.open("dinf");
    const size_t dref = b.openFull("dref", 0, 0);
    b.u32(1);
    const size_t url = b.openFull("url ", 0, 1);  // the data is in this file
    b.close(url);
    b.close(dref);
    b.close(dinf);

    const size_t stbl = b.open("stbl");
    const size_t stsd = b.openFull("stsd", 0, 0);
    b.u32(1);
    if (t.video) {
      const size_t avc1 = b.open("avc1");
      b.zeros(6);
      // Refers to the first dref entry, the one that points to this same file.
      b.u16(1);
      b.zeros(16);
      b.u16(static_cast<uint16_t>(t.width));
      b.u16(static_cast<uint16_t>(t.height));
      b.u32(0x00480000);
      b.u32(0x00480000);
      b.u32(0);
      b.u16(1);
      b.zeros(32);
      b.u16(0x0018);
      b.u16(0xFFFF);
      avcConfiguration(b, sps_, pps_);
      b.close(avc1);
    } else {
      const size_t mp4a = b.open("mp4a");
      b.zeros(6);
      b.u16(1);
      b.zeros(8);
      b.u16(t.audio.channels);
      b.u16(16);
      b.u32(0);
      // The 16.16 field has only 16 bits for whole hertz: 48,000 fits as 0xBB800000, while 96,000
      // does not and is written as 0, leaving the rate to the AudioSpecificConfig.
      b.u32(t.audio.rate <= 0xFFFF ? t.audio.rate << 16 : 0);
      esDescriptor(b, t.audio);
      b.close(mp4a);
    }
    b.close(stsd);
    emptyTables(b);
    b.close(stbl);
    b.close(minf);
    b.close(mdia);
    if (!t.video && t.audio.primingSamples > 0) primingNote(b, t.audio.primingSamples);
    b.close(trak);
  }
  b.close(moov);

  if (!put(0, b.bytes())) {
    fail();
    return false;
  }
  // From here on setParameterSets has no effect, and the first fragment goes right behind the
  // header.
  headerWritten_ = true;
  pos_ = b.size();
  return true;
}

// Writes all pending samples as one fragment. nextTrack and nextTick describe the sample that
// caused the flush and is not yet stored. True can also mean that the flush was put off and
// everything is still pending; false means fail has already run.
bool FragmentedMp4Writer::flushFragment(int nextTrack, uint64_t nextTick) {
  for (const Track& t : tracks_) {
    // The header needs the parameter sets: samples wait until they are known.
    if (t.video && sps_.empty() && nextTrack >= 0) return true;
  }
  if (!headerWritten_ && !writeHeader()) return false;

  BoxBytes b;
  const size_t moof = b.open("moof");
  const size_t mfhd = b.openFull("mfhd", 0, 0);
  b.u32(++sequence_);
  b.close(mfhd);
  // Holds one entry for each track with samples, not for each track, so the loop that fills the
  // offsets in must skip the same tracks.
  std::vector<size_t> dataOffsetFields;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    Track& t = tracks_[i];
    if (t.pending.empty()) continue;
    const size_t traf = b.open("traf");
    const size_t tfhd = b.openFull("tfhd", 0, kTfhdDefaultBaseIsMoof);
    b.u32(t.id);
    b.close(tfhd);
    const size_t tfdt = b.openFull("tfdt", 1, 0);
    // The absolute tick of the first sample places the fragment on the time line without adding up
    // earlier durations.
    b.u64(t.pending.front().tick);
    b.close(tfdt);
    const size_t trun = b.openFull("trun", 0, kTrunDataOffset | kTrunDuration | kTrunSize | kTrunFlags);
    b.u32(static_cast<uint32_t>(t.pending.size()));
    dataOffsetFields.push_back(b.size());
    b.u32(0);
    for (size_t s = 0; s < t.pending.size(); ++s) {
      // A duration is the distance to the track's next sample: ticks 0, 3000 and 6000 with the
      // next at 9100 give 3000, 3000 and 3100. If the flush came from another track, the last one
      // is estimated from lastDuration, which by then holds the 3000 before it.
      uint32_t duration;
      if (s + 1 < t.pending.size()) {
        duration = static_cast<uint32_t>(std::min<uint64_t>(t.pending[s + 1].tick - t.pending[s].tick, 0xFFFFFFFF));
      } else if (static_cast<int>(i) == nextTrack) {
        duration = static_cast<uint32_t>(std::min<uint64_t>(nextTick - t.pending[s].tick, 0xFFFFFFFF));
      } else {
        duration = defaultDuration(t);
      }
      t.lastDuration = duration;
      b.u32(duration);
      b.u32(t.pending[s].size);
      b.u32(t.pending[s].keyFrame ? kSyncSampleFlags : kOtherSampleFlags);
    }
    b.close(trun);
    b.close(traf);
  }
  b.close(moof);

  // The moof starts at 0 in this buffer, so its size plus the 8-byte mdat header is where the
  // first data lies. With a moof of 200 bytes and 5000 bytes of video first, the tracks get 208
  // and 5208.
  uint64_t dataOffset = b.size() + 8;
  size_t field = 0;
  for (const Track& t : tracks_) {
    if (t.pending.empty()) continue;
    b.patch32(dataOffsetFields[field++], static_cast<uint32_t>(dataOffset));
    dataOffset += t.data.size();
  }
  b.u32(static_cast<uint32_t>(8 + pendingBytes_));
  b.fourcc("mdat");
  // The data must follow in track order, as the offsets above assume.
  for (const Track& t : tracks_) b.append(t.data);

  // The fragment goes down as a 'skip' box and becomes a 'moof' only once all of it is on
  // the disk: a file cut inside a 'moof' is one players refuse to open at all.
  std::copy_n("skip", 4, b.bytes().begin() + static_cast<ptrdiff_t>(moof) + 4);
  BoxBytes type;
  type.fourcc("moof");
  // The && chain fixes the order: contents, flush, then the 4 type bytes behind the size field,
  // and a second flush. A failure at any step drops the whole fragment, since committed_ has not
  // moved yet.
  if (!put(pos_, b.bytes()) || !file_->flush() || !put(pos_ + moof + 4, type.bytes()) || !file_->flush()) {
    fail();
    return false;
  }
  pos_ += b.size();
  committed_ = pos_;
  FragmentEnd end{pos_, 0, 0};
  for (Track& t : tracks_) {
    // Tracks without samples in this fragment keep their earlier end. The sample counts are
    // running totals since the start, not per fragment.
    if (!t.pending.empty()) t.endTick = t.pending.back().tick + t.lastDuration;
    t.written += t.pending.size();
    (t.video ? end.videoSamples : end.audioSamples) = t.written;
    t.pending.clear();
    t.data.clear();
  }
  // Once this list has an entry, fail truncates the file instead of removing it.
  fragments_.push_back(end);
  pendingBytes_ = 0;
  return true;
}

}  // namespace quillora::mp4
