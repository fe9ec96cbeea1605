// An arbitrary byte stream fed to both ends' readers in pieces of every size the input
// asks for: never past the bytes, and no message beyond its kind's limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cast/channel/ChannelReader.h"

using quillora::cast::channel::ChannelReader;
using quillora::cast::channel::Kind;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const size_t piece = 1 + data[0] % 17;
  for (ChannelReader::End end : {ChannelReader::End::kServer, ChannelReader::End::kClient}) {
    ChannelReader reader(end);
    Kind kind;
    std::vector<uint8_t> bytes;
    for (size_t at = 1; at < size; at += piece) {
      const size_t n = size - at < piece ? size - at : piece;
      reader.feed(data + at, n);
      while (reader.next(kind, bytes)) {
        if (kind == Kind::kHello) reader.admit();
        if (kind == Kind::kHello && bytes.size() > quillora::cast::channel::kMaxHelloBytes) abort();
        if (end == ChannelReader::End::kClient && (kind != Kind::kKeyFrame || !bytes.empty())) abort();
      }
    }
  }
  return 0;
}
