/*
 * Builds complete PDF files as byte strings, from sound page layouts to deliberately damaged or
 * oversized ones. A builder fills its own PdfFixtureWriter: it reserves the catalog and page tree
 * root first, so that pages can name a parent that has no body yet, adds streams and pages, then
 * writes the tree once the page numbers are known. setRoot must come before finish(), which writes
 * the trailer. Random-looking content comes from a generator that starts at the same seed in each
 * builder that uses it, and no state is kept between calls.
 */
#include "reader/testsupport/PdfFixtures.h"

#include <cstdio>

#include "reader/testsupport/PdfFixtureWriter.h"

namespace quillora::pdf::testsupport {

namespace {

// Four significant digits: 123.456 becomes 123.5. Magnitudes from about 10000 up, or nonzero ones
// below 0.0001, would make %g switch to an exponent such as 1e+04, which PDF number syntax does
// not have, so coordinates have to stay inside that range.
std::string num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", v);
  return text;
}

std::string boxText(const Box& box) {
  return "[" + num(box.x0) + " " + num(box.y0) + " " + num(box.x1) + " " + num(box.y1) + "]";
}

// Scales each byte to the 0..1 range that rg and RG take: 0xCC2020 gives "0.8 0.1255 0.1255".
std::string rgbOperands(uint32_t rgb) {
  return num(((rgb >> 16) & 0xFF) / 255.0) + " " + num(((rgb >> 8) & 0xFF) / 255.0) + " " +
         num((rgb & 0xFF) / 255.0);
}

int32_t helvetica(PdfFixtureWriter& pdf) {
  return pdf.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
}

// A deterministic sequence, so every run writes the same bytes.
struct Lcg {
  uint32_t state = 12345;
  double next() {
    // Unsigned arithmetic wraps modulo 2^32, so overflow is well defined here. Bits 8 to 23 give
    // one of 65536 values from 0 to 1, and 1 itself can occur: a caller that makes an index of it
    // must scale by slightly less than the element count.
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xFFFF) / 65535.0;
  }
};

// /Count is the number of pages below the node, so kids.size() is right only while every kid is a
// page. Trees with a node among the kids, or with a false count, write their dictionary by hand.
std::string pagesNode(const std::vector<int32_t>& kids, const std::string& extra = "") {
  std::string text = "<< /Type /Pages /Kids [";
  for (int32_t kid : kids) text += ref(kid) + " ";
  return text + "] /Count " + std::to_string(kids.size()) + (extra.empty() ? "" : " " + extra) + " >>";
}

// Objects come out as catalog 1, page tree 2, content 3 and page 4. The page gets no /Resources
// unless pageExtra brings them, so the content can draw paths but has no font or image to name.
std::string onePage(const std::string& content, const std::string& pageExtra = "",
                    const std::string& box = "[0 0 612 792]") {
  PdfFixtureWriter pdf;
  int32_t catalog = pdf.reserve();
  int32_t pages = pdf.reserve();
  int32_t stream = pdf.addStream("", content);
  int32_t page = pdf.addObject("<< /Type /Page /Parent " + ref(pages) + " /MediaBox " + box +
                               " /Contents " + ref(stream) + (pageExtra.empty() ? "" : " " + pageExtra) +
                               " >>");
  pdf.setObject(pages, pagesNode({page}));
  pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(pages) + " >>");
  pdf.setRoot(catalog);
  return pdf.finish();
}

}  // namespace

uint32_t plainSquareColor(int32_t page) {
  static const uint32_t kColors[] = {0xCC2020, 0x20A040, 0x2040CC, 0xE0A000, 0x8030B0, 0x10A0A0};
  // The unsigned cast keeps the index inside the table even for a negative page. Colours repeat
  // after six pages, so page 6 looks like page 0.
  return kColors[static_cast<uint32_t>(page) % 6];
}

