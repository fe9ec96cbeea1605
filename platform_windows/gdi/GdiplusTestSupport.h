// The fixture of the tests that code pictures through GDI+: a session, and GDI+ as the
// current PNG codec while the test runs. Test code only.
#pragma once

#include <gtest/gtest.h>

#include "platform/document/PngCodec.h"
#include "platform_windows/gdi/GdiplusPngCodec.h"
#include "platform_windows/gdi/GdiplusSession.h"

namespace platform_windows {
namespace testsupport {

class GdiplusCodecTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.ok()) << session_.status(); }

  GdiplusSession session_;
  GdiplusPngCodec codec_;
  quillora::document::ScopedPngCodec use_{&codec_};
};

}  // namespace testsupport
}  // namespace platform_windows
