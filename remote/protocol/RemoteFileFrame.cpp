/*
 * Tracks one frame's progress: after begin(), nextPiece() and sent() alternate until done(), and
 * only sent() moves the position.
 */
#include "remote/protocol/RemoteFileFrame.h"

#include <algorithm>

namespace quillora::remote {

bool RemoteFileFrame::begin(uint64_t fileSize) {
  if (fileSize > UINT32_MAX - kHeader) return false;
  total_ = static_cast<uint32_t>(fileSize + kHeader);
  sentBytes_ = 0;
  return true;
}

size_t RemoteFileFrame::nextPiece(uint8_t* piece, size_t* fileBytes) {
  size_t header = 0;
  if (sentBytes_ == 0) {
    piece[0] = 0x80;
    // Low byte first, and the length includes the header.
    for (int i = 0; i < 4; ++i) piece[1 + i] = static_cast<uint8_t>(total_ >> (8 * i));
    header = kHeader;
  }
  *fileBytes = std::min<size_t>(kPiece - header, total_ - sentBytes_ - header);
  return header;
}

int RemoteFileFrame::sent(size_t pieceBytes) {
  sentBytes_ += static_cast<uint32_t>(pieceBytes);
  // Widened first: past about 42 MB, bytes times 100 overflows 32 bits.
  return static_cast<int>(uint64_t{sentBytes_} * 100 / total_);
}

}  // namespace quillora::remote
