/*
 * Asks outside PDF tools what they see in a file, so that tests can compare against a second
 * opinion. Calls build a shell command, with paths and passwords passed through shellQuote, run it
 * with runCommand and then read the exit code or pick values out of the printed text. Error output
 * is dropped where the normal output gets parsed and merged in where messages matter. The parsers
 * depend on the tools' text layout, and output they do not recognise yields empty results rather
 * than errors.
 */
#include "reader/testsupport/PdfOracles.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace quillora::pdf::testsupport {

std::string shellQuote(const std::string& text) {
  std::string out = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped one
  // and opens it again: it's becomes 'it'\''s'. Empty text becomes '', still one argument.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Returns raw bytes, so binary output such as an image comes through whole. The exit code is -1
// when the command could not be started or did not exit normally, for example when a signal ended
// it.
std::string runCommand(const std::string& command, int* exitCode) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    if (exitCode) *exitCode = -1;
    return out;
  }
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = pclose(pipe);
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

bool oraclesInstalled() {
  int code = 0;
  runCommand("command -v qpdf pdfinfo pdftoppm pdfimages >/dev/null 2>&1", &code);
  return code == 0;
}

std::vector<PdfinfoPage> pdfinfoPages(const std::string& path) {
  std::vector<PdfinfoPage> pages;
  std::istringstream text(runCommand("pdfinfo -box -f 1 -l 1000000 " + shellQuote(path) + " 2>/dev/null"));
  std::string line;
  // Page numbers start at 1 and the list grows on demand: a first line about page 3 makes three
  // entries, two still blank. The reference is good only until the next call, which may move the
  // entries.
  auto pageAt = [&](int index) -> PdfinfoPage& {
    if (static_cast<int>(pages.size()) < index) pages.resize(static_cast<size_t>(index));
    return pages[static_cast<size_t>(index - 1)];
  };
  while (std::getline(text, line)) {
    int index;
    double a, b, c, d;
    char name[32];
    // A space in the pattern matches any run of blanks, so the tool's column padding does not
    // matter. The count must equal the number of fields, or the line goes to the next pattern.
    if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &index, &a, &b) == 3) {
      pageAt(index).width = a;
      pageAt(index).height = b;
    } else if (std::sscanf(line.c_str(), "Page %d rot: %lf", &index, &a) == 2) {
      pageAt(index).rotation = static_cast<int32_t>(a);
    } else if (std::sscanf(line.c_str(), "Page %d %31[A-Za-z]: %lf %lf %lf %lf", &index, name, &a, &b, &c, &d) == 6) {
      // Other boxes, such as TrimBox, fit the pattern too and are passed over.
      if (std::string(name) == "MediaBox") pageAt(index).media = {a, b, c, d};
      if (std::string(name) == "CropBox") pageAt(index).crop = {a, b, c, d};
    }
  }
  return pages;
}

bool qpdfCheckClean(const std::string& path, std::string* report) {
  int code = 0;
  std::string out = runCommand("qpdf --check " + shellQuote(path) + " 2>&1", &code);
  if (report) *report = out;
  // The exit code alone is not relied on: the success message must be there and no warning may
  // appear.
  return code == 0 && out.find("No syntax or stream encoding errors") != std::string::npos &&
         out.find("WARNING") == std::string::npos;
}

std::string qpdfJson(const std::string& path) {
  return runCommand("qpdf --json=2 " + shellQuote(path) + " 2>/dev/null");
}

std::vector<std::vector<std::string>> qpdfPageContents(const std::string& json) {
  std::vector<std::vector<std::string>> pages;
  // A text search, not a JSON parse: the end of the array is known by its two-space indentation.
  // Without a "pages" key both positions are npos, and the loop does not start.
  size_t at = json.find("\"pages\": [");
  size_t end = json.find("\n  ],", at);
  const std::string key = "\"contents\": [";
  for (at = json.find(key, at); at < end; at = json.find(key, at)) {
    at += key.size();
    size_t close = json.find(']', at);
    std::vector<std::string> refs;
    for (size_t quote = json.find('"', at); quote < close; quote = json.find('"', quote)) {
      size_t next = json.find('"', quote + 1);
      refs.push_back(json.substr(quote + 1, next - quote - 1));
      quote = next + 1;
    }
    // A page with an empty contents array still adds an empty list, so indexes keep matching the
    // pages.
    pages.push_back(refs);
    at = close;
  }
  return pages;
}

std::vector<std::string> qpdfGroupNames(const std::string& json) {
  std::vector<std::string> names;
  const std::string type = "\"/Type\": \"/OCG\"", name = "\"/Name\": \"u:";
  for (size_t at = json.find(type); at != std::string::npos; at = json.find(type, at + 1)) {
    size_t open = json.rfind('{', at);
    size_t named = json.find(name, open);
    // The name counts only between the nearest opening brace and the type, so a name from a later
    // object is not taken for this group's.
    if (named == std::string::npos || named > at) continue;
    named += name.size();
    names.push_back(json.substr(named, json.find('"', named) - named));
  }
  return names;
}

bool qpdfEncrypted(const std::string& path) {
  std::string out = runCommand("qpdf --show-encryption --password='' " + shellQuote(path) + " 2>&1");
  // Both tests are needed: a command that failed also lacks the first message, but it prints no "R
  // = " line.
  return out.find("File is not encrypted") == std::string::npos && out.find("R = ") != std::string::npos;
}

bool qpdfObjectStreams(const std::string& in, const std::string& out) {
  int code = 0;
  runCommand("qpdf --object-streams=generate " + shellQuote(in) + " " + shellQuote(out) + " 2>&1", &code);
  return code == 0;
}

bool qpdfEncrypt(const std::string& in, const std::string& out, const std::string& user, const std::string& owner) {
  int code = 0;
  // The -- ends the encryption options; what follows is the input and output file.
  runCommand("qpdf --encrypt " + shellQuote(user) + " " + shellQuote(owner) + " 256 --print=none -- " +
                 shellQuote(in) + " " + shellQuote(out) + " 2>&1",
             &code);
  return code == 0;
}

// Giving both scales fixes the exact pixel size without keeping the aspect ratio. With no output
// name the tool writes the image to standard output, from where readPpm takes it.
RgbImage pdftoppm(const std::string& path, int32_t page, int32_t width, int32_t height) {
  return readPpm(runCommand("pdftoppm -cropbox -f " + std::to_string(page) + " -l " + std::to_string(page) +
                            " -scale-to-x " + std::to_string(width) + " -scale-to-y " + std::to_string(height) +
                            " -singlefile " + shellQuote(path) + " 2>/dev/null"));
}

std::vector<PdfimagesEntry> pdfimagesList(const std::string& path) {
  std::vector<PdfimagesEntry> entries;
  std::istringstream text(runCommand("pdfimages -list " + shellQuote(path) + " 2>/dev/null"));
  std::string line;
  while (std::getline(text, line)) {
    PdfimagesEntry entry;
    int num;
    char type[16];
    // The heading and the dashed line do not start with a number, so they fail the scan and drop
    // out.
    if (std::sscanf(line.c_str(), "%d %d %15s %d %d", &entry.page, &num, type, &entry.width, &entry.height) == 5) {
      entry.type = type;
      entries.push_back(entry);
    }
  }
  return entries;
}

}  // namespace quillora::pdf::testsupport
