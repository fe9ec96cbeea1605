/*
 * Checks which paths isBoardHandOverFile accepts, mostly against one temporary folder, through a
 * wrapper that turns literals into CStrings.
 */
#include "reader/model/MruFilePaths.h"

#include <gtest/gtest.h>

namespace reader::model {
namespace {

bool isBoardHandOverFile(const wchar_t* path, const wchar_t* temp) {
  // The qualifier reaches the CString function; the bare name would find this wrapper first.
  return model::isBoardHandOverFile(CString(path), CString(temp));
}

TEST(HandOverFile, OnlyTheBoardsTemporaryCopyIsDeleted) {
  const wchar_t temp[] = L"C:\\users\\ann\\Temp\\";
  struct Case {
    const wchar_t* path;
    bool handOver;
  };
  // The shortest accepted name is ~BQx.tmp, 8 characters; ~BQ.tmp fails on its prefix as well as
  // its length. A file in a subfolder fails because a backslash remains once the folder is cut
  // off.
  const Case cases[] = {
      {L"C:\\users\\ann\\Temp\\~BQx12AB.tmp", true},
      {L"c:\\USERS\\ann\\temp\\~bqx12ab.TMP", true},
      {L"C:/users/ann/Temp/~BQx1.tmp", true},
      // A user's own temporary-looking files stay.
      {L"C:\\users\\ann\\Documents\\notes.tmp", false},
      {L"C:\\users\\ann\\Temp\\notes.tmp", false},
      {L"C:\\users\\ann\\Documents\\~BQx12AB.tmp", false},
      {L"C:\\users\\ann\\Temp\\sub\\~BQx12AB.tmp", false},
      {L"C:\\users\\ann\\Temp\\~BQx12AB.tmp.pdf", false},
      {L"C:\\users\\ann\\Temp\\~BQx12AB.tmpl", false},
      {L"C:\\users\\ann\\Temp\\~BQx.tmp\\a.pdf", false},
      {L"C:\\users\\ann\\Temp\\~BQx.tmp", true},
      {L"C:\\users\\ann\\Temp\\~BQ.tmp", false},
      {L"~BQx1.tmp", false},
      {L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isBoardHandOverFile(c.path, temp), c.handOver) << c.path;
  // A folder without its closing backslash must match the same; an empty one matches nothing.
  EXPECT_TRUE(isBoardHandOverFile(L"C:\\users\\ann\\Temp\\~BQx1.tmp", L"C:\\users\\ann\\Temp"));
  EXPECT_FALSE(isBoardHandOverFile(L"C:\\~BQx1.tmp", L""));
}

}  // namespace
}  // namespace reader::model