std::string plain(const std::vector<PlainPage>& pages) {
  PdfFixtureWriter pdf;
  int32_t catalog = pdf.reserve();
  int32_t root = pdf.reserve();
  int32_t font = helvetica(pdf);
  std::vector<int32_t> kids;
  for (size_t i = 0; i < pages.size(); ++i) {
    const PlainPage& p = pages[i];
    // Everything is placed relative to the box a viewer displays, so a crop box moves the drawing
    // with it.
    Box shown = p.hasCrop ? p.crop : p.media;
    // PDF's y axis points up and re takes x, y, width, height, so the square starts 100 below the
    // top edge. For a crop box of 100 150 400 650 the frame is "110 160 280 480 re", the square
    // covers y 550 to 650 and the number starts at 230 400.
    std::string content = "0 0 0 RG 2 w " + num(shown.x0 + 10) + " " + num(shown.y0 + 10) + " " +
                          num(shown.x1 - shown.x0 - 20) + " " + num(shown.y1 - shown.y0 - 20) +
                          " re S\n" + rgbOperands(plainSquareColor(static_cast<int32_t>(i))) +
                          " rg " + num(shown.x0) + " " + num(shown.y1 - 100) + " 100 100 re f\n" +
                          "0 0 0 rg BT /F1 48 Tf " + num((shown.x0 + shown.x1) / 2 - 20) + " " +
                          num((shown.y0 + shown.y1) / 2) + " Td (" + std::to_string(i + 1) + ") Tj ET\n";
    int32_t stream = pdf.addStream("", content);
    std::string page = "<< /Type /Page /Parent " + ref(root) + " /MediaBox " + boxText(p.media) +
                       " /Resources << /Font << /F1 " + ref(font) + " >> >> /Contents " + ref(stream);
    if (p.hasCrop) page += " /CropBox " + boxText(p.crop);
    // Rotation only goes into the page dictionary; the content above is the same for any angle.
    if (p.rotate != 0) page += " /Rotate " + std::to_string(p.rotate);
    kids.push_back(pdf.addObject(page + " >>"));
  }
  pdf.setObject(root, pagesNode(kids));
  pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) + " >>");
  pdf.setRoot(catalog);
  return pdf.finish();
}

// busy's layout: text upper left, the picture upper right, shapes in the lower part, and
// a margin on the right (x 530..612) where nothing is drawn.
std::vector<FlatSpot> busyFlatSpots() {
  // These follow from the layout in busy() and must change with it. The picture covers x 332..460
  // and y 594..722, so its quadrant centres are at x 364 and 428, y 690 and 626. The gradient band
  // lies at y 654..662, 28 points from those centres.
  return {{560, 700, 0xFFFFFF}, {580, 400, 0xFFFFFF}, {560, 100, 0xFFFFFF},
          {350, 750, 0xFFFFFF},
          {364, 690, 0xD02020}, {428, 690, 0x2040D0}, {364, 626, 0x20B040}, {428, 626, 0xF0C000}};
}

