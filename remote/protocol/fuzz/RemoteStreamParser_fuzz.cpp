// Feeds the input to the parser in reads cut where the first byte says, and again whole:
// the units must be the same both ways, every request must be a balanced object within
// the size bound, and every upload must carry the size it announced.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "remote/protocol/RemoteRequest.h"
#include "remote/protocol/RemoteStreamParser.h"

namespace {

using quillora::remote::RemoteStreamParser;

void require(bool condition) {
  if (!condition) std::abort();
}

class Recorder : public RemoteStreamParser::Listener {
 public:
  void onCommand(const char* text, size_t length) override {
    require(length >= 2 && length <= RemoteStreamParser::kMaxRequest);
    require(text[0] == '{' && text[length - 1] == '}' && text[length] == '\0');
    (void)quillora::remote::readRemoteRequest(std::string_view(text, length));
    units.emplace_back(text, length);
  }
  bool onFrameBegin(uint8_t kind, uint32_t size) override {
    require(!inFrame);
    inFrame = true;
    expected = size;
    received = 0;
    units.push_back("begin " + std::to_string(kind) + " " + std::to_string(size));
    return true;
  }
  bool onFrameData(const uint8_t*, size_t length) override {
    require(inFrame && length > 0);
    received += length;
    require(received <= expected);
    return true;
  }
  void onUpload(uint8_t kind, uint32_t size) override {
    require(inFrame && size == expected && received == expected);
    inFrame = false;
    units.push_back("upload " + std::to_string(kind));
  }
  void onReceiveProgress(uint8_t, int percent) override { require(percent >= 0 && percent < 100); }

  std::vector<std::string> units;
  bool inFrame = false;
  uint64_t expected = 0;
  uint64_t received = 0;
};

std::vector<std::string> run(const uint8_t* data, size_t size, size_t readSize) {
  Recorder recorder;
  RemoteStreamParser parser(recorder);
  for (size_t at = 0; at < size; at += readSize) {
    if (!parser.feed(data + at, std::min(readSize, size - at))) {
      recorder.units.push_back(RemoteStreamParser::faultText(parser.fault()));
      break;
    }
  }
  return recorder.units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t readSize = 1 + data[0] % 64;
  require(run(data + 1, size - 1, readSize) == run(data + 1, size - 1, size));
  return 0;
}
