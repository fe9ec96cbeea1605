// The annotated save, read back by qpdf, pdfimages and pdftoppm.
#include <gtest/gtest.h>

#include <cmath>

#include <zlib.h>

#include "reader/engine/EngineTestSupport.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"
#include "reader/testsupport/PngFixture.h"

namespace quillora::pdf::testsupport {
namespace {

// Saves pictures onto pages with saveAnnotated and checks the new file with outside tools. The
// usual path is to write a source PDF, make a picture of a red block in the shape of the displayed
// page, save to a second path, and let expectBlockInPlace compare pdftoppm renders of both files.
// The picture goes in as a PNG or as separate deflated colour and alpha streams. A PdfPagePicture
// holds bare pointers, so the strings behind it must stay alive and unchanged until the save
// returns. The save writes a result into each picture besides returning an overall status.
class PdfEngineSave : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!oraclesInstalled()) GTEST_SKIP() << "qpdf and poppler-utils are not installed";
  }
};

// A picture of the displayed page, transparent but for an opaque red block from 10 % to
// 30 % of its width and 10 % to 25 % of its height (top left as the user sees the page).
constexpr double kBlockX0 = 0.1, kBlockX1 = 0.3, kBlockY0 = 0.1, kBlockY1 = 0.25;
std::string blockPicture(double shownWidth, double shownHeight) {
  // The width is fixed and the height follows the displayed shape: 612 by 792 gives 400 * 792 /
  // 612 = 517.6, rounded to 518, the height that the image list is checked for further down.
  int32_t w = 400, h = static_cast<int32_t>(std::lround(400 * shownHeight / shownWidth));
  std::vector<uint32_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  // For a picture 518 high the block covers rows 51 to 128 and columns 40 to 119.
  for (int32_t y = static_cast<int32_t>(h * kBlockY0); y < static_cast<int32_t>(h * kBlockY1); ++y)
    for (int32_t x = static_cast<int32_t>(w * kBlockX0); x < static_cast<int32_t>(w * kBlockX1); ++x)
      rgba[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 0xFF0000FF;
  return makePng(w, h, rgba);
}

// A page's size as the user sees it, after its rotation, unlike PdfPageInfo, whose sides are those
// before it.
struct Shown {
  double width, height;
  bool across = false;  // the page's rotation is a quarter or three quarter turn
};
// Swaps the sides for rotations of 90 and 270: a 612 by 792 page with /Rotate 90 becomes 792 by
// 612 with across set.
Shown shownSize(PdfDocument* doc, int32_t page) {
  PdfPageInfo info{};
  engine().pageInfo(doc, page, &info);
  return info.rotation % 180 ? Shown{info.height, info.width, true} : Shown{info.width, info.height};
}

// Leaves some room around pure red for the renderer's colour handling; white fails because its
// green and blue are high.
bool reddish(uint32_t rgb) { return (rgb >> 16) > 0xF0 && ((rgb >> 8) & 0xFF) < 0x20 && (rgb & 0xFF) < 0x20; }

// pdftoppm of the saved page shows the block where the picture has it, and the page's
// own pixels elsewhere.
void expectBlockInPlace(const std::string& source, const std::string& saved, int32_t page, Shown shown) {
  // One pixel per point, so the fractions used below turn into pixels by multiplying with the
  // displayed size.
  int32_t w = static_cast<int32_t>(std::lround(shown.width)), h = static_cast<int32_t>(std::lround(shown.height));
  // pdftoppm scales the page before turning it by its rotation.
  int32_t sw = shown.across ? h : w, sh = shown.across ? w : h;
  RgbImage after = pdftoppm(saved, page + 1, sw, sh), before = pdftoppm(source, page + 1, sw, sh);
  // Confirms that the sides passed to pdftoppm were the right way round; the lookups below scale
  // with w and h.
  ASSERT_EQ(after.width, w);
  auto at = [&](const RgbImage& image, double rx, double ry) {
    return image.at(static_cast<int32_t>(rx * w), static_cast<int32_t>(ry * h));
  };
  // The centre and two opposite corners, each one hundredth inside the edges, fix both position
  // and size. A mirrored or turned block would miss at least one of them.
  EXPECT_TRUE(reddish(at(after, (kBlockX0 + kBlockX1) / 2, (kBlockY0 + kBlockY1) / 2))) << "page " << page + 1;
  EXPECT_TRUE(reddish(at(after, kBlockX0 + 0.01, kBlockY0 + 0.01))) << "page " << page + 1;
  EXPECT_TRUE(reddish(at(after, kBlockX1 - 0.01, kBlockY1 - 0.01))) << "page " << page + 1;
  // Four points lie two hundredths outside the block's left, right, top and bottom edges, and one
  // is far away. They must equal the source page's pixels exactly, so the transparent part of the
  // picture may not tint the page.
  for (auto [rx, ry] : {std::pair{kBlockX0 - 0.02, 0.17}, {kBlockX1 + 0.02, 0.17}, {0.2, kBlockY0 - 0.02},
                        {0.2, kBlockY1 + 0.02}, {0.7, 0.7}}) {
    EXPECT_EQ(at(after, rx, ry), at(before, rx, ry)) << "page " << page + 1 << " at " << rx << "," << ry;
  }
}

// The list is passed by mutable reference because the engine writes each picture's result back
// into it.
int32_t save(const std::string& source, const std::string& target, std::vector<PdfPagePicture>& pictures) {
  return engine().saveAnnotated(source.c_str(), target.c_str(), pictures.data(), static_cast<int32_t>(pictures.size()));
}

TEST_F(PdfEngineSave, PictureLandsWhereTheUserSawItOnTurnedAndOffsetPages) {
  std::vector<PlainPage> pages(6);
  pages[1].rotate = 90;
  pages[2].rotate = 180;
  pages[3].rotate = 270;
  pages[4].media = {-100, 200, 700, 1200};
  // A media box away from the origin with a smaller crop box inside it: the displayed page is 500
  // by 700 points and starts at (50, 300). A picture placed from the origin or scaled to the media
  // box would miss its spot.
  pages[4].hasCrop = true;
  pages[4].crop = {50, 300, 550, 1000};
  pages[5] = pages[4];
  pages[5].rotate = 90;
  std::string source = writeFixture("plain.pdf", plain(pages));
  std::string target = scratchFolder() + "/saved.pdf";
  std::vector<std::string> pngs;
  std::vector<Shown> shown;
  {
    // The scope ends the document's life before the save; the sizes and pictures made from it live
    // on outside.
    OpenDocument open(source);
    for (int32_t i = 0; i < 6; ++i) {
      shown.push_back(shownSize(open.doc, i));
      pngs.push_back(blockPicture(shown.back().width, shown.back().height));
    }
  }
  std::vector<PdfPagePicture> pictures;
  // Runs after the loop that fills pngs, because the pictures point into those strings and a
  // growing vector could move them.
  for (int32_t i = 0; i < 6; ++i)
    pictures.push_back({i, reinterpret_cast<const uint8_t*>(pngs[static_cast<size_t>(i)].data()),
                        static_cast<uint32_t>(pngs[static_cast<size_t>(i)].size()), -1});
  // Kept to show that the save leaves the source file's bytes as they were.
  std::string before = readFileBytes(source);
  ASSERT_EQ(save(source, target, pictures), kPdfOk);
  EXPECT_EQ(readFileBytes(source), before);
  for (const PdfPagePicture& picture : pictures) EXPECT_EQ(picture.result, kPdfOk);
  std::string report;
  EXPECT_TRUE(qpdfCheckClean(target, &report)) << report;
  for (int32_t i = 0; i < 6; ++i) expectBlockInPlace(source, target, i, shown[static_cast<size_t>(i)]);
}

TEST_F(PdfEngineSave, OneLayerOneStreamPerPageAndTheLayerReusedOnTheNextSave) {
  std::string source = writeFixture("plain.pdf", plain(std::vector<PlainPage>(3)));
  std::string once = scratchFolder() + "/once.pdf", twice = scratchFolder() + "/twice.pdf";
  std::string png = blockPicture(612, 792);
  std::vector<PdfPagePicture> pictures = {{0, reinterpret_cast<const uint8_t*>(png.data()), static_cast<uint32_t>(png.size()), -1},
                                          {2, reinterpret_cast<const uint8_t*>(png.data()), static_cast<uint32_t>(png.size()), -1}};
  ASSERT_EQ(save(source, once, pictures), kPdfOk);
  // Takes the picture for page 1 alone, so the second save adds nothing visible to page 3, which
  // already carries a stamp from the first.
  std::vector<PdfPagePicture> again = {pictures[0]};
  ASSERT_EQ(save(once, twice, again), kPdfOk);

  // Both files must list exactly one group; a second save that added its own layer would give two
  // entries in the second file.
  for (const std::string& path : {once, twice}) {
    std::string report;
    EXPECT_TRUE(qpdfCheckClean(path, &report)) << report;
    EXPECT_EQ(qpdfGroupNames(qpdfJson(path)), std::vector<std::string>{"Quillora"}) << path;
  }
  // Pages with a picture: [q, the page's content, stamp]; without: [content, empty].
  std::vector<std::vector<std::string>> first = qpdfPageContents(qpdfJson(once));
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0].size(), 3u);
  EXPECT_EQ(first[1].size(), 2u);
  EXPECT_EQ(first[2].size(), 3u);
  // The second save counts on from the first: page 1 gets two more streams around its three,
  // making 5, while the pages without a new picture gain one each, from 2 to 3 and from 3 to 4.
  // That page 3 was stamped earlier makes no difference.
  std::vector<std::vector<std::string>> second = qpdfPageContents(qpdfJson(twice));
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[0].size(), 5u);
  EXPECT_EQ(second[1].size(), 3u);
  EXPECT_EQ(second[2].size(), 4u);

  // One picture with its soft mask per stamp: the first save's two, and on page 1 the
  // second save's (the same image object, found again, or a new one).
  std::vector<PdfimagesEntry> images = pdfimagesList(once);
  // Two stamped pages with an image and a soft mask each make four entries.
  ASSERT_EQ(images.size(), 4u);
  for (const PdfimagesEntry& image : images) {
    EXPECT_EQ(image.width, 400);
    EXPECT_EQ(image.height, 518);
  }
  // pdfimages counts pages from 1 and lists them in order, so entry 2 is the picture given for
  // index 2, on page 3.
  EXPECT_EQ(images[0].page, 1);
  EXPECT_EQ(images[0].type, "image");
  EXPECT_EQ(images[1].type, "smask");
  EXPECT_EQ(images[2].page, 3);
  // The first stamp still draws after the second save.
  expectBlockInPlace(source, twice, 0, {612, 792});
  expectBlockInPlace(source, twice, 2, {612, 792});
}