std::string busy() {
  PdfFixtureWriter pdf;
  int32_t catalog = pdf.reserve();
  int32_t root = pdf.reserve();
  int32_t font = helvetica(pdf);
  // 256 x 256 picture, four flat quadrants crossed by a gradient band in the middle rows.
  std::string pixels;
  pixels.reserve(256 * 256 * 3);
  const uint32_t quadrants[4] = {0xD02020, 0x2040D0, 0x20B040, 0xF0C000};
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      // Image rows run from the top down, so index 0 is the upper left quadrant: x 200, y 30 gives
      // 1, and x 30, y 200 gives 2.
      uint32_t c = quadrants[(y >= 128 ? 2 : 0) + (x >= 128 ? 1 : 0)];
      // The band overrides the quadrants in rows 120 to 135, a grey that runs from black at x 0 to
      // white at x 255.
      if (y >= 120 && y < 136) c = static_cast<uint32_t>(x) * 0x010101u;
      // Each cast keeps the low 8 bits, which yields the red, green and blue bytes in the order
      // DeviceRGB expects.
      pixels += static_cast<char>(c >> 16);
      pixels += static_cast<char>(c >> 8);
      pixels += static_cast<char>(c);
    }
  }
  int32_t image = pdf.addStream(
      "/Type /XObject /Subtype /Image /Width 256 /Height 256 /ColorSpace /DeviceRGB /BitsPerComponent 8",
      pixels);
  std::string content;
  Lcg random;
  for (int i = 0; i < 400; ++i) {
    // Start points lie in x 20..460 and y 20..260. With offsets of at most 60 the shapes end by x
    // 520 and y 320, clear of the picture and of the empty right margin.
    double x = 20 + random.next() * 440, y = 20 + random.next() * 240;
    content += rgbOperands(static_cast<uint32_t>(random.next() * 0xFFFFFF)) + " rg " +
               rgbOperands(static_cast<uint32_t>(random.next() * 0xFFFFFF)) + " RG 1.5 w " + num(x) +
               " " + num(y) + " m " + num(x + random.next() * 60) + " " + num(y + random.next() * 60) +
               " " + num(x + random.next() * 60) + " " + num(y - random.next() * 20) + " " +
               num(x + 40) + " " + num(y + 10) + " c h B\n";
  }
  content += "0 0 0 rg BT /F1 7 Tf 8.5 TL 20 780 Td\n";
  // The ' operator moves down one leading before it shows its string, so the baselines run from
  // 771.5 to 270. The lowest lines can cross the shapes and, drawn later, lie on top of them.
  for (int i = 0; i < 60; ++i) content += "(Line " + std::to_string(i + 1) + " of the busy page, quick brown fox.) '\n";
  // An image fills the unit square, so this matrix makes it 128 points wide and high with its
  // lower left corner at 332 594, two pixels to a point. q and Q keep the matrix from leaking out.
  content += "ET\nq 128 0 0 128 332 594 cm /Im1 Do Q\n";
  int32_t stream = pdf.addStream("", content);
  std::string resources = "/Resources << /Font << /F1 " + ref(font) + " >> /XObject << /Im1 " + ref(image) + " >> >>";
  int32_t page1 = pdf.addObject("<< /Type /Page /Parent " + ref(root) + " /MediaBox [0 0 612 792] " + resources +
                                " /Contents " + ref(stream) + " >>");
  // Both pages refer to the same content stream, font and picture, so they differ in nothing but
  // /Rotate.
  int32_t page2 = pdf.addObject("<< /Type /Page /Parent " + ref(root) + " /MediaBox [0 0 612 792] " + resources +
                                " /Contents " + ref(stream) + " /Rotate 90 >>");
  pdf.setObject(root, pagesNode({page1, page2}));
  pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) + " >>");
  pdf.setRoot(catalog);
  return pdf.finish();
}

std::string many(int32_t n) {
  PdfFixtureWriter pdf;
  int32_t catalog = pdf.reserve();
  int32_t root = pdf.reserve();
  int32_t font = helvetica(pdf);
  std::vector<int32_t> kids;
  // With n of zero or less the loop does not run, and the result is a document with an empty /Kids
  // and /Count 0.
  for (int32_t i = 0; i < n; ++i) {
    bool wide = i % 2 == 1;
    int32_t stream = pdf.addStream("", "BT /F1 24 Tf 40 40 Td (Page " + std::to_string(i + 1) + ") Tj ET");
    kids.push_back(pdf.addObject("<< /Type /Page /Parent " + ref(root) + " /MediaBox " +
                                 (wide ? "[0 0 842 595]" : "[0 0 612 792]") + " /Resources << /Font << /F1 " +
                                 ref(font) + " >> >> /Contents " + ref(stream) + " >>"));
  }
  pdf.setObject(root, pagesNode(kids));
  pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) + " >>");
  pdf.setRoot(catalog);
  return pdf.finish();
}

std::string inherited() {
  PdfFixtureWriter pdf;
  int32_t catalog = pdf.reserve();
  int32_t root = pdf.reserve();
  int32_t inner = pdf.reserve();
  int32_t font = helvetica(pdf);
  // All three pages share this stream. On page 3 the square sits 10 points inside the crop box's
  // left edge and touches its top at y 660; on page 2, only 400 points high, it lies above the
  // visible area.
  int32_t stream = pdf.addStream("", "0.2 0.4 0.8 rg 60 560 100 100 re f BT /F1 30 Tf 200 300 Td (Inherited) Tj ET");
  int32_t page1 = pdf.addObject("<< /Type /Page /Parent " + ref(root) + " /Contents " + ref(stream) + " >>");
  int32_t page2 = pdf.addObject("<< /Type /Page /Parent " + ref(root) + " /MediaBox [0 0 300 400] /Contents " +
                                ref(stream) + " >>");
  int32_t page3 = pdf.addObject("<< /Type /Page /Parent " + ref(inner) + " /Contents " + ref(stream) + " >>");
  // No /MediaBox here, so page 3 still takes the root's, while this /Rotate 180 replaces the
  // root's 90 rather than adding to it.
  pdf.setObject(inner, "<< /Type /Pages /Parent " + ref(root) + " /Kids [" + ref(page3) +
                           "] /Count 1 /CropBox [50 60 450 660] /Rotate 180 >>");
  // /Count 3 is two direct pages plus the one below inner; it counts pages, not entries in /Kids.
  pdf.setObject(root, "<< /Type /Pages /Kids [" + ref(page1) + " " + ref(page2) + " " + ref(inner) +
                          "] /Count 3 /MediaBox [0 0 500 700] /Rotate 90 /Resources << /Font << /F1 " +
                          ref(font) + " >> >> >>");
  pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) + " >>");
  pdf.setRoot(catalog);
  return pdf.finish();
}

