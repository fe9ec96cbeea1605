// A file sent to the phone app as one binary frame of kind 0x80: the 5-byte header, then
// the file's bytes, in pieces of at most 4096 bytes (the header shares the first).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillora::remote {

class RemoteFileFrame {
 public:
  static constexpr size_t kPiece = 4096;
  static constexpr size_t kHeader = 5;

  // False when a file of fileSize bytes cannot be framed (the total would not fit 32 bits).
  bool begin(uint64_t fileSize);

  // The next piece: the header (first piece only) copied to piece, then the count of file
  // bytes to read after it is returned in fileBytes. Returns the header bytes written.
  size_t nextPiece(uint8_t* piece, size_t* fileBytes);
  // A piece of pieceBytes went out: the percent to report.
  int sent(size_t pieceBytes);

  bool done() const { return sentBytes_ == total_; }
  uint32_t total() const { return total_; }

 private:
  uint32_t total_ = 0;
  uint32_t sentBytes_ = 0;
};

}  // namespace quillora::remote