TEST_F(PdfEngineSave, AGroupOfAnotherLetterCaseIsNotTheLayer) {
  PdfFixtureWriter pdf;
  // Object numbers are reserved first because the page names its parent and the parent names the
  // page; the contents are set once both numbers are known.
  int32_t catalog = pdf.reserve(), root = pdf.reserve();
  int32_t group = pdf.addObject("<< /Type /OCG /Name (quillora) >>");
  int32_t stream = pdf.addStream("", "0 0 1 rg 10 10 100 100 re f");
  int32_t page = pdf.addObject("<< /Type /Page /Parent " + ref(root) + " /MediaBox [0 0 612 792] /Contents " + ref(stream) + " >>");
  pdf.setObject(root, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
  // The existing group is switched off by default. Had the save put the picture into it, the block
  // would be hidden and the check at the end would fail.
  pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) + " /OCProperties << /OCGs [" + ref(group) +
                             "] /D << /OFF [" + ref(group) + "] >> >> >>");
  pdf.setRoot(catalog);
  std::string source = writeFixture("group.pdf", pdf.finish());
  std::string target = scratchFolder() + "/saved.pdf";
  std::string png = blockPicture(612, 792);
  std::vector<PdfPagePicture> pictures = {{0, reinterpret_cast<const uint8_t*>(png.data()), static_cast<uint32_t>(png.size()), -1}};
  ASSERT_EQ(save(source, target, pictures), kPdfOk);
  // The existing group stays and the new one comes after it, so the order matters in this
  // comparison.
  EXPECT_EQ(qpdfGroupNames(qpdfJson(target)), (std::vector<std::string>{"quillora", "Quillora"}));
  expectBlockInPlace(source, target, 0, {612, 792});
}

