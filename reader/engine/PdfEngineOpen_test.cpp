// Opening files and reading their pages' boxes, checked against pdfinfo.
#include <gtest/gtest.h>

#include <filesystem>

#include "reader/engine/EngineTestSupport.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace quillora::pdf::testsupport {
namespace {

// Opens generated PDFs through the engine and compares page count, box size and rotation with what
// pdfinfo reports for the same file. expectAsPdfinfo makes that comparison for a whole file, and
// sizeAndRotationPages supplies the awkward pages that three of the tests share. The other tests
// pin fixed numbers, refused arguments and failing opens, where the document handed back matters
// as much as the status. The engine counts pages from 0, while the failure messages print them
// from 1.
class PdfEngineOpen : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so a machine without the tools
  // reports skipped tests instead of failures.
  void SetUp() override {
    if (!oraclesInstalled()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  }
};

// Every page's displayed box and rotation as pdfinfo gives them.
void expectAsPdfinfo(const std::string& path) {
  std::vector<PdfinfoPage> expected = pdfinfoPages(path);
  // An assertion in a helper returns from the helper alone; the calling test is marked failed but
  // carries on after the call.
  ASSERT_FALSE(expected.empty()) << path;
  OpenDocument open(path);
  ASSERT_EQ(open.status, kPdfOk) << path;
  int32_t count = 0;
  ASSERT_EQ(engine().pageCount(open.doc, &count), kPdfOk);
  // The counts have to match before the loop, which uses the engine's count to index pdfinfo's
  // list.
  ASSERT_EQ(count, static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < count; ++i) {
    PdfPageInfo info{};
    ASSERT_EQ(engine().pageInfo(open.doc, i, &info), kPdfOk);
    // Sizes may differ by a hundredth of a point, while the rotation has to be equal.
    EXPECT_NEAR(info.width, expected[static_cast<size_t>(i)].width, 0.01) << "page " << i + 1;
    EXPECT_NEAR(info.height, expected[static_cast<size_t>(i)].height, 0.01) << "page " << i + 1;
    EXPECT_EQ(info.rotation, expected[static_cast<size_t>(i)].rotation) << "page " << i + 1;
  }
}

// Builds ten pages: indices 0 to 6 differ in /Rotate alone, 7 is landscape, 8 is cropped and 9 is
// offset, cropped and turned. RotationsSnapIntoQuarterTurns relies on the first seven and their
// order, so new pages belong at the end.
std::vector<PlainPage> sizeAndRotationPages() {
  std::vector<PlainPage> pages;
  for (int32_t rotate : {0, 90, 180, 270, -450, 360, -90}) {
    PlainPage page;
    page.rotate = rotate;
    pages.push_back(page);
  }
  PlainPage landscape;
  landscape.media = {0, 0, 842, 595};
  pages.push_back(landscape);
  PlainPage cropped;
  cropped.hasCrop = true;
  cropped.crop = {100, 150, 400, 650};
  pages.push_back(cropped);
  PlainPage offset;  // a media box away from the origin, and a crop box reaching past it
  // The crop box alone is 600 by 600, but the part of it inside the media box runs from -200 to
  // 300 and from 400 to 1000, which is 500 by 600. Clipping and not clipping therefore give
  // different widths.
  offset.media = {-200, 300, 400, 1100};
  offset.hasCrop = true;
  offset.crop = {-300, 400, 300, 1000};
  offset.rotate = 90;
  pages.push_back(offset);
  return pages;
}

TEST_F(PdfEngineOpen, BoxesAndRotationsAreThoseOfPdfinfo) {
  expectAsPdfinfo(writeFixture("plain.pdf", plain(sizeAndRotationPages())));
}

TEST_F(PdfEngineOpen, RotationsSnapIntoQuarterTurns) {
  OpenDocument open(writeFixture("plain.pdf", plain(sizeAndRotationPages())));
  ASSERT_EQ(open.status, kPdfOk);
  // The angles of the first seven pages brought into 0 to 270: -450 plus two full turns is 270,
  // 360 becomes 0, and -90 becomes 270.
  const int32_t expected[] = {0, 90, 180, 270, 270, 0, 270};
  for (int32_t i = 0; i < 7; ++i) {
    PdfPageInfo info{};
    ASSERT_EQ(engine().pageInfo(open.doc, i, &info), kPdfOk);
    EXPECT_EQ(info.rotation, expected[i]) << "page " << i + 1;
  }
}

TEST_F(PdfEngineOpen, InheritedBoxesAndRotations) {
  std::string path = writeFixture("inherited.pdf", inherited());
  expectAsPdfinfo(path);
  OpenDocument open(path);
  PdfPageInfo third{};
  ASSERT_EQ(engine().pageInfo(open.doc, 2, &third), kPdfOk);
  // Fixed numbers besides the comparison with pdfinfo, so a mistake shared by both readers would
  // still show on this page.
  EXPECT_EQ(third.width, 400);
  EXPECT_EQ(third.height, 600);
  EXPECT_EQ(third.rotation, 180);
}

TEST_F(PdfEngineOpen, CrossReferenceStreamsReadAsClassicOnes) {
  std::string classic = writeFixture("plain.pdf", plain(sizeAndRotationPages()));
  std::string streams = scratchFolder() + "/streams.pdf";
  ASSERT_TRUE(qpdfObjectStreams(classic, streams));
  // Proves that the rewritten file really holds a cross-reference stream; otherwise the comparison
  // below could pass on a classic table.
  ASSERT_NE(readFileBytes(streams).find("/XRef"), std::string::npos);
  expectAsPdfinfo(streams);
}

TEST_F(PdfEngineOpen, FiveHundredPagesAlternateTheirSizes) {
  std::string path = writeFixture("many.pdf", many(500));
  OpenDocument open(path);
  ASSERT_EQ(open.status, kPdfOk);
  int32_t count = 0;
  engine().pageCount(open.doc, &count);
  ASSERT_EQ(count, 500);
  PdfPageInfo last{};
  // Indices start at 0, so 499 is the last of 500 pages.
  ASSERT_EQ(engine().pageInfo(open.doc, 499, &last), kPdfOk);
  EXPECT_EQ(last.width, 842);
  EXPECT_EQ(last.height, 595);
}

TEST_F(PdfEngineOpen, PageOutsideTheDocumentIsABadArgument) {
  // With a single page, index 1 is the first one past the end and -1 the first one before the
  // start.
  OpenDocument open(writeFixture("plain.pdf", plain({PlainPage{}})));
  PdfPageInfo info{};
  EXPECT_EQ(engine().pageInfo(open.doc, 1, &info), kPdfBadArgument);
  EXPECT_EQ(engine().pageInfo(open.doc, -1, &info), kPdfBadArgument);
  EXPECT_EQ(engine().pageInfo(nullptr, 0, &info), kPdfBadArgument);
  EXPECT_EQ(engine().pageInfo(open.doc, 0, nullptr), kPdfBadArgument);
}

TEST_F(PdfEngineOpen, PathsThatNameNoReadablePdf) {
  std::string folder = scratchFolder();
  // The two long names stay below 255 characters each, a common limit for one path component,
  // while the whole path is over 300.
  std::string longName = folder + "/" + std::string(240, 'x') + "/" + std::string(60, 'y') + ".pdf";
  std::filesystem::create_directories(std::filesystem::path(longName).parent_path());
  writeFileBytes(longName, plain({PlainPage{}}));
  // Names outside ASCII are spelled as UTF-8 bytes, so they do not depend on the encoding of the
  // source file.
  std::string korean = writeFixture("\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4.pdf", plain({PlainPage{}}));
  std::string arabic = writeFixture("\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A.pdf", plain({PlainPage{}}));
  std::string empty = writeFixture("empty.pdf", "");
  // A folder counts as not found, whereas an empty file is found and then refused as not being a
  // PDF.
  struct Case {
    std::string path;
    int32_t status;
  } cases[] = {
      {folder + "/missing.pdf", kPdfNotFound},
      {folder, kPdfNotFound},
      {empty, kPdfNotPdf},
      {longName, kPdfOk},
      {korean, kPdfOk},
      {arabic, kPdfOk},
  };
  for (const Case& c : cases) {
    // Reset for each case, so a non-null handle after the call can only come from this open.
    PdfDocument* doc = nullptr;
    EXPECT_EQ(engine().open(c.path.c_str(), &doc), c.status) << c.path;
    EXPECT_EQ(doc != nullptr, c.status == kPdfOk) << c.path;
    // These handles are opened directly and not through OpenDocument, so the test closes them
    // itself.
    if (doc) engine().close(doc);
  }
  EXPECT_EQ(engine().open(nullptr, nullptr), kPdfBadArgument);
}

TEST_F(PdfEngineOpen, OnlyTheEmptyPasswordIsTried) {
  std::string source = writeFixture("plain.pdf", plain({PlainPage{}, PlainPage{}}));
  std::string user = scratchFolder() + "/user.pdf", owner = scratchFolder() + "/owner.pdf";
  ASSERT_TRUE(qpdfEncrypt(source, user, "secret", "boss"));
  // With an empty user password the file opens without asking, although it is encrypted and has an
  // owner password.
  ASSERT_TRUE(qpdfEncrypt(source, owner, "", "boss"));
  PdfDocument* doc = nullptr;
  EXPECT_EQ(engine().open(user.c_str(), &doc), kPdfPasswordNeeded);
  EXPECT_EQ(doc, nullptr);
  expectAsPdfinfo(owner);
}

TEST_F(PdfEngineOpen, AFailedOpenKeepsTheOpenDocumentAnswering) {
  OpenDocument open(writeFixture("plain.pdf", plain({PlainPage{}, PlainPage{}})));
  ASSERT_EQ(open.status, kPdfOk);
  // A second copy of the live handle goes into the failing open, to show that a failure leaves the
  // caller's pointer as it was.
  PdfDocument* doc = open.doc;
  EXPECT_EQ(engine().open(writeFixture("noise.pdf", "no PDF here").c_str(), &doc), kPdfNotPdf);
  EXPECT_EQ(doc, open.doc);
  int32_t count = 0;
  EXPECT_EQ(engine().pageCount(doc, &count), kPdfOk);
  EXPECT_EQ(count, 2);
  // Drawing the second page shows that the document can still read page content, beyond answering
  // its page count.
  EXPECT_EQ(renderPage(doc, 1, 0, 0.25).status, kPdfOk);
}

}  // namespace
}  // namespace quillora::pdf::testsupport
