/*
 * Checks how request text becomes a RemoteAction, how pen names map to codes and back, and how a
 * JSON member is found. The tables feed literal requests through readRemoteRequest and compare the
 * host code and, for setPenInfo, the pen, colour and clear level. The tests keep no shared state,
 * so their order does not matter.
 */
#include "remote/protocol/RemoteRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora::remote {
namespace {

// Splices both arguments in unescaped, so more must bring its own leading comma. With "undo" alone
// the text is {"type":"request","cmd":"undo"}.
std::string request(const std::string& cmd, const std::string& more = "") {
  return R"({"type":"request","cmd":")" + cmd + "\"" + more + "}";
}

// The two setPenInfo rows differ only in AllClear: "Y" turns the request into a clear, while "N"
// leaves it a pen change.
TEST(RemoteRequest, EachCommandLeadsToItsHostCode) {
  struct Case {
    std::string text;
    int32_t code;
  };
  const Case cases[] = {
      {request("getPenInfo"), kRemoteGetPen},
      {request("getBackup"), kRemoteGetBackup},
      {request("undo"), kRemoteUndo},
      {request("redo"), kRemoteRedo},
      {request("exitNote"), kRemoteExitNote},
      {request("toggleNote"), kRemoteToggleNote},
      {request("setPenInfo", R"(,"data":{"AllClear":"Y"})"), kRemoteClearAll},
      {request("setPenInfo", R"(,"data":{"AllClear":"N"})"), kRemoteSetPen},
      // Members in another order, blanks between them.
      {R"( { "cmd" : "undo" , "type" : "request" } )", kRemoteUndo},
  };
  for (const Case& c : cases) {
    const std::optional<RemoteAction> action = readRemoteRequest(c.text);
    ASSERT_TRUE(action) << c.text;
    EXPECT_EQ(action->code, c.code) << c.text;
  }
}

// Names are matched with their case, so "Request" and "Undo" fail. setPenInfo also needs data that
// is an object with something in it: a missing member, a string, a number, {} and { } all give no
// action.
TEST(RemoteRequest, WhatIsNotARequestIsIgnored) {
  const std::string ignored[] = {
      R"({"cmd":"undo"})",
      R"({"type":"response","cmd":"undo"})",
      R"({"type":"Request","cmd":"undo"})",
      request("Undo"),
      request("pair"),
      request("setPenInfo"),
      request("setPenInfo", R"(,"data":"")"),
      request("setPenInfo", R"(,"data":{})"),
      request("setPenInfo", R"(,"data":{ })"),
      request("setPenInfo", R"(,"data":5)"),
      R"({"type":"request","cmd":"undo")",
      R"({"type":"request","cmd")",
      "{}",
      "",
      R"(["type","request"])",
  };
  for (const std::string& text : ignored) EXPECT_FALSE(readRemoteRequest(text)) << text;
}

TEST(RemoteRequest, SetPenReadsPenColourAndLevel) {
  struct Case {
    const char* data;
    int32_t pen;
    uint32_t colour;
    int32_t level;
  };
  // Colours are read as hex, with or without 0x: "12" gives 0x12 and then 0xFF000012, and too many
  // digits saturate at 0xFFFFFFFF. "zz" reads as zero but still gets the top byte, whereas an
  // empty colour stays 0. A clear level must be unquoted; its prefix picks the base, so 010 is 8
  // and 0x1F is 31, and 99999999999 stops at 2147483647.
  const Case cases[] = {
      {R"({"type":"Chalk"})", 10, 0, 0},
      {R"({"type":"Outline pen","colorRGB":"ff0000"})", 16, 0xFFFF0000u, 0},
      {R"({"type":"Watercolor brush","colorRGB":ff0000})", 17, 0xFFFF0000u, 0},
      {R"({"type":"chalk"})", -1, 0, 0},
      {R"({"type":"Outline  pen"})", -1, 0, 0},
      {R"({"colorRGB":""})", -1, 0, 0},
      {R"({"colorRGB":"12"})", -1, 0xFF000012u, 0},
      {R"({"colorRGB":"0x00ff00"})", -1, 0xFF00FF00u, 0},
      {R"({"colorRGB":"123456789abcdef"})", -1, 0xFFFFFFFFu, 0},
      {R"({"colorRGB":"zz"})", -1, 0xFF000000u, 0},
      {R"({"ClearLevel":3})", -1, 0, 3},
      {R"({"ClearLevel":"3"})", -1, 0, 0},
      {R"({"ClearLevel":010})", -1, 0, 8},
      {R"({"ClearLevel":0x1F})", -1, 0, 31},
      {R"({"ClearLevel":-2})", -1, 0, -2},
      {R"({"ClearLevel":99999999999})", -1, 0, 2147483647},
      {R"({"ClearLevel":})", -1, 0, 0},
      {R"({"type":"Eraser","colorRGB":"0000ff","ClearLevel":2})", 0, 0xFF0000FFu, 2},
  };
  for (const Case& c : cases) {
    const std::optional<RemoteAction> action = readRemoteRequest(request("setPenInfo", std::string(",\"data\":") + c.data));
    ASSERT_TRUE(action) << c.data;
    EXPECT_EQ(action->code, kRemoteSetPen) << c.data;
    EXPECT_EQ(action->pen, c.pen) << c.data;
    EXPECT_EQ(action->colour, c.colour) << c.data;
    EXPECT_EQ(action->clearLevel, c.level) << c.data;
  }
}

TEST(RemoteRequest, PenNamesBothWays) {
  const char* named[] = {"Indicator", "NoAction", "Chalk", "Marker", "Highlighter", "Crayon",
                         "Airbrush", "WritingBrush", "Outline pen", "Watercolor brush"};
  for (const char* name : named) {
    const int32_t code = penCodeForName(name);
    ASSERT_NE(code, -1) << name;
    EXPECT_STREQ(penNameForReply(code), name);
  }
  // Known in requests, never named in replies.
  EXPECT_EQ(penCodeForName("Eraser"), 0);
  EXPECT_EQ(penCodeForName("Normal"), 9);
  EXPECT_EQ(penNameForReply(0), nullptr);
  EXPECT_EQ(penNameForReply(9), nullptr);
  EXPECT_EQ(penNameForReply(42), nullptr);
}

TEST(RemoteRequest, MembersAreFoundAtTheTopLevelOnly) {
  // Two decoys stand before the real member: a nested cmd, and escaped text inside a string that
  // looks like one. A plain search for "cmd" would stop at "undo".
  const std::string text = R"({"data":{"cmd":"undo"},"s":"\"cmd\":\"redo\"","cmd":"toggleNote"})";
  const std::optional<JsonValue> cmd = findJsonMember(text, "cmd");
  ASSERT_TRUE(cmd);
  EXPECT_EQ(cmd->text, "toggleNote");
  EXPECT_TRUE(cmd->quoted);
  // Here undo is a value and not a member name, so it must not be found.
  EXPECT_FALSE(findJsonMember(text, "undo"));
  EXPECT_FALSE(findJsonMember(R"({"a":"unterminated)", "a"));
}

}  // namespace
}  // namespace quillora::remote