TEST_F(PdfEngineSave, ContentLeavingItsStateChangedDoesNotMoveThePicture) {
  // Two q left open after a cm: one Q would not undo the cm.
  PdfFixtureWriter pdf;
  int32_t catalog = pdf.reserve(), root = pdf.reserve();
  // The first cm stands before both q, so even two Q would leave the coordinates at half size and
  // moved by (300, -100). Getting back to the page's own space takes a q placed ahead of this
  // content and three Q after it.
  int32_t stream = pdf.addStream("", "0.5 0 0 0.5 300 -100 cm q 2 0 0 2 0 0 cm q 0 0 1 rg 10 10 50 50 re f");
  int32_t page = pdf.addObject("<< /Type /Page /Parent " + ref(root) + " /MediaBox [0 0 612 792] /Contents " + ref(stream) + " >>");
  pdf.setObject(root, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1 >>");
  pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) + " >>");
  pdf.setRoot(catalog);
  std::string source = writeFixture("open-state.pdf", pdf.finish());
  std::string target = scratchFolder() + "/saved.pdf";
  std::string png = blockPicture(612, 792);
  std::vector<PdfPagePicture> pictures = {{0, reinterpret_cast<const uint8_t*>(png.data()), static_cast<uint32_t>(png.size()), -1}};
  ASSERT_EQ(save(source, target, pictures), kPdfOk);
  expectBlockInPlace(source, target, 0, {612, 792});
}

