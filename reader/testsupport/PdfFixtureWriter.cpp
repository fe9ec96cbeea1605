/*
 * Collects numbered object bodies in memory and lays them out as one PDF file when asked. An
 * object's number is its position in the list plus one, so a number can be reserved and referred
 * to before its body exists. Streams are turned into ordinary bodies first, and finish() then
 * records where each object starts to build the cross-reference table.
 */
#include "reader/testsupport/PdfFixtureWriter.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace quillora::pdf::testsupport {

int32_t PdfFixtureWriter::reserve() {
  objects_.emplace_back();
  return static_cast<int32_t>(objects_.size());
}

int32_t PdfFixtureWriter::addObject(const std::string& body) {
  int32_t number = reserve();
  setObject(number, body);
  return number;
}

void PdfFixtureWriter::setObject(int32_t number, const std::string& body) {
  // The number must come from an earlier reserve() or add call, since the index is not checked.
  // Setting a number again replaces its body.
  objects_[static_cast<size_t>(number - 1)] = body;
}

int32_t PdfFixtureWriter::addStream(const std::string& dict, const std::string& data, bool compress) {
  int32_t number = reserve();
  setStream(number, dict, data, compress);
  return number;
}

void PdfFixtureWriter::setStream(int32_t number, const std::string& dict, const std::string& data,
                                 bool compress) {
  std::string bytes = compress ? flate(data) : data;
  // /Length counts the bytes as stored, after compression, and leaves out the newline before
  // endstream.
  std::string body = "<< " + dict + (compress ? " /Filter /FlateDecode" : "") +
                     " /Length " + std::to_string(bytes.size()) + " >>\nstream\n" + bytes +
                     "\nendstream";
  setObject(number, body);
}

std::string PdfFixtureWriter::finish() const {
  std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects_.size(); ++i) {
    // The offset is taken before the object is appended: the header is 15 bytes, so object 1
    // starts at 15.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects_[i] + "\nendobj\n";
  }
  size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    // Table entries must be exactly 20 bytes, hence the space before the newline: offset 15 gives
    // "0000000015 00000 n ".
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) + " /Root " + ref(root_) +
         (trailerExtra_.empty() ? "" : " " + trailerExtra_) + " >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string flate(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uLong>(data.size()), Z_DEFAULT_COMPRESSION);
  // compress2 has lowered size from the upper bound to the bytes it wrote.
  out.resize(size);
  return out;
}

std::string ref(int32_t number) { return std::to_string(number) + " 0 R"; }

bool writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

std::string readFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream out;
  out << file.rdbuf();
  return out.str();
}

}  // namespace quillora::pdf::testsupport
