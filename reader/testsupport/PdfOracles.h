// The engine tests' oracles: poppler-utils (pdfinfo, pdftoppm, pdfimages) and qpdf, run
// as programs on the Linux side, and the rule by which two renders of one page agree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/testsupport/PdfFixtures.h"
#include "reader/testsupport/PixelRule.h"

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

// pdftoppm's render of one page (from 1), its crop box, at exactly width x height pixels.
RgbImage pdftoppm(const std::string& path, int32_t page, int32_t width, int32_t height);

struct PdfimagesEntry {
  int32_t page = 0;
  std::string type;  // "image" or "smask"
  int32_t width = 0, height = 0;
};
std::vector<PdfimagesEntry> pdfimagesList(const std::string& path);

}  // namespace quillora::pdf::testsupport
