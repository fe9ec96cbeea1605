// Covers drawn by the real QuilloraPdf.dll under Wine, from files the test writes: their
// shape, their pixels, and the files that must give the crossed-out box instead.
#include "reader/startpage/EngineCoverSource.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "reader/engine/PdfLibrary.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace reader::startpage {
namespace {

namespace fixtures = quillora::pdf::testsupport;
using State = CoverPicture::State;

std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring writeFixture(const std::string& name, const std::string& bytes) {
  CreateDirectoryW(L"covers", nullptr);
  const std::string path = "covers\\" + name;
  EXPECT_TRUE(fixtures::writeFileBytes(path, bytes));
  wchar_t full[MAX_PATH];
  const DWORD n = GetFullPathNameW(wide(path).c_str(), MAX_PATH, full, nullptr);
  return std::wstring(full, n);
}

class EngineCovers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(quillora::pdf::loadPdfLibrary()) << "QuilloraPdf.dll beside the test"; }
  EngineCoverSource covers_{&quillora::pdf::pdfEngine};
};

// The page fits the box with its aspect kept, turned as the page's /Rotate says; the
// corner square lands where the reader shows it.
TEST_F(EngineCovers, ThePageFitsTheBoxTurnedAsShown) {
  fixtures::PlainPage turned;
  turned.rotate = 90;
  fixtures::PlainPage wide;
  wide.media = {0, 0, 842, 595};
  const struct {
    const char* name;
    fixtures::PlainPage page;
    int32_t boxWidth, boxHeight, width, height;
    int32_t squareX, squareY;  // a point inside the red corner square
  } cases[] = {
      {"portrait.pdf", fixtures::PlainPage{}, 100, 200, 100, 129, 5, 5},
      {"portrait-low.pdf", fixtures::PlainPage{}, 200, 100, 77, 100, 5, 5},
      {"landscape.pdf", wide, 100, 100, 100, 70, 5, 5},
      {"turned.pdf", turned, 100, 100, 100, 77, 95, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CoverPicture picture = covers_.cover(writeFixture(c.name, fixtures::plain({c.page})), c.boxWidth, c.boxHeight);
    ASSERT_EQ(picture.state, State::kDrawn);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(picture.width) * picture.height);
    const auto at = [&](int32_t x, int32_t y) { return picture.pixels[y * picture.width + x] & 0xFFFFFF; };
    EXPECT_EQ(at(c.squareX, c.squareY), fixtures::plainSquareColor(0));
    EXPECT_EQ(at(picture.width / 2, picture.height * 3 / 4), 0xFFFFFFu) << "the page's white";
  }
}

TEST_F(EngineCovers, WhatCannotBeDrawnIsRefused) {
  const std::wstring good = writeFixture("good.pdf", fixtures::plain({fixtures::PlainPage{}}));
  const struct {
    const char* what;
    std::wstring path;
    int32_t width, height;
  } cases[] = {
      {"a missing file", writeFixture("gone.pdf", "") + L"-not-there", 100, 100},
      {"not a PDF", writeFixture("text.pdf", "just some words\n"), 100, 100},
      {"a folder", L"C:\\windows", 100, 100},
      {"an empty box", good, 0, 100},
      {"a negative box", good, 100, -5},
      {"a box beyond any tile", good, 100000, 100},
  };
  for (const auto& c : cases) EXPECT_EQ(covers_.cover(c.path, c.width, c.height).state, State::kRefused) << c.what;

  EngineCoverSource unbound([]() -> const PdfEngine* { return nullptr; });
  EXPECT_EQ(unbound.cover(good, 100, 100).state, State::kRefused) << "no engine bound";
}

// Files named in the profile are outside input: each hostile one gives a picture or the
// crossed box, never a crash or a start page that hangs.
TEST_F(EngineCovers, HostileFilesGiveAPictureOrARefusal) {
  for (const fixtures::HostileFixture& f : fixtures::hostileSet()) {
    SCOPED_TRACE(f.name);
    const CoverPicture picture = covers_.cover(writeFixture(f.name + ".pdf", f.bytes), 120, 160);
    EXPECT_NE(picture.state, State::kPending);
    if (!f.opens) {
      EXPECT_EQ(picture.state, State::kRefused);
    }
  }
}

TEST_F(EngineCovers, ACoverThatTakesTooLongIsCancelled) {
  const std::wstring busy = writeFixture("busy.pdf", fixtures::busy());
  EngineCoverSource hasty(&quillora::pdf::pdfEngine, 1);
  EXPECT_EQ(hasty.cover(busy, 4096, 4096).state, State::kRefused);
  EXPECT_EQ(covers_.cover(busy, 120, 160).state, State::kDrawn) << "with time enough";
}

}  // namespace
}  // namespace reader::startpage
