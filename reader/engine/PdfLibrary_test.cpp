// The real QuilloraPdf.dll under Wine, bound through loadPdfLibrary: loading rules, then
// the engine's calls on files the test writes. The files it makes (a render, a saved
// copy) are read afterwards by the oracles on the Linux side (check-win64-output) and
// compared by PdfLibraryCheck_test.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "reader/engine/PdfLibrary.h"
#include "reader/engine/PdfLibraryLoad.h"
#include "reader/engine/Win64Output.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"
#include "reader/testsupport/PixelRule.h"
#include "reader/testsupport/PngFixture.h"

namespace quillora::pdf {
namespace {

using namespace testsupport;

// The length -1 makes the API count the terminating null too, so the string is sized for it and
// then cut by one: "abc" gives 4, then 3.
std::wstring wide(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// For a path that fits the buffer, the returned count leaves out the terminator, so it is the
// string's length as it stands.
std::wstring fullPath(const std::string& relative) {
  wchar_t buffer[1024];
  DWORD n = GetFullPathNameW(wide(relative).c_str(), 1024, buffer, nullptr);
  return std::wstring(buffer, n);
}

// The folder may be there from an earlier call, so the result of creating it is ignored. The
// returned path is relative; callers pass it through fullPath before giving it to the engine.
std::string write(const std::string& name, const std::string& bytes) {
  CreateDirectoryW(wide(kWin64OutputFolder).c_str(), nullptr);
  std::string path = std::string(kWin64OutputFolder) + "/" + name;
  writeFileBytes(path, bytes);
  return path;
}

// Writes through the wide file API: the narrow one would turn the names into the ANSI code page.
void writeWide(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  // A failed ASSERT returns from this helper alone, not from the test that called it, which is
  // also why the function returns void.
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// Binds the DLL before each test. Nothing unbinds it afterwards, so later tests find the module
// loaded and SetUp returns at once. engine() dereferences the table, so a test that unloads the
// library must load it again before calling it.
class PdfLibrary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(loadPdfLibrary()); }
  const PdfEngine& engine() { return *pdfEngine(); }
};

TEST_F(PdfLibrary, LoadingTwiceKeepsTheModule) {
  // GetModuleHandleW adds no reference to the module, so neither handle here has to be freed.
  HMODULE first = GetModuleHandleW(L"QuilloraPdf.dll");
  const PdfEngine* table = pdfEngine();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(loadPdfLibrary());
  EXPECT_EQ(GetModuleHandleW(L"QuilloraPdf.dll"), first);
  EXPECT_EQ(pdfEngine(), table);
  EXPECT_EQ(table->version, PDF_ENGINE_INTERFACE_VERSION);
}

TEST_F(PdfLibrary, MissingOrOtherVersionDllIsRefused) {
  // Without this unload the module bound by SetUp would make loadPdfLibraryFrom return true at
  // once, and neither folder below would be looked at.
  unloadPdfLibrary();
  EXPECT_EQ(pdfEngine(), nullptr);
  CreateDirectoryW(L"no-engine", nullptr);
  EXPECT_FALSE(loadPdfLibraryFrom((fullPath("no-engine") + L"\\").c_str()));
  EXPECT_FALSE(loadPdfLibraryFrom((fullPath("wrong-version") + L"\\").c_str()));
  EXPECT_EQ(pdfEngine(), nullptr);
  // Loading the real DLL after two refusals shows that they left no state behind that blocks a
  // good load.
  EXPECT_TRUE(loadPdfLibrary());
}

TEST_F(PdfLibrary, PathsOfEveryKind) {
  std::string pdf = plain({PlainPage{}});
  write("plain.pdf", pdf);
  // The escapes are the UTF-8 bytes of the names, which wide turns into UTF-16.
  std::wstring korean = fullPath(kWin64OutputFolder) + L"\\" + wide("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.pdf");
  std::wstring arabic = fullPath(kWin64OutputFolder) + L"\\" + wide("\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A.pdf");
  writeWide(korean, pdf);
  writeWide(arabic, pdf);
  std::wstring longFolder = fullPath(kWin64OutputFolder) + L"\\" + std::wstring(200, L'd');
  CreateDirectoryW((L"\\\\?\\" + longFolder).c_str(), nullptr);
  std::wstring longPath = longFolder + L"\\" + std::wstring(100, L'f') + L".pdf";
  writeWide(L"\\\\?\\" + longPath, pdf);
  std::string lockedPath = write("locked.pdf", pdf);
  // A share mode of 0 refuses other opens while this handle lives, so it has to stay open until
  // the cases have run.
  HANDLE locked = CreateFileW(wide(lockedPath).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);

  struct Case {
    std::wstring path;
    int32_t status;
  } cases[] = {
      {korean, kPdfOk},
      {arabic, kPdfOk},
      {longPath, kPdfOk},
      {fullPath(kWin64OutputFolder) + L"\\missing.pdf", kPdfNotFound},
      {fullPath(kWin64OutputFolder), kPdfNotFound},
      {fullPath(lockedPath), kPdfCannotRead},
  };
  // The document pointer starts at null for each case, so close is reached only where open
  // delivered a document. A folder given as the path is expected to report the same status as a
  // missing file.
  for (const Case& c : cases) {
    PdfDocument* doc = nullptr;
    EXPECT_EQ(engine().open(c.path.c_str(), &doc), c.status) << c.path.size() << " characters";
    if (doc) engine().close(doc);
  }
  CloseHandle(locked);
}

// Writes the files the Linux side reads: busy's render at 835 x 1080 as PPM, and a saved
// copy of turned and offset pages with a block picture each. Logs the render time (P1)
// and the hostile set's times (P6).
TEST_F(PdfLibrary, RendersAndSavesForTheOracles) {
  std::string busyPath = write("busy.pdf", busy());
  PdfDocument* doc = nullptr;
  ASSERT_EQ(engine().open(fullPath(busyPath).c_str(), &doc), kPdfOk);
  const double zoom = 1080.0 / 792;
  const int32_t width = 835, height = 1080;
  // Four bytes a pixel with no padding between rows, so the stride passed below is 835 * 4 = 3340
  // bytes.
  std::vector<uint8_t> bits(static_cast<size_t>(width) * height * 4);
  double total = 0;
  for (int i = 0; i < 10; ++i) {
    // The clock runs around renderTile alone; opening the file and writing the image stay out of
    // the mean.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(engine().renderTile(doc, 0, 0, zoom, 0, 0, width, height, bits.data(), width * 4, nullptr), kPdfOk);
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::printf("P1: busy page at %dx%d, mean of 10 renders %.1f ms\n", width, height, total / 10);
  writeFileBytes(std::string(kWin64OutputFolder) + "/busy-engine.ppm", writePpm(fromEnginePixels(bits.data(), width, height)));
  engine().close(doc);

  std::string source = write("turned.pdf", plain(win64SavePages()));
  std::vector<std::string> pngs;
  std::vector<PdfPagePicture> pictures;
  for (const Win64Shown& shown : win64ShownSizes()) {
    // The height follows the shown page's proportions, so the block's fractions hold on the page
    // too: 612 x 792 gives 400 x 518, 792 x 612 gives 400 x 309, and 500 x 700 gives 400 x 560.
    int32_t w = 400, h = static_cast<int32_t>(std::lround(400 * shown.height / shown.width));
    pngs.push_back(makePng(w, h, win64BlockPicture(w, h)));
  }
  // The pictures point into the strings of pngs, so they are built after the last push_back, when
  // no growth can move the strings any more; pngs must outlive the save.
  for (size_t i = 0; i < pngs.size(); ++i)
    pictures.push_back({static_cast<int32_t>(i), reinterpret_cast<const uint8_t*>(pngs[i].data()),
                        static_cast<uint32_t>(pngs[i].size()), -1});
  std::string target = std::string(kWin64OutputFolder) + "/saved.pdf";
  // Removes the copy of an earlier run, so that a failed save cannot leave an old file for the
  // check to read.
  DeleteFileW(wide(target).c_str());
  ASSERT_EQ(engine().saveAnnotated(fullPath(source).c_str(), fullPath(target).c_str(), pictures.data(),
                                   static_cast<int32_t>(pictures.size())),
            kPdfOk);

  for (const HostileFixture& fixture : hostileSet()) {
    // This time covers writing the file, opening, drawing and closing it, unlike the render time
    // above.
    auto start = std::chrono::steady_clock::now();
    std::string path = write("hostile.pdf", fixture.bytes);
    PdfDocument* hostile = nullptr;
    int32_t status = engine().open(fullPath(path).c_str(), &hostile);
    // Compares whether the file opens, not which error a refused one gives.
    EXPECT_EQ(status == kPdfOk, fixture.opens) << fixture.name;
    int32_t drawn = -1;
    if (hostile) {
      std::vector<uint8_t> tile(256 * 256 * 4);
      drawn = engine().renderTile(hostile, 0, 0, 0.5, 0, 0, 256, 256, tile.data(), 256 * 4, nullptr);
      // A file that opens may still fail to draw, but only with one of these statuses. A file that
      // does not open keeps -1 in the log.
      EXPECT_TRUE(drawn == kPdfOk || drawn == kPdfRenderFailed || drawn == kPdfOutOfMemory) << fixture.name;
      engine().close(hostile);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("P6: %-32s open %2d render %2d  %.0f ms\n", fixture.name.c_str(), status, drawn, ms);
  }
}

}  // namespace
}  // namespace quillora::pdf