TEST_F(PdfEngineSave, BadPicturesSkipTheirPageOnly) {
  std::string source = writeFixture("plain.pdf", plain(std::vector<PlainPage>(5)));
  std::string target = scratchFolder() + "/saved.pdf";
  // Four ways to be unusable: bytes that are no PNG, a size of zero, a size of 20000 by 20000, and
  // a believable 300 by 300 header with no pixel data after it.
  std::string good = blockPicture(612, 792), notPng = "GIF89a not a PNG at all, really not.....",
              empty = pngHeaderOnly(0, 0), huge = pngHeaderOnly(20000, 20000), noData = pngHeaderOnly(300, 300);
  // The picture points into the string it is given, so the callers pass named strings that outlive
  // the save, not temporaries.
  auto picture = [](int32_t page, const std::string& bytes) {
    return PdfPagePicture{page, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), -1};
  };
  // The document has pages 0 to 4, so the last picture is sound but names a page that does not
  // exist.
  std::vector<PdfPagePicture> pictures = {picture(0, notPng), picture(1, empty), picture(2, good), picture(3, huge),
                                          picture(4, noData), picture(7, good)};
  // The overall status reports that something was skipped, yet the file is written and holds the
  // one good picture.
  ASSERT_EQ(save(source, target, pictures), kPdfPictureSkipped);
  const int32_t expected[] = {kPdfPictureSkipped, kPdfPictureSkipped, kPdfOk, kPdfPictureSkipped, kPdfPictureSkipped,
                              kPdfPictureSkipped};
  for (size_t i = 0; i < pictures.size(); ++i) EXPECT_EQ(pictures[i].result, expected[i]) << "picture " << i;
  EXPECT_TRUE(qpdfCheckClean(target));
  // One good picture gives two entries, its image and its soft mask.
  ASSERT_EQ(pdfimagesList(target).size(), 2u);
  EXPECT_EQ(pdfimagesList(target)[0].page, 3);
  expectBlockInPlace(source, target, 2, {612, 792});
}

