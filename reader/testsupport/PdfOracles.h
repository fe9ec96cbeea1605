// The engine tests' oracles: poppler-utils (pdfinfo, pdftoppm, pdfimages) and qpdf, run
// as programs on the Linux side, and the rule by which two renders of one page agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/testsupport/PdfFixtures.h"

namespace quillora::pdf::testsupport {

// Whether qpdf and poppler-utils are installed (tests that need them skip otherwise).
bool oraclesInstalled();

// Runs a shell command; its standard output, and its exit code in *exitCode.
std::string runCommand(const std::string& command, int* exitCode = nullptr);
std::string shellQuote(const std::string& text);

struct PdfinfoPage {
  double width = 0, height = 0;  // pdfinfo's "size": the crop box
  int32_t rotation = 0;
  Box media{}, crop{};
};
// Every page of `path` as `pdfinfo -box` reports it.
std::vector<PdfinfoPage> pdfinfoPages(const std::string& path);

// `qpdf --check`: true when it exits 0 and reports no error or warning.
bool qpdfCheckClean(const std::string& path, std::string* report = nullptr);
std::string qpdfJson(const std::string& path);
// Per page, the objects of its /Contents in order ("12 0 R"), from qpdf's JSON.
std::vector<std::vector<std::string>> qpdfPageContents(const std::string& json);
// The names of the /OCG dictionaries of the file, from qpdf's JSON.
std::vector<std::string> qpdfGroupNames(const std::string& json);
// Whether the file is encrypted, by `qpdf --show-encryption`.
bool qpdfEncrypted(const std::string& path);

// Rewrites `in` with object streams and a cross-reference stream.
bool qpdfObjectStreams(const std::string& in, const std::string& out);
// Encrypts `in` with AES-256; an empty user password makes an owner-password-only file.
bool qpdfEncrypt(const std::string& in, const std::string& out, const std::string& user,
                 const std::string& owner);

struct RgbImage {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top-down rows, 3 bytes a pixel
  uint32_t at(int32_t x, int32_t y) const;
};
// pdftoppm's render of one page (from 1) at exactly width x height pixels.
RgbImage pdftoppm(const std::string& path, int32_t page, int32_t width, int32_t height);
// The engine's 0x00RRGGBB pixels (top-down, tight rows) as an RgbImage.
RgbImage fromEnginePixels(const uint8_t* bits, int32_t width, int32_t height);
// The image turned by quarter turns clockwise.
RgbImage turned(const RgbImage& image, int32_t quarterTurns);

struct PixelSpot {
  int32_t x, y;
  uint32_t rgb;  // the flat colour expected there
};
struct PixelRuleResult {
  bool sizesEqual = false;
  double meanDifference = 0;         // over every channel of every pixel
  std::vector<std::string> failures; // spots outside +-4, with their values
  bool agrees() const { return sizesEqual && failures.empty() && meanDifference < 12; }
};
// Two renders of one page agree when they have one size, every spot of a flat area is
// within 4 per channel of its colour in both, and the mean difference is below 12.
PixelRuleResult pixelRule(const RgbImage& engine, const RgbImage& reference,
                          const std::vector<PixelSpot>& spots);

struct PdfimagesEntry {
  int32_t page = 0;
  std::string type;  // "image" or "smask"
  int32_t width = 0, height = 0;
};
std::vector<PdfimagesEntry> pdfimagesList(const std::string& path);

}  // namespace quillora::pdf::testsupport
