/*
 * Helpers for the engine's tests: they write fixtures into a folder per test, open them, render
 * tiles and predict where a point of the page lands in the pixels. The sizes from pagePixels and
 * the positions from spotOf follow the same turn and zoom, so a test can compare a render with its
 * expected spots.
 */
#include "reader/engine/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "reader/testsupport/PdfFixtureWriter.h"

namespace quillora::pdf::testsupport {

const PdfEngine& engine() { return *pdfEngineTable(); }

// Works only inside a running test, whose name it uses. The first call in a test empties the
// folder; later calls find the remembered name and keep the files already written.
std::string scratchFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  std::filesystem::path folder = std::filesystem::current_path() / "pdf-scratch" / name;
  static std::string made;
  if (made != folder.string()) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    made = folder.string();
  }
  return folder.string();
}

std::string writeFixture(const std::string& name, const std::string& bytes) {
  std::string path = scratchFolder() + "/" + name;
  writeFileBytes(path, bytes);
  return path;
}

OpenDocument::OpenDocument(const std::string& path) { status = engine().open(path.c_str(), &doc); }
OpenDocument::~OpenDocument() {
  if (doc) engine().close(doc);
}

void pagePixels(PdfDocument* doc, int32_t page, int32_t extraTurns, double zoom, int32_t& width, int32_t& height) {
  PdfPageInfo info{};
  engine().pageInfo(doc, page, &info);
  bool across = ((info.rotation / 90 + extraTurns) % 2) == 1;
  // An odd number of quarter turns swaps the sides: a 200 by 100 page with rotation 90 at zoom 2
  // gives 200 by 400 pixels.
  width = static_cast<int32_t>(std::lround((across ? info.height : info.width) * zoom));
  height = static_cast<int32_t>(std::lround((across ? info.width : info.height) * zoom));
}

Render renderTile(PdfDocument* doc, int32_t page, int32_t extraTurns, double zoom, int32_t x, int32_t y,
                  int32_t width, int32_t height, PdfCancel* cancel) {
  Render render;
  render.width = width;
  render.height = height;
  // The filler is neither black nor white, so bytes the engine leaves untouched can be told from a
  // blank page.
  render.bits.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0x5A);
  render.status = engine().renderTile(doc, page, extraTurns, zoom, x, y, width, height, render.bits.data(), width * 4,
                                      cancel);
  return render;
}

Render renderPage(PdfDocument* doc, int32_t page, int32_t extraTurns, double zoom) {
  int32_t width, height;
  pagePixels(doc, page, extraTurns, zoom, width, height);
  return renderTile(doc, page, extraTurns, zoom, 0, 0, width, height);
}

PixelSpot spotOf(double x, double y, const Box& box, int32_t turns, double zoom, uint32_t rgb) {
  double w = box.x1 - box.x0, h = box.y1 - box.y0;
  // PDF's y runs upwards and pixel rows downwards, so y is measured from the top of the box.
  double px = x - box.x0, py = box.y1 - y;
  double tx = px, ty = py;
  // The double modulo brings negative turns into 0 to 3, so -1 becomes 3. With a 200 by 100 box at
  // the origin, point (10, 90), one turn and zoom 2, px and py are 10, tx is 90 and ty 10, giving
  // pixel (180, 20).
  switch (((turns % 4) + 4) % 4) {
    case 1: tx = h - py; ty = px; break;
    case 2: tx = w - px; ty = h - py; break;
    case 3: tx = py; ty = w - px; break;
    default: break;
  }
  return {static_cast<int32_t>(tx * zoom), static_cast<int32_t>(ty * zoom), rgb};
}

}  // namespace quillora::pdf::testsupport
