// The picture of the chalk and the crayon over a dark board and white paper, with the
// grain read from the build's files: saved as "grain_pen_sheet.png" in the build folder,
// compared with its reference and pinned by checksum, the same as the Windows build draws
// it with the resources.
#include "platform/stroke/pens/grain/GrainPenSheet.h"

#include <gtest/gtest.h>

#include "platform/document/PictureTestSupport.h"

namespace quillora {
namespace stroke {
namespace {

TEST(GrainPenSheet, ChalkAndCrayonOverBoardAndPaperLookTheSameInEveryBuild) {
  testsupport::useGrainFiles();
  testsupport::GrainPenSheet sheet;
  Ptr<bitmap::wBitmap32> drawn = sheet.draw();
  EXPECT_TRUE(document::testsupport::looksLikeReference(*drawn, "grain_pen_sheet.png"));
  EXPECT_TRUE(StrokeDrawChalk::texture().fromImage());
  EXPECT_TRUE(StrokeDrawCrayon::texture().fromImage());
  EXPECT_EQ(bitmap::testsupport::checksum(*drawn), testsupport::GrainPenSheet::kChecksum);
}

}  // namespace
}  // namespace stroke
}  // namespace quillora
