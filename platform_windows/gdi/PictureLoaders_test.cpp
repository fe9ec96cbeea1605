// The picture loaders beside loadPngBitmap: a PNG resource into a CImage, and a picture
// file into a GDI+ bitmap, each with the ways they fail.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/LoadBitmapFile.h"
#include "platform_windows/gdi/LoadPngResource.h"

namespace platform_windows {
namespace {

constexpr UINT kRgba = 101;  // 3 x 2 with alpha

// The session is a member, so it starts before SetUp checks it and ends after the bitmaps local to
// a test body are gone.
class PictureLoadersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.ok()); }

  // A file in the temporary folder holding bytes; removed with the test.
  std::wstring writeTempFile(const wchar_t* name, const void* bytes, size_t size) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    std::wstring path = std::wstring(folder) + name;
    FILE* file = _wfopen(path.c_str(), L"wb");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
    // return the path.
    EXPECT_TRUE(file);
    if (file) {
      fwrite(bytes, 1, size, file);
      fclose(file);
    }
    // Recorded even when the file could not be opened; deleting a file that does not exist merely
    // fails.
    made_.push_back(path);
    return path;
  }
  void TearDown() override {
    // Runs after the test body's locals are destroyed, so no bitmap of the test still holds a file
    // open.
    for (const std::wstring& path : made_) DeleteFileW(path.c_str());
  }

  // The bytes of the test's own PNG resource.
  static std::string resourceBytes(UINT id) {
    // A null module means the running executable, which here is the test program. A missing
    // resource ends as an empty string, which the caller has to check.
    const HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"PNG");
    const HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return bytes ? std::string(bytes, SizeofResource(nullptr, found)) : std::string();
  }

  GdiplusSession session_;
  std::vector<std::wstring> made_;
};

TEST_F(PictureLoadersTest, APngResourceLoadsIntoAnImageAndAMissingOneLeavesItEmpty) {
  CImage image;
  ASSERT_EQ(loadPngResource(nullptr, image, kRgba), 1);
  EXPECT_EQ(image.GetWidth(), 3);
  EXPECT_EQ(image.GetHeight(), 2);
  // Premultiplied, as AlphaBlend wants: half-transparent full green is 0x80008000.
  ASSERT_TRUE(image.GetPixelAddress(1, 0));
  EXPECT_EQ(*image.GetPixelAddress(1, 0), 0x80008000u);

  const struct {
    const char* what;
    HMODULE module;
    UINT id;
  } kMissing[] = {
      {"no resource of the id", nullptr, 999},
      {"a module without the resource", GetModuleHandleW(L"kernel32.dll"), kRgba},
  };
  // On the first round image still holds the picture loaded above, so IsNull shows that a failed
  // load also empties an image that was in use.
  for (const auto& c : kMissing) {
    EXPECT_EQ(loadPngResource(c.module, image, c.id), 0) << c.what;
    EXPECT_TRUE(image.IsNull()) << c.what;
  }
}

// Writes the PNG resource out as a file, so the expected size and pixels are known. Pixel (1, 0)
// is 0x8000FF00 here, with straight alpha, while the CImage test above expects the premultiplied
// 0x80008000 for the same pixel.
TEST_F(PictureLoadersTest, APictureFileLoadsAndAMissingOrForeignFileTellsItsFailure) {
  const std::string png = resourceBytes(kRgba);
  ASSERT_FALSE(png.empty());
  const std::wstring picture = writeTempFile(L"quillora_picture_3x2.png", png.data(), png.size());
  std::unique_ptr<Gdiplus::Bitmap> bitmap = loadBitmapFile(picture.c_str());
  ASSERT_TRUE(bitmap);
  ASSERT_EQ(bitmap->GetLastStatus(), Gdiplus::Ok);
  EXPECT_EQ(bitmap->GetWidth(), 3u);
  EXPECT_EQ(bitmap->GetHeight(), 2u);
  Gdiplus::Color colour;
  ASSERT_EQ(bitmap->GetPixel(1, 0, &colour), Gdiplus::Ok);
  EXPECT_EQ(colour.GetValue(), 0x8000FF00u);
  bitmap.reset();

  const char kText[] = "not a picture";
  // The name ends in .png, so only the contents can give the file away. They are 14 bytes, as
  // sizeof counts the terminating zero.
  const std::wstring text = writeTempFile(L"quillora_not_a_picture.png", kText, sizeof kText);
  const struct {
    const char* what;
    const wchar_t* path;
  } kFailing[] = {
      {"a missing file", L"C:\\no such folder\\picture.png"},
      {"a file that is no picture", text.c_str()},
      {"no path", nullptr},
  };
  for (const auto& c : kFailing) {
    std::unique_ptr<Gdiplus::Bitmap> failed = loadBitmapFile(c.path);
    // The pointer is set even on failure, and the status carries the error. The null path gets
    // this far because loadBitmapFile replaces it with an empty one.
    ASSERT_TRUE(failed) << c.what;
    EXPECT_NE(failed->GetLastStatus(), Gdiplus::Ok) << c.what;
  }
}

}  // namespace
}  // namespace platform_windows
