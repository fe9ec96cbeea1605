// The replies' bytes, as the phone app reads them.
#include "remote/window/RemoteReplies.h"

#include <gtest/gtest.h>

namespace quillora::remote {
namespace {

TEST(RemoteRepliesTest, CodeReplyCarriesTheSignedCode) {
  EXPECT_EQ(codeReply(-1), "{\"type\":\"response\",\"code\":-1}");
  EXPECT_EQ(codeReply(0), "{\"type\":\"response\",\"code\":0}");
}

TEST(RemoteRepliesTest, PenReplyHasOnlyTheMembersThatCarrySomething) {
  struct Case {
    int32_t pen;
    uint32_t colour;
    int32_t level;
    const char* data;  // nullptr: nothing is sent
  };
  const Case cases[] = {
      // The plain pen is never named; the colour's top byte is not part of it.
      {9, 0x00FF0000u, 0, "\"colorRGB\":\"ff0000\""},
      {9, 0xFFFF0000u, 0, "\"colorRGB\":\"ff0000\""},
      {0, 0, 0, nullptr},
      {9, 0xFF000000u, -2, "\"colorRGB\":\"0\""},  // black: low bits 0, the colour is not
      {9, 0x01000000u, 0, "\"colorRGB\":\"0\""},
      {16, 0x123456u, 3, "\"type\":\"Outline pen\",\"colorRGB\":\"123456\",\"ClearLevel\":3"},
      {11, 0x00000Au, 0, "\"type\":\"Marker\",\"colorRGB\":\"a\""},
      {7, 0, 0, "\"type\":\"Indicator\""},
      {0, 0, 5, "\"ClearLevel\":5"},
      {-1, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    const std::string expected =
        c.data ? std::string("{\"type\":\"response\",\"cmd\":\"setPenInfo\",\"data\":{") + c.data + "}}" : "";
    EXPECT_EQ(penReply(c.pen, c.colour, c.level), expected) << c.pen << " " << std::hex << c.colour << " " << c.level;
  }
}

}  // namespace
}  // namespace quillora::remote
