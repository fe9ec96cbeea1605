// A small PDF writer for the engine's tests: numbered objects, Flate streams and a
// classic cross-reference table, so that every fixture a test opens is written by the
// test itself. The writer writes what it is told, also broken structure: the hostile
// fixtures are built with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillora::pdf::testsupport {

class PdfFixtureWriter {
 public:
  // Reserves the next object number, to be filled by setObject (for forward references).
  int32_t reserve();
  // Adds an object whose body is `body` (a dictionary, array or any PDF value).
  int32_t addObject(const std::string& body);
  void setObject(int32_t number, const std::string& body);
  // Adds a stream: `dict` holds the dictionary's entries without << >> and /Length.
  int32_t addStream(const std::string& dict, const std::string& data, bool flate = true);
  void setStream(int32_t number, const std::string& dict, const std::string& data, bool flate = true);
  void setRoot(int32_t number) { root_ = number; }
  // Extra trailer entries (an /Encrypt, say), without << >>.
  void setTrailerExtra(const std::string& entries) { trailerExtra_ = entries; }

  // The whole file: header, objects, xref table, trailer and startxref.
  std::string finish() const;

 private:
  std::vector<std::string> objects_;  // index = number - 1
  int32_t root_ = 0;
  std::string trailerExtra_;
};

// Deflate of `data` (zlib format, as /FlateDecode reads it).
std::string flate(const std::string& data);

// A PDF reference "n 0 R".
std::string ref(int32_t number);

bool writeFileBytes(const std::string& path, const std::string& bytes);
std::string readFileBytes(const std::string& path);

}  // namespace quillora::pdf::testsupport
