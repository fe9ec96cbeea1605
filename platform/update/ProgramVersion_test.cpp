/*
 * Checks readProgramVersion against images built in memory by versionedProgram. One test reads
 * intact 32- and 64-bit images, one damages single bytes or cuts the image at each length, and on
 * Windows a third compares the result with the system's own version functions. The read and text
 * helpers adapt a std::string image to the reader and a version to dotted text.
 */
#include "platform/update/ProgramVersion.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/update/ProgramVersionTestSupport.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>

#include "os/FileSystemTestSupport.h"
#include "os/WholeFile.h"
#endif

namespace quillora::update {
namespace {

using testsupport::versionedProgram;

bool read(const std::string& image, ProgramVersion& version) {
  return readProgramVersion(reinterpret_cast<const uint8_t*>(image.data()), image.size(), version);
}

std::string text(const ProgramVersion& v) {
  return std::to_string(v.parts[0]) + "." + std::to_string(v.parts[1]) + "." + std::to_string(v.parts[2]) + "." +
         std::to_string(v.parts[3]);
}

TEST(ProgramVersion, TheFixedFileVersionOfBothImageKinds) {
  // The row with 65535 shows that full 16-bit parts neither spill into the zero beside them nor
  // turn negative in build().
  struct Case {
    bool pe32;
    uint16_t parts[4];
    const char* read;
  } const cases[] = {
      {false, {3, 1, 2, 399}, "3.1.2.399"},
      {true, {3, 1, 2, 399}, "3.1.2.399"},
      {false, {65535, 0, 65535, 65535}, "65535.0.65535.65535"},
  };
  for (const Case& c : cases) {
    ProgramVersion version;
    ASSERT_TRUE(read(versionedProgram(c.parts[0], c.parts[1], c.parts[2], c.parts[3], c.pe32), version)) << c.read;
    EXPECT_EQ(text(version), c.read);
    EXPECT_EQ(version.build(), c.parts[3]);
  }
}

// A byte changed where the reader must look, or the image cut anywhere: no version, and
// (under the sanitizers) no read outside the bytes.
TEST(ProgramVersion, DamagedOrCutImagesHaveNone) {
  const std::string good = versionedProgram(3, 1, 2, 399);
  // Works on a copy of good, so each row differs from a readable image in one byte only.
  const auto changed = [&](size_t at, char value) {
    std::string image = good;
    image[at] = value;
    return image;
  };
  // The offsets follow the 64-bit layout: optional header at 0x58, section header at 0x148,
  // resources at 0x200, version block 0x58 further on. Most rows change one byte of a field: 0x7F
  // at 0x3D turns the PE offset 0x40 into 0x7F40, far past the 1024 bytes of the image, and 0x10
  // in the data entry turns the size 92 into 4188, more than the section holds.
  struct Case {
    const char* what;
    std::string image;
  } const cases[] = {
      {"no MZ", changed(0, 'X')},
      {"PE header past the end", changed(0x3D, '\x7F')},
      {"no PE signature", changed(0x40, 'X')},
      {"unknown optional header", changed(0x58, '\x07')},
      {"no resource type 16", versionedProgram(3, 1, 2, 399, false, false)},
      {"resource section past the end", changed(0x44 + 20 + 240 + 21, '\x7F')},
      {"language entry says directory", changed(0x200 + 0x30 + 23, '\x80')},
      {"data entry past the section", changed(0x200 + 0x48 + 5, '\x10')},
      {"another key", changed(0x200 + 0x58 + 6, 'W')},
      {"no fixed info signature", changed(0x200 + 0x58 + 40, '\0')},
      {"value shorter than the fixed info", changed(0x200 + 0x58 + 2, '\x10')},
      {"empty", std::string()},
  };
  for (const Case& c : cases) {
    ProgramVersion version;
    EXPECT_FALSE(read(c.image, version)) << c.what;
  }
  // The reader needs the declared 180 resource bytes, not the whole 512-byte raw section, so cuts
  // from 512 + 88 + 92 = 692 on still give the version although the padding is missing.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    ProgramVersion version;
    const std::string image = good.substr(0, cut);
    const bool found = read(image, version);
    // The version resource ends 0x58 + 92 bytes into the resource section.
    EXPECT_EQ(found, cut >= 0x200 + 0x58 + 92) << cut;
  }
}

#ifdef _WIN32
// The system reads the same version out of the test's programs: they are what a linker
// and a resource compiler make, and the reader reads what Windows reads.
TEST(ProgramVersion, TheSystemReadsTheSameVersion) {
  os::testsupport::TempFolder folder;
  for (const bool pe32 : {false, true}) {
    const std::string image = versionedProgram(3, 1, 2, 399, pe32);
    const os::Utf16String path = folder.path() + os::testsupport::u16(pe32 ? "\\p32.exe" : "\\p64.exe");
    ASSERT_EQ(os::writeWholeFile(os::nativeFileSystem(), path, reinterpret_cast<const uint8_t*>(image.data()),
                                 static_cast<uint32_t>(image.size())),
              0u);
    // wchar_t has 16 bits on Windows, so the units can be copied one by one.
    const std::wstring wide(path.begin(), path.end());
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &handle);
    ASSERT_GT(size, 0u) << pe32;
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(wide.c_str(), 0, size, block.data())) << pe32;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query returns a pointer into block, which therefore has to outlive the comparisons
    // below.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) << pe32;
    ProgramVersion version;
    ASSERT_TRUE(read(image, version));
    // Packs the parts back into the system's form: 3 and 1 give 0x00030001.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(version.parts[0]) << 16 | version.parts[1]) << pe32;
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(version.parts[2]) << 16 | version.parts[3]) << pe32;
  }
}
#endif

}  // namespace
}  // namespace quillora::update