std::string textPage() {
  PdfFixtureWriter pdf;
  int32_t catalog = pdf.reserve();
  int32_t root = pdf.reserve();
  int32_t sans = helvetica(pdf);
  int32_t serif =
      pdf.addObject("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /WinAnsiEncoding >>");
  static const char* const kWords[] = {"the", "board", "pen", "teacher", "writes", "over", "a", "page", "of",
                                       "notes", "and", "erases", "what", "is", "wrong", "quickly", "while",
                                       "children", "watch", "from", "their", "desks"};
  Lcg random;
  // Since ' moves down before showing, the first baseline is 739 and the last is 750 - 66 * 11 =
  // 24, still on the page.
  std::string content = "0 0 0 rg BT 11 TL 54 750 Td\n";
  for (int line = 0; line < 66; ++line) {
    content += line % 11 == 0 ? "/F1 10 Tf\n" : (line % 11 == 1 ? "/F2 10 Tf\n" : "");
    std::string text;
    while (text.size() < 96) {
      // 21.99 keeps the index at 21, the last of the 22 words, even when next() returns 1. A word
      // added to the table needs this factor raised, and one with a parenthesis or backslash would
      // need escaping in the PDF string.
      text += kWords[static_cast<int>(random.next() * 21.99)];
      text += ' ';
    }
    content += "(" + text + ") '\n";
  }
  content += "ET\n";
  int32_t stream = pdf.addStream("", content);
  int32_t page = pdf.addObject("<< /Type /Page /Parent " + ref(root) + " /MediaBox [0 0 612 792] " +
                               "/Resources << /Font << /F1 " + ref(sans) + " /F2 " + ref(serif) + " >> >> " +
                               "/Contents " + ref(stream) + " >>");
  pdf.setObject(root, pagesNode({page}));
  pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) + " >>");
  pdf.setRoot(catalog);
  return pdf.finish();
}

std::string vectorPage() {
  std::string content = "0.6 0.6 0.6 RG 0.25 w\n";
  // The grid has 61 vertical lines from x 36 to 576 and 81 horizontal ones from y 36 to 756. They
  // gather in one path that the single S below strokes.
  for (int i = 0; i <= 60; ++i) content += num(36 + i * 9) + " 36 m " + num(36 + i * 9) + " 756 l\n";
  for (int i = 0; i <= 80; ++i) content += "36 " + num(36 + i * 9) + " m 576 " + num(36 + i * 9) + " l\n";
  content += "S\n";
  Lcg random;
  for (int i = 0; i < 800; ++i) {
    double x = 40 + random.next() * 520, y = 40 + random.next() * 700;
    // Line widths vary from 0.5 to 2.5 points, and each curve has its own S so that it can have
    // its own colour and width.
    content += rgbOperands(static_cast<uint32_t>(random.next() * 0xFFFFFF)) + " RG " + num(0.5 + random.next() * 2) +
               " w " + num(x) + " " + num(y) + " m " + num(x + random.next() * 30) + " " +
               num(y + random.next() * 30) + " " + num(x + random.next() * 30) + " " + num(y - random.next() * 30) +
               " " + num(x + 25) + " " + num(y + 5) + " c S\n";
  }
  for (int i = 0; i < 300; ++i) {
    double x = 40 + random.next() * 500, y = 40 + random.next() * 680;
    // Each polygon is a triangle: the second corner lies 20 to 40 points to the right, the third
    // 15 to 35 points above the first.
    content += rgbOperands(static_cast<uint32_t>(random.next() * 0xFFFFFF)) + " rg " + num(x) + " " + num(y) +
               " m " + num(x + 20 + random.next() * 20) + " " + num(y + random.next() * 10) + " l " +
               num(x + 10 + random.next() * 20) + " " + num(y + 15 + random.next() * 20) + " l h f\n";
  }
  return onePage(content);
}

