// An OpenDML AVI file written front to back through an AviSink: the first RIFF 'AVI '
// (headers, 'movi', the legacy 'idx1'), then a RIFF 'AVIX' each time a RIFF reaches its
// size limit (1 GB). Each stream has an 'indx' super index in its header, pointing at the
// standard indexes ('ix00' video, 'ix01' sound) that close every RIFF's 'movi'.
//
// Once a second of video has been written, the RIFF and 'movi' sizes and the frame
// counts in the headers are patched, so the file read at any moment holds whole
// seconds a player can read. A failed write stops the writer and cuts the file back to
// the last patched second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/record/avi/AviFormat.h"
#include "platform/record/avi/AviSink.h"

namespace quillora::avi {

struct AviLimits {
  uint64_t riffBytes = uint64_t{1} << 30;  // below 4 GB: index offsets are 32 bits within a RIFF
  uint32_t superIndexEntries = 256;        // RIFFs a file can have (room kept in the headers)
};

class AviWriter {
 public:
  // sink: not owned, outlives the writer. audio: null for a file without sound.
  AviWriter(AviSink& sink, const VideoFormat& video, const AudioFormat* audio, AviLimits limits = {});
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Writes the headers; false when the sink fails or the formats cannot be written.
  bool start();
  // One frame (size 0 for a dropped frame); false once the writer has failed.
  bool writeVideo(const void* data, uint32_t size, bool keyFrame);
  // Whole PCM blocks of the sound stream; false without a sound stream or once failed.
  bool writeAudio(const void* data, uint32_t size);
  // Writes the last indexes and sizes; the file is complete when this returns true.
  bool finish();

  bool failed() const { return failed_; }
  uint64_t videoFrames() const { return streams_[0].total; }
  uint64_t audioBlocks() const { return streams_.size() > 1 ? streams_[1].total : 0; }
  uint32_t riffCount() const { return riffCount_; }
  // The file's length as of the last patch: what a failed write cuts it back to.
  uint64_t patchedLength() const { return patchedEnd_; }
  uint64_t length() const { return pos_; }

 private:
  struct IndexEntry {
    uint64_t dataOffset;  // of the chunk's data, after its eight-byte head
    uint32_t size;        // bit 31 set: not a key frame
  };
  struct LegacyEntry {
    uint32_t chunkId;
    uint32_t flags;
    uint32_t offset;  // from the 'movi' fourcc
    uint32_t size;
  };
  struct Stream {
    uint32_t chunkId = 0;
    uint32_t indexId = 0;
    uint64_t strhOffset = 0;
    uint64_t indxOffset = 0;  // of the 'indx' chunk's head
    uint32_t superEntries = 0;
    std::vector<IndexEntry> riffEntries;  // chunks of the RIFF being written
    uint32_t riffDuration = 0;            // frames or blocks in it
    uint64_t total = 0;                   // frames or blocks in the file
    uint32_t largestChunk = 0;
  };

  bool writeChunk(size_t stream, const void* data, uint32_t size, bool keyFrame);
  bool closeRiff();
  bool openExtension();
  bool writeStandardIndex(Stream& stream);
  bool patchHeaders();
  bool put32(uint64_t offset, uint32_t value);
  bool fail();

  AviSink& sink_;
  VideoFormat video_;
  AudioFormat audio_;
  AviLimits limits_;
  std::vector<Stream> streams_;
  std::vector<LegacyEntry> legacy_;  // the first RIFF's chunks, for 'idx1'
  uint64_t avihOffset_ = 0;
  uint64_t dmlhOffset_ = 0;
  uint64_t riffStart_ = 0;
  uint64_t moviStart_ = 0;  // of the 'movi' LIST's head
  uint64_t pos_ = 0;
  uint64_t patchedEnd_ = 0;
  uint64_t firstRiffFrames_ = 0;
  uint32_t riffCount_ = 0;
  uint32_t framesPerPatch_ = 1;
  bool moviOpen_ = false;
  bool started_ = false;
  bool finished_ = false;
  bool failed_ = false;
};

}  // namespace quillora::avi