// The block picture as the reader hands it over: zlib streams of its RGB bytes and of
// its alpha bytes.
struct Planes {
  // The width matches that of the PNG block picture, and blockPlanes fills in the height for the
  // page's shape.
  int32_t width = 400, height = 0;
  std::string colour, alpha;
};
std::string deflated(const std::vector<uint8_t>& bytes) {
  // compressBound gives room for the worst case. compress then puts the real length into size, and
  // the string is cut to it so that no padding follows the stream.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, bytes.data(), static_cast<uLong>(bytes.size()));
  out.resize(size);
  return out;
}
Planes blockPlanes(double shownWidth, double shownHeight) {
  Planes planes;
  planes.height = static_cast<int32_t>(std::lround(400 * shownHeight / shownWidth));
  const size_t pixels = static_cast<size_t>(planes.width) * static_cast<size_t>(planes.height);
  // Three bytes per pixel for colour and one for alpha, all zero at first, which is black but
  // fully transparent.
  std::vector<uint8_t> rgb(pixels * 3, 0), alpha(pixels, 0);
  for (int32_t y = static_cast<int32_t>(planes.height * kBlockY0); y < static_cast<int32_t>(planes.height * kBlockY1); ++y)
    for (int32_t x = static_cast<int32_t>(planes.width * kBlockX0); x < static_cast<int32_t>(planes.width * kBlockX1); ++x) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(planes.width) + static_cast<size_t>(x);
      // The two other colour bytes stay 0, so the block is pure red.
      rgb[3 * i] = 0xFF;
      alpha[i] = 0xFF;
    }
  planes.colour = deflated(rgb);
  planes.alpha = deflated(alpha);
  return planes;
}
// Leaves the PNG pointer null with length 0 and describes the picture by its two streams and its
// size. The pointers lead into planes, which has to outlive the save.
PdfPagePicture planesPicture(int32_t page, const Planes& planes) {
  PdfPagePicture p{page, nullptr, 0, -1};
  p.colour = reinterpret_cast<const uint8_t*>(planes.colour.data());
  p.colourLength = static_cast<uint32_t>(planes.colour.size());
  p.alpha = reinterpret_cast<const uint8_t*>(planes.alpha.data());
  p.alphaLength = static_cast<uint32_t>(planes.alpha.size());
  p.width = planes.width;
  p.height = planes.height;
  return p;
}