std::string qBomb() {
  std::string content;
  content.reserve(500000 * 2 + 64);
  // Each q pushes a copy of the graphics state that no Q pops, so the stack is 500,000 deep when
  // the path is reached. About a megabyte of content shrinks to a small stream, as it is one
  // repeated pattern.
  for (int i = 0; i < 500000; ++i) content += "q\n";
  content += "0 0 1 rg 10 10 100 100 re f\n";
  return onePage(content);
}

std::string operatorBomb(int32_t count) {
  std::string content;
  Lcg random;
  for (int32_t i = 0; i < count; ++i) {
    double x = random.next() * 600, y = random.next() * 780;
    // No colour is set, so fill and stroke keep the default black. Each shape ends with its own B
    // and spans roughly a hundred points, so the painting cost grows with count; zero or less
    // gives an empty page.
    content += num(x) + " " + num(y) + " m " + num(x + 80) + " " + num(y + 90) + " " + num(x - 30) + " " +
               num(y + 40) + " " + num(x + 20) + " " + num(y - 50) + " c h B\n";
  }
  return onePage(content);
}

std::vector<HostileFixture> hostileSet() {
  std::vector<HostileFixture> set;

  std::string noise;
  // 256 lines of 64 bytes make 16,384 bytes of plain letters with no %PDF header anywhere.
  for (int i = 0; i < 256; ++i) noise += std::string(63, static_cast<char>('a' + i % 26)) + "\n";
  set.push_back({"not a PDF", noise, false});

  std::string sound = plain({PlainPage{}, PlainPage{}});
  // The first "stream\n" after byte 200 opens page 1's content. Adding 20 keeps that 7-byte
  // keyword and 13 bytes of data, so both page objects, the xref table and the trailer are gone.
  set.push_back({"truncated in a stream", sound.substr(0, sound.find("stream\n", 200) + 20), false});

  std::string lost = sound;
  size_t at = lost.rfind("startxref\n");
  // Only the offset is false, pointing far past the end of this small file. The objects, table and
  // trailer remain, so a reader can find them by scanning.
  lost.replace(at, std::string::npos, "startxref\n999999\n%%EOF\n");
  set.push_back({"startxref lost", lost, true});

  {
    PdfFixtureWriter pdf;
    int32_t catalog = pdf.reserve();
    int32_t root = pdf.reserve();
    int32_t stream = pdf.addStream("", "0 0 1 rg 10 10 100 100 re f");
    int32_t page = pdf.addObject("<< /Type /Page /Parent " + ref(root) + " /MediaBox [0 0 612 792] /Contents " +
                                 ref(stream) + " >>");
    // Written by hand because pagesNode would give the true count of 1. A reader that sizes its
    // page list from /Count would allocate for a million pages.
    pdf.setObject(root, "<< /Type /Pages /Kids [" + ref(page) + "] /Count 1000000 >>");
    pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) + " >>");
    pdf.setRoot(catalog);
    set.push_back({"lying page count", pdf.finish(), true});
  }
  {
    PdfFixtureWriter pdf;
    int32_t catalog = pdf.reserve();
    int32_t root = pdf.reserve();
    // The root is its own only kid, so a walk that does not remember visited nodes would not end,
    // and there is no page to find.
    pdf.setObject(root, "<< /Type /Pages /Kids [" + ref(root) + "] /Count 1 >>");
    pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) + " >>");
    pdf.setRoot(catalog);
    set.push_back({"page tree holding itself", pdf.finish(), false});
  }
  {
    PdfFixtureWriter pdf;
    int32_t catalog = pdf.reserve();
    int32_t root = pdf.reserve();
    int32_t inner = pdf.reserve();
    int32_t stream = pdf.addStream("", "0 1 0 rg 10 10 100 100 re f");
    int32_t page = pdf.addObject("<< /Type /Page /Parent " + ref(root) + " /MediaBox [0 0 612 792] /Contents " +
                                 ref(stream) + " >>");
    // inner lists both its parent and itself, two cycles of different length. The real page comes
    // first in the root's /Kids, so there is still one page to show.
    pdf.setObject(inner, "<< /Type /Pages /Parent " + ref(root) + " /Kids [" + ref(root) + " " + ref(inner) +
                             "] /Count 5 >>");
    pdf.setObject(root, "<< /Type /Pages /Kids [" + ref(page) + " " + ref(inner) + "] /Count 7 >>");
    pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) + " >>");
    pdf.setRoot(catalog);
    set.push_back({"page tree cycle below a page", pdf.finish(), true});
  }

  // The unclosed brackets are page content, not file structure: the document opens, and the
  // nesting is met only when the page is parsed.
  set.push_back({"deep array nesting", onePage(std::string(100000, '[')), true});
  set.push_back({"q-bomb", qBomb(), true});
  {
    // 400,000 path operators: short strokes, one path.
    std::string content;
    content.reserve(400000 * 16);
    Lcg random;
    content += "0.5 w\n";
    for (int i = 0; i < 200000; ++i) {
      double x = random.next() * 600, y = random.next() * 780;
      content += num(x) + " " + num(y) + " m " + num(x + 2) + " " + num(y + 1) + " l\n";
    }
    // A single S at the end leaves all 200,000 segments in one path, which has to be held whole
    // before anything is painted.
    content += "S\n";
    set.push_back({"operator bomb", onePage(content), true});
  }
  {
    PdfFixtureWriter pdf;
    int32_t catalog = pdf.reserve();
    int32_t root = pdf.reserve();
    // The dictionary promises 40,000 x 40,000 grey bytes, 1.6 billion in all, but the data holds
    // 64 MiB, enough for 1,677 full rows. Zeros deflate to a small stream, so the file says little
    // about the memory its picture asks for.
    int32_t image = pdf.addStream(
        "/Type /XObject /Subtype /Image /Width 40000 /Height 40000 /ColorSpace /DeviceGray /BitsPerComponent 8",
        std::string(64u << 20, '\0'));
    int32_t stream = pdf.addStream("", "q 612 0 0 792 0 0 cm /Im1 Do Q");
    int32_t page = pdf.addObject("<< /Type /Page /Parent " + ref(root) +
                                 " /MediaBox [0 0 612 792] /Resources << /XObject << /Im1 " + ref(image) +
                                 " >> >> /Contents " + ref(stream) + " >>");
    pdf.setObject(root, pagesNode({page}));
    pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) + " >>");
    pdf.setRoot(catalog);
    set.push_back({"image bomb", pdf.finish(), true});
  }
  {
    PdfFixtureWriter pdf;
    int32_t catalog = pdf.reserve();
    int32_t root = pdf.reserve();
    int32_t stream = pdf.addStream("", "0 0 1 rg 100 100 200 50 re f");
    // The link rectangle 100 100 300 150 is given by corners and matches the filled one, which is
    // given as 200 wide and 50 high.
    int32_t link = pdf.addObject("<< /Type /Annot /Subtype /Link /Rect [100 100 300 150] /Border [0 0 0] "
                                 "/A << /S /Launch /F (calc.exe) /Win << /F (calc.exe) >> >> >>");
    int32_t page = pdf.addObject("<< /Type /Page /Parent " + ref(root) + " /MediaBox [0 0 612 792] /Contents " +
                                 ref(stream) + " /Annots [" + ref(link) + "] /AA << /O << /S /Launch /F (calc.exe) >> >> >>");
    pdf.setObject(root, pagesNode({page}));
    // The doubled backslashes put \( and \) into the file, where PDF reads them as characters of
    // the string and not as its delimiters.
    pdf.setObject(catalog, "<< /Type /Catalog /Pages " + ref(root) +
                               " /OpenAction << /S /JavaScript /JS (app.launchURL\\('http://localhost/'\\);) >> >>");
    pdf.setRoot(catalog);
    set.push_back({"launch link and script", pdf.finish(), true});
  }
  // The same letter rectangle with its corners swapped: a width taken as x1 - x0 would be -612.
  set.push_back({"inverted media box", onePage("0 0 1 rg 10 10 100 100 re f", "", "[612 792 0 0]"), true});
  set.push_back({"zero media box", onePage("0 0 1 rg 10 10 100 100 re f", "", "[0 0 0 0]"), true});
  // The crop box shares no point with the default 612 x 792 media box, so their intersection is
  // empty.
  set.push_back({"crop box outside the media box",
                 onePage("0 0 1 rg 10 10 100 100 re f", "/CropBox [1000 1000 1200 1200]"), true});
  return set;
}

}  // namespace quillora::pdf::testsupport
