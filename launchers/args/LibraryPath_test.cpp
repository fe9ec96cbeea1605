/*
 * Checks chooseLibraryPath from both sides: which published texts are taken or refused, and how
 * far the field is read. Paths are written in UTF-8 and converted by u16, and each result is
 * compared by its path and its published flag.
 */
#include "launchers/args/LibraryPath.h"

#include <gtest/gtest.h>

#include <string>

namespace launcher {
namespace {

using quillora::os::Utf16String;

Utf16String u16(const std::string& text) { return quillora::os::utf8ToUtf16(text); }

TEST(LibraryPathTest, TakesOnlyAPublishedLibraryInTheOwnFolder) {
  const Utf16String own = u16("C:\\Program Files\\Quillora3\\");
  // The second row differs from the own folder only in case and comes back in its published
  // spelling. Among the refused rows, "..\evil.dll" fails on the folder, since the split is at the
  // last backslash, while "../evil.dll" leaves the right folder and fails on the slash in its
  // name.
  const struct {
    const char* published;
    const char* path;
    bool taken;
  } cases[] = {
      {"C:\\Program Files\\Quillora3\\Quillora.dll", "C:\\Program Files\\Quillora3\\Quillora.dll", true},
      {"c:\\program files\\QUILLORA3\\Quillora-3.dll", "c:\\program files\\QUILLORA3\\Quillora-3.dll", true},
      {"C:\\Users\\x\\AppData\\Local\\Temp\\evil.dll", "C:\\Program Files\\Quillora3\\Quillora.dll", false},
      {"C:\\Program Files\\Quillora3\\sub\\Quillora.dll", "C:\\Program Files\\Quillora3\\Quillora.dll", false},
      {"C:\\Program Files\\Quillora3\\..\\evil.dll", "C:\\Program Files\\Quillora3\\Quillora.dll", false},
      {"C:\\Program Files\\Quillora3\\../evil.dll", "C:\\Program Files\\Quillora3\\Quillora.dll", false},
      {"C:\\Program Files\\Quillora3\\..", "C:\\Program Files\\Quillora3\\Quillora.dll", false},
      {"C:\\Program Files\\Quillora3\\", "C:\\Program Files\\Quillora3\\Quillora.dll", false},
      {"evil.dll", "C:\\Program Files\\Quillora3\\Quillora.dll", false},
      {"", "C:\\Program Files\\Quillora3\\Quillora.dll", false},
      {"\\\\server\\share\\Quillora.dll", "C:\\Program Files\\Quillora3\\Quillora.dll", false},
  };
  for (const auto& c : cases) {
    const Utf16String published = u16(c.published);
    const LibraryChoice choice = chooseLibraryPath(own, published.c_str());
    EXPECT_EQ(quillora::os::utf16ToUtf8(choice.path), c.path) << c.published;
    EXPECT_EQ(choice.published, c.taken) << c.published;
  }
  EXPECT_FALSE(chooseLibraryPath(own, nullptr).published);
}

TEST(LibraryPathTest, ReadsNoFurtherThanTheFieldWhenItHasNoTerminator) {
  // The own folder takes 5 units, so 1021 letters fill the field to 1026. Its folder and name
  // would both pass, so the refusal rests on the missing terminator alone.
  const Utf16String own = u16("C:\\Q\\");
  // The field filled to its end without a terminator, then more memory that must not be read.
  Utf16String field = own + Utf16String(kPublishedPathUnits - own.size(), static_cast<quillora::os::Utf16Char>(u'a'));
  field += u16("\\x.dll");
  const LibraryChoice choice = chooseLibraryPath(own, field.c_str());
  EXPECT_FALSE(choice.published);
  EXPECT_EQ(quillora::os::utf16ToUtf8(choice.path), "C:\\Q\\Quillora.dll");
}

}  // namespace
}  // namespace launcher
