// Shared by the engine's native tests: a scratch folder, fixtures as files, whole-page
// renders, and where a point of a page lands in a render.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/engine/PdfEngine.h"
#include "reader/testsupport/PdfOracles.h"

namespace quillora::pdf::testsupport {

const PdfEngine& engine();

// A fresh folder under the test's working folder, named after the running test.
std::string scratchFolder();
// Writes `bytes` as `name` in the scratch folder; the file's path.
std::string writeFixture(const std::string& name, const std::string& bytes);

// An open document, closed at the end of the scope.
struct OpenDocument {
  PdfDocument* doc = nullptr;
  int32_t status = -1;
  explicit OpenDocument(const std::string& path);
  ~OpenDocument();
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;
};

struct Render {
  int32_t status = -1;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> bits;  // top-down, tight 0x00RRGGBB
  RgbImage rgb() const { return fromEnginePixels(bits.data(), width, height); }
};

// The page's pixel size at zoom with extra turns.
void pagePixels(PdfDocument* doc, int32_t page, int32_t extraTurns, double zoom, int32_t& width, int32_t& height);
Render renderTile(PdfDocument* doc, int32_t page, int32_t extraTurns, double zoom, int32_t x, int32_t y,
                  int32_t width, int32_t height, PdfCancel* cancel = nullptr);
Render renderPage(PdfDocument* doc, int32_t page, int32_t extraTurns, double zoom);

// Where the point (x, y) of a page (points, PDF's bottom-up axes) lands in a render of it
// at `zoom` turned by `turns` quarter turns in all (the page's own rotation included);
// `box` is the displayed box.
PixelSpot spotOf(double x, double y, const Box& box, int32_t turns, double zoom, uint32_t rgb);

}  // namespace quillora::pdf::testsupport
