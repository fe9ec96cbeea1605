/*
 * Drives frames to their end without a real file, checking the pieces, the percent after each and
 * the largest size accepted.
 */
#include "remote/protocol/RemoteFileFrame.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora::remote {
namespace {

struct Piece {
  size_t header;
  size_t fileBytes;
  int percent;
  bool operator==(const Piece& o) const {
    return header == o.header && fileBytes == o.fileBytes && percent == o.percent;
  }
};

std::vector<Piece> piecesOf(uint64_t fileSize, std::vector<uint8_t>* firstHeader = nullptr) {
  RemoteFileFrame frame;
  EXPECT_TRUE(frame.begin(fileSize));
  std::vector<Piece> pieces;
  while (!frame.done()) {
    uint8_t piece[RemoteFileFrame::kPiece];
    size_t fileBytes = 0;
    const size_t header = frame.nextPiece(piece, &fileBytes);
    // Taken from the first piece only; later ones write no header and would empty it.
    if (firstHeader && pieces.empty()) firstHeader->assign(piece, piece + header);
    pieces.push_back({header, fileBytes, frame.sent(header + fileBytes)});
  }
  return pieces;
}

TEST(RemoteFileFrame, PiecesAndProgress) {
  std::vector<uint8_t> header;
  // An empty file still sends its header: 5 of 5 bytes is 100 percent.
  EXPECT_EQ(piecesOf(0, &header), (std::vector<Piece>{{5, 0, 100}}));
  EXPECT_EQ(header, (std::vector<uint8_t>{0x80, 0x05, 0x00, 0x00, 0x00}));

  // Of 10,005 bytes, 4,096 is 40 percent and 8,192 is 81, both rounded down, leaving 1,813.
  EXPECT_EQ(piecesOf(10'000, &header), (std::vector<Piece>{{5, 4091, 40}, {0, 4096, 81}, {0, 1813, 100}}));
  EXPECT_EQ(header, (std::vector<uint8_t>{0x80, 0x15, 0x27, 0x00, 0x00}));  // 10,005

  // 4,091 bytes fill the first piece exactly; one more needs a second, and 4,096 of 4,097 rounds
  // down to 99.
  EXPECT_EQ(piecesOf(4091), (std::vector<Piece>{{5, 4091, 100}}));
  EXPECT_EQ(piecesOf(4092), (std::vector<Piece>{{5, 4091, 99}, {0, 1, 100}}));
}

TEST(RemoteFileFrame, AFileTooLargeToFrameIsRefused) {
  RemoteFileFrame frame;
  // With the header this totals exactly UINT32_MAX.
  EXPECT_TRUE(frame.begin(0xFFFFFFFFull - 5));
  EXPECT_FALSE(frame.begin(0xFFFFFFFFull - 4));
  EXPECT_FALSE(frame.begin(uint64_t{1} << 40));
}

}  // namespace
}  // namespace quillora::remote