TEST_F(PdfEngineSave, DeflatedPlanesLandAsTheirPngWouldAndBadOnesAreSkipped) {
  std::vector<PlainPage> pages(8);
  pages[1].rotate = 90;
  std::string source = writeFixture("plain.pdf", plain(pages));
  std::string target = scratchFolder() + "/saved.pdf";
  // Page 1 is turned by 90 degrees, so its picture takes the displayed shape of 792 by 612 and is
  // 400 by 309 pixels.
  const Planes upright = blockPlanes(612, 792), turned = blockPlanes(792, 612);
  // The sound picture has 400 * 518 pixels, which is 621600 colour bytes and 207200 alpha bytes.
  // One more row would call for 622800 colour bytes, and swapping the streams puts 207200 bytes
  // where 621600 are needed.
  Planes taller = upright, cut = upright, swapped = upright, huge = upright, trailing = upright;
  taller.height += 1;                                    // the streams hold fewer bytes
  cut.alpha.resize(cut.alpha.size() / 2);                // a stream cut short
  std::swap(swapped.colour, swapped.alpha);              // planes of the wrong sizes
  huge.width = 9000;                                     // wider than any picture may be
  trailing.colour += "junk";                             // bytes after the stream
  // The first two pictures are good. The last one here names page 8, one past the end of the eight
  // pages, and page 7 is left for the picture without alpha.
  std::vector<PdfPagePicture> pictures = {planesPicture(0, upright), planesPicture(1, turned),
                                          planesPicture(2, taller),  planesPicture(3, cut),
                                          planesPicture(4, swapped), planesPicture(5, huge),
                                          planesPicture(6, trailing), planesPicture(8, upright)};
  PdfPagePicture noAlpha = planesPicture(7, upright);
  // The length stays set while the pointer is null; a colour stream by itself does not make a
  // picture.
  noAlpha.alpha = nullptr;
  pictures.push_back(noAlpha);
  ASSERT_EQ(save(source, target, pictures), kPdfPictureSkipped);
  for (size_t i = 0; i < pictures.size(); ++i)
    EXPECT_EQ(pictures[i].result, i < 2 ? kPdfOk : kPdfPictureSkipped) << "picture " << i;
  std::string report;
  EXPECT_TRUE(qpdfCheckClean(target, &report)) << report;
  std::vector<PdfimagesEntry> images = pdfimagesList(target);
  // Two landed pictures with a soft mask each; the seven skipped ones leave no image behind.
  ASSERT_EQ(images.size(), 4u);
  EXPECT_EQ(images[0].type, "image");
  EXPECT_EQ(images[1].type, "smask");
  EXPECT_EQ(images[0].width, 400);
  expectBlockInPlace(source, target, 0, {612, 792});
  expectBlockInPlace(source, target, 1, {792, 612, true});
}

TEST_F(PdfEngineSave, AnOwnerPasswordFileStaysEncrypted) {
  std::string plainFile = writeFixture("plain.pdf", plain(std::vector<PlainPage>(2)));
  std::string source = scratchFolder() + "/owner.pdf", target = scratchFolder() + "/saved.pdf";
  // An empty user password lets the save open the file without the owner password, which is not
  // passed to it.
  ASSERT_TRUE(qpdfEncrypt(plainFile, source, "", "boss"));
  std::string png = blockPicture(612, 792);
  std::vector<PdfPagePicture> pictures = {{1, reinterpret_cast<const uint8_t*>(png.data()), static_cast<uint32_t>(png.size()), -1}};
  ASSERT_EQ(save(source, target, pictures), kPdfOk);
  // Saving must not strip the encryption, even though the file could be read without a password.
  EXPECT_TRUE(qpdfEncrypted(target));
  EXPECT_TRUE(qpdfCheckClean(target));
  expectBlockInPlace(source, target, 1, {612, 792});
}

TEST_F(PdfEngineSave, RefusedSaves) {
  std::string source = writeFixture("plain.pdf", plain({PlainPage{}}));
  std::string user = scratchFolder() + "/user.pdf";
  ASSERT_TRUE(qpdfEncrypt(source, user, "secret", "boss"));
  // The refusals cover a target that is the source itself, a target folder that does not exist, a
  // missing source, and a source that needs a password.
  struct Case {
    std::string source, target;
    int32_t status;
  } cases[] = {
      {source, source, kPdfSameFile},
      {source, scratchFolder() + "/missing/folder/saved.pdf", kPdfSaveFailed},
      {scratchFolder() + "/gone.pdf", scratchFolder() + "/saved.pdf", kPdfNotFound},
      {user, scratchFolder() + "/saved.pdf", kPdfPasswordNeeded},
  };
  std::string before = readFileBytes(source);
  for (const Case& c : cases) {
    // An empty list, so the statuses cannot come from a skipped picture.
    std::vector<PdfPagePicture> none;
    EXPECT_EQ(save(c.source, c.target, none), c.status) << c.target;
  }
  // This matters above all for the first case, where the target was the source and writing would
  // have replaced it.
  EXPECT_EQ(readFileBytes(source), before);
}

}  // namespace
}  // namespace quillora::pdf::testsupport
